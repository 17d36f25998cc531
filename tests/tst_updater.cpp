// The updater: minisign signatures (and agreement with the stock minisign tool), version order, the manifest,
// the atomic replacement of the program with its roll-back, and check → download → install over real loopback
// HTTP, where nothing but a verified file may ever take the program's place.

#include "RawHttpServer.h"
#include "MinisignWriter.h"
#include "updater/Minisign.h"
#include "updater/UpdateInstaller.h"
#include "updater/Updater.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <map>
#include <memory>

namespace {

// Converts between Qt byte arrays and the std::string that the MinisignWriter helpers take and
// return.
std::string str(const QByteArray& b)
{
    return b.toStdString();
}

QByteArray bytes(const std::string& s)
{
    return QByteArray::fromStdString(s);
}

// Empty on any open failure, so a missing file compares equal to an empty one.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only when the file opened and every byte was written; Truncate drops longer earlier
// contents.
bool writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
}

// A stand-in program: what counts here is that it is an ELF image and which bytes it holds.
QByteArray program(const char* tag, int size = 200000)
{
    // The four-byte ELF magic comes first, so the installer takes this as a program, unlike the
    // shell script in install_refusesWhatIsNotAProgram.
    QByteArray b("\x7f" "ELF");
    b += tag;
    // Random filler up to size makes two calls with the same tag differ, so a test can tell old
    // from new program by content alone.
    while (b.size() < size)
        b += char(QRandomGenerator::global()->bounded(256));
    return b;
}

// The key setting as a build gets it: the .pub file's text in base64.
QString setting(const MinisignWriter::KeyPair& key)
{
    // Base64 of the whole .pub text, comment line included; publicKeyForms checks this form
    // against the bare ones.
    return QString::fromLatin1(bytes(MinisignWriter::publicKeyFile(key)).toBase64());
}

QString signFile(const MinisignWriter::KeyPair& key, const QByteArray& data, const std::string& comment = "file:x")
{
    // Signs data with the given key and returns the .minisig text; the direct verification tests
    // use this, while downloads use releaseSignature.
    return QString::fromStdString(MinisignWriter::signatureFile(key, str(data), comment));
}

// A release's signature as the manifest carries it: the .minisig text in base64, its trusted comment naming the
// version and platform it was signed for.
QString releaseSignature(const MinisignWriter::KeyPair& key, const QByteArray& data,
                         const std::string& comment = "halvern 1.1.0 linux-x86_64")
{
    // The .minisig text is base64-encoded after signing, the form the manifest's signature field
    // carries.
    return QString::fromLatin1(signFile(key, data, comment).toUtf8().toBase64());
}

