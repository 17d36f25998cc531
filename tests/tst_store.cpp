// The key-value store facility: debounced, atomic, pretty-printed saves; malformed files read as empty; store names
// never leave the app data dir; the host's settings read sees what the page wrote, saved or not.

#include "bridge/Capabilities.h"
#include "bridge/CommandRegistry.h"
#include "bridge/Dispatcher.h"
#include "store/KeyValueStore.h"
#include "store/StoreCommands.h"
#include "store/StoreFile.h"
#include "windows/SettingsReader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Returns the whole file, or an empty array when it cannot be opened, so a missing file and an
// empty one compare equal; settingsRead depends on this for its "no file" row.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates or truncates the file and writes the bytes; QVERIFY inside this void helper records a
// failure and returns from the helper only, so the calling test keeps running after it.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// Each slot is one test; a slot ending in _data supplies rows for the slot of the same name
// without that suffix, which QTest then runs once per row.
class TestStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void burstOfChanges_isSavedOnceAfterTheLast();
    void savedFile_isPrettyPrintedAndComplete();
    void malformedOrMissingFile_readsAsEmpty_data();
    void malformedOrMissingFile_readsAsEmpty();
    void storeNames_data();
    void storeNames();
    void pendingChanges_areWrittenWhenTheStoreGoes();
    void manyStoreNames_keepFewOpen();
    void interruptedSaves_areRemovedAtStart();
    void reload_discardsUnsavedChanges();
    void facility_operations();
    void settingsRead_data();
    void settingsRead();
    void settingsRead_seesUnsavedChanges();
};

// Five writes in a row must collapse into one save that comes about 100 ms after the last of them,
// not after the first.
void TestStore::burstOfChanges_isSavedOnceAfterTheLast()
{
    QTemporaryDir dir;
    KeyValueStore store(dir.path());
    StoreFile* file = store.file(QStringLiteral("settings.json"));
    QSignalSpy saved(file, &StoreFile::saved);

    // Restarted after every set, so at the end it measures the time since the fifth change, not
    // since the first.
    QElapsedTimer sinceLast;
    for (int i = 0; i < 5; ++i) {
        file->set(QStringLiteral("n"), i);
        sinceLast.start();
    }
    // Right after the burst nothing is on disk yet: the save is deferred, not done on each set.
    QVERIFY(!QFile::exists(dir.filePath("settings.json")));
    QVERIFY(saved.wait(1000));
    // 95 rather than 100 leaves a few milliseconds of slack for timer granularity.
    QVERIFY2(sinceLast.elapsed() >= 95, "saved before 100 ms had passed since the last change");
    // Another 150 ms gives any second, late save time to reach the spy before it is counted.
    QTest::qWait(150);
    QCOMPARE(saved.count(), 1);
    // The loop ran i from 0 to 4, so the single save must hold the last value, 4.
    QCOMPARE(QJsonDocument::fromJson(readAll(dir.filePath("settings.json"))).object().value("n").toInt(), 4);
}

// A direct save must create the missing folder, write the exact pretty-printed text and leave both
// file and folder closed to group and others.
void TestStore::savedFile_isPrettyPrintedAndComplete()
{
    QTemporaryDir dir;
    // This folder does not exist yet, so the save itself has to create it.
    KeyValueStore store(dir.path() + "/not-yet-there");
    StoreFile* file = store.file(QStringLiteral("session-api.example.com.json"));
    file->set(QStringLiteral("session"), QJsonObject{{"token", "t"}, {"expiresAt", 5}});
    // save() yields nothing on success, which is why its result is negated.
    QVERIFY(!file->save());

    const QByteArray bytes = readAll(dir.path() + "/not-yet-there/session-api.example.com.json");
    // Spelled out byte for byte: four-space indentation, one key per line, a final line feed.
    QCOMPARE(bytes, QByteArray("{\n"
                               "    \"session\": {\n"
                               "        \"expiresAt\": 5,\n"
                               "        \"token\": \"t\"\n"
                               "    }\n"
                               "}\n"));
    // Written through a temporary file and renamed: nothing else is left in the directory.
    QCOMPARE(QDir(dir.path() + "/not-yet-there").entryList(QDir::Files), QStringList{"session-api.example.com.json"});
    // Private to the user, like the folder that holds it.
    QCOMPARE(QFile::permissions(dir.path() + "/not-yet-there/session-api.example.com.json") & 0x0077, 0);
    // 0x0077 covers the group and other bits of QFile::Permissions; zero means neither may read,
    // write or run the folder the save created.
    QCOMPARE(QFile::permissions(dir.path() + "/not-yet-there") & 0x0077, 0);
}

