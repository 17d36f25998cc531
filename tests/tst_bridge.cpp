// The bridge between page and host: the dispatcher's texts, the capability table, argument errors, event names and
// the one-reply-per-call rule of the bridge object.

#include "bridge/ArgReader.h"
#include "bridge/BridgeObject.h"
#include "bridge/Capabilities.h"
#include "bridge/CommandRegistry.h"
#include "bridge/Dispatcher.h"
#include "bridge/EventCommands.h"
#include "bridge/EventHub.h"
#include "platform/PlatformIntegration.h"
#include "store/KeyValueStore.h"
#include "windows/WidgetPlacementMemory.h"
#include "windows/WindowCommands.h"
#include "windows/WindowRegistry.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

// Every command the capability table knows, answered with its own name, so the ACL decides alone.
CommandRegistry echoRegistry(const QStringList& names)
{
    // Each handler captures its own copy of the name, so it still has the right text after the
    // loop variable is gone. Its reply's value is that name, which lets a test see that the
    // handler itself answered.
    CommandRegistry registry;
    for (const QString& name : names)
        registry.add(name,
                     [name](const CommandCall&, const Responder& respond) { respond(CommandReply::success(name)); });
    return registry;
}

// The responder lambda writes into locals by reference, and the count is read only after dispatch
// returns. A handler must therefore answer synchronously to be counted; one that answers later is
// seen as "0 replies".
CommandReply dispatchNow(const Dispatcher& dispatcher, const QString& label, const QString& command,
                         const QJsonObject& args = {})
{
    // This placeholder never reaches a caller. Exactly one reply overwrites it, and any other
    // count is replaced by the count-based failure below.
    CommandReply reply = CommandReply::failure(QStringLiteral("no reply"));
    int replies = 0;
    dispatcher.dispatch({command, label, args}, [&](const CommandReply& r) {
        reply = r;
        ++replies;
    });
    // Zero or several replies become a failure whose text names the count. For example, a handler
    // answering twice yields "2 replies", so a test comparing error text fails visibly instead of
    // passing on the first answer.
    if (replies != 1)
        return CommandReply::failure(QStringLiteral("%1 replies").arg(replies));
    return reply;
}

} // namespace

// QtTest runs each private slot as a test. A slot ending in _data supplies the rows that its
// same-named test fetches with QFETCH.
class TestBridge : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void unknownCommand_isNotFound();
    void throwingHandler_becomesErrorReply();
    void capabilityTable_data();
    void capabilityTable();
    void capabilityTable_matchesTheCopyTheUiTestsUse();
    void argumentErrors_data();
    void argumentErrors();
    void eventNames_data();
    void eventNames();
    void bridgeObject_repliesOnceWithJson();
    void bridgeObject_refusesArgumentsThatAreNotAnObject();
    void bridgeObject_replyFromWorkerComesAfterItsEvents();
    void bridgeObject_batchKeepsItsPlaceAmongEvents();
    void bridgeObject_forwardsEventsAndEmitTo();
    void eventHub_targetedEventsReachOnlyTheirWindowInOrder();
    void pageEmit_refusesHostOwnedNames_data();
    void pageEmit_refusesHostOwnedNames();
    void bridgeObject_documentOutsideTheApp_getsNoAnswerAndNoEvents();
    void bridgeObject_answerAfterLeavingTheApp_isDropped();
};

void TestBridge::unknownCommand_isNotFound()
{
    // The registry is empty, so every command name is unknown to it, while the default capability
    // table is still in force.
    const CommandRegistry registry = echoRegistry({});
    const Dispatcher dispatcher(registry, CapabilityTable::defaultTable());
    // Unknown beats not-granted: the page learns that the command does not exist at all.
    const CommandReply reply =
        dispatchNow(dispatcher, QStringLiteral("main"), QStringLiteral("start_notification_stream"));
    QVERIFY(!reply.ok);
    QCOMPARE(reply.error, QStringLiteral("Command start_notification_stream not found"));
}

void TestBridge::throwingHandler_becomesErrorReply()
{
    // The handler throws before calling its responder. dispatchNow still sees exactly one reply,
    // so the dispatcher must turn the exception into a single failure carrying the exception's
    // message.
    CommandRegistry registry;
    registry.add(QStringLiteral("open_widget_window"),
                 [](const CommandCall&, const Responder&) { throw std::runtime_error("window system gone"); });
    const Dispatcher dispatcher(registry, CapabilityTable::defaultTable());
    // The widget label is granted open_widget_window in the table, so the call gets past the ACL
    // and reaches the throwing handler.
    const CommandReply reply = dispatchNow(dispatcher, QStringLiteral("widget"), QStringLiteral("open_widget_window"));
    QVERIFY(!reply.ok);
    QCOMPARE(reply.error, QStringLiteral("window system gone"));
}

