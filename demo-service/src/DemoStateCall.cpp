/*
 * Starts scripted calls on catalog meetings, lets the control API steer them by calendar event id,
 * and applies each reported step to the meeting's transcript, coaching channel and history.
 * startCall builds a CallRunner under m_mutex while holding the lifecycle mutex, then starts it
 * after m_mutex is released. The other control methods find a runner through runnerFor and call it
 * unlocked. The runner reports back through applyStep, finishCall and finishAnalysis, which each
 * take m_mutex and look the meeting up again, so a meeting deleted or reset in between is ignored.
 */
#include "DemoState.h"

#include "Clock.h"
#include "Crypto.h"
#include "DemoStateHelpers.h"
#include "HttpError.h"
#include "JsonBody.h"

#include <algorithm>
#include <set>

// The running calls: starting a scripted call, steering it from the control API, and what each step of the script
// does to its meeting (the runner reports steps through the CallSink side of the state).

using nlohmann::json;
using namespace demo_state;

// All options are parsed before any lock is taken, so bad input fails with 400 before anything is
// changed.
json DemoState::startCall(const json &options)
{
    std::optional<std::string> requestedId = JsonBody::optionalString(options, "calendarEventId");
    std::optional<std::string> title = JsonBody::optionalString(options, "title");
    std::string orgId = JsonBody::optionalString(options, "organizationId").value_or("org_northwind");
    double speed = m_options.callSpeed;
    // A present, non-null speed must be a number from 0.01 to 1000; null or absent falls back to
    // the configured callSpeed.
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

    // The lifecycle mutex stays held through runner->start() below, after m_mutex has been
    // released.
    std::lock_guard lifecycle(m_lifecycleMutex);
    std::shared_ptr<CallRunner> runner;
    json started;
    {
        std::lock_guard lock(m_mutex);
        if (m_shutDown)
            throw HttpError(503, "Shutting down");
        Workspace &workspace = workspaceLocked(orgId);
        // Only one live meeting per workspace: a second start answers 409 naming the live one.
        for (const auto &meeting : m_catalog.meetings) {
            if (meeting->orgId == orgId && meeting->live())
                throw HttpError(409, "A call is already live in this workspace: " + meeting->calendarEventId);
        }

        std::shared_ptr<Meeting> meeting;
        // An unknown requested id is not an error: meeting stays null and a new meeting is created
        // under that id below. A known one must be in this workspace, still scheduled, and without
        // a runner.
        if (requestedId) {
            meeting = findMeetingLocked(*requestedId);
            if (meeting && meeting->orgId != orgId)
                throw HttpError(409, "That meeting belongs to another workspace");
            if (meeting && (meeting->botStatus != "scheduled" || m_runners.count(*requestedId)))
                throw HttpError(409, "That meeting has already taken place");
        } else {
            meeting = findMeetingLocked(Catalog::scriptedMeetingId);
            // Rerun example: with m_nextRerun at 2 after a seed, the first replay gets id
            // scriptedMeetingId + "-2" and, without a title, scriptedTitle + " (2)"; the next
            // replay gets -3.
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
        // The planned end is now plus the script's recording length plus the join phase;
        // finishCall later overwrites it with the real end time.
        meeting->endAtMs = now + CallScript::discoveryCall().recordingLengthMs(1000) + CallScript::joinPhaseMs;
        // With recording disabled the meeting is marked disabled; otherwise it stays processing
        // until finishAnalysis settles it.
        meeting->recordingVerdict = workspace.recordingEnabled ? "processing" : "disabled";
        if (notify)
            notifyLocked(orgId, "meeting-starting", *meeting);

        // The configured seed plus the current runner count gives each call its own timeline,
        // which repeats for the same order of starts.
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
    // Started outside m_mutex because the runner reports back through methods that take that lock.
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
    // Without calendarEventId the last started call is used; after a seed m_lastCallId is empty,
    // so this answers 404.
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
            // Released before finishAnalysis, which locks m_mutex itself; std::mutex is not
            // recursive.
            lock.unlock();
            finishAnalysis(*requested);
            // Answers done even when the analysis was already ready, because finishAnalysis then
            // returns without changing anything.
            return json{{"calendarEventId", *requested}, {"phase", "done"}};
        }
    }
    // With no id, or with an id that has a runner, the runner's analysisNow does the work.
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
    // Runners are copied out under the lock and described after it is released, so describe()
    // never runs while m_mutex is held.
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

// The End step goes to finishCall before any lock is taken, because finishCall locks m_mutex
// itself.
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
        // lineCount only grows and counts chunks applied: chunk index 0 makes it at least 1.
        meeting->lineCount = std::max(meeting->lineCount, step.index + 1);
        meeting->lastChunkSeq = chunk.chunkSeq;
        break;
    }
    case Kind::Buyers:
        // .at() throws on an index outside the script's tables instead of reading past them.
        meeting->buyers = call.buyersUpdates().at(static_cast<size_t>(step.index)).buyers;
        emitCoachingLocked(*meeting, "coaching.buyers", {{"buyers", meeting->buyers}});
        break;
    case Kind::TipPending:
        emitCoachingLocked(*meeting, "coaching.pending", tipPayload(call.tips().at(static_cast<size_t>(step.index))));
        break;
    case Kind::TipDelta: {
        json payload = tipPayload(call.tips().at(static_cast<size_t>(step.index)));
        // Deltas drop source and carry the step's text as the streamed fragment.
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
        // Only a full turn is recorded in tipIndexes and the coaching history; pending, delta and
        // interrupted events go out on the coaching channel alone.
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
    // A second end report for the same meeting changes nothing and sends no second session.ended.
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
    // A meeting that is already marked ready, or is gone, is left alone, so no second notification
    // goes out.
    if (!meeting || meeting->analysisReady)
        return;
    meeting->analysisReady = true;
    // Only Pending or None become Completed; any other outcome set earlier is kept.
    if (meeting->outcome == ReviewBuilder::Outcome::Pending || meeting->outcome == ReviewBuilder::Outcome::None)
        meeting->outcome = ReviewBuilder::Outcome::Completed;
    // A processing recording becomes playable if at least one chunk arrived, else none; other
    // verdicts stay as they are.
    if (meeting->recordingVerdict == "processing")
        meeting->recordingVerdict = meeting->lineCount > 0 ? "playable" : "none";
    emitCoachingLocked(*meeting, "analysis.ready", {{"calendarEventId", meeting->calendarEventId}});
    notifyLocked(meeting->orgId, "post-call-analysis-ready", *meeting);
}
