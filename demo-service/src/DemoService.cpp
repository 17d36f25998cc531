#include "DemoService.h"

#include "Catalog.h"
#include "Clock.h"
#include "HttpError.h"
#include "JsonBody.h"
#include "SignInPage.h"
#include "SseStream.h"

#include <cerrno>
#include <chrono>
#include <cstdio>

namespace {

using nlohmann::json;
using namespace std::chrono_literals;

constexpr size_t journalBodyLimit = 64 * 1024;

void setBody(httplib::Response &response, const std::string &body, const std::string &contentType)
{
    // httplib appends a second Content-Type on every set_content; keep exactly one.
    response.headers.erase("Content-Type");
    response.set_content(body, contentType);
}

void sendJson(httplib::Response &response, int status, const json &body)
{
    response.status = status;
    setBody(response, body.dump(), "application/json");
}

json optionsBody(const httplib::Request &request)
{
    if (request.body.find_first_not_of(" \t\r\n") == std::string::npos)
        return json::object();
    return JsonBody::parseObject(request.body);
}

std::string param(const httplib::Request &request, const char *name)
{
    return request.has_param(name) ? request.get_param_value(name) : std::string();
}

bool isLoopback(const std::string &address)
{
    return address.rfind("127.", 0) == 0 || address == "::1" || address.rfind("::ffff:127.", 0) == 0;
}

std::optional<uint64_t> lastEventId(const httplib::Request &request)
{
    std::string value = request.get_header_value("Last-Event-ID");
    if (value.empty() || value.size() > 19 || value.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoull(value);
}

std::optional<int> validPort(const std::string &text)
{
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    int port = std::stoi(text);
    if (port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

std::string urlEncode(const std::string &text)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        }
    }
    return out;
}

json headersJson(const httplib::Headers &headers)
{
    json object = json::object();
    for (const auto &[name, value] : headers) {
        if (object.contains(name))
            object[name] = object[name].get<std::string>() + ", " + value;
        else
            object[name] = value;
    }
    return object;
}

// Sends an already built body as it is. Left to the HTTP library, a body goes out compressed with whatever the
// client accepts, and for "br" the library uses Brotli's slowest, densest setting: a 1.4 MB meeting history then
// takes seconds of the service's CPU before its first byte, while the page waits. A body that the library reads
// from a provider of known length is never compressed, and on loopback compressing buys nothing.
void sendAsIs(httplib::Response &response)
{
    if (response.body.empty() || response.content_provider_)
        return;
    auto body = std::make_shared<std::string>(std::move(response.body));
    std::string type = response.get_header_value("Content-Type");
    response.body.clear();
    response.headers.erase("Content-Type");
    response.set_content_provider(body->size(), type.empty() ? "application/octet-stream" : type,
                                  [body](size_t offset, size_t length, httplib::DataSink &sink) {
                                      return sink.write(body->data() + offset, std::min(length, body->size() - offset));
                                  });
}

// Sends the head and the first half of an already built body, then breaks the connection.
void cutBodyInHalf(httplib::Response &response)
{
    auto body = std::make_shared<std::string>(std::move(response.body));
    std::string type = response.get_header_value("Content-Type");
    response.body.clear();
    response.headers.erase("Content-Type");
    if (body->empty())
        *body = "{}";
    response.set_content_provider(body->size(), type.empty() ? "application/json" : type,
                                  [body](size_t offset, size_t, httplib::DataSink &sink) {
                                      size_t half = body->size() / 2;
                                      if (offset < half)
                                          sink.write(body->data() + offset, half - offset);
                                      return false;
                                  });
}

} // namespace