void TestBridge::capabilityTable_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("allowed");

    // Builds the row name from label and command, e.g. "widget store|set". The literals are ASCII,
    // so fromLatin1 keeps them unchanged.
    const auto row = [](const char* label, const char* command, bool allowed) {
        QTest::addRow("%s %s", label, command) << QString::fromLatin1(label) << QString::fromLatin1(command) << allowed;
    };
    // Host commands: both windows.
    row("main", "open_widget_window", true);
    row("widget", "open_widget_window", true);
    row("widget", "set_screen_capture_protection", true);
    row("widget", "sse_connect", true);
    row("main", "drain_notification_intents", true);
    // Shared facilities.
    row("widget", "store|set", true);
    row("main", "store|reload", true);
    row("widget", "event|emit", true);
    row("widget", "opener|open_url", true);
    row("widget", "app|version", true);
    row("widget", "window|inner_size", true);
    row("widget", "window|set_always_on_top", true);
    row("main", "window|start_dragging", true);
    row("widget", "resources|close", true);
    // Main window only.
    row("main", "notification|is_permission_granted", true);
    row("widget", "notification|is_permission_granted", false);
    row("main", "opener|reveal_item_in_dir", true);
    row("widget", "opener|reveal_item_in_dir", false);
    row("main", "download_recording", true);
    row("widget", "download_recording", false);
    row("main", "process|restart", true);
    row("widget", "process|restart", false);
    row("main", "updater|check", true);
    row("widget", "updater|check", false);
    row("main", "updater|install", true);
    row("widget", "updater|download", false);
    row("main", "window|set_content_protected", true);
    row("widget", "window|set_content_protected", false);
    row("widget", "window|set_resizable", false);
    // Widget window only.
    row("widget", "window|close", true);
    row("main", "window|close", false);
    row("widget", "window|set_position", true);
    row("main", "window|set_position", false);
    row("main", "window|start_resize_dragging", false);
    row("main", "window|set_min_size", false);
    row("widget", "window|set_focus", true);
    row("main", "window|set_focus", false);
    row("main", "window|is_composited", true);
    // Granted to nobody.
    row("main", "process|exit", false);
    row("widget", "process|exit", false);
    // An unknown window label has no capability at all.
    row("other", "open_widget_window", false);
    // An empty label is treated like any unknown label: even app|name is refused.
    row("", "app|name", false);
}

void TestBridge::capabilityTable()
{
    QFETCH(QString, label);
    QFETCH(QString, command);
    QFETCH(bool, allowed);
    // Only the command under test is registered. A refused row therefore gets the ACL error, not
    // "not found", since a known command is checked against the table.
    const CommandRegistry registry = echoRegistry({command});
    const Dispatcher dispatcher(registry, CapabilityTable::defaultTable());
    const CommandReply reply = dispatchNow(dispatcher, label, command);
    if (allowed) {
        QVERIFY2(reply.ok, qPrintable(reply.error));
        // The echoed value equals the command name, which proves the registered handler ran and
        // not some other path.
        QCOMPARE(reply.value.toString(), command);
    } else {
        QVERIFY(!reply.ok);
        QCOMPARE(reply.error, QStringLiteral("Command %1 not allowed by ACL").arg(command));
    }
}

