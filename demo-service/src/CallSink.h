#pragma once

#include "CallScript.h"

#include <string>

// What a running call reports, and all a CallRunner knows of the state it plays into: each step as it happens,
// the call's end, and the analysis becoming ready. The state implements it; the runner never sees the rest.
class CallSink
{
public:
    virtual ~CallSink() = default;

    virtual void applyStep(const std::string &calendarEventId, const CallScript::Step &step) = 0;
    virtual void finishCall(const std::string &calendarEventId) = 0;
    virtual void finishAnalysis(const std::string &calendarEventId) = 0;
};