DemoService::DemoService(const ServiceOptions &options)
    : m_options(options)
    , m_state(options)
    , m_updates(options.updateDirectory)
{
    int threads = options.threads;
    m_server.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    m_server.set_keep_alive_max_count(1000);
    m_server.set_payload_max_length(1024 * 1024);
    // The HTTP library's default also sets SO_REUSEPORT, which lets a second service bind a port that one already
    // listens on and split its traffic. Keep only SO_REUSEADDR: a restart may rebind a port whose old connections
    // linger in TIME_WAIT, but a port that a live listener holds is refused (EADDRINUSE).
    m_server.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const void *>(&yes), sizeof(yes));
    });

    m_server.set_pre_routing_handler([this](const httplib::Request &request, httplib::Response &response) {
        if (request.method != "OPTIONS")
            return httplib::Server::HandlerResponse::Unhandled;
        // CORS preflight for the page at app://localhost (and any --allow-origin).
        applyCors(request, response);
        response.set_header("Access-Control-Allow-Methods", "GET, POST, DELETE, OPTIONS");
        response.set_header("Access-Control-Allow-Headers",
                            "Authorization, Content-Type, Last-Event-ID, X-Halvern-Source, Cache-Control, Accept");
        response.set_header("Access-Control-Max-Age", "600");
        if (request.get_header_value("Access-Control-Request-Private-Network") == "true")
            response.set_header("Access-Control-Allow-Private-Network", "true");
        response.status = 204;
        if (request.path.rfind("/__control", 0) != 0) {
            m_state.journal().add(Journal::Kind::Request, {{"atMs", Clock::nowMs()},
                                                           {"method", request.method},
                                                           {"path", request.path},
                                                           {"target", request.target},
                                                           {"headers", headersJson(request.headers)},
                                                           {"body", ""},
                                                           {"status", 204}});
        }
        return httplib::Server::HandlerResponse::Handled;
    });
    m_server.set_error_handler(httplib::Server::HandlerWithResponse([this](const httplib::Request &request,
                                                                            httplib::Response &response) {
        if (!response.body.empty() || response.content_provider_)
            return httplib::Server::HandlerResponse::Unhandled;
        applyCors(request, response);
        sendJson(response, response.status, {{"message", response.status == 404 ? "Not found" : "Request failed"}});
        return httplib::Server::HandlerResponse::Handled;
    }));
    m_server.set_exception_handler([](const httplib::Request &, httplib::Response &response, std::exception_ptr) {
        sendJson(response, 500, {{"message", "Internal error"}});
    });

    registerSignInRoutes();
    registerServiceRoutes();
    registerMeetingRoutes();
    registerControlRoutes();
    registerUpdateRoutes();
    registerLoadControlRoutes();
}

DemoService::~DemoService()
{
    shutdown();
    if (m_autostart.joinable())
        m_autostart.join();
    m_state.shutdown();
}

int DemoService::bind()
{
    errno = 0;
    if (m_options.port == 0)
        m_port = m_server.bind_to_any_port(m_options.bindAddress);
    else
        m_port = m_server.bind_to_port(m_options.bindAddress, m_options.port) ? m_options.port : -1;
    m_bindError = m_port < 0 ? errno : 0;
    return m_port;
}

bool DemoService::run()
{
    if (m_options.autoStartCallSeconds >= 0)
        m_autostart = std::thread([this] { autostartCall(); });
    bool served = m_server.listen_after_bind();
    m_stopping = true;
    m_wakeSleepers.notify_all();
    if (m_autostart.joinable())
        m_autostart.join();
    m_state.shutdown();
    return served || m_stopping;
}

void DemoService::shutdown()
{
    if (m_stopping.exchange(true))
        return;
    m_wakeSleepers.notify_all();
    // Streams notice the flag within one poll slice and write their last chunk; give them that long before the
    // server closes the sockets.
    {
        std::unique_lock lock(m_streamsMutex);
        m_streamsChanged.wait_for(lock, 3s, [this] { return m_openStreams == 0; });
    }
    m_server.stop();
}

void DemoService::autostartCall()
{
    {
        std::unique_lock lock(m_sleepMutex);
        m_wakeSleepers.wait_for(lock, std::chrono::seconds(m_options.autoStartCallSeconds),
                                [this] { return m_stopping.load(); });
    }
    if (m_stopping)
        return;
    try {
        json call = m_state.startCall(json::object());
        std::fprintf(stderr, "[demo] scripted call started: %s\n", call["calendarEventId"].get<std::string>().c_str());
    } catch (const std::exception &error) {
        std::fprintf(stderr, "[demo] could not start the scripted call: %s\n", error.what());
    }
}

bool DemoService::sleepUnlessStopping(int milliseconds)
{
    std::unique_lock lock(m_sleepMutex);
    return !m_wakeSleepers.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                    [this] { return m_stopping.load(); });
}

std::string DemoService::baseUrl(const httplib::Request &request) const
{
    std::string host = request.get_header_value("Host");
    if (host.empty() || host.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-:[]") !=
                            std::string::npos)
        host = "127.0.0.1:" + std::to_string(m_port);
    return "http://" + host;
}

void DemoService::applyCors(const httplib::Request &request, httplib::Response &response) const
{
    std::string origin = request.get_header_value("Origin");
    if (origin.empty())
        return;
    for (const std::string &allowed : m_options.allowedOrigins) {
        if (origin == allowed) {
            response.set_header("Access-Control-Allow-Origin", origin);
            response.set_header("Vary", "Origin");
            return;
        }
    }
}

