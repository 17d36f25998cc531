#include "CallScript.h"

#include <algorithm>
#include <sstream>

namespace {

enum SpeakerIndex
{
    Rep = 0,
    Alex = 1,
    Priya = 2,
    Marcus = 3,
};


nlohmann::json buyer(const std::string &name, const std::string &jobTitle, const std::string &style, int score,
                     const std::string &level, const std::string &doText, const std::string &dontText)
{
    return nlohmann::json{{"name", name},
                          {"jobTitle", jobTitle},
                          {"style", style},
                          {"compatibilityScore", score},
                          {"compatibilityLevel", level},
                          {"do", doText},
                          {"dont", dontText}};
}

} // namespace

int wordCount(const std::string &text)
{
    std::istringstream stream(text);
    std::string word;
    int count = 0;
    while (stream >> word)
        ++count;
    return count;
}

const CallScript &CallScript::discoveryCall()
{
    static const CallScript script;
    return script;
}

CallScript::CallScript()
{
    m_speakers = {
        {"spk_rep", "Demo Rep", "demo.rep@example.com", "rep"},
        {"spk_alex", "Alex Kim", "alex.kim@example.com", "team"},
        {"spk_priya", "Priya Natarajan", "priya.natarajan@acmefreight.example", "buyer"},
        {"spk_marcus", "Marcus Bell", "marcus.bell@acmefreight.example", "buyer"},
    };

    m_lines = {
        {Rep, "Hi Priya, thanks for making the time today. Is Marcus joining us as well?"},
        {Priya, "He is, he'll hop on in a minute. He's coming straight from another call."},
        {Rep, "Perfect. While we wait, could you give me a quick picture of how your dispatch team works today?"},
        {Priya, "Sure. We run about three hundred trucks out of four depots, and dispatch is still mostly "
                "spreadsheets and phone calls."},
        {Rep, "Got it. And what made you take this meeting now rather than six months ago?"},
        {Priya, "Honestly, we missed two big delivery windows last month. One of them was our largest retail "
                "customer, and they noticed."},
        {Rep, "That sounds painful. What did those misses end up costing you, roughly?"},
        {Priya, "We paid around forty thousand dollars in penalties, and we're now on a ninety day performance "
                "review with that customer."},
        {Marcus, "Hi all, sorry I'm late. Marcus here, I run IT at Acme."},
        {Rep, "Welcome, Marcus. We were just talking about the missed delivery windows and the penalties that "
              "followed."},
        {Marcus, "Yeah, I've heard. My concern is that every tool we add has to talk to our TMS, and the last "
                 "integration took us nine months."},
        {Rep, "Nine months is rough. We have a prebuilt connector for most TMS platforms, so it's usually a couple "
              "of weeks."},
        {Marcus, "Usually is doing a lot of work in that sentence. We run a heavily customised version of Oracle."},
        {Rep, "Fair point. Which modules did you customise, and who owns that work today?"},
        {Marcus, "Mostly load planning and carrier settlement. Two contractors maintain it for us."},
        {Rep, "Understood. Priya, if dispatch had live visibility of every truck, what would change for your team "
              "first?"},
        {Priya, "We'd stop finding out about late trucks from the customer. That's the real problem."},
        {Rep, "So the goal is hearing about a late truck before your customer does, especially during this review "
              "period."},
        {Priya, "Exactly. If we can show improvement in the next ninety days, we keep the account."},
        {Rep, "How are you measuring on-time performance today?"},
        {Priya, "Manually. Someone pulls a report every Friday and it's usually out of date by Monday."},
        {Alex, "Priya, that Friday report is something we can automate on day one from your telematics feed."},
        {Marcus, "What does pricing look like? We're budgeted for this year, but the number matters."},
        {Rep, "Our pricing is per truck per month, and we can usually offer fifteen percent off for an annual "
              "commitment."},
        {Marcus, "Okay. I'd need to see your security documentation before anything goes further."},
        {Rep, "Of course. I'll send our SOC 2 report and the integration guide today."},
        {Priya, "And who would typically be involved in a rollout on your side?"},
        {Rep, "Usually an implementation manager and a solutions engineer. Would your dispatch leads join a pilot?"},
        {Priya, "Yes, two of them. I'd want the pilot in one depot first, probably Columbus."},
        {Rep, "That works well. What would success look like at the end of the pilot?"},
        {Priya, "Fewer than five late deliveries a week at that depot, and the Friday report done automatically."},
        {Marcus, "And no changes on the Oracle side during the pilot. That's a hard line for me."},
        {Rep, "Understood. We'd run read-only against your TMS for the whole pilot."},
        {Rep, "So: a Columbus pilot, read-only against Oracle, and success is under five late deliveries a week. "
              "Does that sound right?"},
        {Priya, "That sounds right. Send over a proposal and let's get a follow-up on the calendar for next week."},
        {Rep, "Will do. I'll send the proposal and the security pack by Thursday. Thanks, both of you."},
        {Marcus, "Thanks, talk soon."},
    };

    m_tips = {
        {5, "Put a number on the pain before you talk about the product: ask what missing those windows cost them.",
         "probingQuestions", "followed", false},
        {10, "Marcus is raising an integration risk. Acknowledge the nine months first, then ask which TMS they run "
             "before you pitch connectors.",
         "objectionHandling", "partial", false},
        {12, "He is pushing back on the word usually. Ask about", "", "", true},
        {16, "Strong moment. Restate her pain in her own words and tie it to the retail review, so the value is "
             "concrete.",
         "gravitas", "followed", false},
        {22, "Don't lead with a discount. Anchor on the forty thousand dollars in penalties, then walk through "
             "per-truck pricing.",
         "objectionHandling", "not_followed", false},
        {26, "You still don't know who signs off on the budget. Ask who else decides and what their timeline is.",
         "probingQuestions", "not_followed", false},
        {31, "Confirm you heard Marcus's hard line, then summarise the pilot criteria back to both of them.", "empathy",
         "followed", false},
    };

    m_buyersUpdates = {
        {1,
         {buyer("Priya Natarajan", "VP of Operations", "Driver", 62, "Moderate",
                "Lead with outcomes and numbers; she owns the on-time target.",
                "Don't dwell on features before the business case.")}},
        {8,
         {buyer("Priya Natarajan", "VP of Operations", "Driver", 66, "Moderate",
                "Lead with outcomes and numbers; she owns the on-time target.",
                "Don't dwell on features before the business case."),
          buyer("Marcus Bell", "Director of IT", "Analytical", 38, "Low",
                "Bring specifics: integration steps, timelines, security documents.",
                "Avoid vague promises such as 'usually'.")}},
        {18,
         {buyer("Priya Natarajan", "VP of Operations", "Driver", 78, "High",
                "Tie every step to keeping the retail account.", "Don't dwell on features before the business case."),
          buyer("Marcus Bell", "Director of IT", "Analytical", 41, "Low",
                "Bring specifics: integration steps, timelines, security documents.",
                "Avoid vague promises such as 'usually'.")}},
        {32,
         {buyer("Priya Natarajan", "VP of Operations", "Driver", 81, "High",
                "Tie every step to keeping the retail account.", "Don't dwell on features before the business case."),
          buyer("Marcus Bell", "Director of IT", "Analytical", 57, "Moderate",
                "Keep the pilot read-only and put it in writing.", "Don't propose changes to the Oracle setup.")}},
    };

    m_insights = {
        {5, "pain_point", "Missed two large delivery windows last month, one with their largest retail customer."},
        {7, "pain_point", "About $40,000 in penalties and a 90-day performance review with that customer."},
        {10, "concern", "Every new tool must integrate with the TMS; the last integration took nine months."},
        {18, "requirement", "Must show on-time improvement within 90 days to keep the account."},
        {24, "requirement", "Security documentation is required before the evaluation goes further."},
        {30, "requirement", "Pilot success: fewer than five late deliveries a week at Columbus, Friday report automated."},
        {31, "concern", "No changes on the Oracle side during the pilot."},
    };

    m_objections = {
        {12, "Integration effort", "A heavily customised Oracle TMS makes 'a couple of weeks' hard to believe.",
         "Asked which modules were customised and who maintains them."},
        {22, "Price", "Budget exists for this year, but the number matters.",
         "Offered fifteen percent off for an annual commitment."},
    };

    // No chapter shorter than a tenth of the call: a shorter one is too narrow on the timeline to show its title.
    m_chapters = {
        {0, "Introductions and dispatch today"},
        {4, "Cost of missed deliveries"},
        {8, "Integration concerns"},
        {15, "What success looks like"},
        {22, "Pricing and security"},
        {26, "Pilot plan and next steps"},
    };

    // Speaking pace of about 180 words a minute, with short pauses between speakers.
    int64_t cursor = 1200;
    for (const Line &line : m_lines) {
        int64_t duration = wordCount(line.text) * 330 + 300;
        m_startMs.push_back(cursor);
        m_endMs.push_back(cursor + duration);
        bool question = !line.text.empty() && line.text.back() == '?';
        cursor += duration + (question ? 900 : 600);
    }
}

