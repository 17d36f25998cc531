/*
 * Serves the meeting endpoints: lists, one meeting's context and coaching history, asks, review,
 * recording and media links, sharing, and the coaching, transcript and notification streams. Most
 * public methods take m_mutex and resolve the meeting through requireMeetingLocked, which checks
 * the workspace, the organisation and canView. The *Locked helpers expect the caller to hold that
 * lock already. Asks run in two steps, beginAsk then finishAsk, with the lock released in between.
 * Audio is encoded outside m_mutex under m_audioMutex and cached, while issued media links stay in
 * m_mediaLinks until an expiry sweep removes them.
 */
#include "DemoState.h"

#include "Clock.h"
#include "CoachAnswers.h"
#include "Crypto.h"
#include "DemoStateHelpers.h"
#include "HttpError.h"
#include "JsonBody.h"
#include "WavSynth.h"

#include <algorithm>
#include <cmath>
#include <set>

// The meetings: lists, one meeting's context, review, recording, sharing and questions, and the streams and
// notifications that tell about them.

using nlohmann::json;
using namespace demo_state;

// A linear scan returns the first meeting whose calendarEventId matches. An empty id returns null
// at once, so meetings without a calendar id are never found here.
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

// A missing meeting, a meeting of another organisation and one with canView false all give the
// same 404, after the workspace check has passed.
std::shared_ptr<Meeting> DemoState::requireMeetingLocked(const std::string &userId, const std::string &orgId,
                                                         const std::string &id) const
{
    requireWorkspaceLocked(userId, orgId);
    std::shared_ptr<Meeting> meeting = findMeetingLocked(id);
    if (!meeting || meeting->orgId != orgId || !meeting->canView)
        throw HttpError(404, "Meeting not found");
    return meeting;
}

json DemoState::active(const std::string &userId, const std::string &orgId) const
{
    std::lock_guard lock(m_mutex);
    requireWorkspaceLocked(userId, orgId);
    // Only the first live meeting with a calendar id, in catalog order, is reported; null when
    // there is none.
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
    // Every meeting of the organisation is listed in catalog order, including those with canView
    // false, which carry the flag rather than being left out.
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
    // A repeated bot id is ignored after its first occurrence and counted neither as deleted nor
    // skipped. For example, [b1, b1, bX] with b1 deletable and bX unknown gives deleted 1, skipped
    // 1.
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
        // Erasing drops only the catalog's shared_ptr, so a holder such as an AskTicket keeps the
        // Meeting object alive.
        m_catalog.meetings.erase(it);
        ++deleted;
    }
    return json{{"deleted", deleted}, {"skipped", skipped}};
}

