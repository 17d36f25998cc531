#include "DemoState.h"

#include "Clock.h"
#include "CoachAnswers.h"
#include "Crypto.h"
#include "HttpError.h"
#include "JsonBody.h"
#include "WavSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace {

using nlohmann::json;
using Outcome = ReviewBuilder::Outcome;

json optionalText(const std::optional<std::string> &value)
{
    return value ? json(*value) : json(nullptr);
}

json optionalIso(const std::optional<int64_t> &ms)
{
    return ms ? json(Clock::isoFromMs(*ms)) : json(nullptr);
}

const std::set<std::string> &botStates()
{
    static const std::set<std::string> states = {"not_admitted", "failed",    "recording", "joined", "waiting_room",
                                                 "scheduled",    "missed",    "ended",     "cancelled"};
    return states;
}

const std::set<std::string> &verdicts()
{
    static const std::set<std::string> values = {"processing", "playable", "failed", "expired", "disabled", "none"};
    return values;
}

double pitchFor(const std::string &speakerId)
{
    if (speakerId == "spk_priya")
        return 205.0;
    if (speakerId == "spk_marcus")
        return 98.0;
    if (speakerId == "spk_alex")
        return 140.0;
    return 118.0;
}

bool looksLikeEmail(const std::string &address)
{
    size_t at = address.find('@');
    if (at == std::string::npos || at == 0 || address.find('@', at + 1) != std::string::npos)
        return false;
    size_t dot = address.find('.', at + 2);
    return dot != std::string::npos && dot + 1 < address.size() &&
           address.find_first_of(" \t\r\n,;") == std::string::npos;
}

std::string fileNameFor(const Meeting &meeting)
{
    std::string base = meeting.title.value_or("recording");
    std::string name;
    for (char c : base) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            name.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        else if (!name.empty() && name.back() != '-')
            name.push_back('-');
    }
    while (!name.empty() && name.back() == '-')
        name.pop_back();
    return (name.empty() ? "recording" : name) + ".wav";
}

} // namespace

DemoState::DemoState(const ServiceOptions &options)
    : m_options(options)
    , m_tokens(options.tokenLifetimeSeconds)
    , m_random(options.seed)
    , m_recording(options.recordingPath.empty() ? WavSynth::Pcm{} : WavSynth::readMono16(options.recordingPath))
{
    if (!options.recordingPath.empty() && m_recording.samples.empty())
        std::fprintf(stderr, "[demo] cannot read %s as 16-bit mono WAV; synthesising recordings\n",
                     options.recordingPath.c_str());
    std::lock_guard lock(m_mutex);
    seedLocked();
}

DemoState::~DemoState()
{
    shutdown();
}

void DemoState::seedLocked()
{
    m_catalog = Catalog::seed(Clock::nowMs());
    m_notifications.clear();
    m_mediaLinks.clear();
    m_lastCallId.clear();
    m_signIn = SignInSettings{m_options.autoSignIn, Catalog::demoUserId};
    m_random.seed(m_options.seed);
    m_nextAsk = 1;
    m_nextNotification = 1;
    m_nextRerun = 2;
}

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
    m_tokens.reset();
    m_tokens.setAccessLifetimeSeconds(m_options.tokenLifetimeSeconds);
    m_journal.clear();
    m_faults.clear();
    seedLocked();
    ++m_epoch;
}

void DemoState::shutdown()
{
    std::map<std::string, std::shared_ptr<CallRunner>> runners;
    {
        std::lock_guard lock(m_mutex);
        m_shutDown = true;
        runners.swap(m_runners);
    }
    for (auto &[id, runner] : runners)
        runner->stop();
}

// --- lookups ---------------------------------------------------------------------------------------------------

std::optional<User> DemoState::findUser(const std::string &userId) const
{
    std::lock_guard lock(m_mutex);
    for (const User &user : m_catalog.users) {
        if (user.userId == userId)
            return user;
    }
    return std::nullopt;
}

const User &DemoState::requireUserLocked(const std::string &userId) const
{
    for (const User &user : m_catalog.users) {
        if (user.userId == userId)
            return user;
    }
    throw HttpError(404, "User not found");
}

const Workspace &DemoState::requireWorkspaceLocked(const std::string &userId, const std::string &orgId) const
{
    if (orgId.empty())
        throw HttpError(400, "organizationId is required");
    const User &user = requireUserLocked(userId);
    if (std::find(user.orgIds.begin(), user.orgIds.end(), orgId) == user.orgIds.end())
        throw HttpError(404, "Workspace not found");
    for (const Workspace &workspace : m_catalog.workspaces) {
        if (workspace.orgId == orgId)
            return workspace;
    }
    throw HttpError(404, "Workspace not found");
}

