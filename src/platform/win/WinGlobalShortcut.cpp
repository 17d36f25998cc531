#include "platform/GlobalShortcut.h"

namespace {

// The Windows build has no global shortcut yet (RegisterHotKey would be its way); Preferences says so.
class UnsupportedGlobalShortcut : public GlobalShortcut
{
public:
    State set(const QString& portableText) override
    {
        return portableText.trimmed().isEmpty() ? State::Off : State::Unsupported;
    }
};

} // namespace

std::unique_ptr<GlobalShortcut> GlobalShortcut::create()
{
    return std::make_unique<UnsupportedGlobalShortcut>();
}