std::string DemoService::authenticate(const httplib::Request &request, bool allowQueryToken) const
{
    std::string token;
    std::string header = request.get_header_value("Authorization");
    if (header.rfind("Bearer ", 0) == 0)
        token = header.substr(7);
    else if (!header.empty())
        throw HttpError(401, "access_token_invalid");
    // EventSource cannot set headers, so streams also take the token as a query parameter.
    if (token.empty() && allowQueryToken)
        token = param(request, "access_token");
    if (token.empty())
        throw HttpError(401, "access_token_missing");
    TokenStore::AccessCheck check = m_state.tokens().checkAccessToken(token);
    if (!check.ok)
        throw HttpError(401, check.message);
    return check.userId;
}

void DemoService::route(const std::string &method, const std::string &pattern, Access access, RouteHandler handler)
{
    auto wrapped = [this, access, handler](const httplib::Request &request, httplib::Response &response) {
        auto started = std::chrono::steady_clock::now();
        applyCors(request, response);
        RouteContext context;

        if (access == Access::Control) {
            try {
                if (!isLoopback(request.remote_addr))
                    throw HttpError(403, "The control API answers on loopback only");
                handler(request, response, context);
            } catch (const HttpError &error) {
                sendJson(response, error.status(), {{"message", error.what()}});
            } catch (const std::exception &error) {
                sendJson(response, 400, {{"message", std::string("Bad request: ") + error.what()}});
            }
            return;
        }

        json record = {{"atMs", Clock::nowMs()},
                       {"method", request.method},
                       {"path", request.path},
                       {"target", request.target},
                       {"headers", headersJson(request.headers)},
                       {"body", request.body.substr(0, journalBodyLimit)},
                       {"remoteAddr", request.remote_addr}};
        try {
            context.fault = m_state.faults().take(request.method, request.path);
            if (context.fault && context.fault->mode == FaultInjector::Mode::Status) {
                if (context.fault->status == 401)
                    response.set_header("WWW-Authenticate", "Bearer error=\"invalid_token\"");
                sendJson(response, context.fault->status, {{"message", context.fault->message}});
                record["fault"] = FaultInjector::describe(*context.fault);
            } else {
                if (context.fault && context.fault->mode == FaultInjector::Mode::Delay)
                    sleepUnlessStopping(context.fault->delayMs);
                if (context.fault)
                    record["fault"] = FaultInjector::describe(*context.fault);
                if (access == Access::Bearer) {
                    bool isStreamPath = request.path.find("/stream") != std::string::npos;
                    context.userId = authenticate(request, isStreamPath);
                }
                handler(request, response, context);
                if (context.fault && context.fault->mode == FaultInjector::Mode::Drop && !context.isStream)
                    cutBodyInHalf(response);
            }
        } catch (const HttpError &error) {
            if (error.status() == 401)
                response.set_header("WWW-Authenticate", "Bearer error=\"invalid_token\"");
            sendJson(response, error.status(), {{"message", error.what()}});
        } catch (const json::exception &error) {
            sendJson(response, 400, {{"message", std::string("Bad request: ") + error.what()}});
        } catch (const std::exception &error) {
            std::fprintf(stderr, "[demo] %s %s failed: %s\n", request.method.c_str(), request.path.c_str(),
                         error.what());
            sendJson(response, 500, {{"message", "Internal error"}});
        }

        if (!context.isStream)
            sendAsIs(response);
        int status = response.status == -1 ? 200 : response.status;
        record["status"] = status;
        if (context.stream)
            record["eventsDelivered"] = 0;
        uint64_t seq = m_state.journal().add(Journal::Kind::Request, record);
        // A stream's body is written after this handler returns: its record counts the events as they go out,
        // so a test can tell a resume that lost nothing from a second connection opened from the same point.
        if (context.stream) {
            context.stream->setDeliveryObserver([this, seq](int delivered) {
                m_state.journal().update(Journal::Kind::Request, seq, "eventsDelivered", delivered);
            });
        }
        if (!m_options.quiet) {
            auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                                  started);
            // Paths only: queries and bodies can carry tokens.
            std::fprintf(stderr, "[demo] %s %s %d %lldms%s\n", request.method.c_str(), request.path.c_str(), status,
                         static_cast<long long>(elapsed.count()), context.isStream ? " (stream)" : "");
        }
    };

    if (method == "GET")
        m_server.Get(pattern, wrapped);
    else if (method == "POST")
        m_server.Post(pattern, wrapped);
    else if (method == "DELETE")
        m_server.Delete(pattern, wrapped);
}