json DemoState::sessionContext(const std::string &userId, const std::string &orgId, const std::string &id) const
{
    std::lock_guard lock(m_mutex);
    std::shared_ptr<Meeting> meeting = requireMeetingLocked(userId, orgId, id);
    // repSpeakerId is set only for a meeting that has transcript lines or is still live. startedAt
    // and endedAt are added only when known.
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

// Serialises data and appends it to the meeting's coaching channel; every caller here and in the
// load code holds m_mutex.
void DemoState::emitCoachingLocked(Meeting &meeting, const std::string &event, const json &data)
{
    meeting.coaching->append(event, data.dump());
}

// First half of an ask. It numbers the ask from m_nextAsk, tells listeners an answer is pending,
// and returns a ticket holding a shared_ptr to the meeting, so finishAsk still has it after the
// lock is released.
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

// Second half of an ask. It does not recheck access and relies on the ticket from beginAsk. With
// no answer it emits coaching.interrupted and adds nothing to coachingHistory; with one it emits
// the turn and records it. The journal gets an entry either way, with hint null when there was no
// answer.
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

// A seeded review is returned as stored. Otherwise the review is rebuilt on every call from the
// meeting's outcome, line count and tip indexes.
json DemoState::reviewLocked(const Meeting &meeting) const
{
    if (meeting.seededReview)
        return *meeting.seededReview;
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
    // Only playable and expired recordings report kind, duration and creation time, and only
    // playable ones report size; any other verdict leaves all four null.
    if (verdict == "playable" || verdict == "expired") {
        int64_t lengthMs =
            meeting.seededLengthMs.value_or(CallScript::discoveryCall().recordingLengthMs(meeting.lineCount));
        recording["mediaKind"] = meeting.mediaKind;
        // Rounded to tenths of a second: 125430 ms gives 1254.3, which rounds to 1254, giving
        // 125.4.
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
    // Each new link first sweeps expired ones out of m_mediaLinks, so stale tokens are removed
    // here rather than when they are read.
    for (auto it = m_mediaLinks.begin(); it != m_mediaLinks.end();) {
        if (it->second.expiresAtMs <= now)
            it = m_mediaLinks.erase(it);
        else
            ++it;
    }
    std::string token = Crypto::randomHex(16);
    // The link keeps its own line count, seeded length and file name, so it serves the audio as
    // the meeting was when the link was issued.
    m_mediaLinks[token] =
        MediaLink{meeting->lineCount, meeting->seededLengthMs, fileNameFor(*meeting), now + lifetime, download};
    return json{{"url", baseUrl + "/media/" + token + ".wav"}, {"expiresAt", Clock::isoFromMs(now + lifetime)}};
}

std::optional<DemoState::MediaFile> DemoState::media(const std::string &token)
{
    MediaLink link;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_mediaLinks.find(token);
        // An expired token gives nullopt just like an unknown one, and stays in the map until the
        // next recordingUrl sweep.
        if (it == m_mediaLinks.end() || it->second.expiresAtMs <= Clock::nowMs())
            return std::nullopt;
        link = it->second;
    }
    // Audio is produced after m_mutex is released, so a slow first render blocks only other audio
    // requests on m_audioMutex.
    return MediaFile{link.seededLengthMs ? silence(*link.seededLengthMs) : audio(link.lineCount), link.fileName,
                     link.download};
}

// Caches one encoded WAV per line count. A loaded recording is cut to the call's length. Without
// one, each transcript chunk becomes a segment at its speaker's pitch, and a chunk without endMs
// lasts 2000 ms.
std::shared_ptr<const std::string> DemoState::audio(int lineCount)
{
    std::lock_guard lock(m_audioMutex);
    // operator[] inserts an empty entry on first use, and the branches below fill it.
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

std::shared_ptr<const std::string> DemoState::silence(int64_t lengthMs)
{
    // Hours of synthesised voices would take seconds to render; a seeded review's recording only has to play.
    std::lock_guard lock(m_audioMutex);
    // Cached per length in milliseconds, so two seeded reviews of the same length share one
    // encoded file.
    auto &cached = m_silence[lengthMs];
    if (!cached)
        cached = std::make_shared<const std::string>(WavSynth::encode(WavSynth::Pcm{WavSynth::sampleRate, {}}, lengthMs));
    return cached;
}

json DemoState::shareOptions(const std::string &userId, const std::string &orgId, const std::string &id) const
{
    std::lock_guard lock(m_mutex);
    std::shared_ptr<Meeting> meeting = requireMeetingLocked(userId, orgId, id);
    const Workspace &workspace = requireWorkspaceLocked(userId, orgId);
    const User &user = requireUserLocked(userId);

    // Every teammate except the requesting user is offered; an entry without userId compares as an
    // empty id and is kept.
    json teammates = json::array();
    for (const json &teammate : workspace.teammates) {
        if (teammate.value("userId", "") != user.userId)
            teammates.push_back(teammate);
    }
    json attendees = json::array();
    // External attendees are offered only for meetings with transcript lines: the script's buyers
    // as on the call, plus a procurement contact marked as not on it.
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
    // Section choices come from the summary of the same review that sessionReview returns.
    return json{{"meeting", meetingInfo},
                {"teammates", teammates},
                {"externalAttendees", attendees},
                {"sections", ReviewBuilder::shareSections(review["summary"])}};
}

// Checks run in this order: body fields, section and recipient counts, note length and email
// shape, then access and known sections through shareOptions. shareOptions takes m_mutex itself,
// and share holds no lock of its own. The reply only counts addresses, and the journal records the
// request alongside that reply.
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
        // A teammate matches by userId, or by email when it has no userId field.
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

DemoState::StreamSource DemoState::coachingStream(const std::string &userId, const std::string &orgId,
                                                  const std::string &id, std::optional<uint64_t> lastEventId) const
{
    std::lock_guard lock(m_mutex);
    std::shared_ptr<Meeting> meeting = requireMeetingLocked(userId, orgId, id);
    StreamSource source;
    source.channel = meeting->coaching;
    // A reconnecting client resumes after its last event id, with no snapshot; the snapshot
    // entries built below carry id 0.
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
    // Without a last event id the transcript replays from its start, unlike the coaching stream,
    // which starts at its current end.
    source.startAfter = lastEventId.value_or(0);
    return source;
}

std::shared_ptr<EventChannel> DemoState::notificationChannelLocked(const std::string &userId)
{
    // A user's channel is created on first use, whether by a listener or by a notification.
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

// Appends one notification for each user whose orgIds contain orgId, each with its own id from
// m_nextNotification; events are written even when nobody is listening.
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