Workspace &DemoState::workspaceLocked(const std::string &orgId)
{
    for (Workspace &workspace : m_catalog.workspaces) {
        if (workspace.orgId == orgId)
            return workspace;
    }
    throw HttpError(404, "Workspace not found");
}

std::shared_ptr<Meeting> DemoState::findMeetingLocked(const std::string &id) const
{
    if (id.empty())
        return nullptr;
    for (const auto &meeting : m_catalog.meetings) {
        if (meeting->calendarEventId == id)
            return meeting;
    }
    return nullptr;
}

std::shared_ptr<Meeting> DemoState::requireMeetingLocked(const std::string &userId, const std::string &orgId,
                                                         const std::string &id) const
{
    requireWorkspaceLocked(userId, orgId);
    std::shared_ptr<Meeting> meeting = findMeetingLocked(id);
    if (!meeting || meeting->orgId != orgId || !meeting->canView)
        throw HttpError(404, "Meeting not found");
    return meeting;
}

// --- profile and lists -----------------------------------------------------------------------------------------

json DemoState::me(const std::string &userId) const
{
    std::lock_guard lock(m_mutex);
    const User &user = requireUserLocked(userId);
    return json{{"isLoggedIn", true},
                {"user",
                 {{"userId", user.userId},
                  {"email", user.email},
                  {"firstName", optionalText(user.firstName)},
                  {"lastName", optionalText(user.lastName)}}}};
}

json DemoState::workspaces(const std::string &userId) const
{
    std::lock_guard lock(m_mutex);
    const User &user = requireUserLocked(userId);
    json items = json::array();
    for (const std::string &orgId : user.orgIds) {
        for (const Workspace &workspace : m_catalog.workspaces) {
            if (workspace.orgId != orgId)
                continue;
            json organization = {{"name", optionalText(workspace.name)}, {"slug", optionalText(workspace.slug)}};
            items.push_back({{"membership", {{"organization_id", workspace.orgId}, {"role_title", workspace.roleTitle}}},
                             {"organization", organization}});
        }
    }
    return json{{"workspaces", items}, {"currentWorkspaceId", user.currentOrgId}};
}

json DemoState::active(const std::string &userId, const std::string &orgId) const
{
    std::lock_guard lock(m_mutex);
    requireWorkspaceLocked(userId, orgId);
    for (const auto &meeting : m_catalog.meetings) {
        if (meeting->orgId == orgId && meeting->live() && !meeting->calendarEventId.empty()) {
            return json{{"active",
                         {{"calendarEventId", meeting->calendarEventId},
                          {"meetingTitle", optionalText(meeting->title)},
                          {"botStatus", meeting->botStatus}}}};
        }
    }
    return json{{"active", nullptr}};
}

json DemoState::history(const std::string &userId, const std::string &orgId) const
{
    std::lock_guard lock(m_mutex);
    requireWorkspaceLocked(userId, orgId);
    json sessions = json::array();
    for (const auto &meeting : m_catalog.meetings) {
        if (meeting->orgId != orgId)
            continue;
        sessions.push_back(
            {{"botId", meeting->botId},
             {"calendarEventId", meeting->calendarEventId.empty() ? json(nullptr) : json(meeting->calendarEventId)},
             {"title", optionalText(meeting->title)},
             {"botStatus", meeting->botStatus},
             {"startAt", optionalIso(meeting->startAtMs)},
             {"endAt", optionalIso(meeting->endAtMs)},
             {"meetingPlatform", optionalText(meeting->platform)},
             {"hasRecording", meeting->recordingVerdict == "playable"},
             {"canView", meeting->canView},
             {"cancelledReason", optionalText(meeting->cancelledReason)}});
    }
    return json{{"sessions", sessions}};
}

json DemoState::deleteMeetings(const std::string &userId, const std::string &orgId,
                               const std::vector<std::string> &botIds)
{
    std::lock_guard lock(m_mutex);
    requireWorkspaceLocked(userId, orgId);
    int64_t now = Clock::nowMs();
    int deleted = 0;
    int skipped = 0;
    std::set<std::string> seen;
    for (const std::string &botId : botIds) {
        if (!seen.insert(botId).second)
            continue;
        auto it = std::find_if(m_catalog.meetings.begin(), m_catalog.meetings.end(), [&](const auto &meeting) {
            return meeting->botId == botId && meeting->orgId == orgId;
        });
        // Live, upcoming and held meetings stay; so do ids we do not know.
        bool upcoming = it != m_catalog.meetings.end() && (*it)->startAtMs && *(*it)->startAtMs > now;
        if (it == m_catalog.meetings.end() || (*it)->live() || upcoming || (*it)->legalHold) {
            ++skipped;
            continue;
        }
        m_catalog.meetings.erase(it);
        ++deleted;
    }
    return json{{"deleted", deleted}, {"skipped", skipped}};
}