// Runs the stock minisign tool; true when it succeeded.
bool runMinisign(const QString& minisign, const QStringList& args)
{
    // Closing stdin makes a prompt read end of file instead of waiting; the tool gets up to 20 s
    // to finish.
    QProcess p;
    p.start(minisign, args);
    p.closeWriteChannel();
    p.waitForFinished(20000);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

std::optional<QString> verify(const QString& keyText, const QString& signatureText, const QByteArray& data)
{
    // A parse error is returned as it is, key before signature; nullopt comes only from a
    // successful finish.
    const auto key = Minisign::parsePublicKey(keyText);
    if (const QString* e = std::get_if<QString>(&key))
        return *e;
    const auto sig = Minisign::parseSignature(signatureText);
    if (const QString* e = std::get_if<QString>(&sig))
        return *e;
    Minisign::Verifier v;
    // In uneven pieces, as a download delivers it.
    for (qsizetype at = 0; at < data.size(); at += 7777)
        v.update(data.mid(at, 7777));
    return v.finish(std::get<Minisign::PublicKey>(key), std::get<Minisign::Signature>(sig));
}

// Replaces line `index` (0-based) of a .minisig text.
QString withLine(const QString& text, int index, const QString& line)
{
    // The text must have more than index lines; splitting on LF keeps any CR, so the other lines
    // keep their endings.
    QStringList lines = text.split(QLatin1Char('\n'));
    lines[index] = line;
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// The tests share two key pairs made once; most create a fresh Fixture with its own folder, server
// and updater.
class TestUpdater : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void signature_data();
    void signature();
    void publicKeyForms_data();
    void publicKeyForms();
    void agreesWithStockMinisign();

    void install_replacesAtomicallyAndConfirmsOnFirstStart();
    void install_rollsBackWhenTheUpdateNeverConfirmed();
    void install_refusesWhatIsNotAProgram();

    void check_offersOnlyNewerVersions_data();
    void check_offersOnlyNewerVersions();
    void download_reportsProgressThenInstalls();
    void check_failsClosedWithoutARunningVersion_data();
    void check_failsClosedWithoutARunningVersion();
    void check_refusesAManifestAddressThatIsNotHttps_data();
    void check_refusesAManifestAddressThatIsNotHttps();
    void check_reportsWhatWentWrongWithTheManifest_data();
    void check_reportsWhatWentWrongWithTheManifest();
    void download_refusesBadPayloads_data();
    void download_refusesBadPayloads();
    void download_acceptsAReleaseSignedWithStockMinisign();
    void quittingMidDownload_leavesNothingBehind();
    void verifiedDownload_isKeptForTheNextStart_data();
    void verifiedDownload_isKeptForTheNextStart();

private:
    // Members are destroyed in reverse order, so the updater goes before the server and the
    // temporary dir, and files it removes on destruction still exist then.
    struct Fixture
    {
        QTemporaryDir dir;
        RawHttpServer server;
        QString executable;
        QByteArray installed = program("old");
        UpdaterSettings settings;
        std::unique_ptr<Updater> updater;
    };
    // Defaults to a running version of 1.0.0 and our own key's setting.
    std::unique_ptr<Fixture> fixture(const QString& currentVersion = QStringLiteral("1.0.0"),
                                     const QString& publicKey = QString());
    /// The fixture's updater again, with `change` applied to its settings.
    static void adjust(Fixture& f, const std::function<void(UpdaterSettings&)>& change);
    static QByteArray manifestJson(const QString& version, const QString& url, const QString& sig);
    // One complete response with a matching Content-Length, after which the connection closes.
    static RawResponse ok(const QByteArray& body, const QByteArray& type = "application/octet-stream");
    // One check, waited for: nothing when the updater never answered, so a caller cannot mistake silence for "no
    // update" (every caller verifies the answer came).
    std::optional<Updater::CheckResult> checkNow(Updater& updater);

    // Generated once in initTestCase and shared by every test; the second pair signs what our key
    // must reject.
    MinisignWriter::KeyPair m_key;
    MinisignWriter::KeyPair m_otherKey;
};

// Runs once before all tests, so key generation is paid for only once.
void TestUpdater::initTestCase()
{
    m_key = MinisignWriter::generate();
    m_otherKey = MinisignWriter::generate();
}

// Runs before each test function, so the warning check is armed for every one of them.
void TestUpdater::init()
{
    // The network stack says so when a reply is ended from inside its own signal in a way it does not expect: its
    // state is then inconsistent, which once showed as a corrupted heap in a later case.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("QNetworkReply.*Internal problem")));
}

// ---- signatures -------------------------------------------------------------------------------------------------

void TestUpdater::signature_data()
{
    // The error column holds a substring the verifier's message must contain.
    QTest::addColumn<QString>("signatureText");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("error"); // empty: accepted

    // 50000 bytes, large enough that verify feeds it in several pieces.
    const QByteArray data = program("payload", 50000);
    const QString good = signFile(m_key, data, "timestamp:1765900000\tfile:halvern\thashed");
    QByteArray tampered = data;
    // XOR with 1 flips the lowest bit of one byte mid-file, the smallest change the check must
    // catch.
    tampered[25000] = char(tampered[25000] ^ 1);

    QTest::newRow("good") << good << data << QString();
    QTest::newRow("good, as base64 of the file (the manifest's form)")
        << QString::fromLatin1(good.toUtf8().toBase64()) << data << QString();
    // The same text with CR LF line ends must still be accepted.
    QTest::newRow("good, with CR LF line ends") << QString(good).replace(QLatin1String("\n"), QLatin1String("\r\n"))
                                                 << data << QString();
    // A zero-length file still has a valid signature.
    QTest::newRow("empty file") << signFile(m_key, QByteArray()) << QByteArray() << QString();
    QTest::newRow("one byte changed") << good << tampered << QStringLiteral("does not match");
    QTest::newRow("one byte missing") << good << data.left(data.size() - 1) << QStringLiteral("does not match");
    // The key id differs from ours, so the verifier must name the wrong key rather than report a
    // mismatch.
    QTest::newRow("signed with another key") << signFile(m_otherKey, data) << data
                                              << QStringLiteral("signed with another key");
    // The other key's signature under our key id: the id matches, the signature does not.
    {
        QString forged = signFile(m_otherKey, data);
        QByteArray line = QByteArray::fromBase64(forged.split(QLatin1Char('\n'))[1].toLatin1());
        line.replace(2, 8, QByteArray(reinterpret_cast<const char*>(m_key.keyId.data()), 8));
        QTest::newRow("another key's signature under our key id")
            << withLine(forged, 1, QString::fromLatin1(line.toBase64())) << data << QStringLiteral("does not match");
    }
    QTest::newRow("trusted comment changed")
        << withLine(good, 2, QStringLiteral("trusted comment: timestamp:1765900000\tfile:halvern-9.9.9\thashed")) << data
        << QStringLiteral("trusted comment has been altered");
    // Tabs and non-ASCII text must pass through unchanged into what the global signature covers.
    QTest::newRow("trusted comment with tabs and non-ASCII text")
        << signFile(m_key, data, "file:halvérn\tnotes:ünïcode ✓") << data << QString();
    QTest::newRow("empty trusted comment") << signFile(m_key, data, "") << data << QString();
    QTest::newRow("trusted comment line missing")
        << withLine(good, 2, QStringLiteral("untrusted comment: nothing")) << data << QStringLiteral("no trusted comment");
    // Four base64 characters decode to three bytes, far too few for a global signature.
    QTest::newRow("global signature cut short") << withLine(good, 3, QStringLiteral("AAAA")) << data
                                                 << QStringLiteral("not signed");
    {
        QByteArray line = QByteArray::fromBase64(good.split(QLatin1Char('\n'))[1].toLatin1());
        // Byte 1 is the second algorithm byte; lowercasing it gives the legacy tag, which the
        // verifier refuses.
        line[1] = 'd'; // "Ed": the whole file signed without a prehash
        QTest::newRow("legacy, not prehashed") << withLine(good, 1, QString::fromLatin1(line.toBase64())) << data
                                               << QStringLiteral("not prehashed");
    }
    // "!" is not a base64 character, so the signature line cannot be decoded.
    QTest::newRow("not base64") << withLine(good, 1, QStringLiteral("RUQ!!!")) << data << QStringLiteral("minisign format");
    // A lone signature line lacks the comment lines the format requires.
    QTest::newRow("only the signature line") << good.split(QLatin1Char('\n'))[1] << data
                                             << QStringLiteral("minisign format");
    QTest::newRow("empty") << QString() << data << QStringLiteral("minisign format");
}

void TestUpdater::signature()
{
    // An accepted row needs an empty result; any other row needs a message containing the expected
    // words, and a failure prints the actual message or "accepted".
    QFETCH(QString, signatureText);
    QFETCH(QByteArray, data);
    QFETCH(QString, error);
    const auto result = verify(setting(m_key), signatureText, data);
    if (error.isEmpty())
        QVERIFY2(!result, qPrintable(result.value_or(QString())));
    else
        QVERIFY2(result && result->contains(error), qPrintable(result.value_or(QStringLiteral("accepted"))));
}

void TestUpdater::publicKeyForms_data()
{
    // The same key arrives in three accepted forms: base64 of the .pub file, the .pub text, and
    // its second line alone.
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("accepted");
    const QString file = QString::fromStdString(MinisignWriter::publicKeyFile(m_key));
    QTest::newRow("build setting: base64 of the .pub file") << setting(m_key) << true;
    QTest::newRow(".pub file text") << file << true;
    QTest::newRow("bare key line") << file.split(QLatin1Char('\n'))[1] << true;
    QTest::newRow("empty") << QString() << false;
    // The first 40 characters of the key line are too few to hold the key.
    QTest::newRow("key line cut short") << file.split(QLatin1Char('\n'))[1].left(40) << false;
    // Signature text, though valid minisign, must not be taken for a key.
    QTest::newRow("a signature instead of a key") << signFile(m_key, "x") << false;
}

void TestUpdater::publicKeyForms()
{
    QFETCH(QString, key);
    QFETCH(bool, accepted);
    QCOMPARE(setting(m_key).size(), 152); // the size the build setting has
    const auto parsed = Minisign::parsePublicKey(key);
    QCOMPARE(std::holds_alternative<Minisign::PublicKey>(parsed), accepted);
    // An accepted form must yield exactly the generated public key, not merely some key.
    if (accepted)
        QVERIFY(std::get<Minisign::PublicKey>(parsed).key == m_key.publicKey);
}

void TestUpdater::agreesWithStockMinisign()
{
    // Skipped rather than failed when the tool is missing, so the suite still runs without it.
    const QString minisign = QStandardPaths::findExecutable(QStringLiteral("minisign"));
    if (minisign.isEmpty())
        QSKIP("the minisign tool is not installed");
    QTemporaryDir dir;
    const QString payload = dir.filePath(QStringLiteral("halvern"));
    const QByteArray data = program("release");
    QVERIFY(writeFile(payload, data));
    const auto run = [&](const QStringList& args) { return runMinisign(minisign, args); };

    // A release signed with the stock tool passes our check.
    const QString pub = dir.filePath(QStringLiteral("release.pub"));
    const QString sec = dir.filePath(QStringLiteral("release.key"));
    // -G makes a key pair and -W leaves the secret key without a password, so the closed stdin in
    // runMinisign causes no hanging prompt; -p and -s name the two files.
    QVERIFY(run({QStringLiteral("-G"), QStringLiteral("-W"), QStringLiteral("-p"), pub, QStringLiteral("-s"), sec}));
    // -S signs the file named by -m, writing a .minisig beside it, with -t as the trusted comment.
    QVERIFY(run({QStringLiteral("-S"), QStringLiteral("-s"), sec, QStringLiteral("-m"), payload, QStringLiteral("-t"),
                 QStringLiteral("Halvern release")}));
    // Base64 of the stock .pub file puts the key in the same form as the build setting.
    const QString releaseKey = QString::fromLatin1(readAll(pub).toBase64());
    const QString releaseSig = QString::fromUtf8(readAll(payload + QStringLiteral(".minisig")));
    QCOMPARE(verify(releaseKey, releaseSig, data), std::nullopt);
    // One extra byte appended must make the same signature fail.
    QVERIFY(verify(releaseKey, releaseSig, data + "x"));

    // What our tool writes (the development key, its signatures) passes `minisign -V`, and the stock tool can sign
    // with our key file.
    QVERIFY(writeFile(pub, bytes(MinisignWriter::publicKeyFile(m_key))));
    QVERIFY(writeFile(payload + QStringLiteral(".minisig"), signFile(m_key, data).toUtf8()));
    QVERIFY(run({QStringLiteral("-V"), QStringLiteral("-p"), pub, QStringLiteral("-m"), payload}));
    // The stock tool must read our secret key file; its new .minisig replaces ours and must still
    // verify against our key setting.
    QVERIFY(writeFile(sec, bytes(MinisignWriter::secretKeyFile(m_key))));
    QVERIFY(run({QStringLiteral("-S"), QStringLiteral("-s"), sec, QStringLiteral("-m"), payload}));
    QCOMPARE(verify(setting(m_key), QString::fromUtf8(readAll(payload + QStringLiteral(".minisig"))), data),
             std::nullopt);
}

// ---- versions and the manifest --------------------------------------------------------------------------------

// ---- install and roll-back --------------------------------------------------------------------------------------

void TestUpdater::install_replacesAtomicallyAndConfirmsOnFirstStart()
{
    QTemporaryDir dir;
    const QString exe = dir.filePath(QStringLiteral("halvern"));
    const QByteArray oldProgram = program("old");
    const QByteArray newProgram = program("new");
    QVERIFY(writeFile(exe, oldProgram));
    // The old program carries group read and run bits, so the test can see whether the run bit
    // reaches the new program.
    QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                   QFile::ExeGroup);
    const QString staged = UpdateInstaller::stagingPath(exe, 1);
    QVERIFY(writeFile(staged, newProgram));

    // An installed program's folder is readable by everyone who may run the program.
    const auto folder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                        QFile::ReadOther | QFile::ExeOther;
    // Set explicitly so the test can check that install leaves the folder's mode as it found it.
    QVERIFY(QFile::setPermissions(dir.path(), folder));

    QCOMPARE(UpdateInstaller::install(staged, exe, QStringLiteral("1.1.0")), std::nullopt);
    // The User flags describe the current user's access, so they are masked out and only owner,
    // group and other bits are compared.
    QCOMPARE(QFile::permissions(dir.path()) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), folder);
    QCOMPARE(readAll(exe), newProgram);
    QVERIFY(QFileInfo(exe).isExecutable());
    // The group run bit of the old program has to carry over to the new one.
    QVERIFY(QFile::permissions(exe) & QFile::ExeGroup);
    QVERIFY(!QFile::exists(staged));
    // The old program is kept at previousPath, the copy a roll-back restores.
    QCOMPARE(readAll(UpdateInstaller::previousPath(exe)), oldProgram);

    // The first start of the new version keeps the previous program until it confirms; then it goes.
    QCOMPARE(UpdateInstaller::atStart(exe, QStringLiteral("1.1.0")), UpdateInstaller::StartOutcome::FirstStartOfUpdate);
    // countStart records that the new program got past start-up, yet the previous program stays
    // until confirmation.
    UpdateInstaller::countStart(exe);
    QVERIFY(QFile::exists(UpdateInstaller::previousPath(exe)));
    // Only confirmation removes the previous program, after which start is normal.
    UpdateInstaller::confirmStarted(exe);
    QVERIFY(!QFile::exists(UpdateInstaller::previousPath(exe)));
    QCOMPARE(UpdateInstaller::atStart(exe, QStringLiteral("1.1.0")), UpdateInstaller::StartOutcome::Normal);
    QCOMPARE(readAll(exe), newProgram);
}

