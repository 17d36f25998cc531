// Recording downloads: the names a file gets in the Downloads folder (untrusted names from the server and the
// page), and saving over real loopback HTTP, where a broken or refused download leaves nothing behind, nothing
// already in the folder is replaced or written through, and only media from the allowed origins is saved.

#include "RawHttpServer.h"
#include "RecordingEventSink.h"
#include "bridge/CommandRegistry.h"
#include "downloads/DownloadCommands.h"
#include "downloads/DownloadName.h"
#include "downloads/RecordingDownloader.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A file that cannot be opened reads as an empty array, so a missing file never equals a non-empty
// body.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Random bytes from 0 to 255 make the byte-for-byte checks fail on any change to the content, such
// as a text-mode conversion or truncation.
QByteArray noise(int size)
{
    QByteArray b(size, Qt::Uninitialized);
    for (char& c : b)
        c = char(QRandomGenerator::global()->bounded(256));
    return b;
}

QString origin(const RawHttpServer& server)
{
    return QStringLiteral("http://127.0.0.1:%1").arg(server.port());
}

// Sends a 200 audio/wav reply whose Content-Disposition carries `name`, then the body in two
// halves with `pauseMs` between them, then closes. A body of 50,000 bytes goes out as 25,000 +
// 25,000.
RawResponse media(const QByteArray& body, const QByteArray& name = "Acme call.wav", int pauseMs = 0)
{
    return RawResponse()
        .send(RawResponse::head(200, "OK",
                                {"Content-Type: audio/wav", "Content-Disposition: attachment; filename=\"" + name + "\"",
                                 "Content-Length: " + QByteArray::number(body.size())}))
        .sendPieces({body.left(body.size() / 2), body.mid(body.size() / 2)}, pauseMs)
        .close();
}

// Collects what the completion callback delivered. `finished` stays false when run() gave up
// waiting.
struct Outcome
{
    bool finished = false;
    std::optional<QString> error;
    RecordingDownloader::Saved saved;
    // Each pair is (bytes received, total). The total is absent when the server sends no
    // Content-Length.
    QList<std::pair<qint64, std::optional<qint64>>> progress;
};

} // namespace

