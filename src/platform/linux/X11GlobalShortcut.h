#pragma once

#include "platform/GlobalShortcut.h"

#include <QAbstractNativeEventFilter>

#include <cstdint>

/// The global shortcut through the X server's key grab: the key is grabbed on the root window with every
/// combination of the lock modifiers, and its presses are picked out of Qt's native events. Another program's grab
/// of the same combination makes the grab fail (BadAccess): that is reported as Taken, never left half-held.
/// Without an X connection (Wayland, offscreen) every shortcut is Unsupported. The desktop portal's global shortcuts
/// are not used.
class X11GlobalShortcut : public GlobalShortcut, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    explicit X11GlobalShortcut(QObject* parent = nullptr);
    ~X11GlobalShortcut() override;

    State set(const QString& portableText) override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void release();

    std::uint8_t m_keycode = 0;
    std::uint16_t m_modifiers = 0;
    bool m_filtering = false;
    /// The time of the last release of the key: an auto-repeated press comes with a release at the same time.
    std::uint32_t m_releasedAt = 0;
    bool m_down = false;
};