json DemoState::credits(const std::string &userId, const std::string &orgId) const
{
    std::lock_guard lock(m_mutex);
    return requireWorkspaceLocked(userId, orgId).credits;
}

json DemoState::usage(const std::string &userId, const std::string &orgId) const
{
    std::lock_guard lock(m_mutex);
    return requireWorkspaceLocked(userId, orgId).usage;
}

// --- one meeting -----------------------------------------------------------------------------------------------

json DemoState::sessionContext(const std::string &userId, const std::string &orgId, const std::string &id) const
{
    std::lock_guard lock(m_mutex);
    std::shared_ptr<Meeting> meeting = requireMeetingLocked(userId, orgId, id);
    json context = {{"calendarEventId", meeting->calendarEventId},
                    {"organizationId", meeting->orgId},
                    {"botStatus", meeting->botStatus},
                    {"meetingTitle", optionalText(meeting->title)},
                    {"methodology", optionalText(meeting->methodology)},
                    {"callType", optionalText(meeting->callType)},
                    {"repSpeakerId", meeting->lineCount > 0 || meeting->live() ? json("spk_rep") : json(nullptr)}};
    if (meeting->startAtMs)
        context["startedAt"] = Clock::isoFromMs(*meeting->startAtMs);
    if (meeting->endedAtMs)
        context["endedAt"] = Clock::isoFromMs(*meeting->endedAtMs);
    return context;
}

json DemoState::coachingHistory(const std::string &userId, const std::string &orgId, const std::string &id) const
{
    std::lock_guard lock(m_mutex);
    std::shared_ptr<Meeting> meeting = requireMeetingLocked(userId, orgId, id);
    return json{{"items", meeting->coachingHistory}};
}

void DemoState::emitCoachingLocked(Meeting &meeting, const std::string &event, const json &data)
{
    meeting.coaching->append(event, data.dump());
}

DemoState::AskTicket DemoState::beginAsk(const std::string &userId, const std::string &orgId, const std::string &id,
                                         const std::string &message)
{
    std::lock_guard lock(m_mutex);
    AskTicket ticket;
    ticket.meeting = requireMeetingLocked(userId, orgId, id);
    ticket.organizationId = orgId;
    int number = m_nextAsk++;
    ticket.askId = "ask_" + std::to_string(number);
    ticket.generationId = "gen_ask_" + std::to_string(number);
    ticket.message = message;
    emitCoachingLocked(*ticket.meeting, "coaching.pending",
                       {{"source", "ask"}, {"generationId", ticket.generationId}, {"askId", ticket.askId}});
    return ticket;
}

json DemoState::finishAsk(const AskTicket &ticket)
{
    std::lock_guard lock(m_mutex);
    Meeting &meeting = *ticket.meeting;
    std::optional<std::string> hint = CoachAnswers::answerFor(ticket.message, m_random);
    std::string createdAt = Clock::isoFromMs(Clock::nowMs());
    json response = {{"askId", ticket.askId}};
    if (!hint) {
        emitCoachingLocked(meeting, "coaching.interrupted",
                           {{"reason", "no_answer"}, {"askId", ticket.askId}, {"generationId", ticket.generationId}});
    } else {
        response["hint"] = *hint;
        // The answer reaches the coaching stream just before the request returns, as it does in production.
        emitCoachingLocked(meeting, "coaching.turn",
                           {{"source", "ask"},
                            {"generationId", ticket.generationId},
                            {"askId", ticket.askId},
                            {"suggestionText", *hint},
                            {"message", ticket.message},
                            {"createdAt", createdAt}});
        meeting.coachingHistory.push_back({{"kind", "ask.answered"},
                                           {"id", "ask-" + ticket.askId},
                                           {"askId", ticket.askId},
                                           {"hint", *hint},
                                           {"message", ticket.message},
                                           {"createdAt", createdAt}});
    }
    m_journal.add(Journal::Kind::Ask, {{"atMs", Clock::nowMs()},
                                       {"calendarEventId", meeting.calendarEventId},
                                       {"organizationId", ticket.organizationId},
                                       {"message", ticket.message},
                                       {"askId", ticket.askId},
                                       {"hint", hint ? json(*hint) : json(nullptr)}});
    return response;
}

json DemoState::reviewLocked(const Meeting &meeting) const
{
    ReviewBuilder::Input input;
    input.outcome = meeting.outcome;
    input.lineCount = meeting.lineCount;
    input.tipIndexes = meeting.tipIndexes;
    return ReviewBuilder::sessionReview(input);
}

json DemoState::sessionReview(const std::string &userId, const std::string &orgId, const std::string &id) const
{
    std::lock_guard lock(m_mutex);
    return reviewLocked(*requireMeetingLocked(userId, orgId, id));
}

