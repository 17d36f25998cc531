/*
 * Drives synthetic traffic into a live meeting and seeds bulk history for the benchmark endpoints,
 * returning the ids, markers and wall-clock stamps a client needs to match what it receives.
 * streamTips and streamLines resolve their target through loadTargetLocked at every step. They
 * hold m_mutex only while appending and release it during pauses, so other requests keep running.
 * seedHistory and seedReview append ended meetings to m_catalog; seedReview also fills a
 * transcript and a prebuilt review that reviewLocked and media then serve. All generated ids come
 * from one atomic counter shared by the four entry points.
 */
#include "DemoState.h"

#include "Clock.h"
#include "DemoStateHelpers.h"
#include "HttpError.h"
#include "JsonBody.h"

#include <algorithm>
#include <atomic>
#include <cmath>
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

// Microsecond wall clock as fractional milliseconds, so 2500750 µs becomes 2500.75; it keeps the
// fraction that an integer millisecond count would drop.
double preciseNowMs()
{
    using namespace std::chrono;
    return static_cast<double>(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count()) / 1000.0;
}

// Reads an optional integer, using fallback when it is absent, and rejects anything outside [low,
// high] with a 400 naming the field and range. The check runs on the 64-bit value, so a huge input
// is refused rather than wrapped by the final cast.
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
    // snprintf stops at the 48-byte buffer, and %0*d takes its width from the argument, so width 6
    // pads 42 to 000042.
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%s-%0*d", prefix, width, number);
    return buffer;
}

// Callers pick a text with a number modulo 4, so consecutive numbers cycle through all four.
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
    // The slot count is pieces clamped to 1..words. Asking for more deltas than there are words
    // gives one word per delta, and empty text gives a single empty piece.
    std::vector<std::string> out(static_cast<size_t>(std::max(1, std::min<int>(pieces, int(words.size())))));
    for (size_t i = 0; i < words.size(); ++i) {
        // Words are dealt out in order by proportion: 5 words into 3 slots go to slots 0, 0, 1, 1,
        // 2. For the last word this formula always yields the last slot, so the marker always
        // arrives in the final delta.
        size_t slot = std::min(out.size() - 1, i * out.size() / words.size());
        // The space before a later piece's first word goes with that delta.
        out[slot] += (out[slot].empty() ? "" : " ") + words[i];
    }
    return out;
}

} // namespace

// Targets the call named by calendarEventId in the options, or else the last started call. No id
// at all gives 404, and an unknown id or a meeting that is no longer live gives 409. The load
// methods call this again after every pause, so a call that ends mid-run stops the run with that
// 409 and leaves the events already appended in their channels.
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

