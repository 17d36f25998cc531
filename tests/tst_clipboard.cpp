// The host's clipboard facility: granted to both windows (write only), it puts the page's text on the system clipboard
// unchanged, and refuses a call without text.

#include "bridge/Capabilities.h"
#include "bridge/CommandRegistry.h"
#include "bridge/Dispatcher.h"
#include "desktop/ClipboardCommands.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonObject>
#include <QTest>

namespace {

// The reply starts as a "no reply" failure, so a dispatcher that never calls back during
// dispatch() fails the test. The callback writes through a reference, so the result counts only if
// the callback runs before dispatch() returns.
CommandReply dispatchNow(const Dispatcher& dispatcher, const QString& label, const QJsonObject& args)
{
    CommandReply reply = CommandReply::failure(QStringLiteral("no reply"));
    // The command name is fixed; only the label changes between rows, and the capability table
    // checks the label to decide which window may call the command.
    dispatcher.dispatch({QStringLiteral("clipboard|write_text"), label, args}, [&](const CommandReply& r) { reply = r; });
    return reply;
}

} // namespace

class TestClipboard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writeText_data();
    void writeText();
};

void TestClipboard::writeText_data()
{
    // An empty "error" column means the row expects success. "clipboard" is the text the system
    // clipboard must hold afterwards.
    QTest::addColumn<QString>("label");
    QTest::addColumn<QJsonObject>("args");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("clipboard");

    // Line feeds, a blank line, non-ASCII letters, symbols and leading spaces are all in one
    // string, so any trimming, line-ending change or re-encoding would break the exact comparison.
    const QString text = QStringLiteral("Call summary\nΣύνοψη — 40 000 $\n\n- a (b · c)\n  How it was handled: d");
    QTest::newRow("main writes the text exactly, line feeds and all")
        << "main" << QJsonObject{{"text", text}} << QString() << text;
    QTest::newRow("the widget writes it too: its answers have Copy buttons")
        << "widget" << QJsonObject{{"text", "Offer a pilot"}} << QString() << QStringLiteral("Offer a pilot");
    // Every refused row expects "before" on the clipboard, the value seeded in writeText(), which
    // shows that nothing was written.
    QTest::newRow("a window the table does not know may not write it")
        << "stranger" << QJsonObject{{"text", "leak"}}
        << "Command clipboard|write_text not allowed by ACL" << QStringLiteral("before");
    QTest::newRow("text is required")
        << "main" << QJsonObject{} << "invalid args `text` for command `clipboard|write_text`: command clipboard|write_text missing required key text"
        << QStringLiteral("before");
    QTest::newRow("text must be a string")
        << "main" << QJsonObject{{"text", 5}}
        << "invalid args `text` for command `clipboard|write_text`: invalid type: integer `5`, expected a string"
        << QStringLiteral("before");
}

void TestClipboard::writeText()
{
    QFETCH(QString, label);
    QFETCH(QJsonObject, args);
    QFETCH(QString, error);
    QFETCH(QString, clipboard);

    CommandRegistry registry;
    ClipboardCommands::registerCommands(registry);
    const Dispatcher dispatcher(registry, CapabilityTable::defaultTable());
    // The clipboard is seeded before each dispatch so that a refused call can be told apart from
    // one that wrote an empty string.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));

    const CommandReply reply = dispatchNow(dispatcher, label, args);
    // Success and failure are judged only by whether the row names an error; the error text must
    // then match exactly, including the argument-parsing wording.
    QCOMPARE(reply.ok, error.isEmpty());
    QCOMPARE(reply.error, error);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
}

QTEST_MAIN(TestClipboard)
#include "tst_clipboard.moc"