json DemoState::recordingLocked(const Meeting &meeting) const
{
    const std::string &verdict = meeting.recordingVerdict;
    json recording = {{"verdict", verdict},
                      {"mediaKind", nullptr},
                      {"durationSeconds", nullptr},
                      {"sizeBytes", nullptr},
                      {"createdAt", nullptr}};
    if (verdict == "playable" || verdict == "expired") {
        int64_t lengthMs = CallScript::discoveryCall().recordingLengthMs(meeting.lineCount);
        recording["mediaKind"] = meeting.mediaKind;
        recording["durationSeconds"] = std::round(lengthMs / 100.0) / 10.0;
        recording["createdAt"] = optionalIso(meeting.endedAtMs);
        if (verdict == "playable")
            recording["sizeBytes"] = WavSynth::encodedSize(
                m_recording.samples.empty() ? WavSynth::sampleRate : m_recording.sampleRate, lengthMs);
    }
    return recording;
}

json DemoState::recording(const std::string &userId, const std::string &orgId, const std::string &id) const
{
    std::lock_guard lock(m_mutex);
    return recordingLocked(*requireMeetingLocked(userId, orgId, id));
}

json DemoState::recordingUrl(const std::string &userId, const std::string &orgId, const std::string &id,
                             bool download, const std::string &baseUrl)
{
    std::lock_guard lock(m_mutex);
    std::shared_ptr<Meeting> meeting = requireMeetingLocked(userId, orgId, id);
    if (meeting->recordingVerdict != "playable")
        throw HttpError(404, "No playable recording for this meeting");
    int64_t now = Clock::nowMs();
    // Links are time-limited like signed storage URLs: an hour to stream, five minutes to start a download.
    int64_t lifetime = download ? 5 * 60 * 1000 : 60 * 60 * 1000;
    for (auto it = m_mediaLinks.begin(); it != m_mediaLinks.end();) {
        if (it->second.expiresAtMs <= now)
            it = m_mediaLinks.erase(it);
        else
            ++it;
    }
    std::string token = Crypto::randomHex(16);
    m_mediaLinks[token] = MediaLink{meeting->lineCount, fileNameFor(*meeting), now + lifetime, download};
    return json{{"url", baseUrl + "/media/" + token + ".wav"}, {"expiresAt", Clock::isoFromMs(now + lifetime)}};
}

std::optional<DemoState::MediaFile> DemoState::media(const std::string &token)
{
    MediaLink link;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_mediaLinks.find(token);
        if (it == m_mediaLinks.end() || it->second.expiresAtMs <= Clock::nowMs())
            return std::nullopt;
        link = it->second;
    }
    return MediaFile{audio(link.lineCount), link.fileName, link.download};
}

std::shared_ptr<const std::string> DemoState::audio(int lineCount)
{
    std::lock_guard lock(m_audioMutex);
    auto &cached = m_audio[lineCount];
    if (!cached && !m_recording.samples.empty()) {
        // The spoken call, cut where this call ended.
        cached = std::make_shared<const std::string>(
            WavSynth::encode(m_recording, CallScript::discoveryCall().recordingLengthMs(lineCount)));
    }
    if (!cached) {
        const CallScript &call = CallScript::discoveryCall();
        std::vector<WavSynth::Segment> segments;
        for (const TranscriptChunk &chunk : call.chunks(lineCount)) {
            int64_t end = chunk.endMs.value_or(chunk.startMs + 2000);
            segments.push_back({chunk.startMs, end, pitchFor(chunk.speakerId)});
        }
        cached = std::make_shared<const std::string>(WavSynth::render(segments, call.recordingLengthMs(lineCount)));
    }
    return cached;
}

json DemoState::shareOptions(const std::string &userId, const std::string &orgId, const std::string &id) const
{
    std::lock_guard lock(m_mutex);
    std::shared_ptr<Meeting> meeting = requireMeetingLocked(userId, orgId, id);
    const Workspace &workspace = requireWorkspaceLocked(userId, orgId);
    const User &user = requireUserLocked(userId);

    json teammates = json::array();
    for (const json &teammate : workspace.teammates) {
        if (teammate.value("userId", "") != user.userId)
            teammates.push_back(teammate);
    }
    json attendees = json::array();
    if (meeting->lineCount > 0) {
        for (const CallScript::Speaker &speaker : CallScript::discoveryCall().speakers()) {
            if (speaker.role == "buyer")
                attendees.push_back({{"email", speaker.email}, {"name", speaker.name}, {"wasOnCall", true}});
        }
        attendees.push_back({{"email", "procurement@acmefreight.example"},
                             {"name", "Acme Freight Procurement"},
                             {"roleTitle", "Procurement"},
                             {"wasOnCall", false}});
    }

    json meetingInfo = {{"title", meeting->title.value_or("Untitled Meeting")}};
    if (meeting->endedAtMs)
        meetingInfo["endedAtLabel"] = Clock::humanLabel(*meeting->endedAtMs);
    json review = reviewLocked(*meeting);
    return json{{"meeting", meetingInfo},
                {"teammates", teammates},
                {"externalAttendees", attendees},
                {"sections", ReviewBuilder::shareSections(review["summary"])}};
}