// The UI's fake host refuses per window from a JSON copy of this table, so a widget feature that calls a main-only
// command fails its own test. The copy is generated from the table here; a change to one without the other fails.
// HALVERN_WRITE_CAPABILITIES=1 writes the copy instead of comparing.
void TestBridge::capabilityTable_matchesTheCopyTheUiTestsUse()
{
    const CapabilityTable table = CapabilityTable::defaultTable();
    QJsonObject windows;
    for (const QString label : {QStringLiteral("main"), QStringLiteral("widget")}) {
        // allowedCommands(...).values() gives no fixed order, so sorting makes the generated JSON
        // stable from run to run and comparable byte for byte.
        QStringList commands = table.allowedCommands(label).values();
        commands.sort();
        windows.insert(label, QJsonArray::fromStringList(commands));
    }
    // The indented text is the exact byte form the copy must hold, so the checked-in file has to
    // keep toJson's formatting to pass.
    const QByteArray generated = QJsonDocument(windows).toJson(QJsonDocument::Indented);

    // HALVERN_SOURCE_DIR must expand to a string literal, because it is joined to the path by
    // literal concatenation.
    QFile copy(QStringLiteral(HALVERN_SOURCE_DIR "/ui/src/host/testing/capabilities.json"));
    // qEnvironmentVariableIntValue yields 0 when the variable is unset or not a number, so only
    // the value 1 switches to writing.
    if (qEnvironmentVariableIntValue("HALVERN_WRITE_CAPABILITIES") == 1) {
        QVERIFY(copy.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Checks that the whole buffer was written. The early return then skips the comparison,
        // since the file now matches by construction.
        QCOMPARE(copy.write(generated), generated.size());
        return;
    }
    QVERIFY2(copy.open(QIODevice::ReadOnly), qPrintable(copy.fileName()));
    // The comparison is on raw bytes, so a whitespace or order change in either the table or the
    // copy fails here.
    QVERIFY2(copy.readAll() == generated,
             "ui/src/host/testing/capabilities.json differs from the host's capability table: "
             "run HALVERN_WRITE_CAPABILITIES=1 build/tests/tst_bridge capabilityTable_matchesTheCopyTheUiTestsUse");
}

void TestBridge::argumentErrors_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("args");
    QTest::addColumn<QString>("error");

    // Every expected message has the form "invalid args `key` for command `name`: " followed by
    // the reason. A missing key names the command again in the reason.
    QTest::newRow("missing calendarEventId")
        << "open_widget_window" << QByteArray("{}")
        << "invalid args `calendarEventId` for command `open_widget_window`: command open_widget_window missing "
           "required key calendarEventId";
    // The reason quotes the offending value with its JSON kind, here integer `5` against an
    // expected string.
    QTest::newRow("calendarEventId as number")
        << "open_widget_window" << QByteArray(R"({"calendarEventId":5})")
        << "invalid args `calendarEventId` for command `open_widget_window`: invalid type: integer `5`, expected a "
           "string";
    QTest::newRow("width as string")
        << "open_widget_window" << QByteArray(R"({"calendarEventId":"abc","width":"wide"})")
        << "invalid args `width` for command `open_widget_window`: invalid type: string \"wide\", expected f64";
    // A key given explicitly as null is a type error ("invalid type: null"), not a missing key.
    QTest::newRow("live session without id")
        << "open_live_session_window" << QByteArray(R"({"calendarEventId":null})")
        << "invalid args `calendarEventId` for command `open_live_session_window`: invalid type: null, expected a "
           "string";
    QTest::newRow("protected as string")
        << "set_screen_capture_protection" << QByteArray(R"({"label":"widget","protected":"yes"})")
        << "invalid args `protected` for command `set_screen_capture_protection`: invalid type: string \"yes\", "
           "expected a boolean";
    // Only the absent key is reported; the valid protected value does not prevent the failure.
    QTest::newRow("label missing, protected given")
        << "set_screen_capture_protection" << QByteArray(R"({"protected":true})")
        << "invalid args `label` for command `set_screen_capture_protection`: command set_screen_capture_protection "
           "missing required key label";
}

// Bad arguments fail before anything runs: no window appears and no event is sent.
void TestBridge::argumentErrors()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, args);
    QFETCH(QString, error);

    // The store and the placement file live in a temporary directory, which is removed when dir
    // goes out of scope, so rows do not share or leave behind files.
    QTemporaryDir dir;
    KeyValueStore store(dir.path());
    EventHub hub;
    QSignalSpy events(&hub, &EventHub::broadcast);
    WindowRegistry windows;
    const auto platform = PlatformIntegration::create();
    WidgetPlacementMemory placement(dir.filePath(QString::fromLatin1(WidgetPlacementMemory::fileName)));
    CommandRegistry registry;
    // These are the real window commands, so any side effect (an opened window or a broadcast)
    // would show up in windows or in the spy.
    WindowCommands::registerCommands(registry, windows, hub, store, *platform, placement);
    const Dispatcher dispatcher(registry, CapabilityTable::defaultTable());

    const CommandReply reply =
        dispatchNow(dispatcher, QStringLiteral("main"), command, QJsonDocument::fromJson(args).object());
    QVERIFY(!reply.ok);
    QCOMPARE(reply.error, error);
    // No window and no broadcast show that argument checking happened before the command did
    // anything.
    QVERIFY(windows.windows().isEmpty());
    QCOMPARE(events.count(), 0);
}

