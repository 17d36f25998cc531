#include "app/HostApplication.h"

#include "app/AppInfoCommands.h"
#include "app/AppSchemeHandler.h"
#include "app/ContentPolicy.h"
#include "app/DeepLinks.h"
#include "app/LaunchArguments.h"
#include "app/ProcessCommands.h"
#include "app/SingleInstance.h"
#include "app/Tray.h"
#include "app/WindowEventHandler.h"
#include "auth_bridge/AuthBridgeCommands.h"
#include "bridge/Dispatcher.h"
#include "bridge/EventCommands.h"
#include "bridge/EventHub.h"
#include "config/BuildConfig.h"
#include "desktop/ClipboardCommands.h"
#include "desktop/OpenerCommands.h"
#include "desktop/SystemOpener.h"
#include "downloads/DownloadCommands.h"
#include "downloads/RecordingDownloader.h"
#include "net/NetworkThread.h"
#include "notification/DesktopNotificationCommands.h"
#include "notification/intents/IntentQueue.h"
#include "notification/intents/NotificationFiles.h"
#include "notification/intents/SeenStore.h"
#include "notification/NotificationCommands.h"
#include "notification/stream/NotificationService.h"
#include "notification/toast/NotificationToaster.h"
#include "platform/GlobalShortcut.h"
#include "platform/PlatformIntegration.h"
#include "platform/TerminationSignals.h"
#include "rules/Clock.h"
#include "secrets/SecretCommands.h"
#include "secrets/SecretStore.h"
#include "sse_relay/SseCommands.h"
#include "sse_relay/SseRelay.h"
#include "store/KeyValueStore.h"
#include "store/StoreCommands.h"
#include "updater/InstallKind.h"
#include "updater/UpdateInstaller.h"
#include "updater/Updater.h"
#include "updater/UpdaterCommands.h"
#include "windows/PageScripts.h"
#include "windows/WebWindow.h"
#include "windows/WidgetPlacementMemory.h"
#include "windows/WidgetShortcut.h"
#include "windows/WindowCommands.h"
#include "windows/WindowFacility.h"
#include "windows/WindowRegistry.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QProcess>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <cstdio>

HostApplication::HostApplication(bool requireEmbeddedUi)
    : m_requireEmbeddedUi(requireEmbeddedUi)
    , m_arguments(QCoreApplication::arguments())
    , m_executable(QCoreApplication::applicationFilePath())
{
    // The application icon lives in this library's resources; a static library needs them pulled in by hand.
    Q_INIT_RESOURCE(app);
}

HostApplication::~HostApplication()
{
    shutDown();
}

QString HostApplication::dataDirectory()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QString::fromLatin1(BuildConfig::identifier));
}

int HostApplication::fatal(const QString& prefix, const QString& error) const
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(prefix), qPrintable(error));
    std::fflush(stderr);
    return fatalExitStatus;
}

int HostApplication::run()
{
    Continue next = Continue::Yes;
    if (const auto error = registerFacilities(next))
        return fatal(QStringLiteral("error while running halvern"), *error);
    if (next == Continue::HandedOver)
        return 0;
    if (takeBackFailedUpdate())
        return 0;

    QString threadError;
    QString contextError;
    std::optional<AppContext> context = AppContext::buildOnLargeStack(m_requireEmbeddedUi, &threadError, &contextError);
    if (!context) {
        if (!threadError.isEmpty())
            return fatal(QStringLiteral("unable to create thread with 8MiB stack"), threadError);
        return fatal(QStringLiteral("error while creating the application context"), contextError);
    }
    m_context = std::move(*context);

    if (const auto error = buildApplication())
        return fatal(QStringLiteral("error while running halvern"), *error);
    // An updated program's start counts from here on: one that got this far and then never confirms (it died
    // while running its first seconds) is taken back at the next start. A start killed before this point, as a
    // logout does to a program still starting, is not held against the update. It confirms once it has run a
    // while, or when it ends cleanly before that.
    if (m_confirmUpdate) {
        UpdateInstaller::countStart(m_executable);
        QTimer::singleShot(kConfirmUpdateAfterMs, this, [this] { confirmUpdate(); });
    }

    // A termination signal ends the program as "Quit" does, so nothing pending is lost.
    TerminationSignals terminationSignals;
    connect(&terminationSignals, &TerminationSignals::terminationRequested, this, [this] { quit(0); });
    terminationSignals.install();

    const int status = QCoreApplication::exec();
    shutDown();
    return status;
}

// ---- facilities, in their order ------------------------------------------------------------------------------