json DemoState::share(const std::string &userId, const std::string &id, const json &body)
{
    std::string orgId = JsonBody::requireString(body, "organizationId");
    std::vector<std::string> sectionKeys = JsonBody::requireStringList(body, "sectionKeys");
    std::vector<std::string> teammateIds = JsonBody::optionalStringList(body, "teammateUserIds").value_or(
        std::vector<std::string>{});
    std::vector<std::string> externals = JsonBody::optionalStringList(body, "externalEmails").value_or(
        std::vector<std::string>{});
    std::optional<std::string> note = JsonBody::optionalString(body, "note");

    if (sectionKeys.empty())
        throw HttpError(400, "Select at least one section");
    if (teammateIds.empty() && externals.empty())
        throw HttpError(400, "Add at least one recipient");
    if (externals.size() > 20)
        throw HttpError(400, "At most 20 external recipients");
    if (note && note->size() > 2000)
        throw HttpError(400, "The note is longer than 2000 characters");
    for (const std::string &address : externals) {
        if (!looksLikeEmail(address))
            throw HttpError(400, "Invalid email address: " + address);
    }

    json options = shareOptions(userId, orgId, id);
    std::set<std::string> knownSections;
    for (const json &section : options["sections"])
        knownSections.insert(section["key"].get<std::string>());
    for (const std::string &key : sectionKeys) {
        if (!knownSections.count(key))
            throw HttpError(400, "Unknown section: " + key);
    }

    std::vector<std::string> addresses;
    for (const std::string &teammateId : teammateIds) {
        auto match = std::find_if(options["teammates"].begin(), options["teammates"].end(), [&](const json &t) {
            return t.value("userId", t.value("email", "")) == teammateId;
        });
        if (match == options["teammates"].end())
            throw HttpError(400, "Unknown teammate: " + teammateId);
        addresses.push_back((*match)["email"].get<std::string>());
    }
    for (const std::string &address : externals)
        addresses.push_back(address);

    // Mail to any "unreachable@…" address bounces, so the partial-delivery path can be shown.
    std::set<std::string> unique;
    json failed = json::array();
    int sent = 0;
    for (const std::string &address : addresses) {
        if (!unique.insert(address).second)
            continue;
        if (address.rfind("unreachable@", 0) == 0)
            failed.push_back(address);
        else
            ++sent;
    }
    json result = {{"sent", sent}, {"failed", failed}};
    m_journal.add(Journal::Kind::Share,
                  {{"atMs", Clock::nowMs()}, {"calendarEventId", id}, {"request", body}, {"response", result}});
    return result;
}

// --- streams ---------------------------------------------------------------------------------------------------

DemoState::StreamSource DemoState::coachingStream(const std::string &userId, const std::string &orgId,
                                                  const std::string &id, std::optional<uint64_t> lastEventId) const
{
    std::lock_guard lock(m_mutex);
    std::shared_ptr<Meeting> meeting = requireMeetingLocked(userId, orgId, id);
    StreamSource source;
    source.channel = meeting->coaching;
    if (lastEventId) {
        source.startAfter = *lastEventId;
    } else {
        // A new listener gets the current state rather than the whole past: who is on the call, and whether the
        // analysis it may be waiting for is already there.
        source.startAfter = meeting->coaching->lastId();
        if (!meeting->buyers.empty())
            source.snapshot.push_back({0, "coaching.buyers", json{{"buyers", meeting->buyers}}.dump()});
        if (meeting->analysisReady && meeting->lineCount > 0)
            source.snapshot.push_back(
                {0, "analysis.ready", json{{"calendarEventId", meeting->calendarEventId}}.dump()});
    }
    return source;
}

DemoState::StreamSource DemoState::transcriptStream(const std::string &userId, const std::string &orgId,
                                                    const std::string &id, std::optional<uint64_t> lastEventId) const
{
    std::lock_guard lock(m_mutex);
    std::shared_ptr<Meeting> meeting = requireMeetingLocked(userId, orgId, id);
    StreamSource source;
    source.channel = meeting->transcript;
    source.startAfter = lastEventId.value_or(0);
    return source;
}

std::shared_ptr<EventChannel> DemoState::notificationChannelLocked(const std::string &userId)
{
    auto &channel = m_notifications[userId];
    if (!channel)
        channel = std::make_shared<EventChannel>();
    return channel;
}

DemoState::StreamSource DemoState::notificationStream(const std::string &userId)
{
    std::lock_guard lock(m_mutex);
    requireUserLocked(userId);
    StreamSource source;
    source.channel = notificationChannelLocked(userId);
    // Notifications wait for a listener: a new connection gets what nobody has received yet.
    source.startAfter = source.channel->deliveredUpTo();
    source.markDelivered = true;
    return source;
}

