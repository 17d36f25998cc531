#pragma once

#include <QObject>

#include <optional>

class QMenu;
class QSystemTrayIcon;

/// The tray icon with its menu "Show Halvern" / "Quit". A left click on the icon asks for the main window too.
class Tray : public QObject
{
    Q_OBJECT

public:
    explicit Tray(QObject* parent = nullptr);
    ~Tray() override;

    /// Builds the menu, then the icon with the application's window icon; fails when the application has none.
    std::optional<QString> create();

    QMenu* menu() const { return m_menu; }
    QSystemTrayIcon* icon() const { return m_icon; }

Q_SIGNALS:
    void showRequested();
    void quitRequested();

private:
    void menuTriggered(const QString& itemId);

    QMenu* m_menu = nullptr;
    QSystemTrayIcon* m_icon = nullptr;
};
