#include "CoachAnswers.h"

#include <algorithm>
#include <vector>

namespace CoachAnswers {

namespace {

bool contains(const std::string &haystack, const char *needle)
{
    return haystack.find(needle) != std::string::npos;
}

} // namespace

std::optional<std::string> answerFor(const std::string &question, std::mt19937 &random)
{
    if (contains(question, "[no-answer]"))
        return std::nullopt;

    std::string lowered = question;
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return std::tolower(c); });

    if (contains(lowered, "about this tip")) {
        return "This tip matters because the buyer just gave you an opening. Use their words, then ask one question "
               "that makes the cost concrete, for example: *\"What would it mean for the team if that happened "
               "again this quarter?\"*";
    }
    if (contains(lowered, "security") || contains(lowered, "soc 2")) {
        return "Marcus will ask for proof, not promises. Share the [security overview](https://halvern.example/trust/soc2) "
               "while you are still on the call, and offer him a direct line to the integration team: "
               "[integrations@halvern.example](mailto:integrations@halvern.example).";
    }
    if (contains(lowered, "objection")) {
        return "**Integration risk.** Marcus is worried that a customised Oracle TMS turns a two-week connector into "
               "another nine-month project.\n\n"
               "- Acknowledge that the last integration hurt\n"
               "- Ask which modules were customised and who maintains them\n"
               "- Offer a read-only pilot so nothing changes on the Oracle side";
    }
    if (contains(lowered, "ask next") || contains(lowered, "next question")) {
        return "Ask: *\"Who else needs to sign off before the pilot can start, and what does their timeline look "
               "like?\"*\n\nYou have the pain and the success criteria, but not the decision process or the "
               "economic buyer.";
    }
    if (contains(lowered, "close")) {
        return "Try this: \"If the Columbus pilot gets you under five late deliveries a week within the review "
               "period, are you ready to roll out to all four depots?\"\n\nIt ties the close to **their** success "
               "criteria, not to your quarter.";
    }
    if (contains(lowered, "reframe")) {
        return "Reframe price as insurance on the retail account: the penalties last month were about **$40,000**, "
               "and losing that customer would cost far more than a year of per-truck pricing.";
    }

    static const std::vector<std::string> general = {
        "Here is where the call stands:\n\n"
        "1. **Pain:** missed delivery windows, about $40,000 in penalties\n"
        "2. **Deadline:** a 90-day review with their largest retail customer\n"
        "3. **Risk:** IT wants a read-only integration with a customised Oracle TMS\n\n"
        "Spend the next few minutes on the decision process.\n"
        "{\"conversationEnded\": false}",
        "Priya owns the outcome and Marcus owns the risk. Keep tying every step to the retail review for Priya, and "
        "give Marcus specifics: `read-only`, a named integration contact, and the SOC 2 report.\n"
        "{\"conversationEnded\": false}",
    };
    return general[std::uniform_int_distribution<size_t>(0, general.size() - 1)(random)];
}

} // namespace CoachAnswers