void DemoService::serveStream(httplib::Response &response, RouteContext &context, DemoState::StreamSource source)
{
    context.isStream = true;
    SseStream::Settings settings;
    settings.withIds = source.withIds;
    settings.markDelivered = source.markDelivered;
    settings.keepAlive = std::chrono::milliseconds(m_options.keepAliveMs);
    if (context.fault && context.fault->mode == FaultInjector::Mode::Drop)
        settings.dropAfterEvents = context.fault->afterEvents;

    uint64_t epoch = m_state.epoch();
    auto stream = std::make_shared<SseStream>(source.channel, source.startAfter, std::move(source.snapshot), settings,
                                              [this, epoch] { return m_stopping || m_state.epoch() != epoch; });
    context.stream = stream;
    {
        std::lock_guard lock(m_streamsMutex);
        ++m_openStreams;
    }
    response.status = 200;
    response.set_header("Cache-Control", "no-cache");
    response.set_header("X-Accel-Buffering", "no");
    response.set_chunked_content_provider(
        "text/event-stream",
        [stream](size_t, httplib::DataSink &sink) { return stream->pump(sink); },
        [this](bool) {
            {
                std::lock_guard lock(m_streamsMutex);
                --m_openStreams;
            }
            m_streamsChanged.notify_all();
        });
}

// --- web app sign-in page --------------------------------------------------------------------------------------

void DemoService::registerSignInRoutes()
{
    auto redirectToProgram = [this](httplib::Response &response, int port, int status) {
        DemoState::SignInSettings settings = m_state.signIn();
        std::string deviceToken = m_state.tokens().issueDeviceToken(settings.userId);
        response.set_redirect("http://127.0.0.1:" + std::to_string(port) + "/callback?device_token=" +
                                  urlEncode(deviceToken) + "&user_id=" + urlEncode(settings.userId),
                              status);
    };

    route("GET", "/auth/desktop", Access::Public,
          [this, redirectToProgram](const httplib::Request &request, httplib::Response &response, RouteContext &) {
              std::optional<int> port = validPort(param(request, "port"));
              if (!port) {
                  response.status = 400;
                  setBody(response, SignInPage::error("This sign-in link is missing the app's port. Start the "
                                                      "sign-in again from Halvern Desktop."),
                          "text/html; charset=utf-8");
                  return;
              }
              DemoState::SignInSettings settings = m_state.signIn();
              if (param(request, "auto") == "1" || settings.autoRedirect) {
                  redirectToProgram(response, *port, 302);
                  return;
              }
              std::optional<User> user = m_state.findUser(settings.userId);
              setBody(response, SignInPage::render(*port, user ? user->displayName() : settings.userId,
                                                   user ? user->email : ""),
                      "text/html; charset=utf-8");
          });

    RouteHandler continueHandler = [redirectToProgram](const httplib::Request &request, httplib::Response &response,
                                                       RouteContext &) {
        std::optional<int> port = validPort(param(request, "port"));
        if (!port) {
            response.status = 400;
            setBody(response, SignInPage::error("This sign-in link is missing the app's port."),
                    "text/html; charset=utf-8");
            return;
        }
        redirectToProgram(response, *port, request.method == "POST" ? 303 : 302);
    };
    route("POST", "/auth/desktop/continue", Access::Public, continueHandler);
    route("GET", "/auth/desktop/continue", Access::Public, continueHandler);
}

// --- account, lists, notifications ------------------------------------------------------------------------------

