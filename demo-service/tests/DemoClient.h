#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// A small HTTP client for the demo service tests: JSON requests, and event streams read until a condition holds.
class DemoClient
{
public:
    struct Reply
    {
        int status = 0;
        nlohmann::json body;
    };

    struct Event
    {
        std::string id;
        std::string event;
        std::string data;
    };

    struct StreamResult
    {
        std::vector<Event> events;
        bool endedCleanly = false; // the server finished the body (last chunk) by itself
        std::string raw;
    };

    explicit DemoClient(int port);

    Reply get(const std::string &path, const std::string &token = {}) const;
    Reply post(const std::string &path, const nlohmann::json &body, const std::string &token = {}) const;

    // Reads a stream until `enough` says so (then the client hangs up), the server ends it, or `timeout` passes.
    StreamResult stream(const std::string &path, const std::string &token, std::optional<std::string> lastEventId,
                        const std::function<bool(const std::vector<Event> &)> &enough,
                        std::chrono::milliseconds timeout) const;

    // A fresh access token for the demo user, through the real exchange.
    std::string signIn(std::string *deviceToken = nullptr) const;

private:
    int m_port;
};
