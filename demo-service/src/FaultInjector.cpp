/*
 * Parses test-supplied JSON into armed faults, hands them out to matching requests until their
 * count runs out, and lists or clears them for the control API. add validates every field before
 * taking the lock, take uses up one count of the first match, and describe gives the JSON form
 * that list returns. A single mutex guards both the fault list and the id counter.
 */
#include "FaultInjector.h"

#include "HttpError.h"
#include "JsonBody.h"

namespace {

bool pathMatches(const std::string &pattern, const std::string &path)
{
    if (!pattern.empty() && pattern.back() == '*')
        return path.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
    return pattern == path;
}

} // namespace

FaultInjector::Fault FaultInjector::add(const nlohmann::json &description)
{
    Fault fault;
    fault.path = JsonBody::requireString(description, "path");
    // requireString has already rejected an empty path, so front() always has a character to read.
    if (fault.path.front() != '/')
        throw HttpError(400, "Field path must start with /");
    fault.method = JsonBody::optionalString(description, "method");
    fault.remaining = static_cast<int>(JsonBody::optionalInteger(description, "count").value_or(1));
    if (fault.remaining < 1)
        throw HttpError(400, "Field count must be at least 1");

    std::string mode = JsonBody::optionalString(description, "mode").value_or("status");
    if (mode == "status")
        fault.mode = Mode::Status;
    else if (mode == "drop")
        fault.mode = Mode::Drop;
    else if (mode == "delay")
        fault.mode = Mode::Delay;
    else
        throw HttpError(400, "Field mode must be status, drop or delay");

    fault.status = static_cast<int>(JsonBody::optionalInteger(description, "status").value_or(500));
    // The status is checked in drop and delay modes too, where the default 500 passes.
    if (fault.status < 200 || fault.status > 599)
        throw HttpError(400, "Field status must be an HTTP status");
    if (auto message = JsonBody::optionalString(description, "message"))
        fault.message = *message;
    fault.delayMs = static_cast<int>(JsonBody::optionalInteger(description, "delayMs").value_or(0));
    if (fault.delayMs < 0 || fault.delayMs > 120000)
        throw HttpError(400, "Field delayMs must be between 0 and 120000");
    if (fault.mode == Mode::Delay && fault.delayMs == 0)
        throw HttpError(400, "Mode delay needs delayMs");
    // An afterEvents of 0 is allowed and means the drop comes before any complete event.
    fault.afterEvents = static_cast<int>(JsonBody::optionalInteger(description, "afterEvents").value_or(1));
    if (fault.afterEvents < 0)
        throw HttpError(400, "Field afterEvents must not be negative");

    std::lock_guard lock(m_mutex);
    // Ids are handed out only after validation passes, so a rejected description uses up no id.
    fault.id = m_nextId++;
    m_faults.push_back(fault);
    return fault;
}

std::optional<FaultInjector::Fault> FaultInjector::take(const std::string &method, const std::string &path)
{
    std::lock_guard lock(m_mutex);
    for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
        // Faults are tried in the order they were added, so the oldest match wins when several
        // patterns fit.
        if (!pathMatches(it->path, path) || (it->method && *it->method != method))
            continue;
        // The copy is taken before the decrement, so a fault armed with count 2 is returned with
        // remaining 2, then with 1, and is erased on the second take.
        Fault taken = *it;
        if (--it->remaining <= 0)
            m_faults.erase(it);
        return taken;
    }
    return std::nullopt;
}

nlohmann::json FaultInjector::list() const
{
    std::lock_guard lock(m_mutex);
    nlohmann::json items = nlohmann::json::array();
    for (const Fault &fault : m_faults)
        items.push_back(describe(fault));
    return items;
}

void FaultInjector::clear()
{
    std::lock_guard lock(m_mutex);
    m_faults.clear();
}

nlohmann::json FaultInjector::describe(const Fault &fault)
{
    // Indexed by the Mode value, so this array must follow the enum's order.
    static const char *modes[] = {"status", "drop", "delay"};
    return nlohmann::json{{"id", fault.id},
                          {"path", fault.path},
                          {"method", fault.method ? nlohmann::json(*fault.method) : nlohmann::json(nullptr)},
                          {"remaining", fault.remaining},
                          {"mode", modes[static_cast<int>(fault.mode)]},
                          {"status", fault.status},
                          {"message", fault.message},
                          {"delayMs", fault.delayMs},
                          {"afterEvents", fault.afterEvents}};
}