void TestUpdater::install_rollsBackWhenTheUpdateNeverConfirmed()
{
    // A start that was counted but never confirmed brings the old program back on the following
    // start.
    QTemporaryDir dir;
    const QString exe = dir.filePath(QStringLiteral("halvern"));
    const QByteArray oldProgram = program("old");
    QVERIFY(writeFile(exe, oldProgram));
    const QString staged = UpdateInstaller::stagingPath(exe, 1);
    const QByteArray update = program("broken");
    QVERIFY(writeFile(staged, update));
    QCOMPARE(UpdateInstaller::install(staged, exe, QStringLiteral("1.1.0")), std::nullopt);

    // Killed twice while still starting (a logout at login): not counted, the update is tried again.
    QCOMPARE(UpdateInstaller::atStart(exe, QStringLiteral("1.1.0")), UpdateInstaller::StartOutcome::FirstStartOfUpdate);
    QCOMPARE(UpdateInstaller::atStart(exe, QStringLiteral("1.1.0")), UpdateInstaller::StartOutcome::FirstStartOfUpdate);
    // Starts that were never counted leave both the update and the kept previous program in place.
    QVERIFY(QFile::exists(UpdateInstaller::previousPath(exe)));
    QCOMPARE(readAll(exe), update);
    // Then one got past set-up and died before it confirmed: the next start takes the update back.
    UpdateInstaller::countStart(exe);
    // One counted, unconfirmed start is enough for the next start to restore the old program.
    QCOMPARE(UpdateInstaller::atStart(exe, QStringLiteral("1.1.0")), UpdateInstaller::StartOutcome::RolledBack);
    QCOMPARE(readAll(exe), oldProgram);
    QVERIFY(!QFile::exists(UpdateInstaller::previousPath(exe)));
    // Both the previous copy and the marker are gone, so nothing is left that could trigger
    // another roll-back.
    QVERIFY(!QFile::exists(UpdateInstaller::markerPath(exe)));
    // The restored program is not the version the marker spoke of, and starts normally.
    QCOMPARE(UpdateInstaller::atStart(exe, QStringLiteral("1.0.0")), UpdateInstaller::StartOutcome::Normal);
}