// Every row is a file the store must treat as an empty object: absent, zero bytes, cut-off JSON,
// valid JSON that is not an object, and binary bytes.
void TestStore::malformedOrMissingFile_readsAsEmpty_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("exists");
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("cut off") << QByteArray(R"({"settings": {"a": tr)") << true;
    QTest::newRow("array") << QByteArray("[1,2]") << true;
    // The length 10 is passed because the literal starts with a NUL byte, which would otherwise
    // end the array at zero bytes.
    QTest::newRow("not json") << QByteArray("\x00\xff garbage", 10) << true;
}

void TestStore::malformedOrMissingFile_readsAsEmpty()
{
    QFETCH(QByteArray, contents);
    QFETCH(bool, exists);
    QTemporaryDir dir;
    // The "missing" row skips this, so the store opens with no file at all, unlike "empty", which
    // has a zero-byte file.
    if (exists)
        writeFile(dir.filePath("store.json"), contents);
    KeyValueStore store(dir.path());
    StoreFile* file = store.file(QStringLiteral("store.json"));
    QVERIFY(file->contents().isEmpty());
    // Writing afterwards replaces the bad file with a good one.
    file->set(QStringLiteral("k"), true);
    QVERIFY(!file->save());
    // The saved file holds only the new key: nothing from the bad contents was kept or merged into
    // it.
    QCOMPARE(QJsonDocument::fromJson(readAll(dir.filePath("store.json"))).object(), (QJsonObject{{"k", true}}));
}

// A name is accepted only as one plain file name inside the store folder: dots within a name are
// fine, while separators of either kind, "." and "..", the empty name and reserved names are
// refused.
void TestStore::storeNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("plain") << "settings.json" << true;
    QTest::newRow("host in name") << "session-api.halvern.com.json" << true;
    QTest::newRow("dots inside") << "..settings.json" << true;
    QTest::newRow("parent") << ".." << false;
    QTest::newRow("current") << "." << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("climbs") << "../escape.json" << false;
    QTest::newRow("subdirectory") << "sub/settings.json" << false;
    QTest::newRow("absolute") << "/etc/passwd" << false;
    QTest::newRow("backslash") << "..\\escape.json" << false;
    QTest::newRow("the host's seen notifications") << "seen_notifications.json" << false;
    // Differs from a reserved name only in letter case, so reserved names must be refused whatever
    // their case.
    QTest::newRow("the host's pending clicks, another case") << "Pending_Intents.JSON" << false;
}

// Each name goes through the dispatcher as store|set; a refused name must leave the parent folder
// and the reserved files untouched, and store|entries must refuse it as well.
void TestStore::storeNames()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    QTemporaryDir dir;
    // The store sits in a data subfolder so that "../escape.json" would land in the temporary dir
    // itself, which is where the check below looks for it.
    KeyValueStore store(dir.path() + "/data");
    // Reserved before any command runs, so these two names are refused from the first request on.
    store.reserve({QStringLiteral("seen_notifications.json"), QStringLiteral("pending_intents.json")});
    const QByteArray hostFile = R"({"ids":["n1"]})";
    QVERIFY(QDir().mkpath(dir.path() + "/data"));
    // The reserved files get known contents so that a read-and-rewrite through the store would
    // show as a change.
    for (const char* own : {"/data/seen_notifications.json", "/data/pending_intents.json"}) {
        QFile file(dir.path() + QLatin1String(own));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(hostFile) == hostFile.size());
    }
    CommandRegistry registry;
    StoreCommands::registerCommands(registry, store);
    const Dispatcher dispatcher(registry, CapabilityTable::defaultTable());
    CommandReply reply;
    dispatcher.dispatch(
        {QStringLiteral("store|set"), QStringLiteral("main"), {{"path", name}, {"key", "k"}, {"value", 1}}},
        [&](const CommandReply& r) { reply = r; });
    QCOMPARE(reply.ok, accepted);
    if (!accepted) {
        QVERIFY2(reply.error.startsWith(QStringLiteral("invalid store path `%1`: ").arg(name)), qPrintable(reply.error));
        // Flushing forces any pending save now; without it a wrongly accepted write could still be
        // waiting on its timer when the checks run.
        store.flush();
        QVERIFY(!QFile::exists(dir.filePath("escape.json")));
        // The host's own files are neither read nor written.
        for (const char* own : {"/data/seen_notifications.json", "/data/pending_intents.json"})
            QCOMPARE(readAll(dir.path() + QLatin1String(own)), hostFile);
        // Reading is refused too, so a reserved file's contents cannot reach the page through
        // store|entries.
        dispatcher.dispatch({QStringLiteral("store|entries"), QStringLiteral("main"), {{"path", name}}},
                            [&](const CommandReply& r) { reply = r; });
        QVERIFY(!reply.ok);
    }
}

