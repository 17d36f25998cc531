/*
 * Builds the JSON a meeting serves after a call from one fixed scripted call, cut off at lineCount
 * lines of that script. sessionReview chooses from the outcome which of analysis, review and
 * summary to build. Each of these reads the script through script() and keeps only the hints,
 * insights, objections, chapters and text items whose line the call reached. shareSections then
 * reads a completed summary back and lists its non-empty parts, each with an item count and a
 * one-line preview.
 */
#include "ReviewBuilder.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

namespace {

using nlohmann::json;

const CallScript &script()
{
    // Every builder in this file reads the call through this one function.
    return CallScript::discoveryCall();
}

int64_t chunkEnd(const TranscriptChunk &chunk)
{
    // A chunk without an end time gets 400 ms per word from its start, as counted by wordCount; a
    // five-word chunk starting at 1000 ends at 3000.
    return chunk.endMs.value_or(chunk.startMs + 400 * wordCount(chunk.text));
}

// Items of the written summary appear only once the call reached the line they are about.
struct Item
{
    // Script line index; the item shows once lineCount exceeds it.
    int line;
    std::string text;
};

std::vector<std::string> reached(const std::vector<Item> &items, int lineCount)
{
    std::vector<std::string> texts;
    for (const Item &item : items) {
        if (item.line < lineCount)
            texts.push_back(item.text);
    }
    return texts;
}

json leverScore(std::optional<int> score, const std::string &rationale)
{
    // An unscored lever sends its score as null, and the rationale key is left out entirely when
    // the text is empty rather than sent as "".
    json lever = {{"score", score ? json(*score) : json(nullptr)}};
    if (!rationale.empty())
        lever["rationale"] = rationale;
    return lever;
}

} // namespace

json ReviewBuilder::sessionReview(const Input &input)
{
    // None yields three nulls and Pending yields only a pending summary. Every other outcome
    // reaches all three builders, which handle NotScored and ReviewFailed themselves, so
    // ReviewFailed still gets a completed analysis and summary beside a failed review.
    switch (input.outcome) {
    case Outcome::None:
        return json{{"analysis", nullptr}, {"review", nullptr}, {"summary", nullptr}};
    case Outcome::Pending:
        return json{{"analysis", nullptr}, {"review", nullptr}, {"summary", summary(input)}};
    default:
        break;
    }
    return json{{"analysis", analysis(input)}, {"review", review(input)}, {"summary", summary(input)}};
}

json ReviewBuilder::analysis(const Input &input)
{
    if (input.outcome == Outcome::NotScored) {
        // A call with no buyer returns the same three arrays as a completed analysis, all of them
        // empty.
        return json{{"status", "skipped"},
                    {"reason", "no_buyer"},
                    {"hints", json::array()},
                    {"keyInsights", json::array()},
                    {"objections", json::array()}};
    }

    const CallScript &call = script();
    json hints = json::array();
    for (int tipIndex : input.tipIndexes) {
        // at() throws std::out_of_range for an index outside the script's tips instead of reading
        // past them.
        const CallScript::Tip &tip = call.tips().at(static_cast<size_t>(tipIndex));
        // Interrupted tips never become hints, and neither does a tip whose anchor line the call
        // has not reached.
        if (tip.interrupted || tip.anchorLine >= input.lineCount)
            continue;
        TranscriptChunk anchor = call.chunk(tip.anchorLine);
        json hint = {{"text", tip.text}, {"atMs", anchor.startMs}, {"lever", tip.lever}, {"outcome", tip.outcome}};
        // The buyer's words are quoted only when the anchor line belongs to a buyer; a tip
        // anchored on a rep line has no buyerMessage.
        if (!anchor.isRep)
            hint["buyerMessage"] = anchor.text;
        // The seller's answer is the next line the rep spoke after the tip.
        for (int line = tip.anchorLine + 1; line < input.lineCount; ++line) {
            TranscriptChunk next = call.chunk(line);
            // If no rep line follows within the reached lines, the hint gets no seller fields at
            // all.
            if (next.isRep) {
                hint["sellerName"] = next.speakerName;
                hint["sellerMessage"] = next.text;
                break;
            }
        }
        hints.push_back(hint);
    }

    json insights = json::array();
    for (const CallScript::Insight &insight : call.insights()) {
        // Insights and objections use the same cut-off as hints: the line must be below lineCount.
        if (insight.line >= input.lineCount)
            continue;
        TranscriptChunk chunk = call.chunk(insight.line);
        insights.push_back(
            {{"text", insight.text}, {"atMs", chunk.startMs}, {"type", insight.type}, {"speakerName", chunk.speakerName}});
    }

    json objections = json::array();
    for (const CallScript::Objection &objection : call.objections()) {
        if (objection.line >= input.lineCount)
            continue;
        objections.push_back({{"title", objection.title},
                              {"text", objection.text},
                              {"response", objection.response},
                              {"atMs", call.chunk(objection.line).startMs}});
    }

    return json{{"status", "completed"}, {"hints", hints}, {"keyInsights", insights}, {"objections", objections}};
}

