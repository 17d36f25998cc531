#pragma once

#include "DemoState.h"
#include "FaultInjector.h"
#include "ServiceOptions.h"
#include "SseStream.h"
#include "UpdateChannel.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// The HTTP face of the demo service: the coaching API, its event streams, the web app's sign-in page, served
// media, and the control API for tests (loopback only). Every route goes through one wrapper that applies CORS,
// armed faults, the bearer check, the request journal and the error-to-JSON translation.
class DemoService
{
public:
    explicit DemoService(const ServiceOptions &options);
    ~DemoService();

    // Binds the listening socket; returns the port (useful with port 0) or -1.
    int bind();
    /// The system's error number of the last failed bind() (EADDRINUSE: another program holds the port).
    int bindError() const { return m_bindError; }
    // Serves until shutdown(); returns false when serving failed.
    bool run();
    // Ends every open stream cleanly, then stops the server. Safe to call from any thread, more than once.
    void shutdown();

    DemoState &state() { return m_state; }

private:
    enum class Access
    {
        Public,
        Bearer,
        Control,
    };

    struct RouteContext
    {
        std::string userId;
        std::optional<FaultInjector::Fault> fault;
        bool isStream = false;
        std::shared_ptr<SseStream> stream;
    };

    using RouteHandler = std::function<void(const httplib::Request &, httplib::Response &, RouteContext &)>;

    void route(const std::string &method, const std::string &pattern, Access access, RouteHandler handler);
    void registerSignInRoutes();
    void registerServiceRoutes();
    void registerMeetingRoutes();
    void registerControlRoutes();
    void registerUpdateRoutes();
    void registerLoadControlRoutes();

    std::string authenticate(const httplib::Request &request, bool allowQueryToken) const;
    void applyCors(const httplib::Request &request, httplib::Response &response) const;
    void serveStream(httplib::Response &response, RouteContext &context, DemoState::StreamSource source);
    bool sleepUnlessStopping(int milliseconds);
    std::string baseUrl(const httplib::Request &request) const;
    void autostartCall();

    const ServiceOptions m_options;
    DemoState m_state;
    UpdateChannel m_updates;
    httplib::Server m_server;
    int m_port = -1;
    int m_bindError = 0;

    std::atomic<bool> m_stopping{false};
    std::mutex m_streamsMutex;
    std::condition_variable m_streamsChanged;
    int m_openStreams = 0;
    std::mutex m_sleepMutex;
    std::condition_variable m_wakeSleepers;
    std::thread m_autostart;
};