// Two hundred names each get their own file, yet the store holds at most kMaxOpenFiles of them and
// reads an evicted one back from disk.
void TestStore::manyStoreNames_keepFewOpen()
{
    QTemporaryDir dir;
    KeyValueStore store(dir.path(), 0);
    for (int i = 0; i < 200; ++i) {
        StoreFile* file = store.file(QStringLiteral("page-%1.json").arg(i));
        QVERIFY(file);
        file->set(QStringLiteral("n"), i);
        // The explicit save puts each value on disk before its entry can be dropped; the read of
        // page-3 at the end depends on it having been written.
        file->save();
    }
    QVERIFY2(store.openFiles() <= KeyValueStore::kMaxOpenFiles, qPrintable(QString::number(store.openFiles())));
    // A store let go is read again from its file.
    QCOMPARE(store.file(QStringLiteral("page-3.json"))->get(QStringLiteral("n")).toInt(), 3);
}

// Destroying the store must write changes whose delayed save has not fired yet.
void TestStore::pendingChanges_areWrittenWhenTheStoreGoes()
{
    QTemporaryDir dir;
    {
        KeyValueStore store(dir.path());
        store.file(QStringLiteral("settings.json"))->set(QStringLiteral("settings"), QJsonObject{{"a", 1}});
    } // gone before the 100 ms ran out, as at quit
    // The file holds the change only because the destructor wrote it: no save was called and no
    // event loop ran.
    QCOMPARE(QJsonDocument::fromJson(readAll(dir.filePath("settings.json"))).object().value("settings").toObject(),
             (QJsonObject{{"a", 1}}));
}

// In the cases here, a .json store name followed by a six-character suffix is deleted when the
// store opens, while a five-character suffix, .bak, or a base that is not .json stays.
void TestStore::interruptedSaves_areRemovedAtStart()
{
    QTemporaryDir dir;
    // What a run killed in the middle of a save leaves: QSaveFile's file beside the target, never renamed.
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        QSaveFile file(dir.filePath("settings.json"));
        // Exit code 0 needs every step to succeed, and the parent checks that code, so a child
        // that wrote nothing fails the test instead of passing it.
        if (file.open(QIODevice::WriteOnly) && file.write("{\"half\":") > 0 && file.flush())
            ::_exit(0); // no commit, no destructor: as if killed
        ::_exit(1);
    }
    int status = -1;
    // Waiting for the child makes sure its file is in place before the store is created.
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Where the file system offers anonymous files the kill leaves nothing; these are what it leaves elsewhere.
    writeFile(dir.filePath("session-127-0-0-1-4010.json.aB3xY9"), "{\"session\":{\"deviceToken\":\"d\"");
    writeFile(dir.filePath("settings.json.Q1w2E3"), "{");
    // Files of the store and names that only look close stay.
    writeFile(dir.filePath("settings.json"), "{}");
    writeFile(dir.filePath("notes.txt.aB3xY9"), "x");
    writeFile(dir.filePath("settings.json.bak"), "x");
    // A five-character suffix, one short of the six that the leftovers above carry.
    writeFile(dir.filePath("settings.json.abc12"), "x");

    // Constructing the store is the only step taken: the cleanup happens at start, not at the
    // first access.
    KeyValueStore store(dir.path());
    QStringList left = QDir(dir.path()).entryList(QDir::Files);
    left.sort();
    // Whatever the child's QSaveFile left beside settings.json is absent from this list as well,
    // so it must have been removed too.
    QCOMPARE(left, (QStringList{"notes.txt.aB3xY9", "settings.json", "settings.json.abc12", "settings.json.bak"}));
}

// reload() drops the in-memory change together with the save it had scheduled.
void TestStore::reload_discardsUnsavedChanges()
{
    QTemporaryDir dir;
    writeFile(dir.filePath("s.json"), R"({"kept": 1})");
    KeyValueStore store(dir.path());
    StoreFile* file = store.file(QStringLiteral("s.json"));
    file->set(QStringLiteral("dropped"), 2);
    file->reload();
    QCOMPARE(file->contents(), (QJsonObject{{"kept", 1}}));
    QSignalSpy saved(file, &StoreFile::saved);
    // 250 ms is well past the 100 ms delay, so a save still pending would have fired by now.
    QVERIFY(!saved.wait(250)); // the pending save was cancelled too
}