json ReviewBuilder::review(const Input &input)
{
    // Both early returns happen before the script is read; only the remaining outcomes are scored.
    if (input.outcome == Outcome::NotScored)
        return json{{"status", "skipped"}, {"reason", "no_buyer"}};
    if (input.outcome == Outcome::ReviewFailed) {
        return json{{"status", "failed"},
                    {"reason", "llm_error"},
                    {"error", "The scoring model did not answer after three attempts."}};
    }

    const CallScript &call = script();
    // Every statistic below is taken over the chunks returned for the reached lineCount.
    std::vector<TranscriptChunk> chunks = call.chunks(input.lineCount);

    int64_t repTalk = 0;
    int64_t allTalk = 0;
    int questions = 0;
    int64_t longestMonologue = 0;
    // A value of -1 means no rep monologue is running.
    int64_t monologueStart = -1;
    int64_t monologueEnd = 0;
    json segments = json::array();
    for (const TranscriptChunk &chunk : chunks) {
        int64_t end = chunkEnd(chunk);
        allTalk += end - chunk.startMs;
        segments.push_back({{"speakerId", chunk.speakerId}, {"startMs", chunk.startMs}, {"endMs", end}});
        // A monologue is a run of consecutive rep chunks, measured from the first one's start to
        // the latest one's end, so pauses inside the run count. A buyer chunk ends the run; rep
        // chunks at 0–2000 and 2500–4000 followed by a buyer give 4000.
        if (chunk.isRep) {
            repTalk += end - chunk.startMs;
            // Every '?' in a rep line counts, so a line with two questions adds two.
            questions += static_cast<int>(std::count(chunk.text.begin(), chunk.text.end(), '?'));
            if (monologueStart < 0)
                monologueStart = chunk.startMs;
            monologueEnd = end;
            longestMonologue = std::max(longestMonologue, monologueEnd - monologueStart);
        } else {
            monologueStart = -1;
        }
    }

    json roster = json::array();
    // The roster keeps script order and lists only speakers with at least one reached chunk.
    for (const CallScript::Speaker &speaker : call.speakers()) {
        bool spoke = std::any_of(chunks.begin(), chunks.end(),
                                 [&](const TranscriptChunk &chunk) { return chunk.speakerId == speaker.id; });
        if (spoke)
            roster.push_back(
                {{"speakerId", speaker.id}, {"name", speaker.name}, {"email", speaker.email}, {"role", speaker.role}});
    }

    // Each lever is scored only once the call gave it something to score.
    std::map<std::string, std::optional<int>> scores = {
        {"gravitas", input.lineCount > 17 ? std::optional<int>(7) : std::nullopt},
        {"empathy", input.lineCount > 32 ? std::optional<int>(6) : std::nullopt},
        {"objectionHandling", input.lineCount > 23 ? std::optional<int>(4) : std::nullopt},
        {"probingQuestions", input.lineCount > 6 ? std::optional<int>(8) : std::nullopt},
    };
    json levers = {
        {"gravitas", leverScore(scores["gravitas"], scores["gravitas"]
                                                        ? "Restated the buyer's pain in her own words and tied it to "
                                                          "the retail review."
                                                        : "")},
        {"empathy", leverScore(scores["empathy"], scores["empathy"]
                                                      ? "Acknowledged the hard line on Oracle, though the nine-month "
                                                        "integration story went unacknowledged."
                                                      : "Not enough of the call to judge.")},
        {"objectionHandling", leverScore(scores["objectionHandling"],
                                         scores["objectionHandling"]
                                             ? "Offered a discount before anchoring on the cost of the problem."
                                             : "")},
        {"probingQuestions", leverScore(scores["probingQuestions"],
                                        scores["probingQuestions"] ? "Quantified the cost of missed deliveries early."
                                                                   : "")},
    };
    int scored = 0;
    int total = 0;
    for (const auto &[lever, score] : scores) {
        if (score) {
            ++scored;
            total += *score;
        }
    }
    json composite = nullptr;
    // The composite needs at least two scored levers and is rounded to one decimal. lineCount 20
    // scores gravitas 7 and probingQuestions 8, giving 15 / 2 = 7.5, while lineCount 10 scores one
    // lever and leaves the composite null.
    if (scored >= 2)
        composite = std::round(10.0 * total / scored) / 10.0;

    json didWell = json::array();
    // didWell and toImprove grow with the call in the same way, each item appearing once its line
    // is reached.
    for (const std::string &text : reached({{6, "Quantified the cost of missed deliveries early: about $40,000 in "
                                                "penalties."},
                                            {17, "Restated the buyer's goal in her own words before moving on."},
                                            {33, "Summarised the pilot criteria back to both buyers and got a yes."}},
                                           input.lineCount))
        didWell.push_back({{"text", text}});
    json toImprove = json::array();
    for (const std::string &text :
         reached({{11, "Avoid 'usually' when a buyer has been burned by an integration before; ask first."},
                  {23, "Anchor price on the cost of the problem before offering a discount."},
                  {27, "Confirm who signs off on the budget and how the decision is made."}},
                 input.lineCount))
        toImprove.push_back({{"text", text}});

    // talkRatio is the rep's share of all talk time rounded to three decimals, and 0.0 when
    // nothing was said; 600 ms of rep talk in 900 ms gives 0.667.
    return json{{"status", "completed"},
                {"influence", {{"composite", composite}, {"levers", levers}}},
                {"didWell", didWell},
                {"toImprove", toImprove},
                {"stats",
                 {{"durationMs", call.recordingLengthMs(input.lineCount)},
                  {"talkRatio", allTalk > 0 ? std::round(1000.0 * repTalk / allTalk) / 1000.0 : 0.0},
                  {"questionCount", questions},
                  {"longestMonologueMs", longestMonologue}}},
                {"roster", roster},
                {"speakerSegments", segments}};
}

