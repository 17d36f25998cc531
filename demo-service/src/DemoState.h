#pragma once

#include "CallRunner.h"
#include "CallSink.h"
#include "CallScript.h"
#include "Catalog.h"
#include "EventChannel.h"
#include "FaultInjector.h"
#include "Journal.h"
#include "ServiceOptions.h"
#include "TokenStore.h"
#include "WavSynth.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

// Everything the demo service knows: users, workspaces, meetings with their live sessions, notifications, tokens,
// running calls, media links, and what tests armed or read through the control API. One class over one catalog
// and lock, defined by what each part models: DemoStateAccounts.cpp (users, workspaces, credits, usage, sign-in
// page), DemoStateMeetings.cpp (lists, one meeting, streams, notifications), DemoStateCall.cpp (the running calls,
// which report back through CallSink), DemoStateControl.cpp (the control API's other operations), and
// DemoState.cpp (construction, seeding, shutdown); tokens live in TokenStore. One mutex guards the
// catalog; tokens, journal, faults and event channels carry their own locks. Methods validate their input and
// throw HttpError (400 for bad input, 404 for unknown workspaces and meetings), so routes stay thin.
class DemoState : public CallSink
{
public:
    struct StreamSource
    {
        std::shared_ptr<EventChannel> channel;
        uint64_t startAfter = 0;
        std::vector<EventChannel::Event> snapshot; // written first, without ids
        bool withIds = true;
        bool markDelivered = false;
    };

    struct AskTicket
    {
        std::shared_ptr<Meeting> meeting;
        std::string organizationId;
        std::string askId;
        std::string generationId;
        std::string message;
    };

    struct MediaFile
    {
        std::shared_ptr<const std::string> bytes;
        std::string fileName;
        bool download = false;
    };

    struct SignInSettings
    {
        bool autoRedirect = false;
        std::string userId;
    };

    explicit DemoState(const ServiceOptions &options);
    ~DemoState();

    TokenStore &tokens() { return m_tokens; }
    const TokenStore &tokens() const { return m_tokens; }
    Journal &journal() { return m_journal; }
    FaultInjector &faults() { return m_faults; }
    // Changes on every reset; streams opened before a reset end when they see it change.
    uint64_t epoch() const { return m_epoch.load(); }

    // --- accounts (DemoStateAccounts.cpp) ------------------------------------------------------------------------
    std::optional<User> findUser(const std::string &userId) const;
    nlohmann::json me(const std::string &userId) const;
    nlohmann::json workspaces(const std::string &userId) const;
    nlohmann::json credits(const std::string &userId, const std::string &orgId) const;
    nlohmann::json usage(const std::string &userId, const std::string &orgId) const;
    SignInSettings signIn() const;

    // --- meetings (DemoStateMeetings.cpp) -----------------------------------------------------------------------
    nlohmann::json active(const std::string &userId, const std::string &orgId) const;
    nlohmann::json history(const std::string &userId, const std::string &orgId) const;
    nlohmann::json deleteMeetings(const std::string &userId, const std::string &orgId,
                                  const std::vector<std::string> &botIds);
    nlohmann::json sessionContext(const std::string &userId, const std::string &orgId, const std::string &id) const;
    nlohmann::json coachingHistory(const std::string &userId, const std::string &orgId, const std::string &id) const;
    AskTicket beginAsk(const std::string &userId, const std::string &orgId, const std::string &id,
                       const std::string &message);
    nlohmann::json finishAsk(const AskTicket &ticket);
    nlohmann::json sessionReview(const std::string &userId, const std::string &orgId, const std::string &id) const;
    nlohmann::json recording(const std::string &userId, const std::string &orgId, const std::string &id) const;
    nlohmann::json recordingUrl(const std::string &userId, const std::string &orgId, const std::string &id,
                                bool download, const std::string &baseUrl);
    nlohmann::json shareOptions(const std::string &userId, const std::string &orgId, const std::string &id) const;
    nlohmann::json share(const std::string &userId, const std::string &id, const nlohmann::json &body);
    StreamSource coachingStream(const std::string &userId, const std::string &orgId, const std::string &id,
                                std::optional<uint64_t> lastEventId) const;
    StreamSource transcriptStream(const std::string &userId, const std::string &orgId, const std::string &id,
                                  std::optional<uint64_t> lastEventId) const;
    StreamSource notificationStream(const std::string &userId);
    std::optional<MediaFile> media(const std::string &token);

