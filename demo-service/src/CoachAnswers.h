#pragma once

#include <optional>
#include <random>
#include <string>

// The coach's canned answers to questions about the scripted call, picked by what the question is about. A
// question containing "[no-answer]" gets none, so the "no response" paths can be exercised.
namespace CoachAnswers {

std::optional<std::string> answerFor(const std::string &question, std::mt19937 &random);

} // namespace CoachAnswers