json ReviewBuilder::summary(const Input &input)
{
    // NotScored gives a failed summary even though analysis and review report it as skipped;
    // ReviewFailed falls through and is summarised in full.
    if (input.outcome == Outcome::None)
        return nullptr;
    if (input.outcome == Outcome::Pending)
        return json{{"status", "pending"}};
    if (input.outcome == Outcome::NotScored)
        return json{{"status", "failed"}};

    const CallScript &call = script();
    int lines = input.lineCount;

    std::string overview =
        "Discovery call with Acme Freight. Priya Natarajan (VP of Operations) is under pressure after two missed "
        "delivery windows cost about $40,000 in penalties and put their largest retail account on a 90-day review.";
    if (lines > 12)
        overview += " Marcus Bell (Director of IT) is wary of integrating with their customised Oracle TMS.";
    if (lines > 34)
        overview += " Both agreed to a read-only pilot at the Columbus depot; a proposal and the security pack are "
                    "due by Thursday.";

    json actionItems = json::array();
    // Action items follow push order, not threshold order: at lineCount 36 the Thursday proposal
    // comes before the dispatch-leads item, although that item needs only 29 lines.
    if (lines > 25)
        actionItems.push_back({{"text", "Send the SOC 2 report and the integration guide"},
                               {"owner", "Demo Rep"},
                               {"due", "Today"}});
    if (lines > 35)
        actionItems.push_back(
            {{"text", "Send a pilot proposal for the Columbus depot"}, {"owner", "Demo Rep"}, {"due", "Thursday"}});
    if (lines > 28)
        actionItems.push_back({{"text", "Name the two dispatch leads for the pilot"}, {"owner", "Priya Natarajan"}});

    json chapters = json::array();
    for (const CallScript::Chapter &chapter : call.chapters()) {
        // Each chapter starts at the start time of its script line.
        if (chapter.line < lines)
            chapters.push_back({{"title", chapter.title}, {"startMs", call.chunk(chapter.line).startMs}});
    }

    json objections = json::array();
    for (const CallScript::Objection &objection : call.objections()) {
        if (objection.line < lines)
            objections.push_back(
                {{"title", objection.title}, {"text", objection.text}, {"handling", objection.response}});
    }

    json sections = json::array();
    sections.push_back({{"title", "Call Summary"}, {"items", json::array({overview})}});
    sections.push_back(
        {{"title", "MEDDPICC"},
         {"items", reached({{7, "Metrics: under five late deliveries a week; $40,000 in penalties last month"},
                            {18, "Identify pain: late trucks are discovered by the customer first"},
                            {26, "Economic buyer: not identified yet"},
                            {30, "Decision criteria: read-only integration, automated Friday report"}},
                           lines)}});
    // This section holds one fixed item whatever lineCount is; shareSections skips it by title.
    sections.push_back({{"title", "Action Items"}, {"items", json::array({"Send proposal"})}});
    sections.push_back(
        {{"title", "Competitive landscape"},
         {"items", reached({{3, "Today's process is spreadsheets and phone calls; no incumbent vendor mentioned"}},
                           lines)}});

    // Each list keeps the order it is written in, so risks show the line-26 item before the
    // line-23 one once both are reached.
    json intelligence = {
        {"sections", sections},
        {"objections", objections},
        {"buyingSignals", reached({{18, "Clear 90-day deadline tied to a key account"},
                                   {22, "Budget is set aside for this year"},
                                   {28, "Volunteered two dispatch leads for a pilot"}},
                                  lines)},
        {"unansweredQuestions", reached({{26, "Who signs off on the budget?"},
                                         {30, "What happens after a successful pilot, and on what timeline?"}},
                                        lines)},
        {"risks", reached({{12, "Customised Oracle TMS could stretch the integration"},
                           {26, "Economic buyer not identified"},
                           {23, "Discount offered before value was anchored"}},
                          lines)},
    };

    json recap = {
        {"overview", overview},
        {"keyTakeaways", reached({{7, "Missed delivery windows cost about $40,000 in penalties last month"},
                                  {18, "The retail account is on a 90-day performance review"},
                                  {12, "IT insists on a read-only integration with the customised Oracle TMS"},
                                  {30, "Pilot success means fewer than five late deliveries a week at Columbus"}},
                                 lines)},
        {"actionItems", actionItems},
        {"nextSteps", reached({{34, "Book a follow-up for next week"},
                               {32, "Share a read-only integration plan with Marcus"}},
                              lines)},
    };

    return json{{"status", "completed"}, {"generalRecap", recap}, {"salesIntelligence", intelligence},
                {"chapters", chapters}};
}