void TestBridge::eventNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    // Per the hub's error text, valid names use ASCII letters and digits plus -, /, : and _. The
    // url-like row passes because it uses only :, / and -.
    QTest::newRow("domain and detail") << "widget:ready" << true;
    QTest::newRow("url-like") << "deep-link://new-url" << true;
    QTest::newRow("stream event") << "sse:a1_B2-c3:message" << true;
    QTest::newRow("space") << "widget ready" << false;
    QTest::newRow("dot") << "widget.ready" << false;
    QTest::newRow("empty") << "" << false;
    // The é is a letter, but it is refused, so "alphanumeric" here means ASCII only.
    QTest::newRow("non-ascii letter") << QStringLiteral("widget:r\u00e9ady") << false;
}

void TestBridge::eventNames()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    EventHub hub;
    QSignalSpy broadcast(&hub, &EventHub::broadcast);
    // emitEvent returns an optional error: empty means the event went out. A valid name gives
    // exactly one broadcast signal, and a refused one gives none.
    const auto error = hub.emitEvent(name, QJsonValue::Null);
    QCOMPARE(!error.has_value(), valid);
    QCOMPARE(broadcast.count(), valid ? 1 : 0);
}

void TestBridge::bridgeObject_repliesOnceWithJson()
{
    CommandRegistry registry;
    // A careless handler answering twice: the page must still get one reply.
    registry.add(QStringLiteral("app|name"), [](const CommandCall&, const Responder& respond) {
        // The handler's second respond must be swallowed, because the spy below expects exactly
        // three replies for three invokes.
        respond(CommandReply::success(QStringLiteral("Halvern")));
        respond(CommandReply::failure(QStringLiteral("second answer")));
    });
    const Dispatcher dispatcher(registry, CapabilityTable::defaultTable());
    EventHub hub;
    BridgeObject bridge(QStringLiteral("widget"), dispatcher, hub);
    QSignalSpy replies(&bridge, &BridgeObject::reply);

    bridge.invoke(QStringLiteral("1"), QStringLiteral("app|name"), QStringLiteral("{}"));
    bridge.invoke(QStringLiteral("2"), QStringLiteral("process|restart"), QStringLiteral("{}"));
    // A null args string on an unknown command still yields the not-found error, not an argument
    // error.
    bridge.invoke(QStringLiteral("3"), QStringLiteral("nope"), QString());

    QCOMPARE(replies.count(), 3);
    // A reply carries the call id, the ok flag and JSON text. The success value "Halvern"
    // therefore arrives quoted, and errors arrive as JSON strings too.
    QCOMPARE(replies.at(0), (QVariantList{"1", true, "\"Halvern\""}));
    // process|restart is denied to widget by the table, but it is not registered here, so the
    // not-found error wins over the ACL error.
    QCOMPARE(replies.at(1), (QVariantList{"2", false, "\"Command process|restart not found\""}));
    QCOMPARE(replies.at(2), (QVariantList{"3", false, "\"Command nope not found\""}));
}

void TestBridge::bridgeObject_refusesArgumentsThatAreNotAnObject()
{
    CommandRegistry registry;
    bool ran = false;
    registry.add(QStringLiteral("app|name"), [&ran](const CommandCall&, const Responder& respond) {
        ran = true;
        respond(CommandReply::success());
    });
    const Dispatcher dispatcher(registry, CapabilityTable::defaultTable());
    EventHub hub;
    BridgeObject bridge(QStringLiteral("main"), dispatcher, hub);
    QSignalSpy replies(&bridge, &BridgeObject::reply);
    // An array, a bare string and malformed text are all refused as `args`, because the arguments
    // must parse to a JSON object before any handler runs.
    for (const char* args : {"[1]", "\"x\"", "{broken"})
        bridge.invoke(QStringLiteral("c"), QStringLiteral("app|name"), QString::fromLatin1(args));
    QCOMPARE(replies.count(), 3);
    for (const QList<QVariant>& r : replies) {
        QCOMPARE(r.at(1).toBool(), false);
        QVERIFY(r.at(2).toString().startsWith("\"invalid args `args` for command `app|name`"));
    }
    QVERIFY(!ran);
}