    // --- running calls, steered by the control API (DemoStateCall.cpp) ------------------------------------------
    nlohmann::json startCall(const nlohmann::json &options);
    nlohmann::json advanceCall(const nlohmann::json &options);
    nlohmann::json endCall(const nlohmann::json &options);
    nlohmann::json completeAnalysis(const nlohmann::json &options);
    nlohmann::json pauseCall(const nlohmann::json &options, bool paused);
    nlohmann::json calls() const;

    // --- the control API's other operations (DemoStateControl.cpp) ----------------------------------------------
    nlohmann::json pushNotification(const nlohmann::json &options);
    nlohmann::json setRecording(const nlohmann::json &options);
    nlohmann::json setCredits(const nlohmann::json &options);
    nlohmann::json setUsage(const nlohmann::json &options);
    nlohmann::json clearHistory(const nlohmann::json &options);
    nlohmann::json setSignIn(const nlohmann::json &options);
    nlohmann::json summary() const;
    void reset();
    void shutdown();

    // --- load for the benchmarks (DemoStateLoad.cpp) -----------------------------------------------------------
    nlohmann::json streamTips(const nlohmann::json &options);
    nlohmann::json streamLines(const nlohmann::json &options);
    nlohmann::json seedHistory(const nlohmann::json &options);
    nlohmann::json seedReview(const nlohmann::json &options);

    // --- what a running call reports (CallSink) ----------------------------------------------------------------
    void applyStep(const std::string &calendarEventId, const CallScript::Step &step) override;
    void finishCall(const std::string &calendarEventId) override;
    void finishAnalysis(const std::string &calendarEventId) override;

private:
    struct MediaLink
    {
        int lineCount = 0;
        std::optional<int64_t> seededLengthMs; // a seeded review's recording: silence this long
        std::string fileName;
        int64_t expiresAtMs = 0;
        bool download = false;
    };

    const User &requireUserLocked(const std::string &userId) const;
    const Workspace &requireWorkspaceLocked(const std::string &userId, const std::string &orgId) const;
    Workspace &workspaceLocked(const std::string &orgId);
    std::shared_ptr<Meeting> requireMeetingLocked(const std::string &userId, const std::string &orgId,
                                                  const std::string &id) const;
    std::shared_ptr<Meeting> findMeetingLocked(const std::string &id) const;
    std::shared_ptr<Meeting> loadTargetLocked(const nlohmann::json &options) const;
    std::shared_ptr<EventChannel> notificationChannelLocked(const std::string &userId);
    std::shared_ptr<CallRunner> runnerFor(const nlohmann::json &options, std::string *calendarEventId) const;
    nlohmann::json recordingLocked(const Meeting &meeting) const;
    nlohmann::json reviewLocked(const Meeting &meeting) const;
    void notifyLocked(const std::string &orgId, const std::string &type, const Meeting &meeting);
    void emitCoachingLocked(Meeting &meeting, const std::string &event, const nlohmann::json &data);
    std::shared_ptr<const std::string> audio(int lineCount);
    std::shared_ptr<const std::string> silence(int64_t lengthMs);
    void seedLocked();

    const ServiceOptions m_options;
    TokenStore m_tokens;
    Journal m_journal;
    FaultInjector m_faults;
    std::atomic<uint64_t> m_epoch{1};

    // Held across a whole reset or call start, so a call cannot be started into a catalog that is being replaced.
    std::mutex m_lifecycleMutex;
    mutable std::mutex m_mutex;
    Catalog m_catalog;
    std::map<std::string, std::shared_ptr<EventChannel>> m_notifications; // by user id
    std::map<std::string, std::shared_ptr<CallRunner>> m_runners;        // by calendar event id
    std::string m_lastCallId;
    std::map<std::string, MediaLink> m_mediaLinks; // by token
    SignInSettings m_signIn;
    std::mt19937 m_random;
    int m_nextAsk = 1;
    int m_nextNotification = 1;
    int m_nextRerun = 2;
    bool m_shutDown = false;

    const WavSynth::Pcm m_recording; // the spoken call, when one was given
    std::mutex m_audioMutex;
    std::map<int, std::shared_ptr<const std::string>> m_audio; // by spoken line count
    std::map<int64_t, std::shared_ptr<const std::string>> m_silence; // by length
};
