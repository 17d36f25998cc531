// Version precedence and the update manifest's checks, including where an update may come from.

#include "tst_rules_updates.h"

#include "updater/SemVer.h"
#include "updater/UpdateManifest.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

void TestRulesUpdates::versionOrder_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order"); // sign of compare(a, b); 2: b does not parse
    QTest::newRow("patch") << "0.8.3" << "0.8.4" << -1;
    // Parts are compared as numbers: 10 beats 9, although "0.10.0" sorts before "0.9.9" as text.
    QTest::newRow("numbers, not text") << "0.10.0" << "0.9.9" << 1;
    QTest::newRow("equal") << "1.2.3" << "1.2.3" << 0;
    QTest::newRow("build metadata ignored") << "1.2.3+linux.7" << "1.2.3" << 0;
    QTest::newRow("leading v") << "v2.0.0" << "2.0.0" << 0;
    QTest::newRow("pre-release before release") << "1.0.0-rc.1" << "1.0.0" << -1;
    QTest::newRow("numeric pre-release ids by value") << "1.0.0-rc.2" << "1.0.0-rc.10" << -1;
    QTest::newRow("numeric before alphanumeric") << "1.0.0-1" << "1.0.0-alpha" << -1;
    QTest::newRow("longer pre-release wins") << "1.0.0-alpha" << "1.0.0-alpha.1" << -1;
    // In these rows only b is invalid: the rows require three parts, no leading zero and a
    // non-empty pre-release after a hyphen.
    QTest::newRow("two parts") << "1.0.0" << "1.0" << 2;
    QTest::newRow("leading zero") << "1.0.0" << "1.01.0" << 2;
    QTest::newRow("empty pre-release") << "1.0.0" << "1.0.0-" << 2;
    QTest::newRow("text") << "1.0.0" << "latest" << 2;
}

void TestRulesUpdates::versionOrder()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    const auto va = SemVer::parse(a);
    const auto vb = SemVer::parse(b);
    // Every row's a must parse; for order 2 the test only checks that b is refused and skips the
    // comparison.
    QVERIFY(va);
    if (order == 2) {
        QVERIFY(!vb);
        return;
    }
    QVERIFY(vb);
    // Comparing both ways with the sign flipped requires the order to be antisymmetric; equal rows
    // expect 0 both ways.
    QCOMPARE(SemVer::compare(*va, *vb), order);
    QCOMPARE(SemVer::compare(*vb, *va), -order);
}

