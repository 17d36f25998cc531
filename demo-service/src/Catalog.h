#pragma once

#include "Meeting.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct User
{
    std::string userId;
    std::string email;
    std::optional<std::string> firstName;
    std::optional<std::string> lastName;
    std::vector<std::string> orgIds;
    std::string currentOrgId;

    std::string displayName() const;
};

struct Workspace
{
    std::string orgId;
    std::optional<std::string> name;
    std::optional<std::string> slug;
    std::string roleTitle;
    bool isOrgAdmin = false;
    bool recordingEnabled = true;
    nlohmann::json credits;  // {eligible, reasons, isOrgAdmin}
    nlohmann::json usage;    // {liveSession: …}
    nlohmann::json teammates; // share recipients inside the organization
};

// The seed data the service starts with (and returns to on reset): two users, two workspaces and a history of
// meetings in every bot state, on every platform, with every kind of post-call outcome. Times are relative to
// `nowMs` so the list always has upcoming, live-ready and past rows.
struct Catalog
{
    std::vector<User> users;
    std::vector<Workspace> workspaces;
    std::vector<std::shared_ptr<Meeting>> meetings;

    static Catalog seed(int64_t nowMs);
    // Fills a past meeting with the transcript and tips of the scripted call.
    static void playBack(Meeting &meeting, int64_t startedAtMs, int lineCount);

    static constexpr const char *demoUserId = "user_demo_rep";
    static constexpr const char *scriptedMeetingId = "evt_discovery_acme";
    static constexpr const char *scriptedTitle = "Discovery call — Acme Freight";
};
