#pragma once

#include <QSet>
#include <QString>

/// Which window label may call which command. No grant means no access; an explicit deny beats a grant.
class CapabilityTable
{
public:
    struct Capability
    {
        QString name;          ///< e.g. "default", "main-only"
        QSet<QString> windows; ///< labels it applies to
        QSet<QString> allow;   ///< command names
        QSet<QString> deny;
    };

    void add(Capability capability);
    bool allows(const QString& label, const QString& command) const;
    /// Every command the window labelled `label` may call (what `allows` answers true for).
    QSet<QString> allowedCommands(const QString& label) const;
    /// For diagnostics in debug builds: the capability that would have allowed `command`, if any.
    QString grantingCapability(const QString& command) const;

    /// Whether the window labelled `caller` may change the window labelled `target` (hide it, close it, move or
    /// resize it…): its own, and "main" the widget (it hides the widget of a workspace it leaves). The widget never
    /// acts on main. Reading another window's state needs no such grant.
    static bool mayActOn(const QString& caller, const QString& target);

    /// The program's table: every host command for both windows, framework facilities per window label.
    static CapabilityTable defaultTable();

private:
    QList<Capability> m_capabilities;
};
