#include "platform/GlobalShortcut.h"

QString GlobalShortcut::stateName(State state)
{
    switch (state) {
    case State::Off:
        return QStringLiteral("off");
    case State::Active:
        return QStringLiteral("active");
    case State::Taken:
        return QStringLiteral("taken");
    case State::Unsupported:
        return QStringLiteral("unsupported");
    case State::Invalid:
        return QStringLiteral("invalid");
    }
    return QStringLiteral("invalid");
}