class TestDownloads : public QObject
{
    Q_OBJECT

private:
    // The callbacks hold the Outcome through a shared_ptr. A callback that fires after run() has
    // returned on timeout therefore writes into a live object, not into this stack frame.
    Outcome run(RecordingDownloader& downloader, const QUrl& url, const QString& suggested = QStringLiteral("Call"))
    {
        auto outcome = std::make_shared<Outcome>();
        downloader.download(
            url, suggested, [outcome](qint64 received, std::optional<qint64> total) { outcome->progress.append({received, total}); },
            [outcome](const std::optional<QString>& error, const RecordingDownloader::Saved& saved) {
                outcome->finished = true;
                outcome->error = error;
                outcome->saved = saved;
            });
        // Spins the event loop for up to 10 s. On timeout it only warns, and the caller sees
        // `finished` still false.
        if (!QTest::qWaitFor([&] { return outcome->finished; }, 10'000))
            qWarning("download did not finish");
        return *outcome;
    }

    /// The "download_recording" command as the program registers it, with its events and replies in one sequence.
    struct Command
    {
        // Members are built in declaration order. The folder and the server must exist before the
        // constructor builds the downloader from the folder's path and the server's origin.
        QTemporaryDir dir;
        RawHttpServer server;
        std::unique_ptr<RecordingDownloader> downloader;
        RecordingEventSink events;
        CommandRegistry registry;

        Command()
        {
            // listen() must come first, because origin(server) reads the port it binds.
            server.listen();
            downloader = std::make_unique<RecordingDownloader>(
                QDir(dir.path()), QStringList{origin(server), QStringLiteral("https://storage.example.com")});
            // Registration ties the command to this downloader and routes both progress events and
            // replies into `events`, so their relative order can be checked.
            DownloadCommands::registerCommands(registry, *downloader, events);
        }

        /// Calls the command; its reply is recorded as "reply:<tag>".
        void call(const QJsonObject& args, const QString& tag)
        {
            // The result of find() is dereferenced as is, so the command must have been
            // registered. The call is made as the "main" window.
            const QString name = QStringLiteral("download_recording");
            (*registry.find(name))({name, QStringLiteral("main"), args}, events.responder(tag));
        }

        /// The one reply recorded under `tag`, once it came.
        RecordingEventSink::Entry reply(const QString& tag)
        {
            (void)QTest::qWaitFor([&] { return events.hasReply(tag); }, 10'000);
            // Waits up to 10 s for the reply. Exactly one reply must be recorded under the tag;
            // otherwise an entry named "no reply" is returned, which fails the caller's checks.
            const QList<RecordingEventSink::Entry> replies = events.entries(QStringLiteral("reply:") + tag);
            return replies.size() == 1 ? replies.first() : RecordingEventSink::Entry{QStringLiteral("no reply"), {}, false, true, {}};
        }
    };

private Q_SLOTS:
    void sanitise_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a plain title keeps its words") << "Discovery — Acme Freight.wav" << "Discovery — Acme Freight.wav";
        // Separators and the ".." parts are dropped, and the pieces are joined by single spaces
        // with the ends trimmed, so no path component survives.
        QTest::newRow("no way out of the folder") << "../../etc/passwd" << "etc passwd";
        QTest::newRow("Windows separators and drive letters") << "C:\\Users\\x\\a.wav" << "C Users x a.wav";
        // Each run of refused characters turns into one space, as "<", ">|\"" and "?*" show here.
        QTest::newRow("characters Windows refuses") << "Q3 <plan>|\"draft\"?*.wav" << "Q3 plan draft .wav";
        QTest::newRow("control and format characters go") << QString::fromUtf8("a\x01" "b\xE2\x80\xAE" "c.wav") << "abc.wav";
        // A leading dot is removed so that the file is not hidden on Unix-like systems.
        QTest::newRow("a hidden name is not hidden") << ".bashrc" << "bashrc";
        QTest::newRow("trailing dots and spaces") << "notes. . " << "notes";
        // Reserved Windows device stems get an underscore after the stem, whatever their case, as
        // the "nul" row shows.
        QTest::newRow("a device name is not a device") << "CON.wav" << "CON_.wav";
        QTest::newRow("a device name without extension") << "nul" << "nul_";
        // An empty result means no usable name; choose() then falls back to "recording".
        QTest::newRow("nothing usable") << " / .. \\ " << "";
        // Plain ASCII is cut at 120 characters before the extension: 120 + 4 = 124 bytes, well
        // under any byte limit.
        QTest::newRow("a long title is cut, the extension kept") << QString(300, QLatin1Char('x')) + ".wav"
                                                                 << QString(120, QLatin1Char('x')) + ".wav";
        // The file system counts bytes: 120 Greek letters are 240 of them, 120 CJK characters 360 (over 255).
        QTest::newRow("a long Greek title is cut by its bytes") << QString(150, QChar(0x039A)) + ".wav"
                                                                << QString(98, QChar(0x039A)) + ".wav";
        // 65×3 + 4 = 199 bytes; a 66th character would bring the name to 202.
        QTest::newRow("a long CJK title is cut by its bytes") << QString(150, QChar(0x4F1A)) + ".wav"
                                                              << QString(65, QChar(0x4F1A)) + ".wav";
        // Each character is four UTF-8 bytes and two UTF-16 units: 49×4 + 4 = 200 bytes. The cut
        // falls between pairs, never inside one.
        QTest::newRow("a surrogate pair is never split") << QString::fromUtf8("\xF0\x9F\x98\x80").repeated(100) + ".wav"
                                                         << QString::fromUtf8("\xF0\x9F\x98\x80").repeated(49) + ".wav";
    }

    void sanitise()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(DownloadName::sanitise(name), expected);
    }

    void choose_data()
    {
        QTest::addColumn<QByteArray>("disposition");
        QTest::addColumn<QString>("suggested");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the server's quoted name wins") << QByteArray("attachment; filename=\"Acme call.wav\"")
                                                       << "Page" << QByteArray("audio/wav") << "Acme call.wav";
        // The percent-encoded UTF-8 `filename*` parameter is preferred over the plain `filename`
        // when both are present.
        QTest::newRow("the UTF-8 name wins over the plain one")
            << QByteArray("attachment; filename=\"a.wav\"; filename*=UTF-8''%CE%9A%CE%BB%CE%AE%CF%83%CE%B7.wav")
            << "Page" << QByteArray("audio/wav") << QString::fromUtf8("Κλήση.wav");
        QTest::newRow("a bare token") << QByteArray("attachment; filename=call.ogg") << "Page"
                                      << QByteArray("audio/ogg") << "call.ogg";
        // With no header, the page's title is sanitised ("Acme / Q3" becomes "Acme Q3"). The
        // extension comes from the media type, with parameters such as "codecs" ignored.
        QTest::newRow("no header: the page's name with the media extension") << QByteArray() << "Acme / Q3"
                                                                             << QByteArray("audio/wav; codecs=1")
                                                                             << "Acme Q3.wav";
        // A name whose extension does not match the media type keeps it and gets the media
        // extension added, so the saved file never ends in ".exe".
        QTest::newRow("a program name still ends as media") << QByteArray("attachment; filename=\"run.exe\"")
                                                            << "Page" << QByteArray("video/webm") << "run.exe.webm";
        QTest::newRow("a path in the header is flattened") << QByteArray("attachment; filename=\"../../x.wav\"")
                                                           << "Page" << QByteArray("audio/wav") << "x.wav";
        // No header name, a blank title and a non-media type give the bare "recording", with no
        // extension added.
        QTest::newRow("nothing usable anywhere") << QByteArray("attachment") << " " << QByteArray("application/octet-stream")
                                                 << "recording";
        // ".5 review" is not taken for an extension, so ".wav" is appended to the whole title.
        QTest::newRow("a version number is not an extension") << QByteArray() << "Roadmap v2.5 review"
                                                              << QByteArray("audio/wav") << "Roadmap v2.5 review.wav";
    }

    void choose()
    {
        QFETCH(QByteArray, disposition);
        QFETCH(QString, suggested);
        QFETCH(QByteArray, type);
        QFETCH(QString, expected);
        QCOMPARE(DownloadName::choose(disposition, suggested, type), expected);
    }

    void savesTheBodyByteForByteUnderAFreeName()
    {
        QTemporaryDir dir;
        const QByteArray body = noise(300'000);
        RawHttpServer server;
        QVERIFY(server.listen());
        // The second piece (200,000 bytes) comes 250 ms after the first (100,000), so progress is
        // reported in between.
        server.respondWith(RawResponse()
                               .send(RawResponse::head(200, "OK",
                                                       {"Content-Type: audio/wav",
                                                        "Content-Disposition: attachment; filename=\"Acme call.wav\"",
                                                        "Content-Length: " + QByteArray::number(body.size())}))
                               .sendPieces({body.left(100'000), body.mid(100'000)}, 250)
                               .close());
        // An empty file already holds the server's name, so this download must pick "Acme call
        // (1).wav" and leave that file untouched.
        QVERIFY(QFile(dir.filePath("Acme call.wav")).open(QIODevice::WriteOnly)); // an earlier download
        RecordingDownloader downloader{QDir(dir.path()), {origin(server)}};

        const Outcome first = run(downloader, server.url("/media/a.wav"));
        QVERIFY2(!first.error, qPrintable(first.error.value_or(QString())));
        QCOMPARE(first.saved.fileName, QStringLiteral("Acme call (1).wav"));
        QCOMPARE(readAll(first.saved.path), body);
        // Progress starts at (0, 300000) before any body arrives and ends at (300000, 300000).
        QCOMPARE(first.progress.first(), (std::pair<qint64, std::optional<qint64>>{0, body.size()}));
        QCOMPARE(first.progress.last(), (std::pair<qint64, std::optional<qint64>>{body.size(), body.size()}));

        const Outcome second = run(downloader, server.url("/media/a.wav"));
        // Both the plain name and "(1)" are now taken, so the next free suffix is used.
        QCOMPARE(second.saved.fileName, QStringLiteral("Acme call (2).wav"));
    }

    void brokenOrRefusedDownloadsLeaveNoFile_data()
    {
        QTest::addColumn<RawResponse>("response");
        QTest::addColumn<QString>("error");
        // This head promises 1000 bytes; the first two rows deliver only 500 of them.
        const QByteArray head = RawResponse::head(
            200, "OK", {"Content-Type: audio/wav", "Content-Disposition: attachment; filename=\"cut.wav\"", "Content-Length: 1000"});
        QTest::newRow("the connection drops half-way") << RawResponse().send(head).send(QByteArray(500, 'x')).pause(50).abort()
                                                       << "the download failed";
        // A clean close after a short body may be worded differently from a dropped connection, so
        // only this shared prefix is required.
        QTest::newRow("the body ends short of its length") << RawResponse().send(head).send(QByteArray(500, 'x')).close()
                                                           << "the download";
        QTest::newRow("an expired link") << RawResponse()
                                                .send(RawResponse::head(404, "Not Found", {"Content-Length: 7"}))
                                                .send("expired")
                                                .close()
                                         << "the service answered HTTP 404";
        QTest::newRow("a page instead of a recording")
            << RawResponse()
                   .send(RawResponse::head(200, "OK", {"Content-Type: text/html", "Content-Length: 6"}) + "<html>")
                   .close()
            << "the recording is not audio or video (text/html)";
        // The name and extension look like audio, but the type is checked on its own and refused.
        QTest::newRow("a program named like a recording")
            << RawResponse()
                   .send(RawResponse::head(200, "OK",
                                           {"Content-Type: application/octet-stream",
                                            "Content-Disposition: attachment; filename=\"call.wav\"", "Content-Length: 4"}) +
                         "\x7f" "ELF")
                   .close()
            << "the recording is not audio or video";
        QTest::newRow("no type at all") << RawResponse().send(RawResponse::head(200, "OK", {"Content-Length: 3"}) + "abc").close()
                                        << "the recording is not audio or video (no type)";
        // Refused from the announced Content-Length alone, against the 2000-byte limit set in the
        // test.
        QTest::newRow("announced larger than the limit")
            << RawResponse().send(RawResponse::head(200, "OK", {"Content-Type: audio/wav", "Content-Length: 5000"})).close()
            << "the recording is larger than 2000 bytes";
        // With no length to check up front, the limit is enforced while counting bytes: 1500 +
        // 1500 passes 2000 in the second piece.
        QTest::newRow("larger than the limit without a length")
            << RawResponse()
                   .send(RawResponse::head(200, "OK", {"Content-Type: audio/wav", "Connection: close"}))
                   .sendPieces({QByteArray(1500, 'x'), QByteArray(1500, 'x')}, 50)
                   .close()
            << "the recording is larger than 2000 bytes";
        // The redirect target is checked against the allowed origins like any address given
        // directly; port 9 is not the test server's port.
        QTest::newRow("a redirect to another origin")
            << RawResponse()
                   .send(RawResponse::head(302, "Found", {"Location: http://127.0.0.1:9/elsewhere.wav", "Content-Length: 0"}))
                   .close()
            << "the recording address is not allowed: http://127.0.0.1:9/elsewhere.wav";
    }

    void brokenOrRefusedDownloadsLeaveNoFile()
    {
        QFETCH(RawResponse, response);
        QFETCH(QString, error);
        QTemporaryDir dir;
        RawHttpServer server;
        QVERIFY(server.listen());
        server.respondWith(response);
        RecordingDownloader downloader{QDir(dir.path()), {origin(server)}};
        // A small limit lets the size rows stay a few kilobytes long.
        downloader.setMaxBytes(2000);
        const Outcome outcome = run(downloader, server.url("/media/cut.wav"));
        QVERIFY(outcome.finished);
        QVERIFY(outcome.error);
        // A prefix match lets rows name only the stable start of the message.
        QVERIFY2(outcome.error->startsWith(error), qPrintable(*outcome.error));
        // Hidden files count too, so a leftover partial or temporary file fails the row.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }

    void refusesAddressesOutsideTheAllowedOrigins_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("the service over http on this computer") << "http://127.0.0.1:4010/media/a.wav" << true;
        QTest::newRow("the storage origin the service names") << "https://storage.example.com/r/a.wav?sig=1" << true;
        QTest::newRow("https anywhere else") << "https://cdn.example.com/r.wav" << false;
        QTest::newRow("this computer on another port") << "http://127.0.0.1:4011/media/a.wav" << false;
        // Origins are compared by host text: "localhost" does not match the listed 127.0.0.1.
        QTest::newRow("localhost is another origin") << "http://localhost:4010/media/a.wav" << false;
        // This origin is listed in this test, yet it is still refused. The rows show that listing
        // is not enough for plain http to a host other than the loopback address.
        QTest::newRow("the storage host over plain http") << "http://storage.example.com/r/a.wav" << false;
        QTest::newRow("a local file") << "file:///etc/passwd" << false;
        // A URL without a host never matches an origin.
        QTest::newRow("no host") << "https:///r.wav" << false;
    }

    void refusesAddressesOutsideTheAllowedOrigins()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        const RecordingDownloader downloader{QDir(QDir::tempPath()),
                                             {QStringLiteral("http://127.0.0.1:4010"),
                                              QStringLiteral("https://storage.example.com"),
                                              QStringLiteral("http://storage.example.com")}};
        QCOMPARE(downloader.isAllowedUrl(QUrl(url)), allowed);
    }

    void twoDownloadsOfTheSameTitleKeepBothFiles()
    {
        QTemporaryDir dir;
        const QByteArray first = noise(200'000);
        const QByteArray second = noise(200'000);
        RawHttpServer server;
        QVERIFY(server.listen());
        // Both start before either ends, so neither name exists yet when the other picks its own.
        server.setHandler([&](const QByteArray& head) {
            return media(head.startsWith("GET /a") ? first : second, "Acme call.wav", head.startsWith("GET /a") ? 400 : 100);
        });
        RecordingDownloader downloader{QDir(dir.path()), {origin(server)}};
        // The callbacks outlive this loop's iterations, so results are collected through a shared
        // list.
        auto outcomes = std::make_shared<QList<std::pair<QString, RecordingDownloader::Saved>>>();
        for (const char* path : {"/a.wav", "/b.wav"})
            downloader.download(server.url(QString::fromLatin1(path)), QStringLiteral("Call"),
                                [](qint64, std::optional<qint64>) {},
                                [outcomes, path](const std::optional<QString>& error, const RecordingDownloader::Saved& saved) {
                                    QVERIFY2(!error, qPrintable(error.value_or(QString())));
                                    outcomes->append({QString::fromLatin1(path), saved});
                                });
        QTRY_COMPARE_WITH_TIMEOUT(outcomes->size(), 2, 10'000);
        // Exactly two files, and no leftover partial file, with both names in use.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{QStringLiteral("Acme call (1).wav"), QStringLiteral("Acme call.wav")}));
        // Each saved path must hold the body its own request served, so the two downloads did not
        // swap or mix their contents.
        for (const auto& [path, saved] : std::as_const(*outcomes))
            QCOMPARE(readAll(saved.path), path == QLatin1String("/a.wav") ? first : second);
    }

    void nothingInTheFolderIsWrittenThrough_data()
    {
        QTest::addColumn<QString>("linkName");
        QTest::newRow("a dangling link under the final name") << "Acme call.wav";
        QTest::newRow("a dangling link under the partial name") << "Acme call.wav.part";
    }

    void nothingInTheFolderIsWrittenThrough()
    {
        QFETCH(QString, linkName);
        QTemporaryDir dir;
        QTemporaryDir outside;
        const QString target = outside.filePath(QStringLiteral("planted"));
        // A symbolic link to a file that does not exist yet, placed in the downloads folder.
        QVERIFY(QFile::link(target, dir.filePath(linkName)));
        const QByteArray body = noise(50'000);
        RawHttpServer server;
        QVERIFY(server.listen());
        server.respondWith(media(body));
        RecordingDownloader downloader{QDir(dir.path()), {origin(server)}};

        const Outcome outcome = run(downloader, server.url("/a.wav"));
        QVERIFY2(!outcome.error, qPrintable(outcome.error.value_or(QString())));
        // Both rows expect "(1)". A name is treated as taken when either it or its ".part" partner
        // exists, even as a dangling link.
        QCOMPARE(outcome.saved.fileName, QStringLiteral("Acme call (1).wav"));
        QCOMPARE(readAll(outcome.saved.path), body);
        // The downloader never opened the link for writing, which would have created the target
        // outside the folder.
        QVERIFY(!QFile::exists(target));
        QCOMPARE(QFileInfo(dir.filePath(linkName)).symLinkTarget(), target);
    }

    void command_refusesBadArguments_data()
    {
        QTest::addColumn<QJsonObject>("args");
        QTest::addColumn<QString>("error");
        // Each row changes one key of this valid argument set, so exactly one check fails.
        const QJsonObject good{{"url", "http://127.0.0.1:9/a.wav"}, {"fileName", "Call"}, {"downloadId", "d1"}};
        auto without = [&](const char* key) {
            QJsonObject args = good;
            args.remove(QLatin1String(key));
            return args;
        };
        auto with = [&](const char* key, const QJsonValue& value) {
            QJsonObject args = good;
            args.insert(QLatin1String(key), value);
            return args;
        };
        QTest::newRow("no url") << without("url")
                                << "invalid args `url` for command `download_recording`: command download_recording "
                                   "missing required key url";
        QTest::newRow("no file name") << without("fileName")
                                      << "invalid args `fileName` for command `download_recording`: command "
                                         "download_recording missing required key fileName";
        QTest::newRow("no download id") << without("downloadId")
                                        << "invalid args `downloadId` for command `download_recording`: command "
                                           "download_recording missing required key downloadId";
        QTest::newRow("a url that is a number") << with("url", 42)
                                                << "invalid args `url` for command `download_recording`: invalid "
                                                   "type: integer `42`, expected a string";
        // "a.wav" is a string, so it passes the type check and is refused by the address check,
        // with the same message a redirect would get.
        QTest::newRow("not an address") << with("url", "a.wav") << "the recording address is not allowed: a.wav";
        QTest::newRow("plain http elsewhere") << with("url", "http://storage.example.com/r/a.wav")
                                              << "the recording address is not allowed: "
                                                 "http://storage.example.com/r/a.wav";
    }

    void command_refusesBadArguments()
    {
        QFETCH(QJsonObject, args);
        QFETCH(QString, error);
        Command command;
        command.call(args, QStringLiteral("d1"));
        const RecordingEventSink::Entry reply = command.reply(QStringLiteral("d1"));
        QVERIFY(!reply.ok);
        QCOMPARE(reply.payload, error);
        // A refused call sends no progress events and writes nothing into the folder.
        QCOMPARE(command.events.count(QString::fromLatin1(DownloadCommands::progressEvent)), 0);
        QCOMPARE(QDir(command.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void command_reportsProgressOfEachDownloadThenReplies()
    {
        Command command;
        const QByteArray first = noise(120'000);
        const QByteArray second = noise(90'000);
        // Both run at once, each in pieces far enough apart that progress is reported in between.
        command.server.setHandler([&](const QByteArray& head) {
            // The second download starts before the first finishes, so their progress events
            // interleave and must be told apart by downloadId.
            return head.startsWith("GET /first") ? media(first, "First call.wav", 300) : media(second, "Second call.wav", 300);
        });
        command.call({{"url", command.server.url("/first.wav").toString()}, {"fileName", "Call"}, {"downloadId", "d1"}},
                     QStringLiteral("d1"));
        command.call({{"url", command.server.url("/second.wav").toString()}, {"fileName", "Call"}, {"downloadId", "d2"}},
                     QStringLiteral("d2"));
        const RecordingEventSink::Entry firstReply = command.reply(QStringLiteral("d1"));
        const RecordingEventSink::Entry secondReply = command.reply(QStringLiteral("d2"));

        const QList<std::tuple<QString, QByteArray, QString, RecordingEventSink::Entry>> downloads = {
            {QStringLiteral("d1"), first, QStringLiteral("First call.wav"), firstReply},
            {QStringLiteral("d2"), second, QStringLiteral("Second call.wav"), secondReply}};
        const QList<RecordingEventSink::Entry> entries = command.events.entries();
        for (const auto& [id, body, fileName, reply] : downloads) {
            QVERIFY2(reply.ok, qPrintable(reply.payload));
            const QJsonObject saved = QJsonDocument::fromJson(reply.payload.toUtf8()).object();
            // The reply is JSON with the full saved path and the file name. The server's names are
            // free, so no suffix is expected.
            QCOMPARE(saved, (QJsonObject{{"path", command.dir.filePath(fileName)}, {"fileName", fileName}}));
            QCOMPARE(readAll(command.dir.filePath(fileName)), body);

            // This download's events: from nothing to the whole body, never going back, all before its reply.
            QList<qint64> received;
            qsizetype replyAt = -1;
            qsizetype lastEventAt = -1;
            for (qsizetype i = 0; i < entries.size(); ++i) {
                // Finds where this download's reply sits in the shared event sequence.
                if (entries[i].isReply && entries[i].name == QStringLiteral("reply:") + id)
                    replyAt = i;
                if (entries[i].name != QLatin1String(DownloadCommands::progressEvent))
                    continue;
                const QJsonObject event = QJsonDocument::fromJson(entries[i].payload.toUtf8()).object();
                if (event.value("downloadId").toString() != id)
                    continue;
                // Every progress event carries the announced total, not just the first one.
                QCOMPARE(event.value("total").toInteger(), body.size());
                received.append(event.value("received").toInteger());
                lastEventAt = i;
            }
            // The start (0), at least one point after the 300 ms pause, and the end (the whole
            // body).
            QVERIFY2(received.size() >= 3, qPrintable(QString::number(received.size()))); // the start, on the way, the end
            QCOMPARE(received.first(), 0);
            QCOMPARE(received.last(), body.size());
            QVERIFY(std::is_sorted(received.begin(), received.end()));
            // Progress for a download must all be reported before its reply, so a listener never
            // sees events after completion.
            QVERIFY(lastEventAt < replyAt);
        }
    }

    void command_redirectIsHeldToTheSameRules_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("plain http elsewhere") << "http://storage.example.com/r/a.wav" << false;
        QTest::newRow("https to an origin the service did not name") << "https://cdn.example.com/r/a.wav" << false;
        QTest::newRow("this computer on another port") << "http://127.0.0.1:9/a.wav" << false;
        QTest::newRow("a local file") << "file:///etc/passwd" << false;
        // A relative Location resolves against the same origin and is followed; the final file
        // takes the name media() sends by default.
        QTest::newRow("another path of the same origin") << "/media/real.wav" << true;
    }

    void command_redirectIsHeldToTheSameRules()
    {
        QFETCH(QString, location);
        QFETCH(bool, allowed);
        Command command;
        const QByteArray body = noise(20'000);
        command.server.setHandler([&](const QByteArray& head) {
            // Only the redirect target is served as media; every other request gets the 302.
            if (head.startsWith("GET /media/real.wav"))
                return media(body);
            return RawResponse()
                .send(RawResponse::head(302, "Found", {"Location: " + location.toUtf8(), "Content-Length: 0"}))
                .close();
        });
        command.call({{"url", command.server.url("/media/a.wav").toString()}, {"fileName", "Call"}, {"downloadId", "d1"}},
                     QStringLiteral("redirected"));
        const RecordingEventSink::Entry redirected = command.reply(QStringLiteral("redirected"));
        QCOMPARE(redirected.ok, allowed);
        if (allowed) {
            QCOMPARE(readAll(command.dir.filePath(QStringLiteral("Acme call.wav"))), body);
            return;
        }
        // Refused exactly as the same address given directly, and nothing fetched from it or left behind.
        command.call({{"url", location}, {"fileName", "Call"}, {"downloadId", "d2"}}, QStringLiteral("direct"));
        QCOMPARE(redirected.payload, command.reply(QStringLiteral("direct")).payload);
        // Only the first GET reached the server: the refused redirect was not followed, and the
        // direct call made no request.
        QCOMPARE(command.server.requests().size(), 1);
        QCOMPARE(QDir(command.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
};

QTEST_MAIN(TestDownloads)
#include "tst_downloads.moc"
