#include "app/Tray.h"

#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>

Tray::Tray(QObject* parent)
    : QObject(parent)
{
}

Tray::~Tray()
{
    delete m_icon;
    delete m_menu; // a QMenu has no QObject parent here (it is a top-level widget)
}

std::optional<QString> Tray::create()
{
    m_menu = new QMenu;
    const auto addItem = [this](const QString& id, const QString& text) {
        QAction* action = m_menu->addAction(text);
        action->setObjectName(id);
        connect(action, &QAction::triggered, this, [this, id] { menuTriggered(id); });
    };
    addItem(QStringLiteral("show"), QStringLiteral("Show Halvern"));
    addItem(QStringLiteral("quit"), QStringLiteral("Quit"));

    const QIcon icon = QApplication::windowIcon();
    if (icon.isNull())
        return QStringLiteral("the application has no default window icon for the tray");
    m_icon = new QSystemTrayIcon(icon);
    m_icon->setToolTip(QStringLiteral("Halvern"));
    m_icon->setContextMenu(m_menu);
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Trigger is a left click released on the icon; double clicks, middle and right clicks are not.
        if (reason == QSystemTrayIcon::Trigger)
            Q_EMIT showRequested();
    });
    m_icon->show();
    return std::nullopt;
}

void Tray::menuTriggered(const QString& itemId)
{
    if (itemId == QLatin1String("show"))
        Q_EMIT showRequested();
    else if (itemId == QLatin1String("quit"))
        Q_EMIT quitRequested();
}
