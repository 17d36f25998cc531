#include "CallRunner.h"

#include "CallSink.h"

namespace {

using Clock = std::chrono::steady_clock;

std::chrono::microseconds scaled(int64_t ms, double speed)
{
    return std::chrono::microseconds(static_cast<int64_t>(static_cast<double>(ms) * 1000.0 / speed));
}

} // namespace

CallRunner::CallRunner(CallSink &sink, std::string calendarEventId, Settings settings,
                       std::vector<CallScript::Step> steps)
    : m_sink(sink)
    , m_calendarEventId(std::move(calendarEventId))
    , m_steps(std::move(steps))
    , m_speed(settings.speed)
    , m_analysisDelayMs(settings.analysisDelayMs)
    , m_paused(settings.paused)
{
}

CallRunner::~CallRunner()
{
    stop();
}

void CallRunner::start()
{
    std::lock_guard lock(m_mutex);
    if (m_stop || m_thread.joinable())
        return; // stopped before it started (a reset got there first)
    m_base = Clock::now();
    if (m_paused) {
        // A paused call still joins and starts recording at once; the utterances wait for `advance`.
        for (const CallScript::Step &step : m_steps) {
            if (step.kind == CallScript::StepKind::Chunk)
                break;
            ++m_forcedSteps;
        }
    }
    m_thread = std::thread([this] { run(); });
}

void CallRunner::advance(int steps, int chunks, bool toEnd)
{
    std::unique_lock lock(m_mutex);
    if (m_phase != Phase::Playing)
        return;
    m_forcedSteps += steps;
    m_forcedChunks += chunks;
    m_forcedToEnd = m_forcedToEnd || toEnd;
    m_wake.notify_all();
    m_progress.wait(lock, [&] {
        return m_stop || m_phase != Phase::Playing ||
               (m_forcedSteps == 0 && m_forcedChunks == 0 && !m_finishChunkTail && !m_forcedToEnd);
    });
}

void CallRunner::setPaused(bool paused)
{
    std::lock_guard lock(m_mutex);
    if (m_paused && !paused && m_next < m_steps.size()) {
        // Resume the script from where it stands rather than catching up on the time spent paused.
        m_base = Clock::now() - scaled(m_steps[m_next].atMs, m_speed);
    }
    if (m_paused && !paused && m_phase == Phase::AwaitingAnalysis)
        m_analysisDue = Clock::now() + scaled(m_analysisDelayMs, m_speed);
    m_paused = paused;
    m_wake.notify_all();
}

void CallRunner::endNow()
{
    std::unique_lock lock(m_mutex);
    m_endRequested = true;
    m_wake.notify_all();
    m_progress.wait(lock, [&] { return m_stop || m_phase != Phase::Playing; });
}

void CallRunner::analysisNow()
{
    std::unique_lock lock(m_mutex);
    m_endRequested = true;
    m_analysisRequested = true;
    m_wake.notify_all();
    m_progress.wait(lock, [&] { return m_stop || m_phase == Phase::Done; });
}

void CallRunner::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_progress.notify_all();
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

nlohmann::json CallRunner::describe() const
{
    std::lock_guard lock(m_mutex);
    static const char *phases[] = {"playing", "awaiting_analysis", "done"};
    int chunksPlayed = 0;
    for (size_t i = 0; i < m_next && i < m_steps.size(); ++i) {
        if (m_steps[i].kind == CallScript::StepKind::Chunk)
            ++chunksPlayed;
    }
    return nlohmann::json{{"calendarEventId", m_calendarEventId},
                          {"phase", phases[static_cast<int>(m_phase)]},
                          {"paused", m_paused},
                          {"speed", m_speed},
                          {"stepsPlayed", m_next},
                          {"stepsTotal", m_steps.size()},
                          {"chunksPlayed", chunksPlayed}};
}

void CallRunner::run()
{
    std::unique_lock lock(m_mutex);
    bool endStepPlayed = false;
    while (!m_stop && !m_endRequested && m_next < m_steps.size()) {
        const CallScript::Step &step = m_steps[m_next];
        bool isChunk = step.kind == CallScript::StepKind::Chunk;
        if (m_finishChunkTail && isChunk)
            m_finishChunkTail = false;
        bool forced = m_forcedToEnd || m_forcedSteps > 0 || m_forcedChunks > 0 || m_finishChunkTail;
        if (!forced) {
            m_progress.notify_all();
            if (m_paused) {
                m_wake.wait(lock);
                continue;
            }
            auto due = m_base + scaled(step.atMs, m_speed);
            if (Clock::now() < due) {
                m_wake.wait_until(lock, due);
                continue;
            }
        } else {
            // Keep the script's clock in step so an unpaused call carries on from here.
            m_base = Clock::now() - scaled(step.atMs, m_speed);
            if (m_forcedSteps > 0) {
                --m_forcedSteps;
            } else if (isChunk && m_forcedChunks > 0 && --m_forcedChunks == 0) {
                m_finishChunkTail = true;
            }
        }
        ++m_next;
        lock.unlock();
        m_sink.applyStep(m_calendarEventId, step);
        lock.lock();
        if (step.kind == CallScript::StepKind::End) {
            endStepPlayed = true;
            break;
        }
    }
    if (m_stop) {
        m_phase = Phase::Done;
        m_progress.notify_all();
        return;
    }
    if (!endStepPlayed) {
        lock.unlock();
        m_sink.finishCall(m_calendarEventId);
        lock.lock();
    }

    m_phase = Phase::AwaitingAnalysis;
    m_forcedSteps = 0;
    m_forcedChunks = 0;
    m_forcedToEnd = false;
    m_finishChunkTail = false;
    m_analysisDue = Clock::now() + scaled(m_analysisDelayMs, m_speed);
    m_progress.notify_all();
    while (!m_stop && !m_analysisRequested) {
        if (m_paused) {
            m_wake.wait(lock);
        } else if (Clock::now() >= m_analysisDue) {
            break;
        } else {
            m_wake.wait_until(lock, m_analysisDue);
        }
    }
    if (!m_stop) {
        lock.unlock();
        m_sink.finishAnalysis(m_calendarEventId);
        lock.lock();
    }
    m_phase = Phase::Done;
    m_progress.notify_all();
}
