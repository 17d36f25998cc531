#pragma once

#include <nlohmann/json.hpp>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Faults that tests arm through the control API: the next N requests to a path answer with a status, arrive
// late, or lose their connection part-way through the body. Thread-safe.
class FaultInjector
{
public:
    enum class Mode
    {
        Status, // answer `status` with {"message": message}
        Drop,   // send the head and part of the body, then close the connection
        Delay,  // wait `delayMs`, then answer normally
    };

    struct Fault
    {
        int id = 0;
        std::string path; // exact, or a prefix ending in "*"
        std::optional<std::string> method;
        int remaining = 1;
        Mode mode = Mode::Status;
        int status = 500;
        std::string message = "Injected failure";
        int delayMs = 0;
        int afterEvents = 1; // streams: complete events sent before the drop
    };

    // Throws HttpError(400) for a malformed description.
    Fault add(const nlohmann::json &description);
    // The first armed fault for this request, counted down by one.
    std::optional<Fault> take(const std::string &method, const std::string &path);
    nlohmann::json list() const;
    void clear();

    static nlohmann::json describe(const Fault &fault);

private:
    mutable std::mutex m_mutex;
    std::vector<Fault> m_faults;
    int m_nextId = 1;
};
