/*
 * Shared conversions for the demo state: optional values to JSON null or ISO text, a fixed set of
 * recording verdicts, per-speaker pitches, an email shape test and a WAV file name built from a
 * meeting title.
 */
#pragma once

#include "Clock.h"
#include "Meeting.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

// Small conversions the state's parts share.
namespace demo_state {

using nlohmann::json;

inline json optionalText(const std::optional<std::string> &value)
{
    return value ? json(*value) : json(nullptr);
}

inline json optionalIso(const std::optional<int64_t> &ms)
{
    return ms ? json(Clock::isoFromMs(*ms)) : json(nullptr);
}

inline const std::set<std::string> &verdicts()
{
    static const std::set<std::string> values = {"processing", "playable", "failed", "expired", "disabled", "none"};
    return values;
}

inline double pitchFor(const std::string &speakerId)
{
    if (speakerId == "spk_priya")
        return 205.0;
    if (speakerId == "spk_marcus")
        return 98.0;
    if (speakerId == "spk_alex")
        return 140.0;
    // Any other speaker id, an empty one included, gets the fallback 118.0.
    return 118.0;
}

inline bool looksLikeEmail(const std::string &address)
{
    size_t at = address.find('@');
    if (at == std::string::npos || at == 0 || address.find('@', at + 1) != std::string::npos)
        return false;
    size_t dot = address.find('.', at + 2);
    return dot != std::string::npos && dot + 1 < address.size() &&
           address.find_first_of(" \t\r\n,;") == std::string::npos;
}

inline std::string fileNameFor(const Meeting &meeting)
{
    std::string base = meeting.title.value_or("recording");
    std::string name;
    // Runs of non-alphanumerics collapse to one '-' and leading ones are dropped, so "Q3 Review!"
    // becomes "q3-review" once the trailing dash is trimmed, then ".wav".
    for (char c : base) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            name.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        else if (!name.empty() && name.back() != '-')
            name.push_back('-');
    }
    while (!name.empty() && name.back() == '-')
        name.pop_back();
    return (name.empty() ? "recording" : name) + ".wav";
}

} // namespace demo_state
