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
#include "windows/WidgetPlacement.h"
#include "windows/WidgetPlacementMemory.h"
#include "windows/WidgetShortcut.h"
#include "RecordingEventSink.h"
#include "platform/GlobalShortcut.h"
#ifdef Q_OS_LINUX
#include "platform/linux/X11Keys.h"
#endif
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
    // The store and the placement memory both live in this temporary directory, so each Host
    // starts with nothing remembered and leaves nothing behind. Members are initialised in
    // declaration order, so this must stay above the store and the placement memory that read its
    // path.
    QTemporaryDir data;
    QWebEngineProfile profile;
    // Every broadcast on this hub is appended to events by the constructor, so the order of events
    // the tests compare is the order the hub sent them.
    EventHub hub;
    KeyValueStore store{data.path()};
    // The same file name is used again in openWidget_comesBackWhereTheSellerPutIt to load a second
    // memory, as a next run of the program would.
    WidgetPlacementMemory placement{data.filePath(QString::fromLatin1(WidgetPlacementMemory::fileName))};
    std::unique_ptr<PlatformIntegration> platform = PlatformIntegration::create();
    CommandRegistry registry;
    // The label passed to call() is checked against the default capability table here; this is
    // where the "not allowed by ACL" replies the tests expect come from.
    Dispatcher dispatcher{registry, CapabilityTable::defaultTable()};
    PageScripts scripts{AppConfig{}, QStringLiteral("linux"), false};
    WindowRegistry windows;
    WindowEventHandler windowEvents;
    QStringList events; // "name payload" in arrival order

    // The environment is set and windowCreated is connected before any command is registered or
    // any window is made, so every window is watched from its creation.
    Host()
    {
        windows.setEnvironment({&profile, AppSchemeHandler::rootUrl(), &dispatcher, &hub, &scripts});
        // Every window the registry creates, whether through openMain or through a command, is
        // handed to the event handler here.
        QObject::connect(&windows, &WindowRegistry::windowCreated, &windowEvents,
                         [this](WebWindow* w) { windowEvents.watch(w); });
        // Each broadcast is stored as "name json", e.g. "widget:ready null", and the tests compare
        // whole lists, so the event name, the JSON spelling and the arrival order all matter. The
        // hub is the context object, so the connection ends with it.
        QObject::connect(&hub, &EventHub::broadcast, &hub,
                         [this](const QString& name, const QString& json) { events << name + " " + json; });
        // Both command sets go into the one registry the dispatcher reads, so call() reaches
        // either set by command name.
        WindowCommands::registerCommands(registry, windows, hub, store, *platform, placement);
        WindowFacility::registerCommands(registry, windows, *platform);
    }
    // Every window is closed while the profile, hub and dispatcher they were given are still
    // alive.
    ~Host() { windows.closeAll(); }

    // The label names the calling window and defaults to "main". The reply starts as a failure so
    // that a command that never answers reads as failed rather than as ok. The callback writes
    // through a reference to the local reply, so the result is only read correctly when the
    // dispatcher answers before dispatch returns.
    CommandReply call(const QString& command, const QJsonObject& args = {}, const QString& label = "main")
    {
        CommandReply reply = CommandReply::failure(QStringLiteral("no reply"));
        dispatcher.dispatch({command, label, args}, [&](const CommandReply& r) { reply = r; });
        return reply;
    }

    // The main window is built with a fixed 1200x800 size, which later tests check through
    // window|inner_size and after open_live_session_window.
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

// The desktop's key grab as the tests drive it: what it answers to a shortcut, and presses on demand.
class FakeGlobalShortcut : public GlobalShortcut
{
public:
    // The state set() reports for any non-empty shortcut; tests switch it to Taken to play another
    // program holding the key.
    State answer = State::Active;
    // The last text passed to set(), empty included, so a test can see which combination the grab
    // was asked for.
    QString held;
    // Empty text always gives Off whatever answer holds, which is how a stored "None" (an empty
    // string) shows up as "off".
    State set(const QString& portableText) override
    {
        held = portableText;
        return portableText.isEmpty() ? State::Off : answer;
    }
    // Emits activated() as if the desktop had delivered the key, without any real key grab.
    void press() { Q_EMIT activated(); }
};

class TestWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest pairs each _data slot with the test slot of the same name and runs the test once per
    // row; slots run in the order declared here.
    void openWidget_createsTheWidgetWindow_data();
    void openWidget_createsTheWidgetWindow();
    void placement_data();
    void placement();
    void placement_layoutKeyIsTheSetOfScreens();
    void openWidget_comesBackWhereTheSellerPutIt();
    void openWidget_protectionFollowsTheSettings_data();
    void openWidget_protectionFollowsTheSettings();
    void shortcut_keys_data();
    void shortcut_keys();
    void shortcut_lockCombinations();
    void shortcut_stateReachesPreferences();
    void shortcut_pressShowsFocusesOrHidesTheWidget();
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
    // With no width or height given the widget opens at 460x240.
    QTest::newRow("default size") << QJsonObject{{"calendarEventId", "abc"}} << QSize(460, 240);
    QTest::newRow("remembered size") << QJsonObject{{"calendarEventId", "abc"}, {"width", 380}, {"height", 300}}
                                     << QSize(380, 300);
    // A null width falls back to the default 460 while the given height 300 is kept, so each
    // dimension is defaulted on its own.
    QTest::newRow("null width") << QJsonObject{{"calendarEventId", "abc"}, {"width", QJsonValue::Null}, {"height", 300}}
                                << QSize(460, 300);
}