void TestUpdater::install_refusesWhatIsNotAProgram()
{
    // A text script without the ELF header is refused, leaving the program, previous copy and
    // marker as though install had never run.
    QTemporaryDir dir;
    const QString exe = dir.filePath(QStringLiteral("halvern"));
    const QByteArray oldProgram = program("old");
    QVERIFY(writeFile(exe, oldProgram));
    const QString staged = UpdateInstaller::stagingPath(exe, 1);
    QVERIFY(writeFile(staged, "#!/bin/sh\necho not really a build\n"));
    const auto error = UpdateInstaller::install(staged, exe, QStringLiteral("1.1.0"));
    QVERIFY(error && error->contains(QLatin1String("not a program")));
    QCOMPARE(readAll(exe), oldProgram);
    QVERIFY(!QFile::exists(UpdateInstaller::previousPath(exe)));
    QVERIFY(!QFile::exists(UpdateInstaller::markerPath(exe)));
}

// ---- the updater over HTTP --------------------------------------------------------------------------------------

std::unique_ptr<TestUpdater::Fixture> TestUpdater::fixture(const QString& currentVersion, const QString& publicKey)
{
    // Each fixture has its own folder, server, program file and updater, so tests share no files
    // or connections.
    auto f = std::make_unique<Fixture>();
    f->server.listen();
    f->executable = f->dir.filePath(QStringLiteral("halvern"));
    writeFile(f->executable, f->installed);
    QFile::setPermissions(f->executable, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    UpdaterSettings settings;
    // The address is taken from the server after listen(), so listening must come first.
    settings.manifestUrl = f->server.url(QStringLiteral("/manifest.json")).toString();
    // An empty publicKey argument selects our own key's setting.
    settings.publicKey = publicKey.isEmpty() ? setting(m_key) : publicKey;
    settings.currentVersion = currentVersion;
    settings.executable = f->executable;
    // Must match the platform entry in manifestJson and the platform named in release signatures.
    settings.platform = QStringLiteral("linux-x86_64");
    // 5 s per transfer; the stall tests lower it to 500 ms through adjust.
    settings.transferTimeoutMs = 5000;
    // f->settings keeps these first values; adjust never updates it, and verifiedDownload builds
    // its second updater from it.
    f->settings = settings;
    f->updater = std::make_unique<Updater>(settings);
    return f;
}

void TestUpdater::adjust(Fixture& f, const std::function<void(UpdaterSettings&)>& change)
{
    // Starts from the current updater's settings, so successive adjusts add up; the old updater is
    // destroyed when replaced.
    UpdaterSettings settings = f.updater->settings();
    change(settings);
    f.updater = std::make_unique<Updater>(settings);
}

QByteArray TestUpdater::manifestJson(const QString& version, const QString& url, const QString& sig)
{
    // A manifest with one version and a single linux-x86_64 entry holding the payload address and
    // the signature text.
    return QJsonDocument(QJsonObject{{QStringLiteral("version"), version},
                                     {QStringLiteral("platforms"),
                                      QJsonObject{{QStringLiteral("linux-x86_64"),
                                                   QJsonObject{{QStringLiteral("url"), url},
                                                               {QStringLiteral("signature"), sig}}}}}})
        .toJson();
}

RawResponse TestUpdater::ok(const QByteArray& body, const QByteArray& type)
{
    // Content-Length equals the body size, so the client knows where the body ends even before the
    // close.
    return RawResponse()
        .send(RawResponse::head(200, "OK", {"Content-Type: " + type, "Content-Length: " + QByteArray::number(body.size())}) +
              body)
        .close();
}

std::optional<Updater::CheckResult> TestUpdater::checkNow(Updater& updater)
{
    // Waits up to 10 s; if the callback never fires, result stays empty and the caller gets
    // nullopt.
    std::optional<Updater::CheckResult> result;
    updater.check([&](const Updater::CheckResult& r) { result = r; });
    QTest::qWaitFor([&] { return result.has_value(); }, 10000);
    return result;
}

void TestUpdater::check_offersOnlyNewerVersions_data()
{
    QTest::addColumn<QString>("offered");
    QTest::addColumn<bool>("isUpdate");
    // Only a strictly higher version counts; 1.0.0-rc.1 is a pre-release and ranks below the
    // running 1.0.0, so it is no update either.
    QTest::newRow("newer") << "1.0.1" << true;
    QTest::newRow("same") << "1.0.0" << false;
    QTest::newRow("older") << "0.9.9" << false;
    QTest::newRow("pre-release of the same version") << "1.0.0-rc.1" << false;
}

void TestUpdater::check_offersOnlyNewerVersions()
{
    QFETCH(QString, offered);
    QFETCH(bool, isUpdate);
    auto f = fixture();
    // The signature field is not valid minisign text here, and the passing rows show a check does
    // not reject it.
    f->server.respondWith(ok(manifestJson(offered, f->server.url(QStringLiteral("/p")).toString(), QStringLiteral("x")),
                             "application/json"));
    const auto checked = checkNow(*f->updater);
    QVERIFY2(checked, "the check did not answer");
    const auto offer = checked->offer;
    const QString error = checked->error;
    // Every row must succeed; newer versus not newer is told only by whether an offer came.
    QCOMPARE(error, QString());
    QCOMPARE(offer.has_value(), isUpdate);
    if (offer) {
        QCOMPARE(offer->version, offered);
        QCOMPARE(offer->currentVersion, QStringLiteral("1.0.0"));
    }
}

void TestUpdater::check_failsClosedWithoutARunningVersion_data()
{
    QTest::addColumn<QString>("running");
    QTest::newRow("empty") << "";
    QTest::newRow("not a version") << "dev";
    QTest::newRow("two numbers") << "1.0";
}

// A running version that is not a three-part semantic version makes the check refuse, even for
// 99.0.0, rather than treat the running build as older.
void TestUpdater::check_failsClosedWithoutARunningVersion()
{
    QFETCH(QString, running);
    auto f = fixture(running);
    f->server.respondWith(ok(manifestJson(QStringLiteral("99.0.0"), f->server.url(QStringLiteral("/p")).toString(),
                                          QStringLiteral("x")),
                             "application/json"));
    const auto checked = checkNow(*f->updater);
    QVERIFY2(checked, "the check did not answer");
    const auto offer = checked->offer;
    const QString error = checked->error;
    QVERIFY(!offer);
    QVERIFY2(error.contains(QLatin1String("is not a semantic version")), qPrintable(error));
}

void TestUpdater::check_refusesAManifestAddressThatIsNotHttps_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("plain http") << "http://updates.example.com/manifest.json";
    // The host begins with the loopback digits but is another name, so the https rule cannot rest
    // on a prefix match of the host.
    QTest::newRow("plain http to a name that starts like this computer") << "http://127.0.0.1.example.com/manifest.json";
    QTest::newRow("a local file") << "file:///tmp/manifest.json";
    QTest::newRow("ftp") << "ftp://updates.example.com/manifest.json";
}

