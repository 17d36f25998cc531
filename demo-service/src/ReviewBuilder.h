#pragma once

#include "CallScript.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

// Builds what the service says about a finished call (session review, summary, share sections) from the part of
// the scripted call that actually happened. A call ended early gets a shorter transcript, fewer moments, and
// an influence score it could not earn left out.
class ReviewBuilder
{
public:
    enum class Outcome
    {
        None,         // no call took place: nothing to review
        Pending,      // the call is over and the analysis is being written
        Completed,    // analysis, scored review and summary
        ReviewFailed, // analysis and summary, but scoring failed (llm_error)
        NotScored,    // nobody from the customer side: no moments, no score, no summary
    };

    struct Input
    {
        Outcome outcome = Outcome::None;
        int lineCount = 0; // how many script lines were spoken
        std::vector<int> tipIndexes; // the script tips the coach gave
    };

    static nlohmann::json sessionReview(const Input &input);
    // The summary part alone (null when there is none); share options and the summary tab read the same one.
    static nlohmann::json summary(const Input &input);
    // The sections a summary can be shared by: key, label, itemCount, internalOnly, preview.
    static nlohmann::json shareSections(const nlohmann::json &summary);

private:
    static nlohmann::json analysis(const Input &input);
    static nlohmann::json review(const Input &input);
};
