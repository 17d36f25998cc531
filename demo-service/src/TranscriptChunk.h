/*
 * Holds one transcribed utterance and turns it into the JSON object the transcript stream sends,
 * with each field under its own member name.
 */
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

// One transcribed utterance as the transcript stream sends it ("transcript.chunk").
struct TranscriptChunk
{
    int chunkSeq = 0;
    std::string speakerId;
    std::string speakerName;
    bool isRep = false;
    std::string text;
    int64_t startMs = 0;
    std::optional<int64_t> endMs;

    nlohmann::json toJson() const
    {
        // An unset endMs is written as JSON null, so the key is in every object and readers get
        // null when no end is known.
        return nlohmann::json{{"chunkSeq", chunkSeq},
                              {"speakerId", speakerId},
                              {"speakerName", speakerName},
                              {"isRep", isRep},
                              {"text", text},
                              {"startMs", startMs},
                              {"endMs", endMs ? nlohmann::json(*endMs) : nlohmann::json(nullptr)}};
    }
};