// Every store operation goes through the dispatcher on one file, and the replies are checked as
// JSON, the form a caller receives them in.
void TestStore::facility_operations()
{
    QTemporaryDir dir;
    KeyValueStore store(dir.path());
    CommandRegistry registry;
    StoreCommands::registerCommands(registry, store);
    const Dispatcher dispatcher(registry, CapabilityTable::defaultTable());
    // Adds the path to each call and starts from a failure reply, so a command that never calls
    // back reads as failed rather than as an empty success.
    const auto call = [&](const char* op, QJsonObject args) {
        args.insert("path", "s.json");
        CommandReply reply = CommandReply::failure("no reply");
        dispatcher.dispatch({QStringLiteral("store|") + op, QStringLiteral("widget"), args},
                            [&](const CommandReply& r) { reply = r; });
        return reply;
    };

    // A key that was never set reads as JSON null.
    QCOMPARE(call("get", {{"key", "a"}}).value, QJsonValue(QJsonValue::Null));
    QVERIFY(call("set", {{"key", "a"}, {"value", QJsonArray{1, "two"}}}).ok);
    // Storing null still creates the key, which the has, keys and length checks below count.
    QVERIFY(call("set", {{"key", "b"}, {"value", QJsonValue::Null}}).ok);
    QCOMPARE(call("get", {{"key", "a"}}).value, QJsonValue(QJsonArray{1, "two"}));
    QCOMPARE(call("has", {{"key", "b"}}).value, QJsonValue(true));
    QCOMPARE(call("keys", {}).value, QJsonValue(QJsonArray{"a", "b"}));
    QCOMPARE(call("length", {}).value, QJsonValue(2));
    QCOMPARE(call("entries", {}).value,
             QJsonValue(QJsonArray{QJsonArray{"a", QJsonArray{1, "two"}}, QJsonArray{"b", QJsonValue::Null}}));
    // delete reports whether the key was there: true the first time, false once it is gone.
    QCOMPARE(call("delete", {{"key", "a"}}).value, QJsonValue(true));
    QCOMPARE(call("delete", {{"key", "a"}}).value, QJsonValue(false));
    QCOMPARE(call("values", {}).value, QJsonValue(QJsonArray{QJsonValue::Null}));
    // After this save the file holds only b, with null as its value.
    QVERIFY(call("save", {}).ok);
    QVERIFY(call("clear", {}).ok);
    QCOMPARE(call("length", {}).value, QJsonValue(0));
    // reload reads that saved file back, so the clear, made only in memory, is undone and b
    // returns.
    QVERIFY(call("reload", {}).ok);
    QCOMPARE(call("keys", {}).value, QJsonValue(QJsonArray{"b"}));

    // A set without a value is refused with an error naming the missing argument and the command.
    const CommandReply missingValue = call("set", {{"key", "a"}});
    QCOMPARE(
        missingValue.error,
        QStringLiteral("invalid args `value` for command `store|set`: command store|set missing required key value"));
}

// Capture protection stays on unless the settings object holds the field as the JSON boolean
// false; every absent, malformed or mistyped form reads as true.
void TestStore::settingsRead_data()
{
    QTest::addColumn<QByteArray>("file"); // empty: no file
    QTest::addColumn<bool>("protect");
    QTest::newRow("no file") << QByteArray() << true;
    QTest::newRow("malformed file") << QByteArray("{\"settings\":") << true;
    QTest::newRow("no settings key") << QByteArray(R"({"other": {"widgetScreenCaptureProtection": false}})") << true;
    QTest::newRow("settings not an object") << QByteArray(R"({"settings": false})") << true;
    QTest::newRow("field missing") << QByteArray(R"({"settings": {"screenCaptureProtection": false}})") << true;
    QTest::newRow("field is a string") << QByteArray(R"({"settings": {"widgetScreenCaptureProtection": "false"}})")
                                       << true;
    QTest::newRow("field is null") << QByteArray(R"({"settings": {"widgetScreenCaptureProtection": null}})") << true;
    QTest::newRow("field true") << QByteArray(R"({"settings": {"widgetScreenCaptureProtection": true}})") << true;
    QTest::newRow("field false") << QByteArray(R"({"settings": {"widgetScreenCaptureProtection": false}})") << false;
}

// The reader gets the setting through the store, and the file must come out byte for byte as it
// went in.
void TestStore::settingsRead()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, protect);
    QTemporaryDir dir;
    // An empty row writes no file.
    if (!file.isEmpty())
        writeFile(dir.filePath("settings.json"), file);
    KeyValueStore store(dir.path());
    QCOMPARE(SettingsReader::widgetCaptureProtection(store), protect);
    // The host only reads: nothing is written back.
    store.flush();
    // For the "no file" row both sides are empty, since readAll returns an empty array for a
    // missing file, so this also shows no file was created.
    QCOMPARE(readAll(dir.filePath("settings.json")), file);
}

// The reader sees a change still held in memory: nothing is on disk yet, yet the value read is
// false.
void TestStore::settingsRead_seesUnsavedChanges()
{
    QTemporaryDir dir;
    KeyValueStore store(dir.path());
    store.file(QStringLiteral("settings.json"))
        ->set(QStringLiteral("settings"), QJsonObject{{"widgetScreenCaptureProtection", false}});
    QVERIFY(!QFile::exists(dir.filePath("settings.json")));
    QCOMPARE(SettingsReader::widgetCaptureProtection(store), false);
}

QTEST_MAIN(TestStore)
#include "tst_store.moc"