DemoState::SignInSettings DemoState::signIn() const
{
    std::lock_guard lock(m_mutex);
    return m_signIn;
}

// --- scripted calls --------------------------------------------------------------------------------------------

void DemoState::notifyLocked(const std::string &orgId, const std::string &type, const Meeting &meeting)
{
    for (const User &user : m_catalog.users) {
        if (std::find(user.orgIds.begin(), user.orgIds.end(), orgId) == user.orgIds.end())
            continue;
        json event = {{"notificationId", "ntf_" + std::to_string(m_nextNotification++)},
                      {"type", type},
                      {"calendarEventId", meeting.calendarEventId},
                      {"title", meeting.title.value_or("Untitled Meeting")}};
        notificationChannelLocked(user.userId)->append("notification", event.dump());
    }
}

json DemoState::startCall(const json &options)
{
    std::optional<std::string> requestedId = JsonBody::optionalString(options, "calendarEventId");
    std::optional<std::string> title = JsonBody::optionalString(options, "title");
    std::string orgId = JsonBody::optionalString(options, "organizationId").value_or("org_northwind");
    double speed = m_options.callSpeed;
    if (auto it = options.find("speed"); it != options.end() && !it->is_null()) {
        if (!it->is_number() || it->get<double>() < 0.01 || it->get<double>() > 1000)
            throw HttpError(400, "Field speed must be a number from 0.01 to 1000");
        speed = it->get<double>();
    }
    bool paused = JsonBody::optionalBool(options, "paused").value_or(false);
    bool notify = JsonBody::optionalBool(options, "notify").value_or(true);
    int64_t analysisDelay = JsonBody::optionalInteger(options, "analysisDelayMs").value_or(m_options.analysisDelayMs);
    if (analysisDelay < 0)
        throw HttpError(400, "Field analysisDelayMs must not be negative");

    std::lock_guard lifecycle(m_lifecycleMutex);
    std::shared_ptr<CallRunner> runner;
    json started;
    {
        std::lock_guard lock(m_mutex);
        if (m_shutDown)
            throw HttpError(503, "Shutting down");
        Workspace &workspace = workspaceLocked(orgId);
        for (const auto &meeting : m_catalog.meetings) {
            if (meeting->orgId == orgId && meeting->live())
                throw HttpError(409, "A call is already live in this workspace: " + meeting->calendarEventId);
        }

        std::shared_ptr<Meeting> meeting;
        if (requestedId) {
            meeting = findMeetingLocked(*requestedId);
            if (meeting && meeting->orgId != orgId)
                throw HttpError(409, "That meeting belongs to another workspace");
            if (meeting && (meeting->botStatus != "scheduled" || m_runners.count(*requestedId)))
                throw HttpError(409, "That meeting has already taken place");
        } else {
            meeting = findMeetingLocked(Catalog::scriptedMeetingId);
            if (!meeting || meeting->orgId != orgId || meeting->botStatus != "scheduled" ||
                m_runners.count(Catalog::scriptedMeetingId)) {
                // The scripted meeting already ran: play it again as a new meeting.
                int rerun = m_nextRerun++;
                requestedId = std::string(Catalog::scriptedMeetingId) + "-" + std::to_string(rerun);
                meeting = nullptr;
                if (!title)
                    title = std::string(Catalog::scriptedTitle) + " (" + std::to_string(rerun) + ")";
            }
        }
        if (!meeting) {
            meeting = std::make_shared<Meeting>();
            meeting->calendarEventId = *requestedId;
            meeting->botId = "bot_" + Crypto::randomHex(6);
            meeting->orgId = orgId;
            meeting->title = title.value_or(Catalog::scriptedTitle);
            meeting->platform = "google_meet";
            meeting->callType = "Discovery";
            meeting->methodology = "MEDDPICC";
            m_catalog.meetings.insert(m_catalog.meetings.begin(), meeting);
        } else if (title) {
            meeting->title = *title;
        }

        int64_t now = Clock::nowMs();
        meeting->startAtMs = now;
        meeting->endAtMs = now + CallScript::discoveryCall().recordingLengthMs(1000) + CallScript::joinPhaseMs;
        meeting->recordingVerdict = workspace.recordingEnabled ? "processing" : "disabled";
        if (notify)
            notifyLocked(orgId, "meeting-starting", *meeting);

        std::mt19937 random(m_options.seed + static_cast<unsigned>(m_runners.size()));
        runner = std::make_shared<CallRunner>(*this, meeting->calendarEventId,
                                              CallRunner::Settings{speed, paused, analysisDelay},
                                              CallScript::discoveryCall().timeline(random));
        m_runners[meeting->calendarEventId] = runner;
        m_lastCallId = meeting->calendarEventId;
        started = {{"calendarEventId", meeting->calendarEventId},
                   {"botId", meeting->botId},
                   {"organizationId", orgId},
                   {"title", optionalText(meeting->title)}};
    }
    runner->start();
    if (paused) {
        // The paused call joins and starts recording at once; wait for that so the caller sees it live.
        runner->advance(0, 0, false);
    }
    started["call"] = runner->describe();
    return started;
}