void TestUpdater::check_refusesAManifestAddressThatIsNotHttps()
{
    QFETCH(QString, url);
    auto f = fixture();
    // Only the address changes; every other setting stays the fixture's.
    adjust(*f, [&](UpdaterSettings& s) { s.manifestUrl = url; });
    const auto checked = checkNow(*f->updater);
    QVERIFY2(checked, "the check did not answer");
    QVERIFY(!checked->offer);
    QCOMPARE(checked->error, QStringLiteral("the update manifest URL must use https"));
}

void TestUpdater::check_reportsWhatWentWrongWithTheManifest_data()
{
    // Each row pairs a server reply with the exact error text the check must give for it.
    QTest::addColumn<RawResponse>("response");
    QTest::addColumn<QString>("error");
    // Both 500 and 404 report the status number within the same message.
    QTest::newRow("server error") << RawResponse().send(RawResponse::head(500, "Oops", {"Content-Length: 0"})).close()
                                  << "could not check for updates: the update server answered HTTP 500";
    QTest::newRow("no manifest there") << RawResponse().send(RawResponse::head(404, "Not Found", {"Content-Length: 9"}) +
                                                             "not found")
                                                  .close()
                                       << "could not check for updates: the update server answered HTTP 404";
    // Twelve pieces of 256 KiB, 3 MiB of spaces, with no Content-Length and no end, so only a size
    // limit can stop the read.
    QTest::newRow("endless manifest") << RawResponse()
                                             .send(RawResponse::head(200, "OK", {"Content-Type: application/json"}))
                                             .sendPieces(QList<QByteArray>(12, QByteArray(256 * 1024, ' ')), 0)
                                             .waitFor(QStringLiteral("never"))
                                      << "the update manifest is too large";
    // The head and a little, then nothing: the check ends after the transfer timeout, and says why.
    QTest::newRow("stalled manifest") << RawResponse()
                                             .send(RawResponse::head(200, "OK", {"Content-Length: 1000"}) + "{\"version\"")
                                             .waitFor(QStringLiteral("never"))
                                      << "could not check for updates: the update server sent nothing for 500 ms";
    // Followed, a redirect would take the check where the address itself could never point.
    QTest::newRow("redirect to plain http elsewhere")
        << RawResponse()
               .send(RawResponse::head(302, "Found",
                                       {"Location: http://updates.invalid/manifest.json", "Content-Length: 0"}))
               .close()
        << "could not check for updates: the update server redirected to an address that is not https: "
           "http://updates.invalid/manifest.json";
}

