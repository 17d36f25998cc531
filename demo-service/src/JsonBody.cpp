/*
 * Reads request bodies strictly. parseObject turns text into a JSON object, and each field reader
 * fetches one typed key, treating a missing key and an explicit null alike and throwing HttpError
 * 400 that names the field when the type is wrong.
 */
#include "JsonBody.h"

#include "HttpError.h"

namespace JsonBody {

Json parseObject(const std::string &body)
{
    // Parsing without exceptions yields a discarded value on malformed text, which becomes a 400
    // rather than a thrown parse error.
    Json value = Json::parse(body, nullptr, false);
    if (value.is_discarded())
        throw HttpError(400, "Malformed JSON body");
    if (!value.is_object())
        throw HttpError(400, "Request body must be a JSON object");
    return value;
}

std::string requireString(const Json &object, const char *key)
{
    auto it = object.find(key);
    // Null counts as missing here, and an empty string is rejected too, unlike optionalString,
    // which returns it.
    if (it == object.end() || it->is_null())
        throw HttpError(400, std::string("Missing field ") + key);
    if (!it->is_string())
        throw HttpError(400, std::string("Field ") + key + " must be a string");
    std::string value = it->get<std::string>();
    if (value.empty())
        throw HttpError(400, std::string("Field ") + key + " must not be empty");
    return value;
}

std::optional<std::string> optionalString(const Json &object, const char *key)
{
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw HttpError(400, std::string("Field ") + key + " must be a string");
    return it->get<std::string>();
}

std::vector<std::string> requireStringList(const Json &object, const char *key)
{
    auto list = optionalStringList(object, key);
    if (!list)
        throw HttpError(400, std::string("Missing field ") + key);
    return *list;
}

std::optional<std::vector<std::string>> optionalStringList(const Json &object, const char *key)
{
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_array())
        throw HttpError(400, std::string("Field ") + key + " must be a list of strings");
    std::vector<std::string> values;
    for (const Json &item : *it) {
        if (!item.is_string())
            throw HttpError(400, std::string("Field ") + key + " must be a list of strings");
        values.push_back(item.get<std::string>());
    }
    return values;
}

std::optional<long long> optionalInteger(const Json &object, const char *key)
{
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    // Signed and unsigned JSON integers are both accepted, while a number written with a fraction
    // or an exponent, such as 1.0, is rejected.
    if (!it->is_number_integer() && !it->is_number_unsigned())
        throw HttpError(400, std::string("Field ") + key + " must be an integer");
    return it->get<long long>();
}

std::optional<bool> optionalBool(const Json &object, const char *key)
{
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    // Only true and false pass; 0, 1 and strings such as "true" are rejected.
    if (!it->is_boolean())
        throw HttpError(400, std::string("Field ") + key + " must be a boolean");
    return it->get<bool>();
}

} // namespace JsonBody
