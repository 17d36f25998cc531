#include "DemoClient.h"

#include <httplib.h>

#include <chrono>

namespace {

// Splits the text into events at blank lines, so a last block without its closing blank line is
// not an event yet. Blocks with no data line, such as comment-only keep-alives, are dropped, and
// several data lines are joined with newlines.
std::vector<DemoClient::Event> parseEvents(const std::string &text)
{
    std::vector<DemoClient::Event> events;
    size_t start = 0;
    while (true) {
        size_t end = text.find("\n\n", start);
        if (end == std::string::npos)
            break;
        std::string block = text.substr(start, end - start);
        start = end + 2;
        DemoClient::Event event;
        bool hasData = false;
        size_t lineStart = 0;
        // The <= lets an empty last line be examined; the loop ends through the npos check after
        // the last line.
        while (lineStart <= block.size()) {
            size_t lineEnd = block.find('\n', lineStart);
            std::string line = block.substr(lineStart, lineEnd == std::string::npos ? std::string::npos
                                                                                     : lineEnd - lineStart);
            if (line.rfind("id: ", 0) == 0)
                event.id = line.substr(4);
            else if (line.rfind("event: ", 0) == 0)
                event.event = line.substr(7);
            else if (line.rfind("data: ", 0) == 0) {
                event.data += (hasData ? "\n" : "") + line.substr(6);
                hasData = true;
            }
            if (lineEnd == std::string::npos)
                break;
            lineStart = lineEnd + 1;
        }
        if (hasData)
            events.push_back(event);
    }
    return events;
}

// An empty token sends no Authorization header at all, which is how tests reach the missing-token
// case.
httplib::Headers authHeaders(const std::string &token)
{
    httplib::Headers headers;
    if (!token.empty())
        headers.emplace("Authorization", "Bearer " + token);
    return headers;
}

} // namespace

DemoClient::DemoClient(int port)
    : m_port(port)
{
}

DemoClient::Reply DemoClient::get(const std::string &path, const std::string &token) const
{
    httplib::Client client("127.0.0.1", m_port);
    auto result = client.Get(path, authHeaders(token));
    if (!result)
        return {};
    // A transport failure gives status 0 and a null body. A body that is not JSON parses to a
    // discarded value instead of throwing.
    return Reply{result->status, nlohmann::json::parse(result->body, nullptr, false)};
}

DemoClient::Reply DemoClient::post(const std::string &path, const nlohmann::json &body, const std::string &token) const
{
    httplib::Client client("127.0.0.1", m_port);
    // A JSON string is sent as its raw contents, so tests can post malformed or non-object text
    // exactly as written.
    std::string text = body.is_string() ? body.get<std::string>() : body.dump();
    auto result = client.Post(path, authHeaders(token), text, "application/json");
    if (!result)
        return {};
    return Reply{result->status, nlohmann::json::parse(result->body, nullptr, false)};
}

DemoClient::StreamResult DemoClient::stream(const std::string &path, const std::string &token,
                                            std::optional<std::string> lastEventId,
                                            const std::function<bool(const std::vector<Event> &)> &enough,
                                            std::chrono::milliseconds timeout) const
{
    httplib::Client client("127.0.0.1", m_port);
    // The read timeout is the stream timeout rounded down to whole seconds plus one, so a quiet
    // stream still returns soon after the deadline.
    client.set_read_timeout(std::chrono::duration_cast<std::chrono::seconds>(timeout) + std::chrono::seconds(1));
    httplib::Headers headers = authHeaders(token);
    headers.emplace("Accept", "text/event-stream");
    if (lastEventId)
        headers.emplace("Last-Event-ID", *lastEventId);

    StreamResult result;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    // Returning false from this receiver makes the library close the connection, which is how the
    // client hangs up once `enough` holds or the deadline passes.
    auto response = client.Get(path, headers, [&](const char *data, size_t length) {
        result.raw.append(data, length);
        result.events = parseEvents(result.raw);
        return !enough(result.events) && std::chrono::steady_clock::now() < deadline;
    });
    // The library reports a hang-up by the client as an error, so endedCleanly is true only when
    // the server finished the body itself.
    result.endedCleanly = response.error() == httplib::Error::Success;
    result.events = parseEvents(result.raw);
    return result;
}

std::string DemoClient::signIn(std::string *deviceToken) const
{
    // The exchange uses the fixed demo user ID, and the device token handed back is the rotated
    // one from the exchange, not the one first issued.
    std::string issued = post("/__control/device-token", nlohmann::json::object()).body.value("deviceToken", "");
    Reply exchange = post("/auth/device/token", {{"userId", "user_demo_rep"}, {"deviceToken", issued}});
    if (deviceToken)
        *deviceToken = exchange.body.value("deviceToken", "");
    return exchange.body.value("accessToken", "");
}