void TestUpdater::check_reportsWhatWentWrongWithTheManifest()
{
    QFETCH(RawResponse, response);
    QFETCH(QString, error);
    auto f = fixture();
    // 500 ms makes the stalled row end quickly and is the figure its message quotes.
    adjust(*f, [](UpdaterSettings& s) { s.transferTimeoutMs = 500; });
    f->server.respondWith(response);
    const auto checked = checkNow(*f->updater);
    QVERIFY2(checked, "the check did not answer");
    QVERIFY(!checked->offer);
    QCOMPARE(checked->error, error);
}

void TestUpdater::download_reportsProgressThenInstalls()
{
    auto f = fixture();
    const QByteArray payload = program("new", 300000);
    const QString sig = releaseSignature(m_key, payload);
    // One handler serves both requests, told apart by the request line.
    f->server.setHandler([&](const QByteArray& head) {
        if (head.startsWith("GET /manifest.json"))
            return ok(manifestJson(QStringLiteral("1.1.0"), f->server.url(QStringLiteral("/payload")).toString(), sig));
        // In pieces, so progress arrives more than once.
        RawResponse r;
        r.send(RawResponse::head(200, "OK", {"Content-Length: " + QByteArray::number(payload.size())}));
        // 300000 bytes in steps of 100000 makes three writes 30 ms apart, so data reaches the
        // client in separate reads.
        for (qsizetype at = 0; at < payload.size(); at += 100000)
            r.send(payload.mid(at, 100000)).pause(30);
        return r.close();
    });
    const auto checked = checkNow(*f->updater);
    QVERIFY2(checked, "the check did not answer");
    const auto offer = checked->offer;
    QVERIFY(offer);

    QStringList events;
    qint64 total = -1;
    qint64 received = 0;
    // The outer optional is set once the callback fires; the inner one holds the error, empty on
    // success.
    std::optional<std::optional<QString>> result;
    f->updater->download(offer->rid,
                         [&](const QString& event, const QJsonValue& data) {
                             events.append(event);
                             if (event == QLatin1String("Started"))
                                 total = data[QStringLiteral("contentLength")].toInteger(-1);
                             if (event == QLatin1String("Progress"))
                                 received += data[QStringLiteral("chunkLength")].toInteger();
                         },
                         [&](const std::optional<QString>& error) { result = error; });
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 10000);
    QCOMPARE(*result, std::nullopt);
    QCOMPARE(events.first(), QStringLiteral("Started"));
    QCOMPARE(events.last(), QStringLiteral("Finished"));
    QVERIFY(events.count(QStringLiteral("Progress")) >= 2);
    QCOMPARE(total, payload.size());
    QCOMPARE(received, payload.size());
    QCOMPARE(readAll(f->executable), f->installed); // downloading installs nothing

    result.reset();
    // install takes the offer's rid from the same check, after the download has finished.
    f->updater->install(offer->rid, [&](const std::optional<QString>& error) { result = error; });
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 10000);
    QCOMPARE(*result, std::nullopt);
    QCOMPARE(readAll(f->executable), payload);
    // The replaced program is kept at previousPath, as with UpdateInstaller::install.
    QCOMPARE(readAll(UpdateInstaller::previousPath(f->executable)), f->installed);
}

void TestUpdater::download_refusesBadPayloads_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error");
    QTest::newRow("tampered") << "tampered" << "does not match";
    QTest::newRow("signed by another key") << "other-key" << "signed with another key";
    QTest::newRow("stops half-way") << "half" << "the download failed";
    QTest::newRow("signed, but not a program") << "text" << "not a program";
    QTest::newRow("server error") << "500" << "HTTP 500";
    // Good signatures by the release key, but of another release: an old build must never pass as "1.1.0".
    QTest::newRow("signed for an older version") << "older" << "the update's signature is for another version";
    QTest::newRow("signed for another platform") << "platform" << "the update's signature is for another platform";
    QTest::newRow("signed with a comment naming no release") << "no-release"
                                                             << "the update's signature does not name a version";
    QTest::newRow("version with a suffix") << "suffix" << "the update's signature is for another version";
    // The limit is lowered to 1 MiB here.
    QTest::newRow("endless payload") << "endless" << "the update is larger than 1048576 bytes";
    // 2097152 bytes announced is twice the limit, and only 1000 bytes follow, so the refusal has
    // to come from the announced length.
    QTest::newRow("announced larger than the limit") << "announced" << "the update is larger than 1048576 bytes";
    // Half the payload, then silence: the lowered 500 ms timeout ends the download.
    QTest::newRow("stalls half-way") << "stalled" << "the download failed: the update server sent nothing for 500 ms";
}