std::optional<QString> HostApplication::registerFacilities(Continue& next)
{
    m_events = std::make_unique<EventHub>();
    m_platform = PlatformIntegration::create();
    m_windows = std::make_unique<WindowRegistry>();

    // 1. Deep links: the URLs of this start now, those of later starts through the hand-over.
    m_deepLinks = std::make_unique<DeepLinks>(m_arguments, *m_events);
    m_deepLinks->registerCommands(m_registry);

    // 2. Single instance: a later start hands its arguments over here and ends before it creates any window.
    if (const auto error = registerSingleInstance(next))
        return error;
    if (next == Continue::HandedOver)
        return std::nullopt;

    // 3. Notifications.
    DesktopNotificationCommands::registerCommands(m_registry, *m_platform);

    // 4. Opener.
    m_opener = std::make_unique<SystemOpener>(*m_platform);
    OpenerCommands::registerCommands(m_registry, *m_opener);
    ClipboardCommands::registerCommands(m_registry);

    // 5. Key-value store in the app data dir.
    m_dataDirectory = dataDirectory();
    if (!QDir().mkpath(m_dataDirectory))
        return QStringLiteral("could not create the application data directory %1").arg(m_dataDirectory);
    // The program's own data (the session without a credential store, the web profile) is the user's alone.
    QFile::setPermissions(m_dataDirectory, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_store = std::make_unique<KeyValueStore>(m_dataDirectory);
    m_store->reserve({QString::fromLatin1(NotificationFiles::seenFileName),
                      QString::fromLatin1(NotificationFiles::intentsFileName), QStringLiteral("webengine"),
                      QStringLiteral("webengine-cache"), QString::fromLatin1(WidgetPlacementMemory::fileName)});
    m_widgetPlacement = std::make_unique<WidgetPlacementMemory>(
        QDir(m_dataDirectory).filePath(QString::fromLatin1(WidgetPlacementMemory::fileName)));
    StoreCommands::registerCommands(m_registry, *m_store);

    // 6. The host's commands, then the window-event handler (the setup step follows once the main window exists).
    registerHostCommands();
    m_windowEvents = std::make_unique<WindowEventHandler>();
    connect(m_windows.get(), &WindowRegistry::windowCreated, m_windowEvents.get(), [this](WebWindow* window) {
        m_windowEvents->watch(window);
        // Capture protection belongs to the native window; a new one must be protected as the old one was.
        connect(window, &WebWindow::nativeWindowRecreated, window,
                [this, window] { m_platform->setCaptureProtected(window, m_platform->isCaptureProtected(window)); });
    });
    return std::nullopt;
}

bool HostApplication::takeBackFailedUpdate()
{
    // Only the instance holding the single-instance lock decides, or a second start would count as a failed one.
    switch (UpdateInstaller::atStart(m_executable, QCoreApplication::applicationVersion())) {
    case UpdateInstaller::StartOutcome::Normal:
        return false;
    case UpdateInstaller::StartOutcome::FirstStartOfUpdate:
        m_confirmUpdate = true;
        return false;
    case UpdateInstaller::StartOutcome::RolledBack:
        std::fprintf(stderr, "[updater] the updated program did not start; the previous version is back\n");
        std::fflush(stderr);
        m_relaunch = true;
        return true;
    }
    return false;
}

std::optional<QString> HostApplication::registerSingleInstance(Continue& next)
{
    m_singleInstance =
        std::make_unique<SingleInstance>(SingleInstance::defaultLockFilePath(), SingleInstance::defaultServerName());
    QString error;
    const auto role = m_singleInstance->claim(&error);
    if (!role)
        return error;
    if (*role == SingleInstance::Role::Secondary) {
        if (const auto handOverError = m_singleInstance->handOver(m_arguments, QDir::currentPath()))
            return *handOverError;
        next = Continue::HandedOver;
        return std::nullopt;
    }
    connect(m_singleInstance.get(), &SingleInstance::argumentsReceived, this,
            [this](const QStringList& arguments) { handOverReceived(arguments); });
    return std::nullopt;
}

void HostApplication::registerHostCommands()
{
    AppInfoCommands::registerCommands(m_registry);
    EventCommands::registerCommands(m_registry, *m_events);
    WindowFacility::registerCommands(m_registry, *m_windows, *m_platform);
    WindowCommands::registerCommands(m_registry, *m_windows, *m_events, *m_store, *m_platform, *m_widgetPlacement);
    // The widget's global shortcut works from the start, before any page has loaded.
    m_globalShortcut = GlobalShortcut::create();
    m_widgetShortcut = std::make_unique<WidgetShortcut>(*m_globalShortcut, *m_windows, *m_events);
    m_widgetShortcut->registerCommands(m_registry);
    m_widgetShortcut->applyStored(*m_store);
    registerSignInAndStreamingCommands();
}

void HostApplication::registerSignInAndStreamingCommands()
{
    // The sign-in bridge, the credential store and the stream commands register here, one call each. A command
    // that is not registered (yet) is answered "Command <name> not found" by the dispatcher.
    registerAuthBridgeCommands(m_registry, *m_events, [this](const QUrl& url) { return m_opener->openUrl(url); });
    m_secrets = std::make_unique<SecretStore>(QString::fromLatin1(BuildConfig::identifier));
    registerSecretCommands(m_registry, *m_secrets);
    m_network = std::make_unique<NetworkThread>();
    // The context is built after the facilities; the settings it will hold are the same ones read here.
    const std::shared_ptr<SseRelay> relay =
        registerSseCommands(m_registry, *m_events, *m_network, AppConfig::fromBuild().serviceOrigins());
    // A closed window's page is gone: its streams would only hold connections and relay into the void, and a
    // widget opened again starts streams of its own.
    connect(m_windows.get(), &WindowRegistry::windowClosed, this,
            [relay](const QString& label) { relay->disconnectWindow(label); });
    registerNotifications();
}

void HostApplication::registerNotifications()
{
    Clock& clock = Clock::system();
    m_seenStore = std::make_unique<SeenStore>(m_dataDirectory, clock);
    m_intents = std::make_unique<IntentQueue>(m_dataDirectory, clock);
    m_toaster = std::make_unique<NotificationToaster>(NotificationToaster::Services{
        *m_platform, *m_intents, *m_events, clock, [this] { revealMainWindow(); },
        [this](const QString& title, const QString& body) { return showTrayMessage(title, body); }});
    NotificationToaster* toaster = m_toaster.get();
    m_notifications = std::make_unique<NotificationService>(
        NotificationService::Services{*m_events, *m_network, *m_seenStore, clock,
                                      [toaster](const NotificationEvent& event) { toaster->show(event); }});
    registerNotificationCommands(m_registry, *m_notifications, *m_intents, AppConfig::fromBuild().serviceOrigins());
}

// ---- the application -------------------------------------------------------------------------------------------

std::optional<QString> HostApplication::buildApplication()
{
    QApplication::setQuitOnLastWindowClosed(false); // the program lives in the tray
    QIcon icon;
    for (const char* file : {":/app/halvern-32.png", ":/app/halvern-64.png", ":/app/halvern.png"})
        icon.addFile(QString::fromLatin1(file));
    QApplication::setWindowIcon(icon);

    // One persistent profile for both windows, so local storage is shared and survives restarts.
    m_profile = new QWebEngineProfile(QStringLiteral("halvern"), this);
    m_profile->setPersistentStoragePath(QDir(m_dataDirectory).filePath(QStringLiteral("webengine")));
    m_profile->setCachePath(QDir(m_dataDirectory).filePath(QStringLiteral("webengine-cache")));
    m_schemeHandler = new AppSchemeHandler(AppAssets(m_context.uiRoot),
                                           ContentPolicy::forServiceOrigins(m_context.config.serviceOrigins()), this);
    m_profile->installUrlSchemeHandler(AppSchemeHandler::scheme, m_schemeHandler);

    m_dispatcher = std::make_unique<Dispatcher>(m_registry, m_context.capabilities);
    m_pageScripts =
        std::make_unique<PageScripts>(m_context.config, m_platform->osName(), m_platform->captureProtectionSupported());
    PageEnvironment environment;
    environment.profile = m_profile;
    environment.root = AppSchemeHandler::rootUrl();
    environment.dispatcher = m_dispatcher.get();
    environment.hub = m_events.get();
    environment.scripts = m_pageScripts.get();
    environment.openExternal = [this](const QUrl& url) {
        if (const auto error = m_opener->openUrl(url))
            std::fprintf(stderr, "[window] could not open a link in the browser: %s\n", qPrintable(*error));
    };
    m_windows->setEnvironment(environment);

    if (const auto error = createMainWindow())
        return error;
    return setup();
}

std::optional<QString> HostApplication::createMainWindow()
{
    WindowOptions main;
    main.label = QStringLiteral("main");
    main.route = QString(); // the entry document, index.html
    main.title = QStringLiteral("Halvern");
    main.size = QSize(1200, 800);
    // Narrow enough for the compact sign-in screen (440 wide) and for the page's narrow layout (below 768), so
    // neither is clamped into a wider window than it asks for.
    main.minimumSize = QSize(440, 560);
    QString error;
    WebWindow* window = m_windows->create(main, &error);
    if (!window)
        return error;
    window->show();
    return std::nullopt;
}

std::optional<QString> HostApplication::setup()
{
    // 1. Updates, from the configured manifest and checked against the configured key.
    UpdaterSettings updates;
    updates.manifestUrl = m_context.config.updateManifestUrl;
    updates.publicKey = m_context.config.updatePublicKey;
    updates.currentVersion = QCoreApplication::applicationVersion();
    updates.executable = m_executable;
    m_updater = std::make_unique<Updater>(updates);
    const InstallKind installKind = InstallKinds::of(m_executable);
    std::fprintf(stderr, "%s\n", qPrintable(InstallKinds::startLine(installKind)));
    UpdaterCommands::registerCommands(m_registry, *m_updater, *m_events, installKind);
    // Recordings the user downloads land where the system keeps downloads.
    m_downloader =
        std::make_unique<RecordingDownloader>(QDir(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)),
                                              m_context.config.recordingOrigins());
    DownloadCommands::registerCommands(m_registry, *m_downloader, *m_events);
    // The page may show a saved recording in its folder, and nothing else.
    connect(m_downloader.get(), &RecordingDownloader::saved, this,
            [this](const QString& path) { m_opener->allowReveal(path); });
    // 2. Restart and exit for the page.
    ProcessCommands::registerCommands(
        m_registry, [this] { restart(); }, [this](int status) { quit(status); });
    // 3.-4. The login item.
    registerLoginItem();
    // 5. "--hidden": the main window goes to the tray at once.
    applyHiddenStart();
    // 6. No web engine context menu in the main window.
    suppressContextMenu();
    // 7.-8. The tray menu and icon.
    m_tray = std::make_unique<Tray>();
    connect(m_tray.get(), &Tray::showRequested, this, &HostApplication::revealMainWindow);
    connect(m_tray.get(), &Tray::quitRequested, this, [this] { quit(0); });
    return m_tray->create();
}

