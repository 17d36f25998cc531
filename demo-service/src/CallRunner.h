#pragma once

#include "CallScript.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CallSink;

// Plays the scripted call of one meeting on its own thread: the bot joins, recording starts, utterances, tips and
// buyer updates follow at the script's pace (scaled by the speed), the call ends, and after the analysis delay
// the analysis becomes ready. Tests can pause it and step it (`advance`), end it early or finish the analysis at
// once. The runner never holds its own lock while it reports to its sink.
class CallRunner
{
public:
    struct Settings
    {
        double speed = 1.0;
        bool paused = false;
        int64_t analysisDelayMs = 20000; // at speed 1
    };

    CallRunner(CallSink &sink, std::string calendarEventId, Settings settings, std::vector<CallScript::Step> steps);
    ~CallRunner();

    CallRunner(const CallRunner &) = delete;
    CallRunner &operator=(const CallRunner &) = delete;

    void start();
    // Runs the next `steps` steps, or up to and including the `chunks`-th next utterance and what follows it
    // before the next one, or everything (`toEnd`). Waits until they have run.
    void advance(int steps, int chunks, bool toEnd);
    void setPaused(bool paused);
    void endNow();
    void analysisNow();
    void stop();

    nlohmann::json describe() const;
    const std::string &calendarEventId() const { return m_calendarEventId; }

private:
    enum class Phase
    {
        Playing,
        AwaitingAnalysis,
        Done,
    };

    void run();
    bool stepIsDueLocked(std::chrono::steady_clock::time_point now) const;

    CallSink &m_sink;
    const std::string m_calendarEventId;
    const std::vector<CallScript::Step> m_steps;
    const double m_speed;
    const int64_t m_analysisDelayMs;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_progress;
    bool m_paused;
    bool m_stop = false;
    bool m_endRequested = false;
    bool m_analysisRequested = false;
    int m_forcedSteps = 0;
    int m_forcedChunks = 0;
    bool m_forcedToEnd = false;
    bool m_finishChunkTail = false;
    size_t m_next = 0;
    Phase m_phase = Phase::Playing;
    std::chrono::steady_clock::time_point m_base;
    std::chrono::steady_clock::time_point m_analysisDue;
    std::thread m_thread;
};