void DemoService::registerServiceRoutes()
{
    route("GET", "/healthz", Access::Public,
          [](const httplib::Request &, httplib::Response &response, RouteContext &) {
              sendJson(response, 200, {{"ok", true}});
          });

    route("POST", "/auth/device/token", Access::Public,
          [this](const httplib::Request &request, httplib::Response &response, RouteContext &) {
              json body = JsonBody::parseObject(request.body);
              std::string userId = JsonBody::requireString(body, "userId");
              std::string deviceToken = JsonBody::requireString(body, "deviceToken");
              TokenStore::ExchangeResult result = m_state.tokens().exchange(userId, deviceToken);
              if (!result.ok)
                  throw HttpError(401, result.message);
              sendJson(response, 200,
                       {{"accessToken", result.accessToken},
                        {"deviceToken", result.deviceToken},
                        {"tokenType", "Bearer"},
                        {"expiresAt", Clock::isoFromMs(result.expiresAtMs)},
                        {"expiresIn", (result.expiresAtMs - Clock::nowMs() + 500) / 1000}});
          });

    route("GET", "/auth/me", Access::Bearer,
          [this](const httplib::Request &, httplib::Response &response, RouteContext &context) {
              sendJson(response, 200, m_state.me(context.userId));
          });

    route("GET", "/workspaces", Access::Bearer,
          [this](const httplib::Request &, httplib::Response &response, RouteContext &context) {
              sendJson(response, 200, m_state.workspaces(context.userId));
          });

    route("POST", "/analytics/track", Access::Public,
          [this](const httplib::Request &request, httplib::Response &response, RouteContext &) {
              json body = JsonBody::parseObject(request.body);
              std::string type = JsonBody::requireString(body, "type");
              if (type != "track" && type != "identify" && type != "page")
                  throw HttpError(400, "Field type must be track, identify or page");
              std::optional<std::string> userId;
              try {
                  userId = authenticate(request, false);
              } catch (const HttpError &) {
                  // The page also reports events before sign-in, with an empty token.
              }
              m_state.journal().add(Journal::Kind::Analytics,
                                    {{"atMs", Clock::nowMs()},
                                     {"userId", userId ? json(*userId) : json(nullptr)},
                                     {"event", body}});
              sendJson(response, 202, {{"accepted", true}});
          });

    route("GET", "/live-session/active", Access::Bearer,
          [this](const httplib::Request &request, httplib::Response &response, RouteContext &context) {
              sendJson(response, 200, m_state.active(context.userId, param(request, "organizationId")));
          });

    route("GET", "/live-session/history", Access::Bearer,
          [this](const httplib::Request &request, httplib::Response &response, RouteContext &context) {
              sendJson(response, 200, m_state.history(context.userId, param(request, "organizationId")));
          });

    route("POST", "/live-session/history/delete", Access::Bearer,
          [this](const httplib::Request &request, httplib::Response &response, RouteContext &context) {
              json body = JsonBody::parseObject(request.body);
              std::string orgId = JsonBody::requireString(body, "organizationId");
              std::vector<std::string> botIds = JsonBody::requireStringList(body, "botIds");
              sendJson(response, 200, m_state.deleteMeetings(context.userId, orgId, botIds));
          });

    route("GET", "/live-session/credits", Access::Bearer,
          [this](const httplib::Request &request, httplib::Response &response, RouteContext &context) {
              sendJson(response, 200, m_state.credits(context.userId, param(request, "organizationId")));
          });

    route("GET", "/usage", Access::Bearer,
          [this](const httplib::Request &request, httplib::Response &response, RouteContext &context) {
              sendJson(response, 200, m_state.usage(context.userId, param(request, "organizationId")));
          });

    route("GET", "/notifications/stream", Access::Bearer,
          [this](const httplib::Request &, httplib::Response &response, RouteContext &context) {
              serveStream(response, context, m_state.notificationStream(context.userId));
          });

    route("GET", R"(/media/([0-9a-f]+)\.wav)", Access::Public,
          [this](const httplib::Request &request, httplib::Response &response, RouteContext &) {
              std::optional<DemoState::MediaFile> file = m_state.media(request.matches[1]);
              if (!file)
                  throw HttpError(404, "This recording link has expired");
              auto bytes = file->bytes;
              response.set_header("Accept-Ranges", "bytes");
              response.set_header("Cache-Control", "private, max-age=3600");
              if (file->download)
                  response.set_header("Content-Disposition", "attachment; filename=\"" + file->fileName + "\"");
              // Status is left to httplib so a Range request gets its 206.
              response.set_content_provider(bytes->size(), "audio/wav",
                                            [bytes](size_t offset, size_t length, httplib::DataSink &sink) {
                                                size_t piece = std::min<size_t>(length, 64 * 1024);
                                                return sink.write(bytes->data() + offset, piece);
                                            });
          });
}

// --- one meeting ------------------------------------------------------------------------------------------------

