#pragma once

#include <string>

// The web app's desktop sign-in page as the demo service serves it: one account, one button.
namespace SignInPage {

// `continueAction` is the form target that issues the device token and redirects to the program.
std::string render(int port, const std::string &displayName, const std::string &email);
std::string error(const std::string &message);

} // namespace SignInPage