void TestWindows::openWidget_createsTheWidgetWindow()
{
    QFETCH(QJsonObject, args);
    QFETCH(QSize, size);
    Host host;
    // Opened from the main window's label, as the main page does.
    const CommandReply reply = host.call("open_widget_window", args, "main");
    QVERIFY2(reply.ok, qPrintable(reply.error));
    QCOMPARE(reply.value, QJsonValue(QJsonValue::Null));

    WebWindow* widget = host.windows.find("widget");
    QVERIFY(widget);
    QCOMPARE(widget->page()->requestedUrl(), QUrl("app://localhost/widget/abc"));
    QCOMPARE(widget->windowTitle(), QString());
    QCOMPARE(widget->size(), size);
    // First open: the top-right corner of the work area, a margin in from its edges.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // On a work area at (0, 0) of 1600x1000, right() is 1599, so with the 16-pixel margin
    // placement_data uses and a 460-wide widget x is 1600 - 16 - 460 = 1124 and y is 16.
    QCOMPARE(widget->pos(), QPoint(area.right() + 1 - WidgetPlacement::edgeMargin - size.width(),
                                   area.top() + WidgetPlacement::edgeMargin));
    QVERIFY(widget->isVisible());
    QVERIFY(widget->windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(widget->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Only the window type bits are masked out and compared, so the type must be exactly Tool, not
    // merely include it.
    QCOMPARE(widget->windowFlags() & Qt::WindowType_Mask, Qt::Tool); // no taskbar entry
    QVERIFY(widget->testAttribute(Qt::WA_TranslucentBackground));
    // Both the window attribute and the page background are transparent; either alone would leave
    // an opaque rectangle.
    QCOMPARE(widget->page()->backgroundColor(), QColor(Qt::transparent));
    QVERIFY(widget->isResizable());
    // The page announces itself with "widget:ready"; the host does not on creation.
    QCOMPARE(host.events, QStringList());
}

using Screens = QList<WidgetPlacement::Screen>;
using OptionalPoint = std::optional<QPoint>;
// QtTest columns can only hold types registered with the meta-type system, hence these
// declarations for the list of screens and the optional point.
Q_DECLARE_METATYPE(Screens)
Q_DECLARE_METATYPE(OptionalPoint)

void TestWindows::placement_data()
{
    using WidgetPlacement::Screen;
    QTest::addColumn<Screens>("screens");
    // home is an index into the screens list, standing for the screen the main window is on.
    QTest::addColumn<int>("home");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<OptionalPoint>("remembered");
    QTest::addColumn<QRect>("expected");
    // A laptop with a panel at the top, and a monitor to its left whose dock takes its bottom 50 pixels.
    const Screen laptop{{0, 0, 1600, 1000}, {0, 30, 1600, 970}};
    const Screen left{{-1920, 0, 1920, 1080}, {-1920, 0, 1920, 1030}};
    const QSize size(460, 240);
    QTest::newRow("first open: top right of the home screen's work area")
        << Screens{laptop} << 0 << size << OptionalPoint() << QRect(1600 - 16 - 460, 30 + 16, 460, 240);
    QTest::newRow("first open on the second screen, where the main window is")
        << Screens{laptop, left} << 1 << size << OptionalPoint() << QRect(-16 - 460, 16, 460, 240);
    QTest::newRow("remembered, wholly on its screen: kept")
        << Screens{laptop, left} << 0 << size << OptionalPoint(QPoint(-1500, 400)) << QRect(-1500, 400, 460, 240);
    QTest::newRow("remembered half under the top panel: pushed below it")
        << Screens{laptop} << 0 << size << OptionalPoint(QPoint(200, 10)) << QRect(200, 30, 460, 240);
    QTest::newRow("remembered across the screens' seam: onto the screen holding most of it")
        << Screens{laptop, left} << 0 << size << OptionalPoint(QPoint(-100, 300)) << QRect(0, 300, 460, 240);
    QTest::newRow("remembered over the dock of the left screen: lifted above it")
        << Screens{laptop, left} << 0 << size << OptionalPoint(QPoint(-800, 1000)) << QRect(-800, 790, 460, 240);
    QTest::newRow("its screen is gone: onto the home screen, wholly")
        << Screens{laptop} << 0 << size << OptionalPoint(QPoint(-1500, 400)) << QRect(0, 400, 460, 240);
    QTest::newRow("far beyond every screen: into the home screen's corner")
        << Screens{laptop, left} << 1 << size << OptionalPoint(QPoint(9000, 9000))
        << QRect(-460, 1030 - 240, 460, 240);
    QTest::newRow("larger than the work area: shrunk to it")
        << Screens{laptop} << 0 << QSize(2000, 1200) << OptionalPoint(QPoint(100, 100)) << QRect(0, 30, 1600, 970);
    QTest::newRow("no screens reported: where asked")
        << Screens{} << 0 << size << OptionalPoint(QPoint(5, 6)) << QRect(5, 6, 460, 240);
}

void TestWindows::placement()
{
    QFETCH(Screens, screens);
    QFETCH(int, home);
    QFETCH(QSize, size);
    QFETCH(OptionalPoint, remembered);
    QFETCH(QRect, expected);
    // place() is given the screens as data, so these rows do not depend on the offscreen
    // platform's real screens.
    QCOMPARE(WidgetPlacement::place(screens, home, size, remembered), expected);
}

void TestWindows::placement_layoutKeyIsTheSetOfScreens()
{
    const WidgetPlacement::Screen a{{0, 0, 1600, 1000}, {0, 30, 1600, 970}};
    const WidgetPlacement::Screen b{{1600, 0, 1920, 1080}, {1600, 0, 1920, 1080}};
    const WidgetPlacement::Screen aMoved{{1920, 0, 1600, 1000}, {1920, 0, 1600, 1000}};
    // The order the window system lists the screens in, or a panel coming and going, is the same layout.
    QCOMPARE(WidgetPlacement::layoutKey({a, b}), WidgetPlacement::layoutKey({b, a}));
    // The same geometry with a different work area gives the same key, so the key is built from
    // geometries only.
    QCOMPARE(WidgetPlacement::layoutKey({a}), WidgetPlacement::layoutKey({{a.geometry, a.geometry}}));
    // A screen gone, or the same screens arranged otherwise, is another layout.
    QVERIFY(WidgetPlacement::layoutKey({a}) != WidgetPlacement::layoutKey({a, b}));
    // Moving screen a from x = 0 to x = 1920 changes the key, so positions take part in it, not
    // only sizes.
    QVERIFY(WidgetPlacement::layoutKey({a, b}) != WidgetPlacement::layoutKey({aMoved, b}));
}

void TestWindows::openWidget_comesBackWhereTheSellerPutIt()
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The first-open corner for a 300-wide widget on the primary screen's work area, as in
    // openWidget_createsTheWidgetWindow.
    const QPoint corner(area.right() + 1 - WidgetPlacement::edgeMargin - 300, area.top() + WidgetPlacement::edgeMargin);
    const QPoint put = area.topLeft() + QPoint(50, 60);
    // The key of the screens the offscreen platform reports now, under which this test's
    // placements are remembered.
    const QString here = WidgetPlacement::layoutKey(WidgetPlacement::currentScreens());
    Host host;
    {
        const QJsonObject args{{"calendarEventId", "abc"}, {"width", 300}, {"height", 200}};
        // A placement remembered for other screens only does not apply here.
        host.placement.remember(QStringLiteral("1920x1080+5000+0"), QPoint(5100, 100));
        QVERIFY(host.call("open_widget_window", args).ok);
        // QTRY_COMPARE waits, since the position may be settled only after the window is shown.
        QTRY_COMPARE(host.windows.find("widget")->pos(), corner);

        // Called with the widget's label, so the move acts on the widget itself, and that move is
        // what gets remembered.
        QVERIFY(host.call("window|set_position", {{"x", put.x()}, {"y", put.y()}}, "widget").ok);
        // The remembered position is awaited rather than read at once, since it may be recorded
        // after the move is reported.
        QTRY_COMPARE(host.placement.remembered(here), std::optional<QPoint>(put));
        host.windows.find("widget")->close();
        // Closing destroys the widget, so the next open_widget_window builds a new window that has
        // to read the memory.
        QTRY_VERIFY(!host.windows.find("widget"));
        QVERIFY(host.call("open_widget_window", args).ok);
        QTRY_COMPARE(host.windows.find("widget")->pos(), put);
        // Recording under this layout left the other layout's entry as it was.
        QCOMPARE(host.placement.remembered(QStringLiteral("1920x1080+5000+0")), std::optional<QPoint>(QPoint(5100, 100)));

        // Put where it no longer fits wholly (the remembered corner of a larger screen), it comes back onto this one.
        host.windows.find("widget")->close();
        QTRY_VERIFY(!host.windows.find("widget"));
        // bottomRight() is the last pixel of the work area, so a widget placed there would reach
        // past it; it comes back flush, e.g. right + 1 - 300 across.
        host.placement.remember(here, area.bottomRight());
        QVERIFY(host.call("open_widget_window", args).ok);
        QTRY_COMPARE(host.windows.find("widget")->geometry(),
                     QRect(area.right() + 1 - 300, area.bottom() + 1 - 200, 300, 200));
        // The memory outlives the program.
        host.placement.remember(here, put);
        // flush() writes the memory to its file; the second memory below reads that file, as a
        // later run of the program would.
        host.placement.flush();
        const WidgetPlacementMemory nextRun(host.data.filePath(QString::fromLatin1(WidgetPlacementMemory::fileName)));
        QCOMPARE(nextRun.remembered(here), std::optional<QPoint>(put));
    }
}

void TestWindows::shortcut_keys_data()
{
#ifdef Q_OS_LINUX
    // On other systems no columns or rows are added, and shortcut_keys skips.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<uint>("keysym");
    QTest::addColumn<uint>("modifiers");
    using namespace X11Keys;
    QTest::newRow("the default") << "Ctrl+Alt+Space" << true << 0x20u << uint(controlMask | mod1Mask);
    // Upper-case text is expected to give the lower-case letter's keysym.
    QTest::newRow("a letter: its lower-case keysym") << "Ctrl+Shift+K" << true << uint('k') << uint(shiftMask | controlMask);
    QTest::newRow("Super and a function key") << "Meta+F9" << true << 0xffc6u << uint(mod4Mask);
    QTest::newRow("a function key alone") << "F12" << true << 0xffc9u << 0u;
    // Surrounding spaces are tolerated.
    QTest::newRow("spaces around") << "  Alt+Home " << true << 0xff50u << uint(mod1Mask);
    // The refused rows carry zeros that are never compared, since shortcut_keys checks the fields
    // only for valid rows.
    QTest::newRow("a letter alone would eat typing") << "K" << false << 0u << 0u;
    QTest::newRow("Shift and a letter would eat capitals") << "Shift+K" << false << 0u << 0u;
    QTest::newRow("two combinations") << "Ctrl+Alt+Space, Ctrl+X" << false << 0u << 0u;
    QTest::newRow("a modifier alone") << "Ctrl+Alt" << false << 0u << 0u;
    QTest::newRow("not a key") << "Ctrl+Alt+Banana" << false << 0u << 0u;
    QTest::newRow("a keypad modifier") << "Ctrl+Num+5" << false << 0u << 0u;
#endif
}

void TestWindows::shortcut_keys()
{
#ifndef Q_OS_LINUX
    QSKIP("X11 keys");
#else
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(uint, keysym);
    QFETCH(uint, modifiers);
    // An empty optional means the text was refused.
    const auto key = X11Keys::fromPortableText(text);
    QCOMPARE(key.has_value(), valid);
    if (valid) {
        QCOMPARE(uint(key->keysym), keysym);
        QCOMPARE(uint(key->modifiers), modifiers);
    }
#endif
}

void TestWindows::shortcut_lockCombinations()
{
#ifndef Q_OS_LINUX
    QSKIP("X11 keys");
#else
    // Caps Lock, Num Lock and Scroll Lock each on or off: eight grabs, none touching the shortcut's own modifiers.
    const QList<std::uint16_t> all = X11Keys::lockCombinations();
    // Three locks, each on or off, give 2 x 2 x 2 = 8 masks.
    QCOMPARE(all.size(), 8);
    // The first mask is 0, the grab with no lock on.
    QCOMPARE(all.first(), std::uint16_t(0));
    // Putting them into a set and counting again proves the eight are distinct.
    QCOMPARE(QSet<std::uint16_t>(all.cbegin(), all.cend()).size(), 8);
    for (const std::uint16_t mask : all)
        QCOMPARE(mask & X11Keys::shortcutModifiers, 0);
#endif
}

void TestWindows::shortcut_stateReachesPreferences()
{
    Host host;
    FakeGlobalShortcut grab;
    // The shortcut is given the fake grab and the Host's hub, and its commands go into the same
    // registry so call() reaches them.
    WidgetShortcut shortcut(grab, host.windows, host.hub);
    shortcut.registerCommands(host.registry);

    // Nothing stored: the default. A stored choice, "None" included, wins.
    shortcut.applyStored(host.store);
    QCOMPARE(grab.held, QStringLiteral("Ctrl+Alt+Space"));
    host.store.file("settings.json")->set("settings", QJsonObject{{"widgetShortcut", ""}});
    // The stored empty string wins over the default and reaches the fake as empty text, which it
    // answers with Off.
    shortcut.applyStored(host.store);
    QCOMPARE(host.call("global_shortcut_state").value, QJsonValue(QJsonObject{{"shortcut", ""}, {"state", "off"}}));

    // Another program's grab is reported, not lost.
    grab.answer = GlobalShortcut::State::Taken;
    // The reply carries the requested combination together with the state the grab reported, so
    // Preferences can show that the key is taken.
    QCOMPARE(host.call("set_global_shortcut", {{"shortcut", "Ctrl+Alt+K"}}).value,
             QJsonValue(QJsonObject{{"shortcut", "Ctrl+Alt+K"}, {"state", "taken"}}));
    QCOMPARE(host.call("global_shortcut_state").value.toObject().value("state"), QJsonValue("taken"));
    // Only the main window's Preferences changes it.
    QCOMPARE(host.call("set_global_shortcut", {{"shortcut", "F9"}}, "widget").error,
             QStringLiteral("Command set_global_shortcut not allowed by ACL"));
    // The grab still holds the earlier combination, so the refused call never touched it.
    QCOMPARE(grab.held, QStringLiteral("Ctrl+Alt+K"));
}

void TestWindows::shortcut_pressShowsFocusesOrHidesTheWidget()
{
    Host host;
    FakeGlobalShortcut grab;
    RecordingEventSink sent;
    // The events are sent to a recording sink instead of the hub, so each entry keeps the window
    // it was addressed to.
    WidgetShortcut shortcut(grab, host.windows, sent);
    host.openMain();
    // Turns the recorded entries into "window name" lines for comparison.
    const auto sentTo = [&sent] {
        QStringList lines;
        for (const RecordingEventSink::Entry& e : sent.entries())
            lines << e.window + " " + e.name;
        return lines;
    };

    // No widget: the main window's page knows the live call and opens its widget.
    grab.press();
    // QTRY_COMPARE waits, since the event may be sent after press() returns.
    QTRY_COMPARE(sentTo(), QStringList{"main shortcut:open-widget"});
    // The press alone creates no widget; opening it is left to the main page.
    QVERIFY(!host.windows.find("widget"));

    // Hidden widget: shown again, with the keyboard in its question box; the word goes to the widget alone.
    QVERIFY(host.call("open_widget_window", {{"calendarEventId", "abc"}}).ok);
    WebWindow* widget = host.windows.find("widget");
    widget->hide();
    // The earlier entries are cleared, so only what this press sends is compared.
    sent.clear();
    grab.press();
    QTRY_VERIFY(widget->isVisible());
    QTRY_COMPARE(sentTo(), QStringList{"widget shortcut:focus-question"});

    // With the keyboard in the widget, the same key puts it away.
    widget->activateWindow();
    // Activation is asynchronous, so the test waits for it before pressing.
    QTRY_VERIFY(widget->isActiveWindow());
    sent.clear();
    grab.press();
    QTRY_VERIFY(!widget->isVisible());
    // A press while the widget is active hides it and sends nothing.
    QVERIFY(host.windows.find("widget")); // hidden, not closed: the call's state stays
    QCOMPARE(sentTo(), QStringList());
}

void TestWindows::openWidget_protectionFollowsTheSettings_data()
{
    QTest::addColumn<QJsonValue>("settings"); // undefined: nothing stored
    QTest::addColumn<bool>("protect");
    // Nothing stored turns protection on.
    QTest::newRow("nothing stored") << QJsonValue(QJsonValue::Undefined) << true;
    QTest::newRow("preference off") << QJsonValue(QJsonObject{{"widgetScreenCaptureProtection", false}}) << false;
    // A string "false" is not a boolean and is not taken as off, so protection stays on as when
    // nothing is stored.
    QTest::newRow("preference as string")
        << QJsonValue(QJsonObject{{"widgetScreenCaptureProtection", "false"}}) << true;
}

void TestWindows::openWidget_protectionFollowsTheSettings()
{
    QFETCH(QJsonValue, settings);
    QFETCH(bool, protect);
    Host host;
    // Undefined rows leave the settings file untouched.
    if (!settings.isUndefined())
        host.store.file("settings.json")->set("settings", settings);
    // A protection request before the widget exists is not an error and changes nothing later.
    QVERIFY(host.call("set_screen_capture_protection", {{"label", "widget"}, {"protected", !protect}}).ok);
    QVERIFY(host.call("open_widget_window", {{"calendarEventId", "abc"}}).ok);
    QCOMPARE(host.platform->isCaptureProtected(host.windows.find("widget")), protect);
    // The platform's own state and the window command's answer must agree.
    QCOMPARE(host.call("window|is_content_protected", {{"label", "widget"}}).value, QJsonValue(protect));
}

void TestWindows::openWidget_retargetsAnExistingWidget()
{
    Host host;
    // The first open, from main, sets the size to 380x300.
    QVERIFY(host.call("open_widget_window", {{"calendarEventId", "abc"}, {"width", 380}, {"height", 300}}).ok);
    WebWindow* widget = host.windows.find("widget");
    // Hidden, no longer on top and unprotected, so the test can see which of these the second open
    // brings back.
    widget->hide();
    widget->setAlwaysOnTop(false);
    host.platform->setCaptureProtected(widget, false);
    const QPoint placed = widget->pos();

    const CommandReply reply =
        host.call("open_widget_window", {{"calendarEventId", "def"}, {"width", 600}, {"height", 600}}, "widget");
    QVERIFY2(reply.ok, qPrintable(reply.error));
    QCOMPARE(host.windows.windows().size(), 1);
    QCOMPARE(host.windows.find("widget"), widget);
    // Only the calendar event id is forwarded, not width or height, and navigate is broadcast
    // before ready.
    QCOMPARE(host.events, (QStringList{"widget:navigate {\"calendarEventId\":\"def\"}", "widget:ready null"}));
    QVERIFY(widget->isVisible());
    QVERIFY(widget->isAlwaysOnTop());
    // Size, position, route and capture state stay as they were.
    QCOMPARE(widget->size(), QSize(380, 300));
    QCOMPARE(widget->pos(), placed);
    // The URL is still the first route: the window is not reloaded, and the new event reaches the
    // page only through the navigate event.
    QCOMPARE(widget->page()->requestedUrl(), QUrl("app://localhost/widget/abc"));
    QVERIFY(!host.platform->isCaptureProtected(widget));
}

void TestWindows::openWidget_automaticRetargetLeavesTheChoiceToThePage()
{
    Host host;
    QVERIFY(host.call("open_widget_window", {{"calendarEventId", "abc"}}).ok);
    WebWindow* widget = host.windows.find("widget");
    widget->setAlwaysOnTop(false);

    // Called with the default main label; the flag comes back in the payload below, in key order.
    const CommandReply reply = host.call("open_widget_window", {{"calendarEventId", "def"}, {"automatic", true}});
    QVERIFY2(reply.ok, qPrintable(reply.error));
    // The page is told the open came by itself, and the window is neither raised nor focused for it.
    QCOMPARE(host.events,
             (QStringList{"widget:navigate {\"automatic\":true,\"calendarEventId\":\"def\"}", "widget:ready null"}));
    QVERIFY(!widget->isAlwaysOnTop());
    // The window was not set to show without activating, and being left off-top shows it was not
    // raised either.
    QVERIFY(!widget->testAttribute(Qt::WA_ShowWithoutActivating));

    // A non-boolean flag is refused.
    QVERIFY(!host.call("open_widget_window", {{"calendarEventId", "def"}, {"automatic", "yes"}}).ok);
}

void TestWindows::showWidget_withoutWidget_createsNothing()
{
    Host host;
    QVERIFY(host.call("open_widget_window", {{"calendarEventId", "abc"}}).ok);
    host.windows.find("widget")->hide();
    // An existing hidden widget is shown again.
    QVERIFY(host.call("show_widget_window").ok);
    QVERIFY(host.windows.find("widget")->isVisible());

    // close() returns true and the registry has dropped the widget at once.
    QVERIFY(host.windows.find("widget")->close());
    QVERIFY(!host.windows.find("widget"));
    const CommandReply reply = host.call("show_widget_window");
    // With no widget the command still succeeds with null, and no window is created.
    QVERIFY(reply.ok);
    QCOMPARE(reply.value, QJsonValue(QJsonValue::Null));
    QVERIFY(host.windows.windows().isEmpty());
}

void TestWindows::openLiveSession_emitsThenRevealsMain()
{
    Host host;
    WebWindow* main = host.openMain();
    // Main is hidden so the test can see when it is shown again.
    main->hide();
    bool visibleWhenEventArrived = true;
    // This connection runs on every broadcast, after the Host's own, and records whether main was
    // visible at that moment.
    QObject::connect(&host.hub, &EventHub::broadcast, main, [&] { visibleWhenEventArrived = main->isVisible(); });

    // Called with the widget's label, as the widget page opens the live session.
    const CommandReply reply = host.call("open_live_session_window", {{"calendarEventId", "abc"}}, "widget");
    QVERIFY2(reply.ok, qPrintable(reply.error));
    QCOMPARE(host.events, QStringList{"navigate-to-live {\"calendarEventId\":\"abc\"}"});
    // Main was still hidden when the event went out, so the broadcast comes before main is shown.
    QVERIFY(!visibleWhenEventArrived);
    QVERIFY(main->isVisible());
    // Showing main again keeps its size.
    QCOMPARE(main->size(), QSize(1200, 800));
}

void TestWindows::openLiveSession_withoutMain_fails()
{
    Host host;
    const CommandReply reply = host.call("open_live_session_window", {{"calendarEventId", "abc"}}, "widget");
    QVERIFY(!reply.ok);
    QCOMPARE(reply.error, QStringLiteral("main window not found"));
    // The missing window is reported before anything is broadcast.
    QVERIFY(host.events.isEmpty());
}

void TestWindows::meetingIds_areCheckedAndEncodedInTheRoute_data()
{
    QTest::addColumn<QString>("id");
    // Rows whose url is empty must be refused by both commands.
    QTest::addColumn<QString>("url"); // empty: refused
    QTest::newRow("the service's form") << "evt_discovery_acme" << "app://localhost/widget/evt_discovery_acme";
    QTest::newRow("dots inside") << "call.2026.12" << "app://localhost/widget/call.2026.12";
    // Characters that are not safe in a path segment are percent-encoded rather than refused.
    QTest::newRow("base64-like, encoded") << "AAMk+x=:y@z" << "app://localhost/widget/AAMk%2Bx%3D%3Ay%40z";
    QTest::newRow("up a level") << "../sessions" << "";
    QTest::newRow("dots alone") << ".." << "";
    QTest::newRow("a slash") << "a/b" << "";
    // An already encoded slash is refused too, not decoded into the route.
    QTest::newRow("an encoded slash") << "a%2Fb" << "";
    QTest::newRow("a query") << "a?tab=x" << "";
    QTest::newRow("white space") << "a b" << "";
    QTest::newRow("empty") << "" << "";
    // 257 characters are refused.
    QTest::newRow("too long") << QString(257, QLatin1Char('a')) << "";
}

void TestWindows::meetingIds_areCheckedAndEncodedInTheRoute()
{
    QFETCH(QString, id);
    QFETCH(QString, url);
    Host host;
    host.openMain();
    // The same id is passed to both commands, each called from main.
    const CommandReply widget = host.call("open_widget_window", {{"calendarEventId", id}}, "main");
    const CommandReply live = host.call("open_live_session_window", {{"calendarEventId", id}}, "main");
    if (url.isEmpty()) {
        // Each refusal must name the argument and the command in the error's exact prefix.
        for (const auto& [reply, command] : {std::pair{widget, "open_widget_window"}, {live, "open_live_session_window"}})
            QVERIFY2(!reply.ok && reply.error.startsWith(QStringLiteral("invalid args `calendarEventId` for command `%1`: ")
                                                             .arg(QLatin1String(command))),
                     qPrintable(reply.error));
        // A refused id opens no window and broadcasts nothing.
        QVERIFY(!host.windows.find("widget"));
        QVERIFY(host.events.isEmpty());
        return;
    }
    QVERIFY2(widget.ok, qPrintable(widget.error));
    QVERIFY2(live.ok, qPrintable(live.error));
    // FullyEncoded keeps the percent-encoding, so the comparison sees exactly the escaped form.
    QCOMPARE(host.windows.find("widget")->page()->requestedUrl().toString(QUrl::FullyEncoded), url);
}

void TestWindows::captureProtection_perWindowAndUnknownLabel()
{
    Host host;
    WebWindow* main = host.openMain();
    QVERIFY(host.call("open_widget_window", {{"calendarEventId", "abc"}}).ok);
    WebWindow* widget = host.windows.find("widget");

    // Each label is set separately, and the checks below show that one window's state does not
    // follow the other's.
    QVERIFY(host.call("set_screen_capture_protection", {{"label", "main"}, {"protected", true}}).ok);
    QVERIFY(host.call("set_screen_capture_protection", {{"label", "widget"}, {"protected", false}}).ok);
    QVERIFY(host.platform->isCaptureProtected(main));
    QVERIFY(!host.platform->isCaptureProtected(widget));

    // "settings" names no open window, yet the request succeeds with null, as one for a widget not
    // yet open does.
    const CommandReply unknown =
        host.call("set_screen_capture_protection", {{"label", "settings"}, {"protected", true}});
    QVERIFY(unknown.ok);
    QCOMPARE(unknown.value, QJsonValue(QJsonValue::Null));
}

void TestWindows::closing_hidesMainButDestroysWidget()
{
    Host host;
    // QPointer turns null once its window is deleted, so the test can tell destroyed windows from
    // hidden ones.
    QPointer<WebWindow> main = host.openMain();
    QVERIFY(host.call("open_widget_window", {{"calendarEventId", "abc"}}).ok);
    QPointer<WebWindow> widget = host.windows.find("widget");
    QSignalSpy closed(&host.windows, &WindowRegistry::windowClosed);

    // close() on main returns false: the window is hidden, stays registered and emits no
    // windowClosed.
    QVERIFY(!main->close()); // refused: hidden to the tray instead
    QVERIFY(main);
    QVERIFY(!main->isVisible());
    QCOMPARE(host.windows.find("main"), main.data());
    QCOMPARE(closed.size(), 0);

    QVERIFY(widget->close());
    // windowClosed is emitted during close() itself, with the label as its first argument.
    QCOMPARE(closed.size(), 1); // what ends the streams the widget's page opened
    QCOMPARE(closed.at(0).at(0).toString(), QStringLiteral("widget"));
    QVERIFY(!host.windows.find("widget"));
    // Deletion is awaited, since it may come after close() returns.
    QTRY_VERIFY(!widget); // destroyed, not hidden
    QVERIFY(main);

    // Opened and closed again and again: the registry lets each closed widget go.
    for (int i = 0; i < 3; ++i) {
        QVERIFY(host.call("open_widget_window", {{"calendarEventId", "abc"}}).ok);
        QPointer<WebWindow> again = host.windows.find("widget");
        QVERIFY(again && again->close());
        QTRY_VERIFY(!again);
    }
    // After three more opens and closes the registry tracks only main, so closed widgets are not
    // kept.
    QCOMPARE(host.windows.trackedWindows(), 1);
}

void TestWindows::windowFacility_actsOnTheCallerOrTheLabel()
{
    Host host;
    host.openMain();
    QVERIFY(host.call("open_widget_window", {{"calendarEventId", "abc"}}).ok);

    // Without a label the command acts on the calling window, here the widget at its default
    // 460x240.
    QCOMPARE(host.call("window|inner_size", {}, "widget").value,
             QJsonValue(QJsonObject{{"width", 460}, {"height", 240}}));
    // The widget may read main's state by naming its label.
    QCOMPARE(host.call("window|inner_size", {{"label", "main"}}, "widget").value,
             QJsonValue(QJsonObject{{"width", 1200}, {"height", 800}}));
    QVERIFY(host.call("window|set_position", {{"x", 100}, {"y", 120}}, "widget").ok);
    QCOMPARE(host.windows.find("widget")->pos(), QPoint(100, 120));
    QVERIFY(host.call("window|set_size", {{"width", 180}, {"height", 50}}, "widget").ok);
    QCOMPARE(host.windows.find("widget")->size(), QSize(180, 50));
    // A missing required key is reported with the key and the command in the message.
    QCOMPARE(host.call("window|set_size", {{"width", 180}}, "widget").error,
             QStringLiteral("invalid args `height` for command `window|set_size`: command window|set_size missing "
                            "required key height"));
    // Labels are listed main first, then widget.
    QCOMPARE(host.call("window|get_all_windows").value, QJsonValue(QJsonArray{"main", "widget"}));
    // The caller defaults to main, whose title openMain set.
    QCOMPARE(host.call("window|title").value, QJsonValue("Halvern"));
    QCOMPARE(host.call("window|is_visible", {{"label", "nope"}}).error, QStringLiteral("window not found"));

    // The widget reads main's state but never changes main.
    WebWindow* main = host.windows.find("main");
    const QPoint mainAt = main->pos();
    // Each call carries every key any of these commands could need, so only the capability table
    // can be what refuses them.
    for (const char* command : {"window|hide", "window|set_size", "window|set_position", "window|close",
                                "window|toggle_maximize", "window|set_always_on_top"}) {
        const CommandReply reply = host.call(
            command, {{"label", "main"}, {"width", 10}, {"height", 10}, {"x", 1}, {"y", 1}, {"value", true}}, "widget");
        QCOMPARE(reply.error, QStringLiteral("Command %1 not allowed by ACL").arg(QLatin1String(command)));
    }
    // Main's visibility, size, position and maximised state are all checked unchanged after the
    // refused calls.
    QVERIFY(main->isVisible());
    QCOMPARE(main->size(), QSize(1200, 800));
    QCOMPARE(main->pos(), mainAt);
    QVERIFY(!main->isMaximized());
    // Main hides the widget of a workspace it leaves.
    QVERIFY(host.call("window|hide", {{"label", "widget"}}, "main").ok);
    QVERIFY(!host.windows.find("widget")->isVisible());

    // The widget may close itself, which removes it from the registry.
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
    // qOverload picks the event signal taking two strings, which the spies need to record name and
    // payload.
    const auto eventSignal = qOverload<const QString&, const QString&>(&BridgeObject::event);
    QSignalSpy widgetEvents(widget->bridge(), eventSignal);
    QSignalSpy mainEvents(main->bridge(), eventSignal);

    // The widget page sizes its own window (the pill) and must hear the size the window system settled on.
    QVERIFY(host.call("window|set_size", {{"width", 180}, {"height", 50}}, "widget").ok);
    // The resize event is awaited, since it may come only after the window system settles the
    // size.
    QTRY_VERIFY(!widgetEvents.isEmpty());
    const QVariantList last = widgetEvents.constLast();
    QCOMPARE(last.at(0).toString(), QStringLiteral("window:resized"));
    const qreal scale = widget->devicePixelRatioF();
    // The payload is in device pixels: at a scale of 2, 180x50 is reported as 360x100.
    QCOMPARE(Json::parse(last.at(1).toString())->toObject(),
             (QJsonObject{{"width", qRound(180 * scale)}, {"height", qRound(50 * scale)}}));
    for (const QVariantList& event : mainEvents)
        QVERIFY(!event.at(0).toString().startsWith(QStringLiteral("window:")));
    // Window events go only to the page's own bridge, never through the hub.
    QVERIFY(!host.events.join('\n').contains(QStringLiteral("window:"))); // never broadcast
}

void TestWindows::windowFacility_monitorHasItsWorkArea()
{
    Host host;
    host.openMain();
    // Called with the default main label, so the monitor is the one main is on.
    const QJsonObject monitor = host.call("window|current_monitor").value.toObject();
    const QScreen* screen = host.windows.find("main")->screen();
    const qreal scale = screen->devicePixelRatio();
    const QRect area = screen->availableGeometry();
    // The work area is in device pixels: at a scale of 1.5, an area at (0, 30) of 1600x970 becomes
    // (0, 45) of 2400x1455.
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
    // On other systems the test stops here, before any row is read.
    QSKIP("the override and the X11 check are Linux only");
#endif
    QFETCH(QByteArray, override);
    QFETCH(bool, composited);
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        QSKIP("expects the offscreen platform");
    const QByteArray before = qgetenv("HALVERN_COMPOSITOR");
    // The scope guard puts the earlier value back on every way out of the test, a failed
    // comparison included.
    const auto restore = qScopeGuard([&] { qputenv("HALVERN_COMPOSITOR", before); });
    if (override.isEmpty())
        qunsetenv("HALVERN_COMPOSITOR");
    else
        qputenv("HALVERN_COMPOSITOR", override);

    // The Host and main window are built only after the variable is in place for this row.
    Host host;
    host.openMain();
    QCOMPARE(host.call("window|is_composited").value, QJsonValue(composited));
}

int main(int argc, char** argv)
{
    // Qt WebEngine requires custom URL schemes to be registered before the application object is
    // created.
    AppSchemeHandler::registerScheme();
    // Qt WebEngine requires shared OpenGL contexts, and the attribute must be set before the
    // application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestWindows test;
    // qExec runs every private slot in declaration order, with each _data slot feeding its test,
    // and returns the number of failures.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windows.moc"