void TestBridge::bridgeObject_replyFromWorkerComesAfterItsEvents()
{
    EventHub hub;
    CommandRegistry registry;
    QThread worker;
    worker.start();
    QObject workerContext;
    // Moving the context to the worker makes invokeMethod with a functor queue the lambda onto the
    // worker thread rather than run it here.
    workerContext.moveToThread(&worker);
    // An asynchronous command: emits three events from another thread, then answers from there.
    registry.add(QStringLiteral("sse_connect"), [&](const CommandCall&, Responder respond) {
        // respond is copied into the queued lambda because the handler returns before the worker
        // runs it. hub and workerContext are taken by reference and outlive the thread's work.
        QMetaObject::invokeMethod(&workerContext, [&hub, respond] {
            for (int i = 0; i < 3; ++i)
                hub.emitEvent(QStringLiteral("sse:s1:message"), i);
            respond(CommandReply::success());
        });
    });
    const Dispatcher dispatcher(registry, CapabilityTable::defaultTable());
    BridgeObject bridge(QStringLiteral("widget"), dispatcher, hub);
    QStringList order;
    // qOverload picks the two-string variant of the overloaded event signal.
    connect(&bridge, qOverload<const QString&, const QString&>(&BridgeObject::event), this,
            [&](const QString& name, const QString& json) { order << name + " " + json; });
    connect(&bridge, &BridgeObject::reply, this, [&](const QString& id, bool ok, const QString& json) {
        order << QStringLiteral("reply %1 %2 %3").arg(id).arg(ok).arg(json);
    });

    bridge.invoke(QStringLiteral("7"), QStringLiteral("sse_connect"), QStringLiteral("{}"));
    // Signals from the worker arrive through the main event loop, so QTRY_COMPARE spins the loop
    // until all four entries have come in.
    QTRY_COMPARE(order.size(), 4);
    // The payloads 0, 1 and 2 are serialized as JSON numbers. The bool ok is formatted as "1", and
    // a success with no value is sent as "null", so the reply follows its three events.
    QCOMPARE(order, (QStringList{"sse:s1:message 0", "sse:s1:message 1", "sse:s1:message 2", "reply 7 1 null"}));
    // The thread is stopped and joined before the QThread object is destroyed at the end of scope.
    worker.quit();
    worker.wait();
}

// A relayed stream hands over the events of one read as a batch: the page that opened the stream gets them as one
// JSON array, in the place the batch took among the thread's other events and its reply; the other window gets none.
void TestBridge::bridgeObject_batchKeepsItsPlaceAmongEvents()
{
    EventHub hub;
    CommandRegistry registry;
    QThread worker;
    worker.start();
    QObject workerContext;
    workerContext.moveToThread(&worker);
    const QString name = QStringLiteral("sse:s1:message");
    registry.add(QStringLiteral("sse_connect"), [&](const CommandCall&, Responder respond) {
        QMetaObject::invokeMethod(&workerContext, [&hub, name, respond] {
            const QString widget = QStringLiteral("widget");
            // The ...Json... variants take text that is already serialized, so "null" here is the
            // JSON literal null.
            hub.emitEventJsonTo(widget, QStringLiteral("sse:s1:open"), QStringLiteral("null"));
            // Two items in one call make a single events signal whose payload is the JSON array of
            // both, e.g. [{"data":"a"},{"data":"b\n"}].
            hub.emitEventsJsonTo(widget, name,
                                 {QStringLiteral(R"({"data":"a"})"), QStringLiteral(R"({"data":"b\n"})")});
            hub.emitEventsJsonTo(widget, name, {QStringLiteral(R"({"data":"c"})")});
            // An empty batch emits nothing; five entries are expected for six hub calls because of
            // this.
            hub.emitEventsJsonTo(widget, name, {});
            hub.emitEventJsonTo(widget, QStringLiteral("sse:s1:close"), QStringLiteral("null"));
            respond(CommandReply::success());
        });
    });
    const Dispatcher dispatcher(registry, CapabilityTable::defaultTable());
    BridgeObject bridge(QStringLiteral("widget"), dispatcher, hub);
    BridgeObject other(QStringLiteral("main"), dispatcher, hub);
    QStringList order;
    connect(&bridge, qOverload<const QString&, const QString&>(&BridgeObject::event), this,
            [&](const QString& n, const QString& json) { order << n + " " + json; });
    connect(&bridge, &BridgeObject::events, this,
            [&](const QString& n, const QString& array) { order << QStringLiteral("batch ") + n + " " + array; });
    int otherSaw = 0;
    connect(&other, qOverload<const QString&, const QString&>(&BridgeObject::event), this, [&] { ++otherSaw; });
    connect(&other, &BridgeObject::events, this, [&] { ++otherSaw; });
    connect(&bridge, &BridgeObject::reply, this,
            [&](const QString& id, bool, const QString&) { order << QStringLiteral("reply ") + id; });

    bridge.invoke(QStringLiteral("7"), QStringLiteral("sse_connect"), QStringLiteral("{}"));
    // Five entries means open, batch, single, close and reply.
    QTRY_COMPARE(order.size(), 5);
    QCOMPARE(order, (QStringList{
                        "sse:s1:open null",
                        R"(batch sse:s1:message [{"data":"a"},{"data":"b\n"}])",
                        // A batch of one travels as a plain event.
                        R"(sse:s1:message {"data":"c"})",
                        "sse:s1:close null",
                        "reply 7",
                    }));
    // section(' ', 2) takes the third space-separated field, the array text. This works only
    // because the items contain no spaces; the check confirms the text parses as an array.
    QVERIFY(QJsonDocument::fromJson(order.at(1).section(' ', 2).toUtf8()).isArray());
    // Every event was targeted at the label "widget", so the bridge labelled main must see neither
    // single events nor batches.
    QCOMPARE(otherSaw, 0);
    // Batch emission checks the event name as single emission does, returning an error for a name
    // with a space.
    QVERIFY(hub.emitEventsJsonTo(QStringLiteral("widget"), QStringLiteral("bad name"), {QStringLiteral("1")})
                .has_value());
    worker.quit();
    worker.wait();
}

