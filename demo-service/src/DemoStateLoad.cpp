#include "DemoState.h"

#include "Clock.h"
#include "DemoStateHelpers.h"
#include "HttpError.h"
#include "JsonBody.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

// Load for the benchmarks: a stream of tips whose last delta is stamped, a long run of transcript lines with tips
// and answers among them, and a big meeting history. Each stamp is the wall clock (sub-millisecond) just after the
// event went into its channel, so a page on the same machine can measure from the service's write to its paint.

using nlohmann::json;
using namespace demo_state;

namespace {

// Generation and ask ids of the load, distinct from the script's ("gen_<n>") and the asks' ("ask_<n>").
std::atomic<int> nextLoadId{1};

double preciseNowMs()
{
    using namespace std::chrono;
    return static_cast<double>(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count()) / 1000.0;
}

int boundedInt(const json &options, const char *field, int fallback, int low, int high)
{
    int64_t value = JsonBody::optionalInteger(options, field).value_or(fallback);
    if (value < low || value > high)
        throw HttpError(400, std::string("Field ") + field + " must be from " + std::to_string(low) + " to " +
                                 std::to_string(high));
    return static_cast<int>(value);
}

void pauseMs(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// "Ask how they measure success today. tipmark-0007": the marker is the last word, so it is on screen only once
// the last piece of the tip is.
std::string markerText(const char *prefix, int number, int width)
{
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%s-%0*d", prefix, width, number);
    return buffer;
}

const char *const tipTexts[] = {
    "Ask how they measure success today, then tie the answer to the pilot.",
    "Pause here and let the buyer finish the thought about the budget.",
    "Summarise the two pains you heard before you move on to pricing.",
    "Name the decision process: who signs, and what happens after the trial.",
};

// The tip as the coach streams it: `pieces` deltas of about equal length, the marker in the last one.
std::vector<std::string> splitIntoPieces(const std::string &text, int pieces)
{
    std::vector<std::string> words;
    size_t start = 0;
    while (start < text.size()) {
        size_t space = text.find(' ', start);
        if (space == std::string::npos)
            space = text.size();
        words.push_back(text.substr(start, space - start));
        start = space + 1;
    }
    std::vector<std::string> out(static_cast<size_t>(std::max(1, std::min<int>(pieces, int(words.size())))));
    for (size_t i = 0; i < words.size(); ++i) {
        size_t slot = std::min(out.size() - 1, i * out.size() / words.size());
        // The space before a later piece's first word goes with that delta.
        out[slot] += (out[slot].empty() ? "" : " ") + words[i];
    }
    return out;
}

} // namespace

std::shared_ptr<Meeting> DemoState::loadTargetLocked(const json &options) const
{
    std::string id = JsonBody::optionalString(options, "calendarEventId").value_or(m_lastCallId);
    if (id.empty())
        throw HttpError(404, "No call has been started");
    std::shared_ptr<Meeting> meeting = findMeetingLocked(id);
    if (!meeting || !meeting->live())
        throw HttpError(409, "No live call " + id);
    return meeting;
}

json DemoState::streamTips(const json &options)
{
    int count = boundedInt(options, "count", 1, 1, 2000);
    int pieces = boundedInt(options, "deltas", 3, 1, 20);
    int deltaGapMs = boundedInt(options, "deltaGapMs", 30, 0, 5000);
    int turnAfterMs = boundedInt(options, "turnAfterMs", 200, 0, 5000);
    int gapMs = boundedInt(options, "gapMs", 150, 0, 60000);

    json tips = json::array();
    for (int i = 0; i < count; ++i) {
        int number = nextLoadId++;
        std::string generationId = "gen_load_" + std::to_string(number);
        std::string marker = markerText("tipmark", number, 4);
        std::string text = std::string(tipTexts[number % 4]) + " " + marker;
        int anchor = 0;
        {
            std::lock_guard lock(m_mutex);
            std::shared_ptr<Meeting> meeting = loadTargetLocked(options);
            anchor = meeting->lastChunkSeq;
            emitCoachingLocked(*meeting, "coaching.pending",
                               {{"source", "auto"}, {"generationId", generationId}, {"transcriptAnchorSeq", anchor}});
        }
        double lastDeltaAtMs = 0;
        std::vector<std::string> parts = splitIntoPieces(text, pieces);
        for (size_t p = 0; p < parts.size(); ++p) {
            pauseMs(deltaGapMs);
            std::lock_guard lock(m_mutex);
            std::shared_ptr<Meeting> meeting = loadTargetLocked(options);
            emitCoachingLocked(*meeting, "coaching.delta",
                               {{"generationId", generationId},
                                {"transcriptAnchorSeq", anchor},
                                {"delta", (p == 0 ? "" : " ") + parts[p]}});
            lastDeltaAtMs = preciseNowMs();
        }
        pauseMs(turnAfterMs);
        {
            std::lock_guard lock(m_mutex);
            std::shared_ptr<Meeting> meeting = loadTargetLocked(options);
            emitCoachingLocked(*meeting, "coaching.turn",
                               {{"source", "auto"},
                                {"generationId", generationId},
                                {"transcriptAnchorSeq", anchor},
                                {"askId", nullptr},
                                {"suggestionText", text},
                                {"message", nullptr},
                                {"createdAt", Clock::isoFromMs(Clock::nowMs())}});
        }
        tips.push_back({{"generationId", generationId}, {"marker", marker}, {"lastDeltaAtMs", lastDeltaAtMs}});
        if (i + 1 < count)
            pauseMs(gapMs);
    }
    return json{{"tips", tips}};
}

json DemoState::streamLines(const json &options)
{
    int count = boundedInt(options, "count", 1, 1, 20000);
    int intervalMs = boundedInt(options, "intervalMs", 0, 0, 60000);
    int tipEvery = boundedInt(options, "tipEvery", 0, 0, 20000);
    int answerEvery = boundedInt(options, "answerEvery", 0, 0, 20000);
    const CallScript &call = CallScript::discoveryCall();
    const int scriptLines = static_cast<int>(call.lines().size());

    json lines = json::array();
    int tips = 0;
    int answers = 0;
    for (int i = 1; i <= count; ++i) {
        if (i > 1)
            pauseMs(intervalMs);
        std::lock_guard lock(m_mutex);
        std::shared_ptr<Meeting> meeting = loadTargetLocked(options);
        // The script's lines over again, each one marked, with times that carry on from the last line.
        TranscriptChunk chunk = call.chunk((meeting->lastChunkSeq) % scriptLines);
        chunk.chunkSeq = meeting->lastChunkSeq + 1;
        std::string marker = markerText("linemark", chunk.chunkSeq, 6);
        chunk.text += " " + marker;
        chunk.startMs = int64_t(chunk.chunkSeq) * 2500;
        chunk.endMs = chunk.startMs + 2300;
        meeting->transcript->append("transcript.chunk", chunk.toJson().dump());
        meeting->lastChunkSeq = chunk.chunkSeq;
        lines.push_back({{"chunkSeq", chunk.chunkSeq}, {"marker", marker}, {"atMs", preciseNowMs()}});

        std::string createdAt = Clock::isoFromMs(Clock::nowMs());
        if (tipEvery > 0 && i % tipEvery == 0) {
            std::string generationId = "gen_load_" + std::to_string(nextLoadId++);
            std::string text = tipTexts[tips++ % 4];
            emitCoachingLocked(*meeting, "coaching.pending",
                               {{"source", "auto"}, {"generationId", generationId},
                                {"transcriptAnchorSeq", chunk.chunkSeq}});
            emitCoachingLocked(*meeting, "coaching.delta",
                               {{"generationId", generationId}, {"transcriptAnchorSeq", chunk.chunkSeq},
                                {"delta", text}});
            emitCoachingLocked(*meeting, "coaching.turn",
                               {{"source", "auto"}, {"generationId", generationId},
                                {"transcriptAnchorSeq", chunk.chunkSeq}, {"askId", nullptr},
                                {"suggestionText", text}, {"message", nullptr}, {"createdAt", createdAt}});
        }
        if (answerEvery > 0 && i % answerEvery == 0) {
            int number = nextLoadId++;
            std::string askId = "ask_load_" + std::to_string(number);
            std::string generationId = "gen_ask_load_" + std::to_string(number);
            std::string question = "What should I ask next? (" + std::to_string(++answers) + ")";
            emitCoachingLocked(*meeting, "coaching.pending",
                               {{"source", "ask"}, {"generationId", generationId}, {"askId", askId}});
            emitCoachingLocked(*meeting, "coaching.turn",
                               {{"source", "ask"}, {"generationId", generationId}, {"askId", askId},
                                {"suggestionText", tipTexts[answers % 4]}, {"message", question},
                                {"createdAt", createdAt}});
        }
    }
    return json{{"lines", lines}, {"tips", tips}, {"answers", answers}};
}

json DemoState::seedHistory(const json &options)
{
    int count = boundedInt(options, "count", 20, 1, 50000);
    std::string orgId = JsonBody::optionalString(options, "organizationId").value_or("org_northwind");
    static const char *const companies[] = {"Acme", "Globex", "Initech", "Umbrella", "Hooli", "Soylent",
                                            "Stark", "Wayne", "Wonka", "Cyberdyne", "Tyrell", "Oscorp"};
    static const char *const kinds[] = {"Discovery", "Demo", "Follow-up", "Pricing review", "Kick-off"};
    static const char *const platforms[] = {"zoom", "google_meet", "teams"};
    std::lock_guard lock(m_mutex);
    workspaceLocked(orgId);
    constexpr int64_t minute = 60 * 1000;
    // Whole minutes, like calendar events, one every three hours back from a day ago.
    int64_t newest = (Clock::nowMs() - 24 * 60 * minute) / minute * minute;
    for (int i = 0; i < count; ++i) {
        auto meeting = std::make_shared<Meeting>();
        int number = nextLoadId++;
        meeting->botId = "bot_load_" + std::to_string(number);
        meeting->calendarEventId = "evt_load_" + std::to_string(number);
        meeting->orgId = orgId;
        meeting->title = std::string(kinds[i % 5]) + " — " + companies[(i / 5) % 12] + " " + std::to_string(i + 1);
        meeting->botStatus = "ended";
        meeting->startAtMs = newest - int64_t(i) * 180 * minute;
        meeting->endAtMs = *meeting->startAtMs + 30 * minute;
        meeting->endedAtMs = meeting->endAtMs;
        meeting->platform = platforms[i % 3];
        meeting->analysisReady = true;
        m_catalog.meetings.push_back(meeting);
    }
    return json{{"organizationId", orgId}, {"added", count}};
}