void HostApplication::registerLoginItem()
{
    // A login start goes straight to the tray.
    const QStringList arguments{QString::fromLatin1(LaunchArguments::hidden)};
    if (const auto error = m_platform->registerLoginItem(QCoreApplication::applicationFilePath(), arguments)) {
        std::fprintf(stderr, "[autostart] could not register login item: %s\n", qPrintable(*error));
        std::fflush(stderr);
    }
}

void HostApplication::applyHiddenStart()
{
    if (!LaunchArguments::startsHidden(m_arguments))
        return;
    if (WebWindow* main = m_windows->find(QStringLiteral("main")))
        main->hide();
}

void HostApplication::suppressContextMenu()
{
    WebWindow* main = m_windows->find(QStringLiteral("main"));
    if (!main)
        return;
    // Run now for the document being loaded, and at document creation for every later load (a reload keeps it).
    main->addDocumentScript(QStringLiteral("halvern-no-context-menu"), PageScripts::contextMenuSuppression());
    main->page()->runJavaScript(PageScripts::contextMenuSuppression());
}

// ---- lifecycle -------------------------------------------------------------------------------------------------

void HostApplication::revealMainWindow()
{
    if (WebWindow* main = m_windows->find(QStringLiteral("main")))
        main->reveal();
}

std::optional<QString> HostApplication::showTrayMessage(const QString& title, const QString& body)
{
    if (!m_tray || !m_tray->icon() || !QSystemTrayIcon::isSystemTrayAvailable())
        return QStringLiteral("no system tray is available");
    m_tray->icon()->showMessage(title, body, QSystemTrayIcon::Information);
    return std::nullopt;
}