void TestBridge::bridgeObject_forwardsEventsAndEmitTo()
{
    EventHub hub;
    CommandRegistry registry;
    // Registers the page-facing event|emit and event|emit_to commands, which both use the same hub
    // the bridges listen to.
    EventCommands::registerCommands(registry, hub);
    const Dispatcher dispatcher(registry, CapabilityTable::defaultTable());
    BridgeObject main(QStringLiteral("main"), dispatcher, hub);
    BridgeObject widget(QStringLiteral("widget"), dispatcher, hub);
    QStringList mainEvents;
    QStringList widgetEvents;
    connect(&main, qOverload<const QString&, const QString&>(&BridgeObject::event), this,
            [&](const QString& name, const QString& json) { mainEvents << name + " " + json; });
    connect(&widget, qOverload<const QString&, const QString&>(&BridgeObject::event), this,
            [&](const QString& name, const QString& json) { widgetEvents << name + " " + json; });
    QSignalSpy widgetReplies(&widget, &BridgeObject::reply);

    // A broadcast reaches both windows, including the widget that emitted it.
    widget.invoke(QStringLiteral("1"), QStringLiteral("event|emit"), R"({"event":"widget:ready","payload":null})");
    widget.invoke(QStringLiteral("2"), QStringLiteral("event|emit"), R"({"event":"widget ready"})");
    // emit_to delivers to the main window only; the payload 1 is forwarded as JSON.
    widget.invoke(QStringLiteral("3"), QStringLiteral("event|emit_to"), R"({"target":"main","event":"x","payload":1})");
    // No window with that label: the event reaches nobody, and that is not an error.
    widget.invoke(QStringLiteral("4"), QStringLiteral("event|emit_to"), R"({"target":"gone","event":"y"})");
    widget.invoke(QStringLiteral("5"), QStringLiteral("event|emit_to"), R"({"target":"main","event":"y z"})");

    // No QTRY is used here: everything happens on this thread, and both events and replies are
    // expected to have been delivered by the time invoke returns.
    QCOMPARE(mainEvents, (QStringList{"widget:ready null", "x 1"}));
    QCOMPARE(widgetEvents, (QStringList{"widget:ready null"}));
    QList<bool> ok;
    for (const QVariantList& reply : widgetReplies)
        ok << reply.at(1).toBool();
    // Replies follow invocation order. Only the two bad names fail, and the unknown target "gone"
    // succeeds.
    QCOMPARE(ok, (QList<bool>{true, false, true, true, false}));
    // The error is delivered as JSON text, hence the surrounding escaped quotes.
    const QString nameError =
        QStringLiteral("\"Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.\"");
    QCOMPARE(widgetReplies.at(1).at(2).toString(), nameError);
    QCOMPARE(widgetReplies.at(4).at(2).toString(), nameError);
}