void TestUpdater::download_refusesBadPayloads()
{
    QFETCH(QString, kind);
    QFETCH(QString, error);
    auto f = fixture();
    adjust(*f, [&](UpdaterSettings& s) {
        // 1 << 20 is 1048576, the figure the size errors quote.
        s.maxDownloadBytes = qint64(1) << 20;
        if (kind == QLatin1String("stalled"))
            s.transferTimeoutMs = 500;
    });
    // The text row's 15 bytes are signed properly, so only the program check can reject them.
    QByteArray payload = kind == QLatin1String("text") ? QByteArray("just some text\n") : program("new", 300000);
    // Trusted comments that misname the release: an older version, another platform, no release at
    // all, and a pre-release suffix; every other kind gets the correct version and platform.
    const std::map<QString, std::string> comments{{QStringLiteral("older"), "halvern 1.0.0 linux-x86_64"},
                                                  {QStringLiteral("platform"), "halvern 1.1.0 linux-aarch64"},
                                                  {QStringLiteral("no-release"), "timestamp:1765900000\tfile:halvern"},
                                                  {QStringLiteral("suffix"), "halvern 1.1.0-rc.1 linux-x86_64"}};
    const auto comment = comments.find(kind);
    const QString sig = releaseSignature(kind == QLatin1String("other-key") ? m_otherKey : m_key, payload,
                                         comment == comments.end() ? "halvern 1.1.0 linux-x86_64" : comment->second);
    // The bit is flipped after signing, so the signature still covers the original bytes.
    if (kind == QLatin1String("tampered"))
        payload[1000] = char(payload[1000] ^ 0x20);
    f->server.setHandler([&](const QByteArray& head) {
        if (head.startsWith("GET /manifest.json"))
            return ok(manifestJson(QStringLiteral("1.1.0"), f->server.url(QStringLiteral("/payload")).toString(), sig));
        if (kind == QLatin1String("500"))
            return RawResponse().send(RawResponse::head(500, "Oops", {"Content-Length: 0"})).close();
        // Eight pieces of 256 KiB, 2 MiB with no length announced, twice the limit.
        if (kind == QLatin1String("endless"))
            return RawResponse()
                .send(RawResponse::head(200, "OK", {}))
                .sendPieces(QList<QByteArray>(8, payload.left(256 * 1024)), 0)
                .waitFor(QStringLiteral("never"));
        if (kind == QLatin1String("announced"))
            return RawResponse()
                .send(RawResponse::head(200, "OK", {"Content-Length: 2097152"}) + payload.left(1000))
                .waitFor(QStringLiteral("never"));
        if (kind == QLatin1String("stalled"))
            return RawResponse()
                .send(RawResponse::head(200, "OK", {"Content-Length: " + QByteArray::number(payload.size())}) +
                      payload.left(payload.size() / 2))
                .waitFor(QStringLiteral("never"));
        // Announces the full length but closes after half, a short body rather than a stall.
        if (kind == QLatin1String("half"))
            return RawResponse()
                .send(RawResponse::head(200, "OK", {"Content-Length: " + QByteArray::number(payload.size())}) +
                      payload.left(payload.size() / 2))
                .pause(50)
                .close();
        // The remaining kinds are served whole with a correct length; their fault lies in the
        // signature or the contents.
        return ok(payload);
    });
    const auto checked = checkNow(*f->updater);
    QVERIFY2(checked, "the check did not answer");
    const auto offer = checked->offer;
    QVERIFY(offer);
    std::optional<std::optional<QString>> result;
    f->updater->download(offer->rid, [](const QString&, const QJsonValue&) {},
                         [&](const std::optional<QString>& e) { result = e; });
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 10000);
    QVERIFY2(result->has_value() && (*result)->contains(error), qPrintable(result->value_or(QStringLiteral("accepted"))));

    // Nothing staged remains, nothing can be installed, and the program is byte for byte what it was.
    QCOMPARE(QDir(f->dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("halvern")});
    result.reset();
    // Installing the refused rid must fail as well, since no verified file stands behind it.
    f->updater->install(offer->rid, [&](const std::optional<QString>& e) { result = e; });
    QTRY_VERIFY(result.has_value());
    QVERIFY(result->has_value());
    QCOMPARE(readAll(f->executable), f->installed);
}

void TestUpdater::download_acceptsAReleaseSignedWithStockMinisign()
{
    // What docs/updates.md tells a release manager to run, end to end through check, download and install.
    const QString minisign = QStandardPaths::findExecutable(QStringLiteral("minisign"));
    if (minisign.isEmpty())
        QSKIP("the minisign tool is not installed");
    QTemporaryDir keys;
    const QString pub = keys.filePath(QStringLiteral("halvern-release.pub"));
    const QString sec = keys.filePath(QStringLiteral("halvern-release.key"));
    const QString file = keys.filePath(QStringLiteral("halvern"));
    const QByteArray payload = program("release", 300000);
    QVERIFY(writeFile(file, payload));
    QVERIFY(runMinisign(minisign, {QStringLiteral("-G"), QStringLiteral("-W"), QStringLiteral("-p"), pub,
                                   QStringLiteral("-s"), sec}));
    QVERIFY(runMinisign(minisign, {QStringLiteral("-S"), QStringLiteral("-s"), sec, QStringLiteral("-m"), file,
                                   QStringLiteral("-t"), QStringLiteral("halvern 1.1.0 linux-x86_64")}));
    const QString sig = QString::fromLatin1(readAll(file + QStringLiteral(".minisig")).toBase64());

    // The fixture is given the stock tool's key, base64 of its .pub file, in place of our own.
    auto f = fixture(QStringLiteral("1.0.0"), QString::fromLatin1(readAll(pub).toBase64()));
    f->server.setHandler([&](const QByteArray& head) {
        if (head.startsWith("GET /manifest.json"))
            return ok(manifestJson(QStringLiteral("1.1.0"), f->server.url(QStringLiteral("/payload")).toString(), sig));
        return ok(payload);
    });
    const auto checked = checkNow(*f->updater);
    QVERIFY2(checked, "the check did not answer");
    const auto offer = checked->offer;
    QVERIFY(offer);
    std::optional<std::optional<QString>> result;
    f->updater->download(offer->rid, [](const QString&, const QJsonValue&) {},
                         [&](const std::optional<QString>& e) { result = e; });
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 10000);
    QCOMPARE(*result, std::nullopt);
    result.reset();
    f->updater->install(offer->rid, [&](const std::optional<QString>& e) { result = e; });
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 10000);
    QCOMPARE(*result, std::nullopt);
    QCOMPARE(readAll(f->executable), payload);
}

