#pragma once

#include <string>

// Small wrappers over OpenSSL for token material: unpredictable random ids and HMAC-SHA256 signatures.
namespace Crypto {

std::string randomHex(int bytes);
std::string base64Url(const std::string &bytes);
std::string base64UrlDecode(const std::string &text, bool *ok);
std::string hmacSha256(const std::string &key, const std::string &data);
// Compares two texts in time independent of where they differ.
bool equalConstantTime(const std::string &a, const std::string &b);

} // namespace Crypto
