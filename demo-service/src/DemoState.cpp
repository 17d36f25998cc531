/*
 * Builds the demo state from the service options, seeds the catalog, and stops the running calls
 * on shutdown. Seeding also clears notifications and media links and rewinds the random generator
 * and counters, so every seed starts from the same values.
 */
#include "DemoState.h"

#include "Clock.h"
#include "WavSynth.h"

#include <cstdio>

DemoState::DemoState(const ServiceOptions &options)
    : m_options(options)
    , m_tokens(options.tokenLifetimeSeconds)
    , m_random(options.seed)
    , m_recording(options.recordingPath.empty() ? WavSynth::Pcm{} : WavSynth::readMono16(options.recordingPath))
{
    // An empty sample list after a path was given means the read failed; the warning is the only
    // effect.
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

void DemoState::shutdown()
{
    std::map<std::string, std::shared_ptr<CallRunner>> runners;
    {
        std::lock_guard lock(m_mutex);
        m_shutDown = true;
        // m_shutDown is set first so startCall answers 503 from then on; the runners are swapped
        // out under the lock and stopped after it is released.
        runners.swap(m_runners);
    }
    for (auto &[id, runner] : runners)
        runner->stop();
}