void TestRulesUpdates::manifest_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error"); // empty: accepted
    // Builds a manifest offering one linux-x86_64 entry; each key in extra replaces a top-level
    // key, or removes it when its value is null.
    const auto doc = [](QJsonObject platform, QJsonObject extra = {}) {
        QJsonObject root{{QStringLiteral("version"), QStringLiteral("1.1.0")},
                         {QStringLiteral("notes"), QStringLiteral("Fixes")},
                         {QStringLiteral("pub_date"), QStringLiteral("2026-12-01T09:00:00Z")},
                         {QStringLiteral("platforms"), QJsonObject{{QStringLiteral("linux-x86_64"), platform}}}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            if (it.value().isNull())
                root.remove(it.key());
            else
                root.insert(it.key(), it.value());
        return QJsonDocument(root).toJson();
    };
    const QJsonObject good{{QStringLiteral("url"), QStringLiteral("https://example.com/halvern")},
                           {QStringLiteral("signature"), QStringLiteral("c2ln")}};
    // Copies the good entry and swaps only its url, so the signature stays present and the url
    // alone decides the row.
    const auto withUrl = [&](const char* url) {
        QJsonObject p = good;
        p.insert(QStringLiteral("url"), QString::fromLatin1(url));
        return p;
    };
    QTest::newRow("complete") << doc(good) << QString();
    QTest::newRow("without notes and date") << doc(good, {{QStringLiteral("notes"), QJsonValue::Null},
                                                          {QStringLiteral("pub_date"), QJsonValue::Null}})
                                            << QString();
    // Plain HTTP only to this machine, in whatever form the address is written.
    const char* const loopback[] = {
        "http://127.0.0.1:4010/updates/payload", "http://localhost/p", "http://127.1/p", "http://0x7f.0.0.1/p",
        "http://2130706433/p", "http://127.255.255.254/p", "http://[::1]/p", "http://[0:0:0:0:0:0:0:1]/p",
        "http://[::ffff:127.0.0.1]/p", "http://[::ffff:7f00:1]/p",
    };
    // Each spelling of the loopback address in the list must be accepted over plain http with no
    // error.
    for (const char* url : loopback)
        QTest::addRow("http to loopback %s", url) << doc(withUrl(url)) << QString();
    const char* const offMachine[] = {
        "http://example.com/p", "http://128.0.0.1/p", "http://126.255.255.255/p", "http://0.0.0.0/p",
        "http://127.0.0.1.example.com/p", "http://localhost.example.com/p", "http://[::2]/p", "http://[::]/p",
        "http://[::127.0.0.1]/p", "http://[::ffff:10.0.0.1]/p", "http://[64:ff9b::127.0.0.1]/p",
    };
    for (const char* url : offMachine)
        QTest::addRow("plain http to %s", url) << doc(withUrl(url)) << QStringLiteral("must use https");
    // Errors are matched with contains(), so a row gives only the telling part, such as the quoted
    // field name or the platform.
    QTest::newRow("not JSON") << QByteArray("<html>Maintenance</html>") << QStringLiteral("not a JSON object");
    QTest::newRow("a JSON array") << QByteArray("[]") << QStringLiteral("not a JSON object");
    QTest::newRow("no version") << doc(good, {{QStringLiteral("version"), QJsonValue::Null}})
                                << QStringLiteral("\"version\"");
    QTest::newRow("version not semantic") << doc(good, {{QStringLiteral("version"), QStringLiteral("1.1")}})
                                          << QStringLiteral("\"version\"");
    QTest::newRow("date not a date") << doc(good, {{QStringLiteral("pub_date"), QStringLiteral("yesterday")}})
                                     << QStringLiteral("\"pub_date\"");
    // Only windows-x86_64 is offered while parse is asked for linux-x86_64, so the manifest is
    // refused.
    QTest::newRow("nothing for this platform")
        << doc(good, {{QStringLiteral("platforms"), QJsonObject{{QStringLiteral("windows-x86_64"), good}}}})
        << QStringLiteral("offers nothing for linux-x86_64");
    QTest::newRow("no signature") << doc(QJsonObject{{QStringLiteral("url"), good[QStringLiteral("url")]}})
                                  << QStringLiteral("\"signature\"");
    QTest::newRow("no url") << doc(QJsonObject{{QStringLiteral("signature"), QStringLiteral("c2ln")}})
                            << QStringLiteral("\"url\"");
    // Only https, or plain http to this machine, passes; other schemes get the same https error.
    QTest::newRow("ftp url") << doc(withUrl("ftp://example.com/halvern")) << QStringLiteral("must use https");
    QTest::newRow("file url") << doc(withUrl("file:///tmp/halvern")) << QStringLiteral("must use https");
}

void TestRulesUpdates::manifest()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    const auto parsed = UpdateManifest::parse(json, QStringLiteral("linux-x86_64"));
    if (error.isEmpty()) {
        const QString* refused = std::get_if<QString>(&parsed);
        // QVERIFY2 reports the refusal text as the failure message when a row meant to be accepted
        // is refused.
        QVERIFY2(!refused, qPrintable(refused ? *refused : QString()));
        // An accepted manifest must also carry the version that doc wrote.
        QCOMPARE(std::get<UpdateManifest>(parsed).version, QStringLiteral("1.1.0"));
    } else {
        QVERIFY(std::holds_alternative<QString>(parsed));
        // The message itself is the failure text, so a wrong refusal shows what the parser said
        // instead.
        QVERIFY2(std::get<QString>(parsed).contains(error), qPrintable(std::get<QString>(parsed)));
    }
}

QTEST_GUILESS_MAIN(TestRulesUpdates)