void DemoService::registerMeetingRoutes()
{
    const std::string meeting = R"(/live-session/([^/]+))";
    auto org = [](const httplib::Request &request) { return param(request, "organizationId"); };
    auto id = [](const httplib::Request &request) { return std::string(request.matches[1]); };

    route("GET", meeting + "/session-context", Access::Bearer,
          [this, org, id](const httplib::Request &request, httplib::Response &response, RouteContext &context) {
              sendJson(response, 200, m_state.sessionContext(context.userId, org(request), id(request)));
          });

    route("GET", meeting + "/coaching/history", Access::Bearer,
          [this, org, id](const httplib::Request &request, httplib::Response &response, RouteContext &context) {
              sendJson(response, 200, m_state.coachingHistory(context.userId, org(request), id(request)));
          });

    route("POST", meeting + "/coaching/ask", Access::Bearer,
          [this, id](const httplib::Request &request, httplib::Response &response, RouteContext &context) {
              json body = JsonBody::parseObject(request.body);
              std::string message = JsonBody::requireString(body, "message");
              std::string orgId = JsonBody::requireString(body, "organizationId");
              if (message.size() > 4000)
                  throw HttpError(400, "Field message is too long");
              DemoState::AskTicket ticket = m_state.beginAsk(context.userId, orgId, id(request), message);
              // The coach takes a moment to think; shutdown cuts it short.
              if (!sleepUnlessStopping(m_options.askDelayMs))
                  throw HttpError(503, "Shutting down");
              sendJson(response, 200, m_state.finishAsk(ticket));
          });

    route("GET", meeting + "/session-review", Access::Bearer,
          [this, org, id](const httplib::Request &request, httplib::Response &response, RouteContext &context) {
              sendJson(response, 200, m_state.sessionReview(context.userId, org(request), id(request)));
          });

    route("GET", meeting + "/recording", Access::Bearer,
          [this, org, id](const httplib::Request &request, httplib::Response &response, RouteContext &context) {
              sendJson(response, 200, m_state.recording(context.userId, org(request), id(request)));
          });

    route("GET", meeting + "/recording/stream-url", Access::Bearer,
          [this, org, id](const httplib::Request &request, httplib::Response &response, RouteContext &context) {
              sendJson(response, 200,
                       m_state.recordingUrl(context.userId, org(request), id(request), false, baseUrl(request)));
          });

    route("GET", meeting + "/recording/download-url", Access::Bearer,
          [this, org, id](const httplib::Request &request, httplib::Response &response, RouteContext &context) {
              sendJson(response, 200,
                       m_state.recordingUrl(context.userId, org(request), id(request), true, baseUrl(request)));
          });

    route("GET", meeting + "/summary/share-options", Access::Bearer,
          [this, org, id](const httplib::Request &request, httplib::Response &response, RouteContext &context) {
              sendJson(response, 200, m_state.shareOptions(context.userId, org(request), id(request)));
          });

    route("POST", meeting + "/summary/share", Access::Bearer,
          [this, id](const httplib::Request &request, httplib::Response &response, RouteContext &context) {
              json body = JsonBody::parseObject(request.body);
              sendJson(response, 200, m_state.share(context.userId, id(request), body));
          });

    route("GET", meeting + "/stream/coaching", Access::Bearer,
          [this, org, id](const httplib::Request &request, httplib::Response &response, RouteContext &context) {
              serveStream(response, context,
                          m_state.coachingStream(context.userId, org(request), id(request), lastEventId(request)));
          });

    route("GET", meeting + "/stream/transcript", Access::Bearer,
          [this, org, id](const httplib::Request &request, httplib::Response &response, RouteContext &context) {
              serveStream(response, context,
                          m_state.transcriptStream(context.userId, org(request), id(request), lastEventId(request)));
          });
}

// --- control API for tests --------------------------------------------------------------------------------------

