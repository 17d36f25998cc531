#pragma once

#include <QObject>
#include <QString>

#include <memory>

/// A key combination that reaches the program from any application: the desktop hands it to us instead of to the
/// focused window. One implementation per OS (linux/: the X server's key grab), chosen by create().
class GlobalShortcut : public QObject
{
    Q_OBJECT

public:
    enum class State {
        /// No shortcut set ("None").
        Off,
        /// Held: a press anywhere on the desktop comes here.
        Active,
        /// Another program holds the combination; it stays theirs.
        Taken,
        /// This desktop gives programs no global shortcuts (no X server: Wayland, or no display at all).
        Unsupported,
        /// Not a combination a global shortcut may use (no such key, or no Ctrl, Alt or Super with a typing key).
        Invalid,
    };

    using QObject::QObject;

    /// The implementation for the OS and desktop this program runs on.
    static std::unique_ptr<GlobalShortcut> create();

    /// Lets go of the shortcut held before and takes `portableText` (Qt's portable form, "Ctrl+Alt+Space"; empty
    /// for none). Answers how it went; only Active delivers activated().
    virtual State set(const QString& portableText) = 0;

    /// The state's name as the page reads it: "off", "active", "taken", "unsupported", "invalid".
    static QString stateName(State state);

Q_SIGNALS:
    /// The shortcut was pressed (once per press; a held key's repeats do not count). On the main thread.
    void activated();
};