void TestBridge::eventHub_targetedEventsReachOnlyTheirWindowInOrder()
{
    // Emitted from another thread, as the relay and the sign-in listener do: each page gets the broadcasts and its
    // own events in the order they were emitted, and never the other window's.
    EventHub hub;
    CommandRegistry registry;
    const Dispatcher dispatcher(registry, CapabilityTable::defaultTable());
    BridgeObject main(QStringLiteral("main"), dispatcher, hub);
    BridgeObject widget(QStringLiteral("widget"), dispatcher, hub);
    QStringList mainEvents;
    QStringList widgetEvents;
    connect(&main, qOverload<const QString&, const QString&>(&BridgeObject::event), this,
            [&](const QString& name, const QString& json) { mainEvents << name + " " + json; });
    connect(&widget, qOverload<const QString&, const QString&>(&BridgeObject::event), this,
            [&](const QString& name, const QString& json) { widgetEvents << name + " " + json; });

    QThread worker;
    worker.start();
    QObject workerContext;
    workerContext.moveToThread(&worker);
    QMetaObject::invokeMethod(&workerContext, [&hub] {
        hub.emitEventTo(QStringLiteral("widget"), QStringLiteral("sse:w:open"), QJsonValue::Null);
        hub.emitEvent(QStringLiteral("widget:ready"), QJsonValue::Null);
        hub.emitEventTo(QStringLiteral("main"), QStringLiteral("sse:m:message"), 1);
        hub.emitEventJsonTo(QStringLiteral("widget"), QStringLiteral("sse:w:message"),
                            QStringLiteral(R"({"b":1,"a":2})"));
        // "Widget" differs from "widget" only in case, and no bridge matches it, so this event
        // reaches nobody.
        hub.emitEventTo(QStringLiteral("Widget"), QStringLiteral("sse:w:close"), QJsonValue::Null); // labels are exact
        hub.emitEventTo(QStringLiteral("main"), QStringLiteral("sse:m:close"), QJsonValue::Null);
    });
    // Only main's count is awaited. main's last event is emitted after all of the widget's, so
    // with delivery in emission order the widget's list is complete by then.
    QTRY_COMPARE(mainEvents.size(), 3);
    QCOMPARE(mainEvents, (QStringList{"widget:ready null", "sse:m:message 1", "sse:m:close null"}));
    // The JSON text is forwarded as given, keeping the key order b then a, whereas a QJsonObject
    // would store its keys in sorted order.
    QCOMPARE(widgetEvents, (QStringList{"sse:w:open null", "widget:ready null", R"(sse:w:message {"b":1,"a":2})"}));
    // Targeted emission also validates the name and reports the error to the caller.
    QVERIFY(hub.emitEventTo(QStringLiteral("main"), QStringLiteral("bad name"), QJsonValue::Null).has_value());
    worker.quit();
    worker.wait();
}

void TestBridge::pageEmit_refusesHostOwnedNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("refused");
    QTest::newRow("sign-in callback") << "oauth://url" << true;
    QTest::newRow("deep links") << "deep-link://new-url" << true;
    QTest::newRow("live-session navigation") << "navigate-to-live" << true;
    QTest::newRow("widget re-target") << "widget:navigate" << true;
    QTest::newRow("a relayed stream's message") << "sse:0b1c:message" << true;
    QTest::newRow("a notification") << "notification:intent-available" << true;
    QTest::newRow("a window's own size") << "window:resized" << true;
    QTest::newRow("an update's download progress") << "updater:download" << true;
    QTest::newRow("a recording's download progress") << "download:progress" << true;
    QTest::newRow("the widget announcing itself") << "widget:ready" << false;
    QTest::newRow("a page's own name") << "settings:changed" << false;
    // "my-sse:x" is allowed, so host ownership is decided by a prefix at the start of the name,
    // not by a substring anywhere.
    QTest::newRow("look-alike, not a host prefix") << "my-sse:x" << false;
}