void DemoService::registerControlRoutes()
{
    auto post = [this](const std::string &path, std::function<json(const json &)> action) {
        route("POST", "/__control" + path, Access::Control,
              [action](const httplib::Request &request, httplib::Response &response, RouteContext &) {
                  sendJson(response, 200, action(optionsBody(request)));
              });
    };
    auto get = [this](const std::string &path, std::function<json(const httplib::Request &)> action) {
        route("GET", "/__control" + path, Access::Control,
              [action](const httplib::Request &request, httplib::Response &response, RouteContext &) {
                  sendJson(response, 200, action(request));
              });
    };
    auto sinceOf = [](const httplib::Request &request) -> uint64_t {
        std::string since = param(request, "since");
        if (since.empty())
            return 0;
        if (since.size() > 19 || since.find_first_not_of("0123456789") != std::string::npos)
            throw HttpError(400, "since must be a sequence number");
        return std::stoull(since);
    };
    auto optionalParam = [](const httplib::Request &request, const char *name) -> std::optional<std::string> {
        if (!request.has_param(name))
            return std::nullopt;
        return request.get_param_value(name);
    };
    auto knownUser = [this](const json &options) {
        std::string userId = JsonBody::optionalString(options, "userId").value_or(Catalog::demoUserId);
        if (!m_state.findUser(userId))
            throw HttpError(404, "User not found");
        return userId;
    };

    get("", [](const httplib::Request &) {
        return json{{"routes",
                     {"GET /__control/state", "POST /__control/reset", "POST /__control/device-token",
                      "POST /__control/access-token", "POST /__control/token-lifetime",
                      "POST /__control/expire-access-tokens", "POST /__control/revoke-device-token",
                      "POST /__control/sign-in", "POST /__control/call/start", "POST /__control/call/advance",
                      "POST /__control/call/pause", "POST /__control/call/resume", "POST /__control/call/end",
                      "POST /__control/call/analysis-ready", "GET /__control/calls", "POST /__control/notify",
                      "POST /__control/fail", "GET /__control/faults", "DELETE /__control/faults",
                      "POST /__control/recording", "POST /__control/credits", "POST /__control/usage",
                      "POST /__control/history/clear", "GET /__control/requests", "GET /__control/asks",
                      "GET /__control/shares", "GET /__control/analytics", "GET /__control/update",
                      "POST /__control/update", "POST /__control/call/tips", "POST /__control/call/lines",
                      "POST /__control/history/seed", "POST /__control/review/seed"}}};
    });
    get("/state", [this](const httplib::Request &) { return m_state.summary(); });
    post("/reset", [this](const json &) {
        m_state.reset();
        m_updates.reset();
        return json{{"reset", true}};
    });

    post("/device-token", [this, knownUser](const json &options) {
        std::string userId = knownUser(options);
        return json{{"userId", userId}, {"deviceToken", m_state.tokens().issueDeviceToken(userId)}};
    });
    post("/access-token", [this, knownUser](const json &options) {
        std::string userId = knownUser(options);
        std::optional<long long> lifetime = JsonBody::optionalInteger(options, "lifetimeSeconds");
        if (lifetime && (*lifetime < 0 || *lifetime > 30 * 86400))
            throw HttpError(400, "Field lifetimeSeconds is out of range");
        TokenStore::ExchangeResult result =
            m_state.tokens().issueAccessToken(userId, lifetime ? std::optional<int>(static_cast<int>(*lifetime))
                                                               : std::nullopt);
        return json{{"userId", userId},
                    {"accessToken", result.accessToken},
                    {"expiresAt", Clock::isoFromMs(result.expiresAtMs)}};
    });
    post("/token-lifetime", [this](const json &options) {
        std::optional<long long> seconds = JsonBody::optionalInteger(options, "seconds");
        if (!seconds || *seconds < 0 || *seconds > 30 * 86400)
            throw HttpError(400, "Field seconds must be between 0 and 2592000");
        m_state.tokens().setAccessLifetimeSeconds(static_cast<int>(*seconds));
        return json{{"seconds", *seconds}};
    });
    post("/expire-access-tokens", [this](const json &options) {
        return json{{"expired", m_state.tokens().expireAccessTokens(JsonBody::optionalString(options, "userId"))}};
    });
    post("/revoke-device-token", [this](const json &options) {
        std::optional<std::string> deviceToken = JsonBody::optionalString(options, "deviceToken");
        std::optional<std::string> userId = JsonBody::optionalString(options, "userId");
        if (deviceToken.has_value() == userId.has_value())
            throw HttpError(400, "Give either deviceToken or userId");
        int revoked = deviceToken ? m_state.tokens().revokeDeviceToken(*deviceToken)
                                  : m_state.tokens().revokeUser(*userId);
        return json{{"revoked", revoked}};
    });
    post("/sign-in", [this](const json &options) { return m_state.setSignIn(options); });

    post("/call/start", [this](const json &options) { return m_state.startCall(options); });
    post("/call/advance", [this](const json &options) { return m_state.advanceCall(options); });
    post("/call/pause", [this](const json &options) { return m_state.pauseCall(options, true); });
    post("/call/resume", [this](const json &options) { return m_state.pauseCall(options, false); });
    post("/call/end", [this](const json &options) { return m_state.endCall(options); });
    post("/call/analysis-ready", [this](const json &options) { return m_state.completeAnalysis(options); });
    get("/calls", [this](const httplib::Request &) { return m_state.calls(); });

    post("/notify", [this](const json &options) { return m_state.pushNotification(options); });

    post("/fail", [this](const json &options) { return FaultInjector::describe(m_state.faults().add(options)); });
    get("/faults", [this](const httplib::Request &) { return m_state.faults().list(); });
    route("DELETE", "/__control/faults", Access::Control,
          [this](const httplib::Request &, httplib::Response &response, RouteContext &) {
              m_state.faults().clear();
              sendJson(response, 200, {{"cleared", true}});
          });
    post("/faults/clear", [this](const json &) {
        m_state.faults().clear();
        return json{{"cleared", true}};
    });

    post("/recording", [this](const json &options) { return m_state.setRecording(options); });
    post("/credits", [this](const json &options) { return m_state.setCredits(options); });
    post("/usage", [this](const json &options) { return m_state.setUsage(options); });
    post("/history/clear", [this](const json &options) { return m_state.clearHistory(options); });

    get("/requests", [this, sinceOf, optionalParam](const httplib::Request &request) {
        return m_state.journal().list(Journal::Kind::Request, sinceOf(request), optionalParam(request, "path"),
                                      optionalParam(request, "method"));
    });
    get("/asks", [this, sinceOf](const httplib::Request &request) {
        return m_state.journal().list(Journal::Kind::Ask, sinceOf(request), std::nullopt, std::nullopt);
    });
    get("/shares", [this, sinceOf](const httplib::Request &request) {
        return m_state.journal().list(Journal::Kind::Share, sinceOf(request), std::nullopt, std::nullopt);
    });
    get("/analytics", [this, sinceOf](const httplib::Request &request) {
        return m_state.journal().list(Journal::Kind::Analytics, sinceOf(request), std::nullopt, std::nullopt);
    });
}

