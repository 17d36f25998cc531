// The widget and main window commands on real windows (offscreen): what opens where, what re-targets, which events
// reach the pages and in which order, capture protection from the settings, and close-to-tray for "main" only.

#include "app/AppSchemeHandler.h"
#include "app/WindowEventHandler.h"
#include "bridge/Capabilities.h"
#include "bridge/CommandRegistry.h"
#include "bridge/Dispatcher.h"
#include "bridge/EventHub.h"
#include "config/AppConfig.h"
#include "platform/PlatformIntegration.h"
#include "store/KeyValueStore.h"
#include "store/StoreFile.h"
#include "windows/PageScripts.h"
#include "windows/WebWindow.h"
#include "windows/WindowCommands.h"
#include "windows/WindowFacility.h"
#include "windows/WindowRegistry.h"

#include "bridge/BridgeObject.h"
#include "bridge/Json.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineProfile>

// Everything a window command touches, built as the program builds it.
struct Host
{
    QTemporaryDir data;
    QWebEngineProfile profile;
    EventHub hub;
    KeyValueStore store{data.path()};
    std::unique_ptr<PlatformIntegration> platform = PlatformIntegration::create();
    CommandRegistry registry;
    Dispatcher dispatcher{registry, CapabilityTable::defaultTable()};
    PageScripts scripts{AppConfig{}, QStringLiteral("linux"), false};
    WindowRegistry windows;
    WindowEventHandler windowEvents;
    QStringList events; // "name payload" in arrival order

    Host()
    {
        windows.setEnvironment({&profile, AppSchemeHandler::rootUrl(), &dispatcher, &hub, &scripts});
        QObject::connect(&windows, &WindowRegistry::windowCreated, &windowEvents,
                         [this](WebWindow* w) { windowEvents.watch(w); });
        QObject::connect(&hub, &EventHub::broadcast, &hub,
                         [this](const QString& name, const QString& json) { events << name + " " + json; });
        WindowCommands::registerCommands(registry, windows, hub, store, *platform);
        WindowFacility::registerCommands(registry, windows, *platform);
    }
    ~Host() { windows.closeAll(); }

    CommandReply call(const QString& command, const QJsonObject& args = {}, const QString& label = "main")
    {
        CommandReply reply = CommandReply::failure(QStringLiteral("no reply"));
        dispatcher.dispatch({command, label, args}, [&](const CommandReply& r) { reply = r; });
        return reply;
    }

    WebWindow* openMain()
    {
        WindowOptions o;
        o.label = QStringLiteral("main");
        o.title = QStringLiteral("Halvern");
        o.size = QSize(1200, 800);
        o.minimumSize = QSize(800, 560);
        WebWindow* w = windows.create(o, nullptr);
        w->show();
        return w;
    }
};

class TestWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void openWidget_createsTheWidgetWindow_data();
    void openWidget_createsTheWidgetWindow();
    void openWidget_protectionFollowsTheSettings_data();
    void openWidget_protectionFollowsTheSettings();
    void openWidget_retargetsAnExistingWidget();
    void openWidget_automaticRetargetLeavesTheChoiceToThePage();
    void showWidget_withoutWidget_createsNothing();
    void openLiveSession_emitsThenRevealsMain();
    void openLiveSession_withoutMain_fails();
    void meetingIds_areCheckedAndEncodedInTheRoute_data();
    void meetingIds_areCheckedAndEncodedInTheRoute();
    void captureProtection_perWindowAndUnknownLabel();
    void closing_hidesMainButDestroysWidget();
    void windowFacility_actsOnTheCallerOrTheLabel();
    void windowFacility_sizeEventsReachOnlyTheirOwnPage();
    void windowFacility_monitorHasItsWorkArea();
    void windowFacility_compositorOverride_data();
    void windowFacility_compositorOverride();
};

void TestWindows::openWidget_createsTheWidgetWindow_data()
{
    QTest::addColumn<QJsonObject>("args");
    QTest::addColumn<QSize>("size");
    QTest::newRow("default size") << QJsonObject{{"calendarEventId", "abc"}} << QSize(460, 240);
    QTest::newRow("remembered size") << QJsonObject{{"calendarEventId", "abc"}, {"width", 380}, {"height", 300}}
                                     << QSize(380, 300);
    QTest::newRow("null width") << QJsonObject{{"calendarEventId", "abc"}, {"width", QJsonValue::Null}, {"height", 300}}
                                << QSize(460, 300);
}

