#include "platform/TerminationSignals.h"

// Not compiled by this tree's Linux builds. Windows asks a windowed program to end through its windows and the
// session's end, which Qt already turns into a quit; there are no signals to catch, so nothing is installed.

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
}

TerminationSignals::~TerminationSignals() = default;

bool TerminationSignals::install()
{
    return false;
}
