// Updates that fit the install: a package manager's install only hears of new versions (the package manager brings
// them), anything else downloads and installs its own.

#include "bridge/CommandRegistry.h"
#include "updater/InstallKind.h"
#include "updater/Updater.h"
#include "updater/UpdaterCommands.h"

#include "RawHttpServer.h"
#include "RecordingEventSink.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

class TestInstallKind : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void kindOfInstall_data();
    void kindOfInstall();
    void packageManaged_refusesToDownloadOrInstall_data();
    void packageManaged_refusesToDownloadOrInstall();
    void check_saysWhichKind_data();
    void check_saysWhichKind();

private:
    static CommandReply call(CommandRegistry& registry, const QString& command, const QJsonObject& args);
};

namespace {

void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

const char* const kSomeKey = "RWQf6LRCGA9i53mlYecO4IzT51TGPpvWucNSCh1CBM0QTaLn73Y7GFO3";

} // namespace

void TestInstallKind::kindOfInstall_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("marker"); // relative to the temporary root; empty: none
    QTest::addColumn<bool>("packageManaged");
    QTest::newRow("the Debian package") << "usr/bin/halvern" << "usr/share/halvern/package-managed" << true;
    QTest::newRow("a package under /opt") << "opt/halvern/bin/halvern" << "opt/halvern/share/halvern/package-managed"
                                          << true;
    QTest::newRow("the tarball, unpacked in the home") << "home/u/halvern-1.0.0/bin/halvern" << "" << false;
    QTest::newRow("a build") << "src/build/halvern" << "" << false;
    // The mark counts only beside the program: another package's mark elsewhere says nothing about this one.
    QTest::newRow("a mark of another prefix") << "home/u/halvern-1.0.0/bin/halvern"
                                              << "usr/share/halvern/package-managed" << false;
}

void TestInstallKind::kindOfInstall()
{
    QFETCH(QString, program);
    QFETCH(QString, marker);
    QFETCH(bool, packageManaged);
    QTemporaryDir root;
    touch(root.filePath(program));
    if (!marker.isEmpty())
        touch(root.filePath(marker));
    const InstallKind kind = InstallKinds::of(root.filePath(program));
    QCOMPARE(kind == InstallKind::PackageManaged, packageManaged);
    QCOMPARE(InstallKinds::name(kind), packageManaged ? QStringLiteral("package") : QStringLiteral("self"));
}

CommandReply TestInstallKind::call(CommandRegistry& registry, const QString& command, const QJsonObject& args)
{
    const CommandHandler* handler = registry.find(command);
    if (!handler)
        return CommandReply::failure(QStringLiteral("no such command"));
    std::optional<CommandReply> reply;
    (*handler)(CommandCall{command, QStringLiteral("main"), args}, [&reply](const CommandReply& r) { reply = r; });
    if (!QTest::qWaitFor([&] { return reply.has_value(); }, 10000))
        return CommandReply::failure(QStringLiteral("no reply"));
    return *reply;
}

void TestInstallKind::packageManaged_refusesToDownloadOrInstall_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("download") << "updater|download";
    QTest::newRow("install") << "updater|install";
    QTest::newRow("both") << "updater|download_and_install";
}

void TestInstallKind::packageManaged_refusesToDownloadOrInstall()
{
    QFETCH(QString, command);
    QTemporaryDir dir;
    UpdaterSettings settings;
    settings.manifestUrl = QStringLiteral("http://127.0.0.1:9/manifest.json");
    settings.publicKey = QString::fromLatin1(kSomeKey);
    settings.currentVersion = QStringLiteral("1.0.0");
    settings.executable = dir.filePath(QStringLiteral("halvern"));
    Updater updater(settings);
    RecordingEventSink events;

    CommandRegistry packaged;
    UpdaterCommands::registerCommands(packaged, updater, events, InstallKind::PackageManaged);
    const CommandReply refused = call(packaged, command, QJsonObject{{QStringLiteral("rid"), 1}});
    QVERIFY(!refused.ok);
    QCOMPARE(refused.error, InstallKinds::refusal());

    // A self-updating program goes on to the handle (unknown here), which shows the refusal is the install kind's.
    CommandRegistry self;
    UpdaterCommands::registerCommands(self, updater, events, InstallKind::SelfUpdating);
    const CommandReply other = call(self, command, QJsonObject{{QStringLiteral("rid"), 1}});
    QVERIFY(!other.ok);
    QVERIFY2(other.error != InstallKinds::refusal(), qPrintable(other.error));
}

void TestInstallKind::check_saysWhichKind_data()
{
    QTest::addColumn<bool>("packageManaged");
    QTest::newRow("package") << true;
    QTest::newRow("self") << false;
}

void TestInstallKind::check_saysWhichKind()
{
    QFETCH(bool, packageManaged);
    RawHttpServer server;
    QVERIFY(server.listen());
    const QByteArray manifest =
        QJsonDocument(
            QJsonObject{{QStringLiteral("version"), QStringLiteral("1.1.0")},
                        {QStringLiteral("platforms"),
                         QJsonObject{{UpdateManifest::currentPlatform(),
                                      QJsonObject{{QStringLiteral("url"), server.url(QStringLiteral("/p")).toString()},
                                                  {QStringLiteral("signature"), QStringLiteral("x")}}}}}})
            .toJson();
    server.respondWith(RawResponse()
                           .send(RawResponse::head(200, "OK",
                                                   {"Content-Type: application/json",
                                                    "Content-Length: " + QByteArray::number(manifest.size())}) +
                                 manifest)
                           .close());
    QTemporaryDir dir;
    UpdaterSettings settings;
    settings.manifestUrl = server.url(QStringLiteral("/manifest.json")).toString();
    settings.publicKey = QString::fromLatin1(kSomeKey);
    settings.currentVersion = QStringLiteral("1.0.0");
    settings.executable = dir.filePath(QStringLiteral("halvern"));
    Updater updater(settings);
    RecordingEventSink events;
    CommandRegistry registry;
    UpdaterCommands::registerCommands(registry, updater, events,
                                      packageManaged ? InstallKind::PackageManaged : InstallKind::SelfUpdating);

    const CommandReply reply = call(registry, QStringLiteral("updater|check"), {});
    QVERIFY2(reply.ok, qPrintable(reply.error));
    const QJsonObject offer = reply.value.toObject();
    QCOMPARE(offer.value(QStringLiteral("version")).toString(), QStringLiteral("1.1.0"));
    QCOMPARE(offer.value(QStringLiteral("installKind")).toString(),
             packageManaged ? QStringLiteral("package") : QStringLiteral("self"));
}

QTEST_MAIN(TestInstallKind)
#include "tst_install_kind.moc"