std::shared_ptr<CallRunner> DemoState::runnerFor(const json &options, std::string *calendarEventId) const
{
    std::lock_guard lock(m_mutex);
    std::string id = JsonBody::optionalString(options, "calendarEventId").value_or(m_lastCallId);
    if (id.empty())
        throw HttpError(404, "No call has been started");
    auto it = m_runners.find(id);
    if (it == m_runners.end())
        throw HttpError(404, "No scripted call for " + id);
    *calendarEventId = id;
    return it->second;
}

json DemoState::advanceCall(const json &options)
{
    std::string id;
    std::shared_ptr<CallRunner> runner = runnerFor(options, &id);
    int steps = static_cast<int>(JsonBody::optionalInteger(options, "steps").value_or(0));
    int chunks = static_cast<int>(JsonBody::optionalInteger(options, "chunks").value_or(0));
    bool toEnd = JsonBody::optionalBool(options, "toEnd").value_or(false);
    if (steps < 0 || chunks < 0)
        throw HttpError(400, "steps and chunks must not be negative");
    if (steps == 0 && chunks == 0 && !toEnd)
        throw HttpError(400, "Give steps, chunks or toEnd");
    runner->advance(steps, chunks, toEnd);
    return runner->describe();
}

json DemoState::endCall(const json &options)
{
    std::string id;
    std::shared_ptr<CallRunner> runner = runnerFor(options, &id);
    runner->endNow();
    return runner->describe();
}

json DemoState::completeAnalysis(const json &options)
{
    std::optional<std::string> requested = JsonBody::optionalString(options, "calendarEventId");
    {
        // A past meeting whose analysis is still pending (not a scripted call) completes here too.
        std::unique_lock lock(m_mutex);
        if (requested && !m_runners.count(*requested)) {
            std::shared_ptr<Meeting> meeting = findMeetingLocked(*requested);
            if (!meeting)
                throw HttpError(404, "Meeting not found");
            lock.unlock();
            finishAnalysis(*requested);
            return json{{"calendarEventId", *requested}, {"phase", "done"}};
        }
    }
    std::string id;
    std::shared_ptr<CallRunner> runner = runnerFor(options, &id);
    runner->analysisNow();
    return runner->describe();
}

json DemoState::pauseCall(const json &options, bool paused)
{
    std::string id;
    std::shared_ptr<CallRunner> runner = runnerFor(options, &id);
    runner->setPaused(paused);
    return runner->describe();
}

json DemoState::calls() const
{
    std::vector<std::shared_ptr<CallRunner>> runners;
    {
        std::lock_guard lock(m_mutex);
        for (const auto &[id, runner] : m_runners)
            runners.push_back(runner);
    }
    json items = json::array();
    for (const auto &runner : runners)
        items.push_back(runner->describe());
    return items;
}

