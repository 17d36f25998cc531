#pragma once

#include "TranscriptChunk.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

// The scripted discovery call that the demo service plays: a seller and two buyers (plus a sales engineer)
// talking for about four minutes. Everything the service derives from a call (transcript, tips, buyers, review,
// summary, recording length) comes from this one script, so the live views and the post-call views agree.
// Words in a spoken line (runs of non-space characters); the script times lines by it.
int wordCount(const std::string &text);

class CallScript
{
public:
    struct Speaker
    {
        std::string id;
        std::string name;
        std::string email;
        std::string role; // "rep", "team" or "buyer"
    };

    struct Line
    {
        int speaker = 0; // index into speakers()
        std::string text;
    };

    // A tip the coach volunteers after line `anchorLine`. An interrupted one stops after a few words.
    struct Tip
    {
        int anchorLine = 0;
        std::string text;
        std::string lever; // gravitas, empathy, objectionHandling, probingQuestions
        std::string outcome; // followed, partial, not_followed
        bool interrupted = false;
    };

    struct BuyersUpdate
    {
        int afterLine = 0;
        nlohmann::json buyers;
    };

    struct Insight
    {
        int line = 0;
        std::string type; // pain_point, requirement, concern
        std::string text;
    };

    struct Objection
    {
        int line = 0;
        std::string title;
        std::string text;
        std::string response;
    };

    struct Chapter
    {
        int line = 0;
        std::string title;
    };

    enum class StepKind
    {
        Joined,
        Recording,
        Chunk,
        Buyers,
        TipPending,
        TipDelta,
        TipTurn,
        TipInterrupted,
        End,
    };

    // One thing that happens at `atMs` after the bot joined. `index` names the line, tip or buyers update.
    struct Step
    {
        int64_t atMs = 0;
        StepKind kind = StepKind::End;
        int index = 0;
        std::string text; // the piece of a delta
    };

    static const CallScript &discoveryCall();

    const std::vector<Speaker> &speakers() const { return m_speakers; }
    const std::vector<Line> &lines() const { return m_lines; }
    const std::vector<Tip> &tips() const { return m_tips; }
    const std::vector<BuyersUpdate> &buyersUpdates() const { return m_buyersUpdates; }
    const std::vector<Insight> &insights() const { return m_insights; }
    const std::vector<Objection> &objections() const { return m_objections; }
    const std::vector<Chapter> &chapters() const { return m_chapters; }

    // The transcript of the first `count` lines (all when negative), chunkSeq 1, 2, 3…
    std::vector<TranscriptChunk> chunks(int count = -1) const;
    TranscriptChunk chunk(int line) const;
    // Where a line is spoken, in milliseconds from the start of the recording (always measured, unlike chunks).
    int64_t lineStartMs(int line) const { return m_startMs.at(static_cast<size_t>(line)); }
    int64_t lineEndMs(int line) const { return m_endMs.at(static_cast<size_t>(line)); }
    // Milliseconds from the bot joining until recording starts; chunk times count from there.
    static constexpr int64_t joinPhaseMs = 3000;
    std::vector<Step> timeline(std::mt19937 &random) const;
    // Length of the recording of a call that ran through `lineCount` lines.
    int64_t recordingLengthMs(int lineCount) const;

private:
    CallScript();

    std::vector<Speaker> m_speakers;
    std::vector<Line> m_lines;
    std::vector<Tip> m_tips;
    std::vector<BuyersUpdate> m_buyersUpdates;
    std::vector<Insight> m_insights;
    std::vector<Objection> m_objections;
    std::vector<Chapter> m_chapters;
    std::vector<int64_t> m_startMs;
    std::vector<int64_t> m_endMs;
};