// --- updates for the program's updater --------------------------------------------------------------------------

void DemoService::registerUpdateRoutes()
{
    route("GET", "/updates/manifest.json", Access::Public,
          [this](const httplib::Request &request, httplib::Response &response, RouteContext &) {
              UpdateChannel::Manifest manifest = m_updates.manifest(baseUrl(request));
              response.set_header("Cache-Control", "no-store");
              response.status = 200;
              response.set_content(manifest.body, manifest.contentType);
          });

    route("GET", "/updates/payload", Access::Public,
          [this](const httplib::Request &, httplib::Response &response, RouteContext &) {
              UpdateChannel::Payload payload = m_updates.payload();
              auto bytes = payload.bytes;
              response.status = 200;
              switch (payload.mode) {
              case UpdateChannel::Mode::Half:
                  // The length promises the whole file; the connection ends after half of it.
                  response.set_content_provider(bytes->size(), "application/octet-stream",
                                                [bytes](size_t offset, size_t, httplib::DataSink &sink) {
                                                    const size_t half = bytes->size() / 2;
                                                    if (offset < half)
                                                        sink.write(bytes->data() + offset, half - offset);
                                                    return false;
                                                });
                  break;
              case UpdateChannel::Mode::Slow: {
                  // About forty pieces with a pause before each, so a progress display has something to show.
                  const size_t piece = std::max<size_t>(bytes->size() / 40, 1);
                  const int delay = payload.pieceDelayMs;
                  response.set_content_provider(bytes->size(), "application/octet-stream",
                                                [this, bytes, piece, delay](size_t offset, size_t,
                                                                            httplib::DataSink &sink) {
                                                    if (!sleepUnlessStopping(delay))
                                                        return false;
                                                    return sink.write(bytes->data() + offset,
                                                                      std::min(piece, bytes->size() - offset));
                                                });
                  break;
              }
              default:
                  response.set_content_provider(bytes->size(), "application/octet-stream",
                                                [bytes](size_t offset, size_t length, httplib::DataSink &sink) {
                                                    return sink.write(bytes->data() + offset,
                                                                      std::min<size_t>(length, 1 << 20));
                                                });
              }
          });

    route("POST", "/__control/update", Access::Control,
          [this](const httplib::Request &request, httplib::Response &response, RouteContext &) {
              sendJson(response, 200, m_updates.configure(JsonBody::parseObject(request.body.empty() ? "{}" : request.body)));
          });
    route("GET", "/__control/update", Access::Control,
          [this](const httplib::Request &, httplib::Response &response, RouteContext &) {
              sendJson(response, 200, m_updates.describe());
          });
}

// --- load for the benchmarks (control API) ----------------------------------------------------------------------

void DemoService::registerLoadControlRoutes()
{
    auto post = [this](const std::string &path, std::function<json(const json &)> action) {
        route("POST", "/__control" + path, Access::Control,
              [action](const httplib::Request &request, httplib::Response &response, RouteContext &) {
                  sendJson(response, 200, action(optionsBody(request)));
              });
    };
    post("/call/tips", [this](const json &options) { return m_state.streamTips(options); });
    post("/call/lines", [this](const json &options) { return m_state.streamLines(options); });
    post("/history/seed", [this](const json &options) { return m_state.seedHistory(options); });
    post("/review/seed", [this](const json &options) { return m_state.seedReview(options); });
}