void DemoState::applyStep(const std::string &calendarEventId, const CallScript::Step &step)
{
    using Kind = CallScript::StepKind;
    if (step.kind == Kind::End) {
        finishCall(calendarEventId);
        return;
    }
    std::lock_guard lock(m_mutex);
    std::shared_ptr<Meeting> meeting = findMeetingLocked(calendarEventId);
    if (!meeting)
        return; // deleted or reset meanwhile
    const CallScript &call = CallScript::discoveryCall();
    std::string now = Clock::isoFromMs(Clock::nowMs());

    auto tipPayload = [&](const CallScript::Tip &tip) {
        return json{{"source", "auto"},
                    {"generationId", "gen_" + std::to_string(step.index + 1)},
                    {"transcriptAnchorSeq", tip.anchorLine + 1}};
    };

    switch (step.kind) {
    case Kind::Joined:
        meeting->botStatus = "joined";
        break;
    case Kind::Recording:
        meeting->botStatus = "recording";
        break;
    case Kind::Chunk: {
        TranscriptChunk chunk = call.chunk(step.index);
        meeting->transcript->append("transcript.chunk", chunk.toJson().dump());
        meeting->lineCount = std::max(meeting->lineCount, step.index + 1);
        meeting->lastChunkSeq = chunk.chunkSeq;
        break;
    }
    case Kind::Buyers:
        meeting->buyers = call.buyersUpdates().at(static_cast<size_t>(step.index)).buyers;
        emitCoachingLocked(*meeting, "coaching.buyers", {{"buyers", meeting->buyers}});
        break;
    case Kind::TipPending:
        emitCoachingLocked(*meeting, "coaching.pending", tipPayload(call.tips().at(static_cast<size_t>(step.index))));
        break;
    case Kind::TipDelta: {
        json payload = tipPayload(call.tips().at(static_cast<size_t>(step.index)));
        payload.erase("source");
        payload["delta"] = step.text;
        emitCoachingLocked(*meeting, "coaching.delta", payload);
        break;
    }
    case Kind::TipTurn: {
        const CallScript::Tip &tip = call.tips().at(static_cast<size_t>(step.index));
        json payload = tipPayload(tip);
        payload["askId"] = nullptr;
        payload["suggestionText"] = tip.text;
        payload["message"] = nullptr;
        payload["createdAt"] = now;
        emitCoachingLocked(*meeting, "coaching.turn", payload);
        meeting->tipIndexes.push_back(step.index);
        meeting->coachingHistory.push_back(
            {{"kind", "auto.hint"},
             {"id", "auto-" + payload["generationId"].get<std::string>() + "-" + std::to_string(tip.anchorLine + 1)},
             {"hint", tip.text},
             {"transcriptAnchorSeq", tip.anchorLine + 1},
             {"createdAt", now}});
        break;
    }
    case Kind::TipInterrupted: {
        const CallScript::Tip &tip = call.tips().at(static_cast<size_t>(step.index));
        json payload = tipPayload(tip);
        payload.erase("source");
        payload["reason"] = "superseded";
        payload["askId"] = nullptr;
        emitCoachingLocked(*meeting, "coaching.interrupted", payload);
        break;
    }
    case Kind::End:
        break;
    }
}

void DemoState::finishCall(const std::string &calendarEventId)
{
    std::lock_guard lock(m_mutex);
    std::shared_ptr<Meeting> meeting = findMeetingLocked(calendarEventId);
    if (!meeting || meeting->botStatus == "ended")
        return;
    int64_t now = Clock::nowMs();
    meeting->botStatus = "ended";
    meeting->endedAtMs = now;
    meeting->endAtMs = now;
    meeting->outcome = ReviewBuilder::Outcome::Pending;
    emitCoachingLocked(*meeting, "session.ended",
                       {{"calendarEventId", meeting->calendarEventId}, {"endedAt", Clock::isoFromMs(now)}});
}

void DemoState::finishAnalysis(const std::string &calendarEventId)
{
    std::lock_guard lock(m_mutex);
    std::shared_ptr<Meeting> meeting = findMeetingLocked(calendarEventId);
    if (!meeting || meeting->analysisReady)
        return;
    meeting->analysisReady = true;
    if (meeting->outcome == ReviewBuilder::Outcome::Pending || meeting->outcome == ReviewBuilder::Outcome::None)
        meeting->outcome = ReviewBuilder::Outcome::Completed;
    if (meeting->recordingVerdict == "processing")
        meeting->recordingVerdict = meeting->lineCount > 0 ? "playable" : "none";
    emitCoachingLocked(*meeting, "analysis.ready", {{"calendarEventId", meeting->calendarEventId}});
    notifyLocked(meeting->orgId, "post-call-analysis-ready", *meeting);
}

// --- other control operations ----------------------------------------------------------------------------------

json DemoState::pushNotification(const json &options)
{
    std::lock_guard lock(m_mutex);
    std::string userId = JsonBody::optionalString(options, "userId").value_or(Catalog::demoUserId);
    requireUserLocked(userId);
    std::shared_ptr<EventChannel> channel = notificationChannelLocked(userId);

    // A raw block goes out byte for byte, for malformed-payload cases.
    if (auto raw = JsonBody::optionalString(options, "rawBlock")) {
        uint64_t id = channel->append(std::string(1, '\0') + "raw", *raw);
        return json{{"eventId", id}};
    }

    std::string type = JsonBody::requireString(options, "type");
    std::string calendarEventId = JsonBody::optionalString(options, "calendarEventId").value_or(m_lastCallId.empty()
                                                                                                    ? Catalog::scriptedMeetingId
                                                                                                    : m_lastCallId);
    std::optional<std::string> title = JsonBody::optionalString(options, "title");
    if (!title) {
        std::shared_ptr<Meeting> meeting = findMeetingLocked(calendarEventId);
        title = meeting && meeting->title ? *meeting->title : std::string("Untitled Meeting");
    }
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
        result = {{"epoch", m_epoch.load()},
                  {"tokenLifetimeSeconds", m_tokens.accessLifetimeSeconds()},
                  {"signIn", {{"auto", m_signIn.autoRedirect}, {"userId", m_signIn.userId}}},
                  {"meetings", meetings},
                  {"faults", m_faults.list()}};
    }
    result["calls"] = calls();
    return result;
}
