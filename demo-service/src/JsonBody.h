#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

using Json = nlohmann::json;

// Strict readers for request bodies. Each throws HttpError(400, <what is wrong>) so a malformed request never
// reaches the state and never crashes the service.
namespace JsonBody {

Json parseObject(const std::string &body);
std::string requireString(const Json &object, const char *key);
std::optional<std::string> optionalString(const Json &object, const char *key);
std::vector<std::string> requireStringList(const Json &object, const char *key);
std::optional<std::vector<std::string>> optionalStringList(const Json &object, const char *key);
std::optional<long long> optionalInteger(const Json &object, const char *key);
std::optional<bool> optionalBool(const Json &object, const char *key);

} // namespace JsonBody
