#include "Catalog.h"

#include "CallScript.h"
#include "Clock.h"

namespace {

using nlohmann::json;
using Outcome = ReviewBuilder::Outcome;

constexpr int64_t minute = 60 * 1000;
constexpr int64_t hour = 60 * minute;
constexpr int64_t day = 24 * hour;

struct Row
{
    const char *botId;
    const char *calendarEventId; // "" for none
    const char *orgId;
    const char *title;           // nullptr for none
    const char *botStatus;
    std::optional<int64_t> startOffset; // from now
    std::optional<int64_t> length;      // endAt = startAt + length
    const char *platform;               // nullptr for none
    Outcome outcome;
    const char *recording;
    const char *mediaKind;
    const char *callType;    // nullptr for none
    const char *methodology; // nullptr for none
    const char *cancelledReason;
    bool canView;
    bool legalHold;
};

std::optional<std::string> text(const char *value)
{
    return value ? std::optional<std::string>(value) : std::nullopt;
}

} // namespace

std::string User::displayName() const
{
    std::string name = firstName.value_or("");
    if (lastName)
        name += (name.empty() ? "" : " ") + *lastName;
    return name.empty() ? email : name;
}

void Catalog::playBack(Meeting &meeting, int64_t startedAtMs, int lineCount)
{
    const CallScript &call = CallScript::discoveryCall();
    int64_t recordingStart = startedAtMs + CallScript::joinPhaseMs;
    for (const TranscriptChunk &chunk : call.chunks(lineCount)) {
        meeting.transcript->append("transcript.chunk", chunk.toJson().dump());
        meeting.lastChunkSeq = chunk.chunkSeq;
    }
    meeting.lineCount = lineCount;
    meeting.tipIndexes.clear();
    for (size_t index = 0; index < call.tips().size(); ++index) {
        const CallScript::Tip &tip = call.tips()[index];
        if (tip.anchorLine >= lineCount)
            continue;
        std::string generationId = "gen_" + std::to_string(index + 1);
        meeting.nextGeneration = static_cast<int>(index) + 2;
        if (tip.interrupted)
            continue;
        meeting.tipIndexes.push_back(static_cast<int>(index));
        TranscriptChunk anchor = call.chunk(tip.anchorLine);
        int anchorSeq = anchor.chunkSeq;
        meeting.coachingHistory.push_back(
            {{"kind", "auto.hint"},
             {"id", "auto-" + generationId + "-" + std::to_string(anchorSeq)},
             {"hint", tip.text},
             {"transcriptAnchorSeq", anchorSeq},
             {"createdAt", Clock::isoFromMs(recordingStart + anchor.endMs.value_or(anchor.startMs) + 2000)}});
    }
    for (const CallScript::BuyersUpdate &update : call.buyersUpdates()) {
        if (update.afterLine < lineCount)
            meeting.buyers = update.buyers;
    }
}