void TestUpdater::quittingMidDownload_leavesNothingBehind()
{
    auto f = fixture();
    const QByteArray payload = program("new", 300000);
    const QString sig = releaseSignature(m_key, payload);
    f->server.setHandler([&](const QByteArray& head) {
        if (head.startsWith("GET /manifest.json"))
            return ok(manifestJson(QStringLiteral("1.1.0"), f->server.url(QStringLiteral("/payload")).toString(), sig));
        // Sends the head and 1000 of the 300000 bytes, then holds the connection, so the download
        // stays in progress.
        return RawResponse()
            .send(RawResponse::head(200, "OK", {"Content-Length: " + QByteArray::number(payload.size())}) +
                  payload.left(1000))
            .waitFor(QStringLiteral("never"));
    });
    const auto checked = checkNow(*f->updater);
    QVERIFY2(checked, "the check did not answer");
    const auto offer = checked->offer;
    QVERIFY(offer);
    bool started = false;
    // The first Progress event shows data has reached the partial file.
    f->updater->download(offer->rid, [&](const QString& event, const QJsonValue&) { started |= event == "Progress"; },
                         [](const std::optional<QString>&) {});
    QTRY_VERIFY(started);
    QCOMPARE(QDir(f->dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // the program and the part

    f->updater.reset(); // the program quits
    // Destroying the updater alone must remove the partial file and leave the program untouched.
    QCOMPARE(QDir(f->dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("halvern")});
    QCOMPARE(readAll(f->executable), f->installed);
}

void TestUpdater::verifiedDownload_isKeptForTheNextStart_data()
{
    // Each row is one scenario of a download kept between two runs of the program.
    QTest::addColumn<QString>("between");     // what happens to the kept file between the two runs
    QTest::addColumn<QString>("offered");     // the version the manifest offers at the next start
    QTest::addColumn<int>("payloadRequests"); // over both runs
    // payloadRequests of 1 means only the first run fetched the payload.
    QTest::newRow("untouched: verified again, not downloaded") << "" << "1.1.0" << 1;
    QTest::newRow("altered on disk: downloaded again") << "tamper" << "1.1.0" << 2;
    QTest::newRow("another version offered: the kept file goes") << "" << "1.2.0" << 1;
}

// "Later" puts the install off to the next start: that start must not download the update a second time, yet it
// trusts the file only after checking it again.
void TestUpdater::verifiedDownload_isKeptForTheNextStart()
{
    QFETCH(QString, between);
    QFETCH(QString, offered);
    QFETCH(int, payloadRequests);
    auto f = fixture();
    const QByteArray payload = program("new", 300000);
    const QString sig = releaseSignature(m_key, payload);
    // The handler captures this by reference, so changing it later alters the manifest of the next
    // run.
    QString version = QStringLiteral("1.1.0");
    int requests = 0;
    f->server.setHandler([&](const QByteArray& head) {
        if (head.startsWith("GET /manifest.json"))
            return ok(manifestJson(version, f->server.url(QStringLiteral("/payload")).toString(), sig));
        ++requests;
        return ok(payload);
    });
    // Without an events list it only downloads and returns on success; with one it also installs
    // and returns the install's result. A missing offer or a timeout returns a message, never
    // nullopt.
    auto downloadNow = [&](Updater& updater, QStringList* events = nullptr) -> std::optional<QString> {
        const auto checked = checkNow(updater);
        if (!checked || !checked->offer)
            return QStringLiteral("no offer");
        std::optional<std::optional<QString>> result;
        updater.download(
            checked->offer->rid, [&](const QString& event, const QJsonValue&) { if (events) events->append(event); },
            [&](const std::optional<QString>& e) { result = e; });
        if (!QTest::qWaitFor([&] { return result.has_value(); }, 10000))
            return QStringLiteral("the download never ended");
        if (!*result && !events)
            return std::nullopt;
        if (*result)
            return **result;
        updater.install(checked->offer->rid, [&](const std::optional<QString>& e) { result = e; });
        result.reset();
        if (!QTest::qWaitFor([&] { return result.has_value(); }, 10000))
            return QStringLiteral("the install never ended");
        return *result;
    };
    QCOMPARE(downloadNow(*f->updater), std::nullopt);
    // Where a verified 1.1.0 download waits for the next start.
    const QString kept = UpdateInstaller::keptPath(f->executable, QStringLiteral("1.1.0"));

    f->updater.reset(); // the program quits with the update downloaded
    // The kept file survives the updater's destruction and holds the full payload.
    QCOMPARE(readAll(kept), payload);
    if (between == QLatin1String("tamper")) {
        QByteArray altered = payload;
        // One bit flipped at byte 1000, so the kept file no longer matches its signature.
        altered[1000] = char(altered[1000] ^ 0x20);
        QVERIFY(writeFile(kept, altered));
    }
    version = offered;
    // A new updater built from the first settings stands for the program's next start.
    f->updater = std::make_unique<Updater>(f->settings);
    if (offered != QLatin1String("1.1.0")) {
        // A check offering another version is enough to delete the kept file; nothing is
        // downloaded, so requests stay at one.
        QVERIFY(checkNow(*f->updater));
        QVERIFY(!QFile::exists(kept));
        QCOMPARE(requests, payloadRequests);
        return;
    }
    QStringList events;
    // Started and Finished still arrive when the kept file is reused and nothing is fetched.
    QCOMPARE(downloadNow(*f->updater, &events), std::nullopt);
    QCOMPARE(events.first(), QStringLiteral("Started"));
    QCOMPARE(events.last(), QStringLiteral("Finished"));
    // One request means the kept file was reused; two mean the altered file was rejected and the
    // payload fetched again.
    QCOMPARE(requests, payloadRequests);
    QCOMPARE(readAll(f->executable), payload);
    // Installing uses up the kept file, so none remains afterwards.
    QVERIFY(!QFile::exists(kept));
}

QTEST_MAIN(TestUpdater)
#include "tst_updater.moc"
