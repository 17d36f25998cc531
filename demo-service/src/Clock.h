#pragma once

#include <cstdint>
#include <string>

// Wall-clock helpers. Service payloads carry instants as ISO 8601 texts in UTC.
namespace Clock {

int64_t nowMs();
std::string isoFromMs(int64_t ms);
// "Tue, Mar 3 at 2:40 PM" in the machine's local time, for texts the service writes for people.
std::string humanLabel(int64_t ms);

} // namespace Clock