json ReviewBuilder::shareSections(const json &summary)
{
    json sections = json::array();
    // Anything but a completed summary yields an empty list.
    if (!summary.is_object() || summary.value("status", "") != "completed")
        return sections;
    // A completed summary from summary() always has both objects.
    const json &recap = summary["generalRecap"];
    const json &intelligence = summary["salesIntelligence"];

    auto add = [&](const std::string &key, const std::string &label, const json &items, bool internalOnly,
                   const std::string &preview) {
        // An empty array is left out. Non-array items, such as the null the overview passes, are
        // always added with itemCount null.
        if (items.is_array() && items.empty())
            return;
        json count = items.is_array() ? json(items.size()) : json(nullptr);
        sections.push_back(
            {{"key", key}, {"label", label}, {"itemCount", count}, {"internalOnly", internalOnly}, {"preview", preview}});
    };
    // With a field, reads that key of the first object; otherwise returns the first element if it
    // is a string, and an empty string in every other case.
    auto firstText = [](const json &items, const char *field = nullptr) -> std::string {
        if (!items.is_array() || items.empty())
            return {};
        const json &first = items.front();
        if (field && first.is_object())
            return first.value(field, "");
        return first.is_string() ? first.get<std::string>() : std::string();
    };

    std::string overview = recap.value("overview", "");
    // The preview is the first 120 bytes of the overview.
    add("overview", "Overview", json(nullptr), false, overview.substr(0, 120));
    add("keyTakeaways", "Key points", recap["keyTakeaways"], false, firstText(recap["keyTakeaways"]));
    add("actionItems", "Action items", recap["actionItems"], false, firstText(recap["actionItems"], "text"));
    add("nextSteps", "Next steps", recap["nextSteps"], false, firstText(recap["nextSteps"]));
    // The counter advances only for sections actually added, so keys run custom-0, custom-1 and so
    // on without gaps.
    int custom = 0;
    for (const json &section : intelligence["sections"]) {
        std::string title = section.value("title", "");
        std::string lowered = title;
        std::transform(lowered.begin(), lowered.end(), lowered.begin(), ::tolower);
        // Titles are compared case-insensitively; the recap's overview and action items entries
        // above stand in for these two sections.
        if (lowered == "call summary" || lowered == "action items" || section["items"].empty())
            continue;
        // Only a section titled exactly "MEDDPICC" is marked internal.
        add("custom-" + std::to_string(custom++), title, section["items"], title == "MEDDPICC",
            firstText(section["items"]));
    }
    add("objections", "Objections", intelligence["objections"], false, firstText(intelligence["objections"], "title"));
    add("buyingSignals", "Buying signals", intelligence["buyingSignals"], false,
        firstText(intelligence["buyingSignals"]));
    // Risks is the other entry marked internal only.
    add("risks", "Risks", intelligence["risks"], true, firstText(intelligence["risks"]));
    add("unansweredQuestions", "Unanswered questions", intelligence["unansweredQuestions"], false,
        firstText(intelligence["unansweredQuestions"]));
    return sections;
}