void TestBridge::pageEmit_refusesHostOwnedNames()
{
    QFETCH(QString, name);
    QFETCH(bool, refused);

    EventHub hub;
    CommandRegistry registry;
    EventCommands::registerCommands(registry, hub);
    const Dispatcher dispatcher(registry, CapabilityTable::defaultTable());
    BridgeObject main(QStringLiteral("main"), dispatcher, hub);
    BridgeObject widget(QStringLiteral("widget"), dispatcher, hub);
    QSignalSpy mainEvents(&main, qOverload<const QString&, const QString&>(&BridgeObject::event));
    QSignalSpy replies(&widget, &BridgeObject::reply);

    // The same arguments go to both commands, so the target key is present for emit_to; emit still
    // delivers to main.
    const QString args = QStringLiteral(R"({"event":"%1","payload":"x","target":"main"})").arg(name);
    widget.invoke(QStringLiteral("1"), QStringLiteral("event|emit"), args);
    widget.invoke(QStringLiteral("2"), QStringLiteral("event|emit_to"), args);

    QCOMPARE(replies.count(), 2);
    const QString error = QStringLiteral("\"Event %1 is emitted by the host only\"").arg(name);
    for (const QVariantList& reply : replies) {
        QCOMPARE(reply.at(1).toBool(), !refused);
        if (refused)
            QCOMPARE(reply.at(2).toString(), error);
    }
    // A name the page may use reaches main twice: broadcast, then sent to main; a host-owned one not at all.
    QCOMPARE(mainEvents.count(), refused ? 0 : 2);
}

void TestBridge::bridgeObject_documentOutsideTheApp_getsNoAnswerAndNoEvents()
{
    CommandRegistry registry = echoRegistry({QStringLiteral("app|version")});
    const Dispatcher dispatcher(registry, CapabilityTable::defaultTable());
    EventHub hub;
    BridgeObject bridge(QStringLiteral("main"), dispatcher, hub);
    bool showsApp = false;
    // The check is consulted when a call arrives and when an event would be forwarded, so flipping
    // showsApp changes both paths for the same bridge.
    bridge.setCallerCheck([&showsApp] { return showsApp; });
    QSignalSpy replies(&bridge, &BridgeObject::reply);
    QSignalSpy events(&bridge, qOverload<const QString&, const QString&>(&BridgeObject::event));

    // QTest::ignoreMessage both hides this warning and makes the test fail if the warning is not
    // produced, so the refusal must be logged with exactly this text.
    QTest::ignoreMessage(QtWarningMsg, "[bridge] app|version from a document outside the app refused");
    bridge.invoke(QStringLiteral("1"), QStringLiteral("app|version"), QStringLiteral("{}"));
    // The hub emits host-owned names freely. This sign-in event is withheld only by the caller
    // check, not by a name rule.
    hub.emitEvent(QStringLiteral("oauth://url"), QStringLiteral("http://127.0.0.1:1/?device_token=t&user_id=u"));
    QCOMPARE(replies.count(), 0);
    QCOMPARE(events.count(), 0);

    // Back on the app, the same window's page is served again.
    showsApp = true;
    bridge.invoke(QStringLiteral("2"), QStringLiteral("app|version"), QStringLiteral("{}"));
    hub.emitEvent(QStringLiteral("widget:ready"), QJsonValue::Null);
    // Only the call and event made after showsApp became true count; the refused call is not
    // answered later.
    QCOMPARE(replies.count(), 1);
    QCOMPARE(events.count(), 1);
}

void TestBridge::bridgeObject_answerAfterLeavingTheApp_isDropped()
{
    // A slow command: it answers when the test says so.
    CommandRegistry registry;
    Responder pending;
    // The handler keeps the responder and returns without answering, so the reply is left for the
    // test to trigger.
    registry.add(QStringLiteral("app|version"), [&pending](const CommandCall&, const Responder& respond) { pending = respond; });
    const Dispatcher dispatcher(registry, CapabilityTable::defaultTable());
    EventHub hub;
    BridgeObject bridge(QStringLiteral("main"), dispatcher, hub);
    bool showsApp = true;
    bridge.setCallerCheck([&showsApp] { return showsApp; });
    QSignalSpy replies(&bridge, &BridgeObject::reply);

    bridge.invoke(QStringLiteral("1"), QStringLiteral("app|version"), QStringLiteral("{}"));
    // Confirms the handler ran and stored a callable responder before the page moves away.
    QVERIFY(pending);
    showsApp = false; // the page went elsewhere before the answer came
    // The caller check is applied again when the answer comes, so a reply produced after the page
    // left emits no reply signal.
    pending(CommandReply::success(QStringLiteral("0.8.3")));
    QCOMPARE(replies.count(), 0);
}

// QTEST_MAIN supplies main() with an application object and runs every slot. The moc include is
// needed because a Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestBridge)
#include "tst_bridge.moc"
