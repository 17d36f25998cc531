#pragma once

#include "app/AppContext.h"
#include "bridge/CommandRegistry.h"
#include "updater/Relaunch.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

class DeepLinks;
class IntentQueue;
class NotificationService;
class NotificationToaster;
class SeenStore;
class Dispatcher;
class EventHub;
class KeyValueStore;
class WidgetPlacementMemory;
class GlobalShortcut;
class WidgetShortcut;
class NetworkThread;
class SystemOpener;
class PageScripts;
class PlatformIntegration;
class QWebEngineProfile;
class SecretStore;
class SingleInstance;
class Tray;
class RecordingDownloader;
class Updater;
class WindowEventHandler;
class WindowRegistry;
class AppSchemeHandler;

/// The desktop host from start to end: registers the facilities, builds the application context, creates the
/// main window, runs the setup step and the event loop. One per process, on the main thread, after the
/// QApplication exists.
class HostApplication : public QObject
{
    Q_OBJECT

public:
    /// `requireEmbeddedUi`: the program was built with the web UI compiled in, so it must be there.
    explicit HostApplication(bool requireEmbeddedUi);
    ~HostApplication() override;

    /// Starts the host and runs its event loop. Answers the process exit status: 0 after "Quit" or a hand-over to
    /// the running instance, 101 after a fatal start-up failure.
    int run();

    /// The per-user application data directory: <generic data location>/com.halvern.app.
    static QString dataDirectory();

    static constexpr int fatalExitStatus = 101;

    /// Set when the program should start again once this process has let go of everything (after an update):
    /// the program file with this start's arguments. Start it after the application object is gone, so the new
    /// process finds the single-instance lock and the engine's resources free.
    std::optional<Relaunch> relaunchRequest() const;

private:
    enum class Continue
    {
        Yes,
        HandedOver,
    };

    // Start-up, in order.
    std::optional<QString> registerFacilities(Continue& next);
    std::optional<QString> registerSingleInstance(Continue& next);
    void registerHostCommands();
    void registerSignInAndStreamingCommands();
    void registerNotifications();
    std::optional<QString> buildApplication();
    std::optional<QString> createMainWindow();
    std::optional<QString> setup();
    void registerLoginItem();
    void applyHiddenStart();
    void suppressContextMenu();
    bool takeBackFailedUpdate();
    void confirmUpdate();

    // Lifecycle.
    void revealMainWindow();
    std::optional<QString> showTrayMessage(const QString& title, const QString& body);
    void handOverReceived(const QStringList& arguments);
    void quit(int status);
    void restart();
    void shutDown();

    int fatal(const QString& prefix, const QString& error) const;

    bool m_requireEmbeddedUi;
    QStringList m_arguments;
    QString m_executable;
    bool m_relaunch = false;
    bool m_confirmUpdate = false;
    static constexpr int kConfirmUpdateAfterMs = 5000;
    QString m_dataDirectory;
    AppContext m_context;

    std::unique_ptr<EventHub> m_events;
    std::unique_ptr<PlatformIntegration> m_platform;
    std::unique_ptr<DeepLinks> m_deepLinks;
    std::unique_ptr<SingleInstance> m_singleInstance;
    std::unique_ptr<SystemOpener> m_opener;
    std::unique_ptr<KeyValueStore> m_store;
    std::unique_ptr<WidgetPlacementMemory> m_widgetPlacement;
    std::unique_ptr<GlobalShortcut> m_globalShortcut;
    std::unique_ptr<WidgetShortcut> m_widgetShortcut;
    std::unique_ptr<SecretStore> m_secrets;
    std::unique_ptr<NetworkThread> m_network;
    std::unique_ptr<SeenStore> m_seenStore;
    std::unique_ptr<IntentQueue> m_intents;
    std::unique_ptr<NotificationToaster> m_toaster;
    std::unique_ptr<NotificationService> m_notifications;
    CommandRegistry m_registry;
    std::unique_ptr<Dispatcher> m_dispatcher;
    std::unique_ptr<WindowEventHandler> m_windowEvents;
    std::unique_ptr<PageScripts> m_pageScripts;
    QWebEngineProfile* m_profile = nullptr;
    AppSchemeHandler* m_schemeHandler = nullptr;
    std::unique_ptr<WindowRegistry> m_windows;
    std::unique_ptr<Tray> m_tray;
    std::unique_ptr<Updater> m_updater;
    std::unique_ptr<RecordingDownloader> m_downloader;
};