TranscriptChunk CallScript::chunk(int line) const
{
    const Line &source = m_lines.at(static_cast<size_t>(line));
    const Speaker &speaker = m_speakers.at(static_cast<size_t>(source.speaker));
    TranscriptChunk chunk;
    chunk.chunkSeq = line + 1;
    chunk.speakerId = speaker.id;
    chunk.speakerName = speaker.name;
    chunk.isRep = speaker.role == "rep";
    chunk.text = source.text;
    chunk.startMs = m_startMs.at(static_cast<size_t>(line));
    // The transcriber does not always measure where an utterance ends; every ninth one comes without it.
    if ((line + 1) % 9 != 0)
        chunk.endMs = m_endMs.at(static_cast<size_t>(line));
    return chunk;
}

std::vector<TranscriptChunk> CallScript::chunks(int count) const
{
    int total = static_cast<int>(m_lines.size());
    int limit = count < 0 ? total : std::min(count, total);
    std::vector<TranscriptChunk> result;
    for (int line = 0; line < limit; ++line)
        result.push_back(chunk(line));
    return result;
}

int64_t CallScript::recordingLengthMs(int lineCount) const
{
    if (lineCount <= 0)
        return 2000;
    int last = std::min(lineCount, static_cast<int>(m_lines.size())) - 1;
    return m_endMs.at(static_cast<size_t>(last)) + 1500;
}