Catalog Catalog::seed(int64_t nowMs)
{
    Catalog catalog;

    json northwindTeammates = json::array({
        {{"userId", "user_alex"},
         {"email", "alex.kim@example.com"},
         {"name", "Alex Kim"},
         {"roleTitle", "Sales Engineer"},
         {"wasOnCall", true}},
        {{"userId", "user_morgan"},
         {"email", "morgan.lee@example.com"},
         {"name", "Morgan Lee"},
         {"roleTitle", "Sales Manager"},
         {"wasOnCall", false},
         {"receivedAt", Clock::isoFromMs(nowMs - 2 * day)}},
        {{"email", "deal-desk@example.com"}, {"name", "Deal Desk"}, {"roleTitle", "Shared inbox"}, {"wasOnCall", false}},
    });

    catalog.users = {
        User{demoUserId, "demo.rep@example.com", "Demo", "Rep", {"org_northwind", "org_harbor"}, "org_northwind"},
        User{"user_sam", "sam.taylor@example.com", "Sam", std::nullopt, {"org_harbor"}, "org_harbor"},
    };

    catalog.workspaces = {
        Workspace{"org_northwind", "Northwind Sales", "northwind-sales", "Account Executive", true, true,
                  json{{"eligible", true}, {"reasons", json::array()}, {"isOrgAdmin", true}},
                  json{{"liveSession", {{"minutesAllocated", 600}, {"minutesUsed", 412}, {"minutesRemaining", 188}}}},
                  northwindTeammates},
        Workspace{"org_harbor", "Harbor Logistics", std::nullopt, "Member", false, false,
                  json{{"eligible", false},
                       {"reasons", json::array({"no_team_config", "no_calendar_connection"})},
                       {"isOrgAdmin", false}},
                  json{{"liveSession", {{"minutesAllocated", 600}, {"minutesUsed", 575}, {"minutesRemaining", 25}}}},
                  json::array({{{"userId", "user_sam"},
                                {"email", "sam.taylor@example.com"},
                                {"name", "Sam Taylor"},
                                {"roleTitle", "Member"},
                                {"wasOnCall", false}}})},
    };

    const Row rows[] = {
        {"bot_acme_discovery", scriptedMeetingId, "org_northwind", scriptedTitle, "scheduled", 10 * minute,
         30 * minute, "google_meet", Outcome::None, "none", "audio", "Discovery", "MEDDPICC", nullptr, true, false},
        {"bot_globex_demo", "evt_globex_demo", "org_northwind", "Product demo — Globex", "ended", -day - 2 * hour,
         45 * minute, "zoom", Outcome::Completed, "playable", "audio", "Demo", "MEDDPICC", nullptr, true, false},
        {"bot_initech_followup", "evt_initech_followup", "org_northwind", "Follow-up — Initech", "ended",
         -3 * day - 4 * hour, 30 * minute, "teams", Outcome::ReviewFailed, "expired", "audio", "Follow-up", nullptr,
         nullptr, true, false},
        {"bot_umbrella_intro", "evt_umbrella_intro", "org_northwind", "Intro — Umbrella Corp", "not_admitted",
         -2 * day - 3 * hour, 30 * minute, "google_meet", Outcome::None, "none", "audio", nullptr, nullptr, nullptr,
         true, false},
        {"bot_hooli_sync", "evt_hooli_sync", "org_northwind", "Weekly sync — Hooli", "failed", -5 * day - hour,
         30 * minute, "zoom", Outcome::None, "failed", "audio", "Check-in", nullptr, nullptr, true, false},
        {"bot_stark_pricing", "evt_stark_pricing", "org_northwind", "Pricing review — Stark Industries", "missed",
         -8 * day, 45 * minute, "teams", Outcome::None, "none", "audio", nullptr, nullptr, nullptr, true, false},
        {"bot_wayne_qbr", "evt_wayne_qbr", "org_northwind", "QBR — Wayne Enterprises", "cancelled", -10 * day,
         hour, "zoom", Outcome::None, "none", "audio", nullptr, nullptr, "org_disabled", true, false},
        {"bot_cyberdyne_check", "evt_cyberdyne_check", "org_northwind", "Check-in — Cyberdyne", "cancelled",
         -6 * day - 2 * hour, 30 * minute, "google_meet", Outcome::None, "none", "audio", nullptr, nullptr,
         "removed_by_user", true, false},
        {"bot_soylent_renewal", "evt_soylent_renewal", "org_northwind", "Renewal — Soylent", "waiting_room",
         -1 * minute, std::nullopt, "zoom", Outcome::None, "none", "audio", "Renewal", "SPICED", nullptr, true, false},
        {"bot_vandelay_discovery", "evt_vandelay_discovery", "org_northwind", "Discovery — Vandelay Industries",
         "scheduled", day + 2 * hour, 45 * minute, "teams", Outcome::None, "none", "audio", "Discovery", "MEDDPICC",
         nullptr, true, false},
        {"bot_piedpiper_demo", "evt_piedpiper_demo", "org_northwind", "Demo — Pied Piper", "scheduled", 3 * hour,
         30 * minute, "zoom", Outcome::None, "none", "audio", nullptr, nullptr, nullptr, true, false},
        {"bot_tyrell_review", "evt_tyrell_review", "org_northwind", "Internal pipeline review", "ended",
         -12 * day, hour, "zoom", Outcome::NotScored, "disabled", "audio", "Internal", nullptr, nullptr, true, true},
        {"bot_massive_onboarding", "evt_massive_onboarding", "org_northwind", "Onboarding — Massive Dynamic",
         "ended", -2 * hour, hour, "teams", Outcome::Pending, "processing", "audio", "Onboarding", nullptr, nullptr,
         true, false},
        {"bot_uploaded_call", "evt_uploaded_call", "org_northwind", "Uploaded call recording", "ended", std::nullopt,
         std::nullopt, nullptr, Outcome::Completed, "playable", "video", "Discovery", "MEDDPICC", nullptr, true, false},
        {"bot_webex_legacy", "", "org_northwind", nullptr, "ended", -20 * day, 30 * minute, "webex", Outcome::None,
         "none", "audio", nullptr, nullptr, nullptr, false, false},
        {"bot_harbor_ops", "evt_harbor_ops", "org_harbor", "Ops review — Harbor Logistics", "ended",
         -4 * day - hour, 45 * minute, "zoom", Outcome::Completed, "disabled", "audio", "Review", nullptr, nullptr,
         true, false},
        {"bot_harbor_oceanic", "evt_harbor_oceanic", "org_harbor", "Discovery — Oceanic Shipping", "scheduled",
         day + 3 * hour, 30 * minute, "google_meet", Outcome::None, "none", "audio", nullptr, nullptr, nullptr, true,
         false},
    };

    const CallScript &call = CallScript::discoveryCall();
    int fullCall = static_cast<int>(call.lines().size());
    for (const Row &row : rows) {
        auto meeting = std::make_shared<Meeting>();
        meeting->botId = row.botId;
        meeting->calendarEventId = row.calendarEventId;
        meeting->orgId = row.orgId;
        meeting->title = text(row.title);
        meeting->botStatus = row.botStatus;
        if (row.startOffset) {
            // Whole minutes, like calendar events.
            meeting->startAtMs = (nowMs + *row.startOffset) / minute * minute;
            if (row.length)
                meeting->endAtMs = *meeting->startAtMs + *row.length;
        }
        meeting->platform = text(row.platform);
        meeting->canView = row.canView;
        meeting->cancelledReason = text(row.cancelledReason);
        meeting->callType = text(row.callType);
        meeting->methodology = text(row.methodology);
        meeting->legalHold = row.legalHold;
        meeting->outcome = row.outcome;
        meeting->recordingVerdict = row.recording;
        meeting->mediaKind = row.mediaKind;
        if (meeting->botStatus == "ended") {
            meeting->endedAtMs = meeting->endAtMs;
            meeting->analysisReady = row.outcome != Outcome::Pending;
        }
        bool played = row.outcome == Outcome::Completed || row.outcome == Outcome::ReviewFailed ||
                      row.outcome == Outcome::Pending;
        if (played)
            playBack(*meeting, meeting->startAtMs.value_or(nowMs - 30 * day), fullCall);
        // A replayed call ends when its recording does (after the bot's joining), not at the calendar's end: the
        // review's "Ended" time then agrees with the player's length.
        if (played && meeting->endedAtMs && meeting->startAtMs)
            meeting->endedAtMs = *meeting->startAtMs + CallScript::joinPhaseMs + call.recordingLengthMs(fullCall);
        catalog.meetings.push_back(meeting);
    }
    return catalog;
}
