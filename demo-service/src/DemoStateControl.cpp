/*
 * Each operation takes m_mutex, validates its JSON options through JsonBody, changes the catalog
 * or state fields, and returns the new values as JSON. reset orders its work differently. It holds
 * the lifecycle mutex throughout and stops the runners between two separate m_mutex sections. Then
 * it clears tokens, journal and faults before reseeding and raising the epoch.
 */
#include "DemoState.h"

#include "Clock.h"
#include "DemoStateHelpers.h"
#include "HttpError.h"
#include "JsonBody.h"

#include <set>

// The control API's other operations: reset, pushed notifications, and setting what later reads answer.

using nlohmann::json;
using namespace demo_state;

void DemoState::reset()
{
    std::lock_guard lifecycle(m_lifecycleMutex);
    std::map<std::string, std::shared_ptr<CallRunner>> runners;
    {
        std::lock_guard lock(m_mutex);
        runners.swap(m_runners);
    }
    // Runners call back into the state, so they are stopped without holding its lock.
    for (auto &[id, runner] : runners)
        runner->stop();
    runners.clear();

    std::lock_guard lock(m_mutex);
    // After the store is cleared, the access lifetime goes back to the configured value.
    m_tokens.reset();
    m_tokens.setAccessLifetimeSeconds(m_options.tokenLifetimeSeconds);
    m_journal.clear();
    m_faults.clear();
    seedLocked();
    // Raised only after the reseed is complete.
    ++m_epoch;
}

json DemoState::pushNotification(const json &options)
{
    std::lock_guard lock(m_mutex);
    std::string userId = JsonBody::optionalString(options, "userId").value_or(Catalog::demoUserId);
    // An unknown user answers 404 before any channel is looked up.
    requireUserLocked(userId);
    std::shared_ptr<EventChannel> channel = notificationChannelLocked(userId);

    // A raw block goes out byte for byte, for malformed-payload cases.
    if (auto raw = JsonBody::optionalString(options, "rawBlock")) {
        // The event is appended with a type of a NUL byte followed by raw and the given text as
        // its data; the answer holds only the assigned event id.
        uint64_t id = channel->append(std::string(1, '\0') + "raw", *raw);
        return json{{"eventId", id}};
    }

    std::string type = JsonBody::requireString(options, "type");
    // Defaults to the last started call, or to the scripted meeting when no call has started since
    // the last seed.
    std::string calendarEventId = JsonBody::optionalString(options, "calendarEventId").value_or(m_lastCallId.empty()
                                                                                                    ? Catalog::scriptedMeetingId
                                                                                                    : m_lastCallId);
    std::optional<std::string> title = JsonBody::optionalString(options, "title");
    if (!title) {
        std::shared_ptr<Meeting> meeting = findMeetingLocked(calendarEventId);
        // Without a title the meeting's own title is used; an unknown meeting, or one without a
        // title, gives Untitled Meeting.
        title = meeting && meeting->title ? *meeting->title : std::string("Untitled Meeting");
    }
    // Only generated ids advance the counter, giving ntf_1, ntf_2 and so on after each seed; a
    // caller-given id leaves it alone.
    std::string notificationId = JsonBody::optionalString(options, "notificationId")
                                     .value_or("ntf_" + std::to_string(m_nextNotification++));
    json event = {{"notificationId", notificationId},
                  {"type", type},
                  {"calendarEventId", calendarEventId},
                  {"title", *title}};
    uint64_t id = channel->append("notification", event.dump());
    return json{{"eventId", id}, {"notification", event}};
}