void HostApplication::handOverReceived(const QStringList& arguments)
{
    m_deepLinks->handleArguments(arguments);
    revealMainWindow();
}

void HostApplication::quit(int status)
{
    QCoreApplication::exit(status);
}

void HostApplication::restart()
{
    // The new process starts only after this one has ended its event loop and let go of the single-instance lock
    // and the engine (main() starts it), so it neither hands over to us nor waits for us.
    m_relaunch = true;
    quit(0);
}

std::optional<Relaunch> HostApplication::relaunchRequest() const
{
    if (!m_relaunch)
        return std::nullopt;
    return Relaunch{m_executable, m_arguments.mid(1), QDir::currentPath()};
}

void HostApplication::confirmUpdate()
{
    if (!m_confirmUpdate)
        return;
    m_confirmUpdate = false;
    UpdateInstaller::confirmStarted(m_executable);
}

void HostApplication::shutDown()
{
    // Ending cleanly (quit, restart, a logout's termination signal) is a start that worked.
    confirmUpdate();
    // Pending store changes are written, and the pages go before the profile they belong to.
    if (m_store)
        m_store->flush();
    if (m_widgetPlacement)
        m_widgetPlacement->flush();
    if (m_windows)
        m_windows->closeAll();
    m_tray.reset();
    m_updater.reset();
    delete m_profile;
    m_secrets.reset();
    // Relayed streams end on their own thread before the event hub they report to goes.
    if (m_network)
        m_network->stop();
    m_profile = nullptr;
    if (m_singleInstance)
        m_singleInstance->release();
}