// Streams count tips one after another. Each tip sends pending, then its deltas spaced by
// deltaGapMs, then the finished turn after turnAfterMs, with gapMs between tips. The defaults give
// one tip in three deltas. The reply lists each tip's generation id, its marker and the stamp
// taken right after its last delta.
json DemoState::streamTips(const json &options)
{
    int count = boundedInt(options, "count", 1, 1, 2000);
    int pieces = boundedInt(options, "deltas", 3, 1, 20);
    int deltaGapMs = boundedInt(options, "deltaGapMs", 30, 0, 5000);
    int turnAfterMs = boundedInt(options, "turnAfterMs", 200, 0, 5000);
    int gapMs = boundedInt(options, "gapMs", 150, 0, 60000);

    json tips = json::array();
    for (int i = 0; i < count; ++i) {
        // This is taken outside m_mutex, and the atomic counter keeps numbers distinct across
        // concurrent runs. The number also picks the text and forms the marker: 7 gives
        // tipTexts[3] and tipmark-0007.
        int number = nextLoadId++;
        std::string generationId = "gen_load_" + std::to_string(number);
        std::string marker = markerText("tipmark", number, 4);
        std::string text = std::string(tipTexts[number % 4]) + " " + marker;
        int anchor = 0;
        {
            std::lock_guard lock(m_mutex);
            std::shared_ptr<Meeting> meeting = loadTargetLocked(options);
            // The anchor is read once, when the tip starts, so every event of this tip carries the
            // same transcriptAnchorSeq even if lines arrive during the pauses.
            anchor = meeting->lastChunkSeq;
            emitCoachingLocked(*meeting, "coaching.pending",
                               {{"source", "auto"}, {"generationId", generationId}, {"transcriptAnchorSeq", anchor}});
        }
        double lastDeltaAtMs = 0;
        std::vector<std::string> parts = splitIntoPieces(text, pieces);
        for (size_t p = 0; p < parts.size(); ++p) {
            // The pause comes before each delta, so the first delta also waits deltaGapMs after
            // pending, and no lock is held while sleeping.
            pauseMs(deltaGapMs);
            std::lock_guard lock(m_mutex);
            std::shared_ptr<Meeting> meeting = loadTargetLocked(options);
            emitCoachingLocked(*meeting, "coaching.delta",
                               {{"generationId", generationId},
                                {"transcriptAnchorSeq", anchor},
                                {"delta", (p == 0 ? "" : " ") + parts[p]}});
            // The stamp is taken under the same lock right after the append; only the last piece's
            // stamp survives the loop.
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
        // There is no gap after the last tip, so the request returns right after its final turn.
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
        // atMs is stamped right after the append, like the tips' lastDeltaAtMs.
        lines.push_back({{"chunkSeq", chunk.chunkSeq}, {"marker", marker}, {"atMs", preciseNowMs()}});

        std::string createdAt = Clock::isoFromMs(Clock::nowMs());
        // This tip's pending, single full-text delta and turn are all sent within this line's lock
        // hold. It has no marker or timing of its own, and its anchor is the line just appended.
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
            // answers is incremented before use, so the first answer is numbered (1) and takes
            // tipTexts[1].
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

// Adds count ended meetings of 30 minutes each, with no transcript, starting a day back and going
// three hours earlier per meeting. Kinds cycle with every meeting and companies every five, so i =
// 7 takes kinds[2] and companies[1] and ends in 8.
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
    // The whole batch goes in under one lock hold, so with 50000 meetings other requests wait
    // until the loop ends.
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
        // These are appended after existing meetings, so history and active, which follow catalog
        // order, see them last.
        m_catalog.meetings.push_back(meeting);
    }
    return json{{"organizationId", orgId}, {"added", count}};
}

// Builds an ended meeting of the given length with a full transcript, a prebuilt review and
// summary, and a recording length, so review and media requests can be measured on a long call.
// All JSON is computed before m_mutex is taken; only the duplicate check and the insertion run
// under it.
json DemoState::seedReview(const json &options)
{
    int minutes = boundedInt(options, "minutes", 5, 1, 600);
    std::string orgId = JsonBody::optionalString(options, "organizationId").value_or("org_northwind");
    int number = nextLoadId++;
    std::string id = JsonBody::optionalString(options, "calendarEventId").value_or("evt_review_" + std::to_string(number));
    const CallScript &call = CallScript::discoveryCall();
    const auto &script = call.lines();
    const auto &speakers = call.speakers();
    constexpr int64_t lineMs = 2500;
    const int64_t lengthMs = int64_t(minutes) * 60 * 1000;
    // That is 24 lines per minute: 5 minutes is 300000 ms and gives 120 lines, and the 600-minute
    // cap gives 14400.
    const int lineCount = static_cast<int>(lengthMs / lineMs);

    // The script's lines over and over, one every 2.5 s, with tips, insights, objections and chapters spread over
    // the whole call as densely as in the scripted one.
    std::vector<TranscriptChunk> chunks;
    chunks.reserve(static_cast<size_t>(lineCount));
    for (int i = 0; i < lineCount; ++i) {
        // The script repeats by index, and speaker indexes go through at(), which throws if a line
        // names a speaker outside the list.
        const CallScript::Line &line = script[static_cast<size_t>(i) % script.size()];
        const CallScript::Speaker &speaker = speakers.at(static_cast<size_t>(line.speaker));
        TranscriptChunk chunk;
        chunk.chunkSeq = i + 1;
        chunk.speakerId = speaker.id;
        chunk.speakerName = speaker.name;
        chunk.isRep = speaker.role == "rep";
        chunk.text = line.text;
        chunk.startMs = int64_t(i) * lineMs;
        chunk.endMs = chunk.startMs + 2300;
        chunks.push_back(chunk);
    }

    static const char *const levers[] = {"gravitas", "empathy", "objectionHandling", "probingQuestions"};
    static const char *const outcomes[] = {"followed", "partial", "not_followed"};
    static const char *const insightTypes[] = {"pain_point", "requirement", "concern"};
    json hints = json::array();
    json insights = json::array();
    json objections = json::array();
    json summaryObjections = json::array();
    json segments = json::array();
    int64_t repTalk = 0;
    int questions = 0;
    for (int i = 0; i < lineCount; ++i) {
        const TranscriptChunk &chunk = chunks[static_cast<size_t>(i)];
        segments.push_back({{"speakerId", chunk.speakerId}, {"startMs", chunk.startMs}, {"endMs", *chunk.endMs}});
        if (chunk.isRep) {
            repTalk += *chunk.endMs - chunk.startMs;
            questions += static_cast<int>(std::count(chunk.text.begin(), chunk.text.end(), '?'));
        }
        // For 120 lines, hints fall on i = 16, 33, …, 118 (seven of them), insights on 20, 61 and
        // 102, and the one objection on 60. Lever and outcome rotate with the hint's ordinal i /
        // 17.
        if (i % 17 == 16) {
            json hint = {{"text", tipTexts[i % 4]},
                         {"atMs", chunk.startMs},
                         {"lever", levers[(i / 17) % 4]},
                         {"outcome", outcomes[(i / 17) % 3]}};
            if (!chunk.isRep)
                hint["buyerMessage"] = chunk.text;
            // The seller side of a hint is the first rep line after it. A hint near the end with
            // no later rep line gets neither sellerName nor sellerMessage.
            for (int next = i + 1; next < lineCount; ++next) {
                if (chunks[static_cast<size_t>(next)].isRep) {
                    hint["sellerName"] = chunks[static_cast<size_t>(next)].speakerName;
                    hint["sellerMessage"] = chunks[static_cast<size_t>(next)].text;
                    break;
                }
            }
            hints.push_back(hint);
        }
        if (i % 41 == 20)
            insights.push_back({{"text", "The buyer came back to late deliveries: " + chunk.text},
                                {"atMs", chunk.startMs},
                                {"type", insightTypes[(i / 41) % 3]},
                                {"speakerName", chunk.speakerName}});
        if (i % 97 == 60) {
            std::string title = "Integration effort (" + std::to_string(objections.size() + 1) + ")";
            objections.push_back({{"title", title},
                                  {"text", chunk.text},
                                  {"response", "Offered a read-only pilot first."},
                                  {"atMs", chunk.startMs}});
            summaryObjections.push_back(
                {{"title", title}, {"text", chunk.text}, {"handling", "Offered a read-only pilot first."}});
        }
    }
    json chapters = json::array();
    // Chapters come every third of the call but never more than 144 lines apart. 120 lines give
    // step 40 and chapters at 0, 40 and 80, while 14400 lines give step 144 and 100 chapters.
    int chapterStep = std::min(144, std::max(1, lineCount / 3));
    for (int i = 0; i < lineCount; i += chapterStep)
        chapters.push_back({{"title", "Part " + std::to_string(chapters.size() + 1) + ": " +
                                          script[static_cast<size_t>(i) % script.size()].text.substr(0, 32)},
                            {"startMs", chunks[static_cast<size_t>(i)].startMs}});

    json roster = json::array();
    for (const CallScript::Speaker &speaker : speakers)
        roster.push_back(
            {{"speakerId", speaker.id}, {"name", speaker.name}, {"email", speaker.email}, {"role", speaker.role}});
    auto lever = [](int score, const char *rationale) { return json{{"score", score}, {"rationale", rationale}}; };
    // Each rep line adds exactly 2300 ms to repTalk, so talkRatio is the share of lines spoken by
    // the rep, rounded to three places: 70 rep lines out of 120 give 0.583. longestMonologueMs is
    // fixed at two lines.
    json review = {
        {"status", "completed"},
        {"influence",
         {{"composite", 6.3},
          {"levers",
           {{"gravitas", lever(7, "Restated the buyer's pain in her own words.")},
            {"empathy", lever(6, "Acknowledged the hard line on the integration.")},
            {"objectionHandling", lever(4, "Offered a discount before anchoring on the cost of the problem.")},
            {"probingQuestions", lever(8, "Quantified the cost of missed deliveries early.")}}}}},
        {"didWell", json::array({{{"text", "Quantified the cost of missed deliveries early."}}})},
        {"toImprove", json::array({{{"text", "Anchor price on the cost of the problem before a discount."}}})},
        {"stats",
         {{"durationMs", lengthMs},
          {"talkRatio", lineCount > 0 ? std::round(1000.0 * repTalk / (2300.0 * lineCount)) / 1000.0 : 0.0},
          {"questionCount", questions},
          {"longestMonologueMs", 2 * lineMs}}},
        {"roster", roster},
        {"speakerSegments", segments}};
    json recap = {{"overview", "A long discovery call with Acme Freight, " + std::to_string(minutes) + " minutes."},
                  {"keyTakeaways", json::array({"Missed delivery windows cost about $40,000 in penalties"})},
                  {"actionItems", json::array({{{"text", "Send a pilot proposal"}, {"owner", "Demo Rep"}}})},
                  {"nextSteps", json::array({"Book a follow-up for next week"})}};
    json intelligence = {
        {"sections", json::array({{{"title", "Call Summary"}, {"items", json::array({recap["overview"]})}}})},
        {"objections", summaryObjections},
        {"buyingSignals", json::array({"Budget is set aside for this year"})},
        {"unansweredQuestions", json::array({"Who signs off on the budget?"})},
        {"risks", json::array({"Economic buyer not identified"})}};
    json sessionReview = {
        {"analysis", {{"status", "completed"}, {"hints", hints}, {"keyInsights", insights}, {"objections", objections}}},
        {"review", review},
        {"summary",
         {{"status", "completed"}, {"generalRecap", recap}, {"salesIntelligence", intelligence}, {"chapters", chapters}}}};

    // The id number was consumed from the counter above, so a duplicate calendarEventId, whether
    // passed in or generated, still uses one up before the 409.
    std::lock_guard lock(m_mutex);
    workspaceLocked(orgId);
    if (findMeetingLocked(id))
        throw HttpError(409, "Meeting " + id + " already exists");
    auto meeting = std::make_shared<Meeting>();
    meeting->botId = "bot_review_" + std::to_string(number);
    meeting->calendarEventId = id;
    meeting->orgId = orgId;
    meeting->title = JsonBody::optionalString(options, "title")
                         .value_or("Discovery — Acme Freight (" + std::to_string(minutes) + " min)");
    meeting->botStatus = "ended";
    constexpr int64_t minute = 60 * 1000;
    meeting->startAtMs = (Clock::nowMs() - 24 * 60 * minute) / minute * minute;
    meeting->endAtMs = *meeting->startAtMs + lengthMs;
    meeting->endedAtMs = meeting->endAtMs;
    meeting->platform = "zoom";
    meeting->outcome = ReviewBuilder::Outcome::Completed;
    meeting->lineCount = lineCount;
    meeting->analysisReady = true;
    meeting->recordingVerdict = "playable";
    // With seededReview and seededLengthMs set, reviewLocked returns this review as stored and
    // media serves encoded silence of this length instead of rendering script audio.
    meeting->seededReview = std::move(sessionReview);
    meeting->seededLengthMs = lengthMs;
    for (const TranscriptChunk &chunk : chunks)
        meeting->transcript->append("transcript.chunk", chunk.toJson().dump());
    // Later line appends continue from lineCount + 1.
    meeting->lastChunkSeq = lineCount;
    m_catalog.meetings.push_back(meeting);
    return json{{"calendarEventId", id},
                {"organizationId", orgId},
                {"lines", lineCount},
                {"tips", hints.size()},
                {"insights", insights.size()},
                {"objections", objections.size()},
                {"chapters", chapters.size()},
                {"lengthMs", lengthMs}};
}