void TestWindows::openWidget_createsTheWidgetWindow()
{
    QFETCH(QJsonObject, args);
    QFETCH(QSize, size);
    Host host;
    const CommandReply reply = host.call("open_widget_window", args, "main");
    QVERIFY2(reply.ok, qPrintable(reply.error));
    QCOMPARE(reply.value, QJsonValue(QJsonValue::Null));

    WebWindow* widget = host.windows.find("widget");
    QVERIFY(widget);
    QCOMPARE(widget->page()->requestedUrl(), QUrl("app://localhost/widget/abc"));
    QCOMPARE(widget->windowTitle(), QString());
    QCOMPARE(widget->size(), size);
    QCOMPARE(widget->pos(), QPoint(40, 40));
    QVERIFY(widget->isVisible());
    QVERIFY(widget->windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(widget->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(widget->windowFlags() & Qt::WindowType_Mask, Qt::Tool); // no taskbar entry
    QVERIFY(widget->testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(widget->page()->backgroundColor(), QColor(Qt::transparent));
    QVERIFY(widget->isResizable());
    // The page announces itself with "widget:ready"; the host does not on creation.
    QCOMPARE(host.events, QStringList());
}

void TestWindows::openWidget_protectionFollowsTheSettings_data()
{
    QTest::addColumn<QJsonValue>("settings"); // undefined: nothing stored
    QTest::addColumn<bool>("protect");
    QTest::newRow("nothing stored") << QJsonValue(QJsonValue::Undefined) << true;
    QTest::newRow("preference off") << QJsonValue(QJsonObject{{"widgetScreenCaptureProtection", false}}) << false;
    QTest::newRow("preference as string")
        << QJsonValue(QJsonObject{{"widgetScreenCaptureProtection", "false"}}) << true;
}

void TestWindows::openWidget_protectionFollowsTheSettings()
{
    QFETCH(QJsonValue, settings);
    QFETCH(bool, protect);
    Host host;
    if (!settings.isUndefined())
        host.store.file("settings.json")->set("settings", settings);
    // A protection request before the widget exists is not an error and changes nothing later.
    QVERIFY(host.call("set_screen_capture_protection", {{"label", "widget"}, {"protected", !protect}}).ok);
    QVERIFY(host.call("open_widget_window", {{"calendarEventId", "abc"}}).ok);
    QCOMPARE(host.platform->isCaptureProtected(host.windows.find("widget")), protect);
    QCOMPARE(host.call("window|is_content_protected", {{"label", "widget"}}).value, QJsonValue(protect));
}

void TestWindows::openWidget_retargetsAnExistingWidget()
{
    Host host;
    QVERIFY(host.call("open_widget_window", {{"calendarEventId", "abc"}, {"width", 380}, {"height", 300}}).ok);
    WebWindow* widget = host.windows.find("widget");
    widget->hide();
    widget->setAlwaysOnTop(false);
    host.platform->setCaptureProtected(widget, false);

    const CommandReply reply =
        host.call("open_widget_window", {{"calendarEventId", "def"}, {"width", 600}, {"height", 600}}, "widget");
    QVERIFY2(reply.ok, qPrintable(reply.error));
    QCOMPARE(host.windows.windows().size(), 1);
    QCOMPARE(host.windows.find("widget"), widget);
    QCOMPARE(host.events, (QStringList{"widget:navigate {\"calendarEventId\":\"def\"}", "widget:ready null"}));
    QVERIFY(widget->isVisible());
    QVERIFY(widget->isAlwaysOnTop());
    // Size, position, route and capture state stay as they were.
    QCOMPARE(widget->size(), QSize(380, 300));
    QCOMPARE(widget->pos(), QPoint(40, 40));
    QCOMPARE(widget->page()->requestedUrl(), QUrl("app://localhost/widget/abc"));
    QVERIFY(!host.platform->isCaptureProtected(widget));
}

void TestWindows::openWidget_automaticRetargetLeavesTheChoiceToThePage()
{
    Host host;
    QVERIFY(host.call("open_widget_window", {{"calendarEventId", "abc"}}).ok);
    WebWindow* widget = host.windows.find("widget");
    widget->setAlwaysOnTop(false);

    const CommandReply reply = host.call("open_widget_window", {{"calendarEventId", "def"}, {"automatic", true}});
    QVERIFY2(reply.ok, qPrintable(reply.error));
    // The page is told the open came by itself, and the window is neither raised nor focused for it.
    QCOMPARE(host.events,
             (QStringList{"widget:navigate {\"automatic\":true,\"calendarEventId\":\"def\"}", "widget:ready null"}));
    QVERIFY(!widget->isAlwaysOnTop());
    QVERIFY(!widget->testAttribute(Qt::WA_ShowWithoutActivating));

    QVERIFY(!host.call("open_widget_window", {{"calendarEventId", "def"}, {"automatic", "yes"}}).ok);
}

void TestWindows::showWidget_withoutWidget_createsNothing()
{
    Host host;
    QVERIFY(host.call("open_widget_window", {{"calendarEventId", "abc"}}).ok);
    host.windows.find("widget")->hide();
    QVERIFY(host.call("show_widget_window").ok);
    QVERIFY(host.windows.find("widget")->isVisible());

    QVERIFY(host.windows.find("widget")->close());
    QVERIFY(!host.windows.find("widget"));
    const CommandReply reply = host.call("show_widget_window");
    QVERIFY(reply.ok);
    QCOMPARE(reply.value, QJsonValue(QJsonValue::Null));
    QVERIFY(host.windows.windows().isEmpty());
}

void TestWindows::openLiveSession_emitsThenRevealsMain()
{
    Host host;
    WebWindow* main = host.openMain();
    main->hide();
    bool visibleWhenEventArrived = true;
    QObject::connect(&host.hub, &EventHub::broadcast, main, [&] { visibleWhenEventArrived = main->isVisible(); });

    const CommandReply reply = host.call("open_live_session_window", {{"calendarEventId", "abc"}}, "widget");
    QVERIFY2(reply.ok, qPrintable(reply.error));
    QCOMPARE(host.events, QStringList{"navigate-to-live {\"calendarEventId\":\"abc\"}"});
    QVERIFY(!visibleWhenEventArrived);
    QVERIFY(main->isVisible());
    QCOMPARE(main->size(), QSize(1200, 800));
}

void TestWindows::openLiveSession_withoutMain_fails()
{
    Host host;
    const CommandReply reply = host.call("open_live_session_window", {{"calendarEventId", "abc"}}, "widget");
    QVERIFY(!reply.ok);
    QCOMPARE(reply.error, QStringLiteral("main window not found"));
    QVERIFY(host.events.isEmpty());
}

void TestWindows::meetingIds_areCheckedAndEncodedInTheRoute_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("url"); // empty: refused
    QTest::newRow("the service's form") << "evt_discovery_acme" << "app://localhost/widget/evt_discovery_acme";
    QTest::newRow("dots inside") << "call.2026.12" << "app://localhost/widget/call.2026.12";
    QTest::newRow("base64-like, encoded") << "AAMk+x=:y@z" << "app://localhost/widget/AAMk%2Bx%3D%3Ay%40z";
    QTest::newRow("up a level") << "../sessions" << "";
    QTest::newRow("dots alone") << ".." << "";
    QTest::newRow("a slash") << "a/b" << "";
    QTest::newRow("an encoded slash") << "a%2Fb" << "";
    QTest::newRow("a query") << "a?tab=x" << "";
    QTest::newRow("white space") << "a b" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("too long") << QString(257, QLatin1Char('a')) << "";
}

void TestWindows::meetingIds_areCheckedAndEncodedInTheRoute()
{
    QFETCH(QString, id);
    QFETCH(QString, url);
    Host host;
    host.openMain();
    const CommandReply widget = host.call("open_widget_window", {{"calendarEventId", id}}, "main");
    const CommandReply live = host.call("open_live_session_window", {{"calendarEventId", id}}, "main");
    if (url.isEmpty()) {
        for (const auto& [reply, command] : {std::pair{widget, "open_widget_window"}, {live, "open_live_session_window"}})
            QVERIFY2(!reply.ok && reply.error.startsWith(QStringLiteral("invalid args `calendarEventId` for command `%1`: ")
                                                             .arg(QLatin1String(command))),
                     qPrintable(reply.error));
        QVERIFY(!host.windows.find("widget"));
        QVERIFY(host.events.isEmpty());
        return;
    }
    QVERIFY2(widget.ok, qPrintable(widget.error));
    QVERIFY2(live.ok, qPrintable(live.error));
    QCOMPARE(host.windows.find("widget")->page()->requestedUrl().toString(QUrl::FullyEncoded), url);
}

void TestWindows::captureProtection_perWindowAndUnknownLabel()
{
    Host host;
    WebWindow* main = host.openMain();
    QVERIFY(host.call("open_widget_window", {{"calendarEventId", "abc"}}).ok);
    WebWindow* widget = host.windows.find("widget");

    QVERIFY(host.call("set_screen_capture_protection", {{"label", "main"}, {"protected", true}}).ok);
    QVERIFY(host.call("set_screen_capture_protection", {{"label", "widget"}, {"protected", false}}).ok);
    QVERIFY(host.platform->isCaptureProtected(main));
    QVERIFY(!host.platform->isCaptureProtected(widget));

    const CommandReply unknown =
        host.call("set_screen_capture_protection", {{"label", "settings"}, {"protected", true}});
    QVERIFY(unknown.ok);
    QCOMPARE(unknown.value, QJsonValue(QJsonValue::Null));
}

void TestWindows::closing_hidesMainButDestroysWidget()
{
    Host host;
    QPointer<WebWindow> main = host.openMain();
    QVERIFY(host.call("open_widget_window", {{"calendarEventId", "abc"}}).ok);
    QPointer<WebWindow> widget = host.windows.find("widget");
    QSignalSpy closed(&host.windows, &WindowRegistry::windowClosed);

    QVERIFY(!main->close()); // refused: hidden to the tray instead
    QVERIFY(main);
    QVERIFY(!main->isVisible());
    QCOMPARE(host.windows.find("main"), main.data());
    QCOMPARE(closed.size(), 0);

    QVERIFY(widget->close());
    QCOMPARE(closed.size(), 1); // what ends the streams the widget's page opened
    QCOMPARE(closed.at(0).at(0).toString(), QStringLiteral("widget"));
    QVERIFY(!host.windows.find("widget"));
    QTRY_VERIFY(!widget); // destroyed, not hidden
    QVERIFY(main);

    // Opened and closed again and again: the registry lets each closed widget go.
    for (int i = 0; i < 3; ++i) {
        QVERIFY(host.call("open_widget_window", {{"calendarEventId", "abc"}}).ok);
        QPointer<WebWindow> again = host.windows.find("widget");
        QVERIFY(again && again->close());
        QTRY_VERIFY(!again);
    }
    QCOMPARE(host.windows.trackedWindows(), 1);
}

void TestWindows::windowFacility_actsOnTheCallerOrTheLabel()
{
    Host host;
    host.openMain();
    QVERIFY(host.call("open_widget_window", {{"calendarEventId", "abc"}}).ok);

    QCOMPARE(host.call("window|inner_size", {}, "widget").value,
             QJsonValue(QJsonObject{{"width", 460}, {"height", 240}}));
    QCOMPARE(host.call("window|inner_size", {{"label", "main"}}, "widget").value,
             QJsonValue(QJsonObject{{"width", 1200}, {"height", 800}}));
    QVERIFY(host.call("window|set_position", {{"x", 100}, {"y", 120}}, "widget").ok);
    QCOMPARE(host.windows.find("widget")->pos(), QPoint(100, 120));
    QVERIFY(host.call("window|set_size", {{"width", 180}, {"height", 50}}, "widget").ok);
    QCOMPARE(host.windows.find("widget")->size(), QSize(180, 50));
    QCOMPARE(host.call("window|set_size", {{"width", 180}}, "widget").error,
             QStringLiteral("invalid args `height` for command `window|set_size`: command window|set_size missing "
                            "required key height"));
    QCOMPARE(host.call("window|get_all_windows").value, QJsonValue(QJsonArray{"main", "widget"}));
    QCOMPARE(host.call("window|title").value, QJsonValue("Halvern"));
    QCOMPARE(host.call("window|is_visible", {{"label", "nope"}}).error, QStringLiteral("window not found"));

    // The widget reads main's state but never changes main.
    WebWindow* main = host.windows.find("main");
    const QPoint mainAt = main->pos();
    for (const char* command : {"window|hide", "window|set_size", "window|set_position", "window|close",
                                "window|toggle_maximize", "window|set_always_on_top"}) {
        const CommandReply reply = host.call(
            command, {{"label", "main"}, {"width", 10}, {"height", 10}, {"x", 1}, {"y", 1}, {"value", true}}, "widget");
        QCOMPARE(reply.error, QStringLiteral("Command %1 not allowed by ACL").arg(QLatin1String(command)));
    }
    QVERIFY(main->isVisible());
    QCOMPARE(main->size(), QSize(1200, 800));
    QCOMPARE(main->pos(), mainAt);
    QVERIFY(!main->isMaximized());
    // Main hides the widget of a workspace it leaves.
    QVERIFY(host.call("window|hide", {{"label", "widget"}}, "main").ok);
    QVERIFY(!host.windows.find("widget")->isVisible());

    QVERIFY(host.call("window|close", {}, "widget").ok);
    QVERIFY(!host.windows.find("widget"));
}

void TestWindows::windowFacility_sizeEventsReachOnlyTheirOwnPage()
{
    Host host;
    WebWindow* main = host.openMain();
    QVERIFY(host.call("open_widget_window", {{"calendarEventId", "abc"}}).ok);
    WebWindow* widget = host.windows.find("widget");
    // No app page loads here; let the bridges pass events on as they would to the app.
    widget->bridge()->setCallerCheck({});
    main->bridge()->setCallerCheck({});
    const auto eventSignal = qOverload<const QString&, const QString&>(&BridgeObject::event);
    QSignalSpy widgetEvents(widget->bridge(), eventSignal);
    QSignalSpy mainEvents(main->bridge(), eventSignal);

    // The widget page sizes its own window (the pill) and must hear the size the window system settled on.
    QVERIFY(host.call("window|set_size", {{"width", 180}, {"height", 50}}, "widget").ok);
    QTRY_VERIFY(!widgetEvents.isEmpty());
    const QVariantList last = widgetEvents.constLast();
    QCOMPARE(last.at(0).toString(), QStringLiteral("window:resized"));
    const qreal scale = widget->devicePixelRatioF();
    QCOMPARE(Json::parse(last.at(1).toString())->toObject(),
             (QJsonObject{{"width", qRound(180 * scale)}, {"height", qRound(50 * scale)}}));
    for (const QVariantList& event : mainEvents)
        QVERIFY(!event.at(0).toString().startsWith(QStringLiteral("window:")));
    QVERIFY(!host.events.join('\n').contains(QStringLiteral("window:"))); // never broadcast
}

void TestWindows::windowFacility_monitorHasItsWorkArea()
{
    Host host;
    host.openMain();
    const QJsonObject monitor = host.call("window|current_monitor").value.toObject();
    const QScreen* screen = host.windows.find("main")->screen();
    const qreal scale = screen->devicePixelRatio();
    const QRect area = screen->availableGeometry();
    QCOMPARE(
        monitor.value("workArea").toObject(),
        (QJsonObject{
            {"position", QJsonObject{{"x", qRound(area.x() * scale)}, {"y", qRound(area.y() * scale)}}},
            {"size", QJsonObject{{"width", qRound(area.width() * scale)}, {"height", qRound(area.height() * scale)}}},
        }));
}

void TestWindows::windowFacility_compositorOverride_data()
{
    QTest::addColumn<QByteArray>("override");
    QTest::addColumn<bool>("composited");
    QTest::newRow("forced on") << QByteArray("1") << true;
    QTest::newRow("forced off") << QByteArray("0") << false;
    // The offscreen platform has no compositor: the widget must fall back to opaque colours there.
    QTest::newRow("none, offscreen") << QByteArray() << false;
}

void TestWindows::windowFacility_compositorOverride()
{
#ifndef Q_OS_LINUX
    QSKIP("the override and the X11 check are Linux only");
#endif
    QFETCH(QByteArray, override);
    QFETCH(bool, composited);
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        QSKIP("expects the offscreen platform");
    const QByteArray before = qgetenv("HALVERN_COMPOSITOR");
    const auto restore = qScopeGuard([&] { qputenv("HALVERN_COMPOSITOR", before); });
    if (override.isEmpty())
        qunsetenv("HALVERN_COMPOSITOR");
    else
        qputenv("HALVERN_COMPOSITOR", override);

    Host host;
    host.openMain();
    QCOMPARE(host.call("window|is_composited").value, QJsonValue(composited));
}

int main(int argc, char** argv)
{
    AppSchemeHandler::registerScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestWindows test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windows.moc"
