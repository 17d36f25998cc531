#include "platform/linux/X11GlobalShortcut.h"

#include "platform/linux/X11Keys.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

std::unique_ptr<GlobalShortcut> GlobalShortcut::create()
{
    return std::make_unique<X11GlobalShortcut>();
}

namespace {

xcb_connection_t* x11Connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t* connection)
{
    // The program's screens are all on the X screen its display names; that is the first one of the setup.
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

/// The first key that types `keysym` on any of its levels in the current keyboard map; 0 when none does.
std::uint8_t keycodeOf(xcb_connection_t* connection, std::uint32_t keysym)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    const std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> mapping(
        xcb_get_keyboard_mapping_reply(connection,
                                       xcb_get_keyboard_mapping(connection, setup->min_keycode, std::uint8_t(count)),
                                       nullptr),
        &std::free);
    if (!mapping || mapping->keysyms_per_keycode == 0)
        return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perKey = mapping->keysyms_per_keycode;
    for (int column = 0; column < perKey; ++column) {
        for (int i = 0; i < count; ++i) {
            if (syms[i * perKey + column] == keysym)
                return std::uint8_t(setup->min_keycode + i);
        }
    }
    return 0;
}

} // namespace

X11GlobalShortcut::X11GlobalShortcut(QObject* parent)
    : GlobalShortcut(parent)
{
}

X11GlobalShortcut::~X11GlobalShortcut()
{
    release();
    if (m_filtering && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void X11GlobalShortcut::release()
{
    if (!m_keycode)
        return;
    if (xcb_connection_t* connection = x11Connection()) {
        const xcb_window_t root = rootWindow(connection);
        for (const std::uint16_t locks : X11Keys::lockCombinations())
            xcb_ungrab_key(connection, m_keycode, root, std::uint16_t(m_modifiers | locks));
        xcb_flush(connection);
    }
    m_keycode = 0;
    m_modifiers = 0;
    m_down = false;
}

GlobalShortcut::State X11GlobalShortcut::set(const QString& portableText)
{
    release();
    if (portableText.trimmed().isEmpty())
        return State::Off;
    const std::optional<X11Keys::Key> key = X11Keys::fromPortableText(portableText);
    if (!key)
        return State::Invalid;
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return State::Unsupported;
    const std::uint8_t keycode = keycodeOf(connection, key->keysym);
    if (!keycode)
        return State::Invalid; // no key of this keyboard types it

    const xcb_window_t root = rootWindow(connection);
    const QList<std::uint16_t> locks = X11Keys::lockCombinations();
    QList<xcb_void_cookie_t> grabs;
    for (const std::uint16_t lock : locks) {
        // Not owner events: the press is reported on the root window even when one of our windows has the keyboard,
        // so Qt never hands it to a page as typing.
        grabs.append(xcb_grab_key_checked(connection, 0, root, std::uint16_t(key->modifiers | lock), keycode,
                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
    bool taken = false;
    QList<std::uint16_t> held;
    for (qsizetype i = 0; i < grabs.size(); ++i) {
        if (xcb_generic_error_t* error = xcb_request_check(connection, grabs[i])) {
            taken = taken || error->error_code == XCB_ACCESS;
            std::free(error);
        } else {
            held.append(locks[i]);
        }
    }
    if (taken || held.size() != locks.size()) {
        // Half a shortcut (working only with Num Lock off, say) would look like a fault of ours: let go of all.
        for (const std::uint16_t lock : held)
            xcb_ungrab_key(connection, keycode, root, std::uint16_t(key->modifiers | lock));
        xcb_flush(connection);
        return taken ? State::Taken : State::Unsupported;
    }
    m_keycode = keycode;
    m_modifiers = key->modifiers;
    if (!m_filtering) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        m_filtering = true;
    }
    return State::Active;
}

bool X11GlobalShortcut::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result)
{
    Q_UNUSED(result)
    if (!m_keycode || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const std::uint8_t type = event->response_type & ~0x80;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    // Press and release share their layout.
    const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
    // The grab reports on the root window; the same key typed into one of our own windows is not the shortcut.
    if (key->detail != m_keycode || key->event != key->root)
        return false;
    // The event is left to Qt as well: it takes the press's time as the user's latest, which the window manager
    // compares with when the widget then asks for the keyboard (an older time reads as focus stealing). Reported on
    // the root window, which is none of Qt's, it goes no further.
    // The release counts whatever the modifiers then: they may have been let go first.
    if (type == XCB_KEY_RELEASE) {
        m_down = false;
        m_releasedAt = key->time;
        return false;
    }
    if ((key->state & X11Keys::shortcutModifiers) != m_modifiers)
        return false;
    const bool repeat = m_down || key->time == m_releasedAt;
    m_down = true;
    if (!repeat) {
        // Not from inside the native event dispatch: what the press does may create or show windows.
        QMetaObject::invokeMethod(this, &GlobalShortcut::activated, Qt::QueuedConnection);
    }
    return false;
}