json DemoState::setRecording(const json &options)
{
    std::lock_guard lock(m_mutex);
    std::string id = JsonBody::requireString(options, "calendarEventId");
    std::string verdict = JsonBody::requireString(options, "verdict");
    if (!verdicts().count(verdict))
        throw HttpError(400, "Unknown verdict: " + verdict);
    std::shared_ptr<Meeting> meeting = findMeetingLocked(id);
    if (!meeting)
        throw HttpError(404, "Meeting not found");
    if (auto kind = JsonBody::optionalString(options, "mediaKind")) {
        if (*kind != "audio" && *kind != "video")
            throw HttpError(400, "Field mediaKind must be audio or video");
        meeting->mediaKind = *kind;
    }
    // A meeting with no transcript lines that is marked playable is first filled with the scripted
    // call's full line count through Catalog::playBack, starting at its start time or now.
    if (verdict == "playable" && meeting->lineCount == 0)
        Catalog::playBack(*meeting, meeting->startAtMs.value_or(Clock::nowMs()),
                          static_cast<int>(CallScript::discoveryCall().lines().size()));
    meeting->recordingVerdict = verdict;
    return recordingLocked(*meeting);
}

json DemoState::setCredits(const json &options)
{
    std::lock_guard lock(m_mutex);
    Workspace &workspace = workspaceLocked(JsonBody::requireString(options, "organizationId"));
    // Works on a copy and writes it back, so only the fields given change and the rest are kept.
    json credits = workspace.credits;
    if (auto eligible = JsonBody::optionalBool(options, "eligible"))
        credits["eligible"] = *eligible;
    if (auto reasons = JsonBody::optionalStringList(options, "reasons"))
        credits["reasons"] = *reasons;
    if (auto admin = JsonBody::optionalBool(options, "isOrgAdmin"))
        credits["isOrgAdmin"] = *admin;
    workspace.credits = credits;
    return credits;
}

json DemoState::setUsage(const json &options)
{
    std::lock_guard lock(m_mutex);
    Workspace &workspace = workspaceLocked(JsonBody::requireString(options, "organizationId"));
    auto it = options.find("liveSession");
    // liveSession must be present; null is allowed and stored as is, replacing the whole usage
    // object.
    if (it == options.end() || !(it->is_null() || it->is_object()))
        throw HttpError(400, "Field liveSession must be an object or null");
    workspace.usage = json{{"liveSession", *it}};
    return workspace.usage;
}

json DemoState::clearHistory(const json &options)
{
    std::lock_guard lock(m_mutex);
    std::string orgId = JsonBody::requireString(options, "organizationId");
    workspaceLocked(orgId);
    size_t before = m_catalog.meetings.size();
    // Any meeting with a runner is kept. For example, three meetings in the workspace, one of them
    // with a runner, gives removed 2.
    std::erase_if(m_catalog.meetings,
                  [&](const auto &meeting) { return meeting->orgId == orgId && !m_runners.count(meeting->calendarEventId); });
    return json{{"removed", before - m_catalog.meetings.size()}};
}

json DemoState::setSignIn(const json &options)
{
    std::lock_guard lock(m_mutex);
    if (auto autoRedirect = JsonBody::optionalBool(options, "auto"))
        m_signIn.autoRedirect = *autoRedirect;
    if (auto userId = JsonBody::optionalString(options, "userId")) {
        requireUserLocked(*userId);
        m_signIn.userId = *userId;
    }
    return json{{"auto", m_signIn.autoRedirect}, {"userId", m_signIn.userId}};
}

json DemoState::summary() const
{
    json result;
    {
        std::lock_guard lock(m_mutex);
        json meetings = json::array();
        for (const auto &meeting : m_catalog.meetings) {
            meetings.push_back({{"calendarEventId", meeting->calendarEventId},
                                {"botId", meeting->botId},
                                {"organizationId", meeting->orgId},
                                {"botStatus", meeting->botStatus},
                                {"recording", meeting->recordingVerdict},
                                {"transcriptChunks", meeting->transcript->lastId()},
                                {"analysisReady", meeting->analysisReady}});
        }
        // transcriptChunks reports the transcript channel's last event id.
        result = {{"epoch", m_epoch.load()},
                  {"tokenLifetimeSeconds", m_tokens.accessLifetimeSeconds()},
                  {"signIn", {{"auto", m_signIn.autoRedirect}, {"userId", m_signIn.userId}}},
                  {"meetings", meetings},
                  {"faults", m_faults.list()}};
    }
    // Added after m_mutex is released, because calls() locks it again.
    result["calls"] = calls();
    return result;
}
