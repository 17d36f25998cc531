#pragma once

#include "EventChannel.h"
#include "ReviewBuilder.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One meeting of a workspace: its history row, its live session (streams, buyers, coaching history) and what the
// service knows after the call (review outcome, recording). Owned by DemoState and guarded by its mutex; the two
// channels have their own locks so streams read them without the state lock.
struct Meeting
{
    std::string botId;
    std::string calendarEventId; // empty: the row has no calendar event
    std::string orgId;
    std::optional<std::string> title;
    std::string botStatus = "scheduled";
    std::optional<int64_t> startAtMs;
    std::optional<int64_t> endAtMs;
    std::optional<std::string> platform;
    bool canView = true;
    std::optional<std::string> cancelledReason;
    std::optional<std::string> callType;
    std::optional<std::string> methodology;
    bool legalHold = false; // deletion is refused (counted as skipped)

    ReviewBuilder::Outcome outcome = ReviewBuilder::Outcome::None;
    int lineCount = 0;
    std::vector<int> tipIndexes;
    bool analysisReady = false;
    std::optional<int64_t> endedAtMs;

    // A review made up for the benchmarks (any length of call): served as it is, with a recording this long.
    std::optional<nlohmann::json> seededReview;
    std::optional<int64_t> seededLengthMs;

    std::string recordingVerdict = "none";
    std::string mediaKind = "audio";

    nlohmann::json buyers = nlohmann::json::array();
    std::vector<nlohmann::json> coachingHistory;
    int nextGeneration = 1;
    int lastChunkSeq = 0;

    std::shared_ptr<EventChannel> transcript = std::make_shared<EventChannel>();
    std::shared_ptr<EventChannel> coaching = std::make_shared<EventChannel>();

    bool live() const { return botStatus == "joined" || botStatus == "recording"; }
};