std::vector<CallScript::Step> CallScript::timeline(std::mt19937 &random) const
{
    std::vector<Step> steps;
    steps.push_back(Step{0, StepKind::Joined, 0, {}});
    steps.push_back(Step{joinPhaseMs, StepKind::Recording, 0, {}});

    for (size_t line = 0; line < m_lines.size(); ++line) {
        int64_t spokenAt = joinPhaseMs + m_endMs[line] + 250;
        steps.push_back(Step{spokenAt, StepKind::Chunk, static_cast<int>(line), {}});

        for (size_t update = 0; update < m_buyersUpdates.size(); ++update) {
            if (m_buyersUpdates[update].afterLine == static_cast<int>(line))
                steps.push_back(Step{spokenAt + 150, StepKind::Buyers, static_cast<int>(update), {}});
        }

        for (size_t tipIndex = 0; tipIndex < m_tips.size(); ++tipIndex) {
            const Tip &tip = m_tips[tipIndex];
            if (tip.anchorLine != static_cast<int>(line))
                continue;
            int64_t at = spokenAt + 450;
            steps.push_back(Step{at, StepKind::TipPending, static_cast<int>(tipIndex), {}});
            // Deltas arrive in pieces of one to four words, as a model streams them.
            std::istringstream words(tip.text);
            std::vector<std::string> pieces;
            std::string word;
            std::string piece;
            int inPiece = 0;
            int pieceSize = std::uniform_int_distribution<int>(1, 4)(random);
            while (words >> word) {
                piece += (pieces.empty() && piece.empty() ? "" : " ") + word;
                if (++inPiece >= pieceSize) {
                    pieces.push_back(piece);
                    piece.clear();
                    inPiece = 0;
                    pieceSize = std::uniform_int_distribution<int>(1, 4)(random);
                }
            }
            if (!piece.empty())
                pieces.push_back(piece);
            for (const std::string &text : pieces) {
                at += 110;
                steps.push_back(Step{at, StepKind::TipDelta, static_cast<int>(tipIndex), text});
            }
            at += 250;
            steps.push_back(
                Step{at, tip.interrupted ? StepKind::TipInterrupted : StepKind::TipTurn, static_cast<int>(tipIndex), {}});
        }
    }

    steps.push_back(Step{joinPhaseMs + m_endMs.back() + 2500, StepKind::End, 0, {}});
    std::stable_sort(steps.begin(), steps.end(), [](const Step &a, const Step &b) { return a.atMs < b.atMs; });
    return steps;
}
