/*
 * Drives CloudUpdate against a local TestHttpServer that is built fresh for each test: init points
 * the cloud URLs of a new Settings at the server and serves a good copy of every file, and cleanup
 * deletes the server and the temporary directory. Each test then changes one resource or setting
 * and goes through reset, runChecks and, if asked, download. It then compares the log and status
 * lines, the server's request list, the files on disk and the ETags left in Settings. buildZip
 * makes real zip bodies with libzip, so unpacking is tested on real archives, including hostile
 * members.
 */
#include "TestHttpServer.h"

#include "Common/Progress.h"
#include "Common/Settings.h"
#include "unitHttp/CloudUpdate.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

namespace {

using Members = QList<QPair<QByteArray, QByteArray>>;

// Members whose name starts with "@" are stored as symbolic links (the rest of the name).
QByteArray buildZip(const Members &members)
{
    // The archive is built as a file in a temporary directory and read back, because libzip writes
    // it out on zip_close; the directory and its file are removed when the function returns.
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("a.zip")));
    int code = 0;
    // ZIP_TRUNCATE starts from an empty archive even if a file of that name already exists.
    zip_t *za = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    for (const auto &m : members) {
        const bool link = m.first.startsWith('@');
        const QByteArray name = link ? m.first.mid(1) : m.first;
        // The final 0 tells libzip not to free the buffer, so the bytes stay owned by members,
        // which outlives zip_close, where libzip reads them.
        zip_source_t *src = zip_source_buffer(za, m.second.constData(), zip_uint64_t(m.second.size()), 0);
        // With ZIP_FL_OVERWRITE a second member of the same name replaces the first instead of
        // failing, so the last data for a name wins.
        const zip_int64_t index = zip_file_add(za, name.constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        // For a link the Unix mode 0120777 (link type, all permissions) goes in the high 16 bits
        // of the external attributes, and the member's data is the link target; "@evil.dat"
        // becomes a link named evil.dat pointing at "evil".
        if (link)
            zip_file_set_external_attributes(za, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, (0120777u) << 16);
    }
    zip_close(za);
    QFile f(QString::fromLocal8Bit(path));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// A missing or unreadable file reads as an empty array, so a content comparison fails instead of
// the test stopping.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Parent folders are made first so a test can seed files such as dats/history.dat. A failed
// QVERIFY returns only from this helper, so the failure is reported but the calling test goes on.
void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Keeps every text the update shows on its progress, in order, so buildNumber can check the last
// one.
struct RecordingProgress : Progress {
    QStringList texts;
    void setText(const QString &text) override { texts << text; }
};

// Expected sizes in log lines use QByteArray::size(), a byte count, so each multibyte UTF-8
// character here counts by its bytes.
const QByteArray kLst = "dkong\tドンキーコング\tどんきーこんぐ\r\n";
const QByteArray kIni = "[FOLDER_SETTINGS]\r\n[0.999]\r\ndkong\r\n";
const QByteArray kFlt = "coleco.cpp\n";

} // namespace

class TestCloudUpdate : public QObject {
    Q_OBJECT

    QTemporaryDir *m_dir = nullptr;
    // Created in init and deleted in cleanup, so its request list and port are new for each test.
    TestHttpServer *m_server = nullptr;
    // Reset in init and handed to each CloudUpdate; the tests read the saved ETags back from it
    // afterwards.
    Settings m_settings;
    QStringList m_log;
    QStringList m_status;

    QString path(const QString &name) const { return m_dir->filePath(name); }

    // Brace initialisation fills status, body and ETag, leaving the other Resource fields at their
    // defaults. The mess.flt tag is weak ("W/" prefix), so the tests also check that such a tag is
    // saved as it stands.
    void serveAll()
    {
        m_server->set("/repo/master/version.txt", {200, "275\n", "\"v1\""});
        m_server->set("/repo/master/mame32j.lst", {200, kLst, "\"lst1\""});
        m_server->set("/repo/master/folders/Version.ini", {200, kIni, "\"ini1\""});
        m_server->set("/site/files/mameinfo_utf8.zip", {200, buildZip({{"mameinfo.dat", "$info=dkong\n"}}), "\"mi1\""});
        m_server->set("/site/files/history+u.zip", {200, buildZip({{"history.dat", "$info=dkong\n$bio\nDK\n"}}), "\"hi1\""});
        m_server->set("/mamedev/mame/master/src/mame/mess.flt", {200, kFlt, "W/\"mf1\""});
    }

    // One showing: reset, checks, then (when asked) the download.
    std::unique_ptr<CloudUpdate> run(bool withDownload, Progress *progress = nullptr)
    {
        m_log.clear();
        m_status.clear();
        // A new CloudUpdate per call, so a second run knows of earlier work only through
        // m_settings and the files in the temporary directory.
        auto u = std::make_unique<CloudUpdate>(m_dir->path(), m_settings);
        connect(u.get(), &CloudUpdate::logLine, this, [this](const QString &l) { m_log << l; });
        connect(u.get(), &CloudUpdate::statusChanged, this, [this](const QString &s) { m_status << s; });
        u->setProgress(progress);
        u->reset();
        u->runChecks();
        if (withDownload)
            u->download();
        return u;
    }

private slots:
    // QtTest calls init before each test function and cleanup after it, so every test starts from
    // an empty directory, a server on a new port and default Settings aimed at it; cloudMameUrl is
    // the bare base, so the mess.flt path lies wholly under /mamedev/.
    void init()
    {
        m_dir = new QTemporaryDir;
        m_server = new TestHttpServer;
        m_settings = Settings();
        m_settings.cloudRepositoryUrl = m_server->base() + QStringLiteral("/repo/");
        m_settings.cloudSiteUrl = m_server->base() + QStringLiteral("/site");
        m_settings.cloudMameUrl = m_server->base();
        serveAll();
    }
    void cleanup()
    {
        delete m_server;
        delete m_dir;
    }

    // With no files and no saved tags, the first run offers all five files; the second run finds
    // the tags it saved and reports each file as current.
    void firstUseOffersEveryFileAndSecondRunFindsNothing()
    {
        {
            auto u = run(true);
            // Only the first six requests are compared: the checks make a HEAD of each path in
            // this order, and the download's requests follow.
            QCOMPARE(m_server->requests.mid(0, 6),
                     (QList<QByteArray>{"HEAD /repo/master/version.txt", "HEAD /repo/master/mame32j.lst",
                                        "HEAD /repo/master/folders/Version.ini", "HEAD /site/files/mameinfo_utf8.zip",
                                        "HEAD /site/files/history+u.zip", "HEAD /mamedev/mame/master/src/mame/mess.flt"}));
            // Directory creation lines show cleaned paths with native separators, so the
            // expectation is built the same way.
            const QString dats = QDir::toNativeSeparators(QDir::cleanPath(path(QStringLiteral("dats"))));
            const QString folders = QDir::toNativeSeparators(QDir::cleanPath(path(QStringLiteral("folders"))));
            // Zip sizes come from remoteLength, since the zip bodies are built at run time and
            // have no fixed constant.
            QCOMPARE(m_log, (QStringList{
                QStringLiteral("mame32j.lst: 更新あり (%1 Bytes)").arg(kLst.size()),
                QStringLiteral("version.ini: 更新あり (%1 Bytes)").arg(kIni.size()),
                QStringLiteral("mameinfo.dat: 更新あり (%1 Bytes)").arg(u->remoteLength(CloudUpdate::Mameinfo)),
                QStringLiteral("history.dat: 更新あり (%1 Bytes)").arg(u->remoteLength(CloudUpdate::History)),
                QStringLiteral("mess.flt: 更新あり (%1 Bytes)").arg(kFlt.size()),
                QStringLiteral("mame32j.lst をダウンロード中..."), QStringLiteral("mame32j.lst を保存。"),
                QStringLiteral("version.ini をダウンロード中..."), QStringLiteral("ディレクトリ作成: ") + folders,
                QStringLiteral("Version.ini を保存。"),
                QStringLiteral("mameinfo.dat(zip) をダウンロード中..."), QStringLiteral("ディレクトリ作成: ") + dats,
                QStringLiteral("mameinfo.dat(zip) を保存。"), QStringLiteral("mameinfo.dat を解凍。"),
                QStringLiteral("history.dat(zip) をダウンロード中..."), QStringLiteral("history.dat(zip) を保存。"),
                QStringLiteral("history.dat を解凍。"),
                QStringLiteral("mess.flt をダウンロード中..."), QStringLiteral("mess.flt を保存。")}));
            QCOMPARE(m_status, (QStringList{QStringLiteral("情報取得中..."), QStringLiteral("ダウンロードできるファイルがあります。"),
                                            QStringLiteral("ダウンロードしています..."), QStringLiteral("処理完了")}));
            QVERIFY(u->closeOk());
            QVERIFY(u->wasMESSFltUpdated());
            QVERIFY(u->allSucceeded());
            QCOMPARE(readFile(path(QStringLiteral("mame32j.lst"))), kLst);
            QCOMPARE(readFile(path(QStringLiteral("folders/version.ini"))), kIni);
            QCOMPARE(readFile(path(QStringLiteral("mess.flt"))), kFlt);
            QCOMPARE(readFile(path(QStringLiteral("dats/history.dat"))), QByteArray("$info=dkong\n$bio\nDK\n"));
            QVERIFY(QFileInfo::exists(path(QStringLiteral("dats/mameinfo.dat"))));
            // The downloaded archives are not kept once they are unpacked.
            QVERIFY(!QFileInfo::exists(path(QStringLiteral("dats/mameinfo.zip"))));
            QVERIFY(!QFileInfo::exists(path(QStringLiteral("dats/history.zip"))));
            QCOMPARE(m_settings.etagMame32j, QStringLiteral("\"lst1\""));
            QCOMPARE(m_settings.etagVersion, QStringLiteral("\"ini1\""));
            QCOMPARE(m_settings.etagMameinfo, QStringLiteral("\"mi1\""));
            QCOMPARE(m_settings.etagHistory, QStringLiteral("\"hi1\""));
            QCOMPARE(m_settings.etagMessflt, QStringLiteral("W/\"mf1\""));
        }
        // The inner block has already destroyed the first CloudUpdate before this one is made.
        auto again = run(false);
        QCOMPARE(m_log, (QStringList{QStringLiteral("mame32j.lst: 最新版"), QStringLiteral("version.ini: 最新版"),
                                     QStringLiteral("mameinfo.dat: 最新版"), QStringLiteral("history.dat: 最新版"),
                                     QStringLiteral("mess.flt: 最新版")}));
        QCOMPARE(m_status.last(), QStringLiteral("更新するファイルは見つかりませんでした。"));
        QVERIFY(!again->updateFound());
        QCOMPARE(again->completedChecks(), 5);
    }

    // Each row gives the saved tag, whether the local file exists, the served ETag, whether
    // Content-Length is sent, the status and the log line expected. A matching tag with the file
    // gone still offers the update; no tag on either side counts as current; a missing length or a
    // 404 gives the failure line.
    void fileChecks_data()
    {
        QTest::addColumn<QString>("savedTag");
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<QByteArray>("etag");
        QTest::addColumn<bool>("sendLength");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("line");
        const QString fresh = QStringLiteral("mame32j.lst: 更新あり (%1 Bytes)").arg(kLst.size());
        QTest::newRow("saved tag differs") << "\"old\"" << true << QByteArray("\"lst1\"") << true << 200 << fresh;
        QTest::newRow("same tag") << "\"lst1\"" << true << QByteArray("\"lst1\"") << true << 200 << "mame32j.lst: 最新版";
        QTest::newRow("file deleted, tag kept") << "\"lst1\"" << false << QByteArray("\"lst1\"") << true << 200 << fresh;
        QTest::newRow("no etag, none saved") << "" << true << QByteArray() << true << 200 << "mame32j.lst: 最新版";
        QTest::newRow("no etag, one saved") << "\"old\"" << true << QByteArray() << true << 200 << fresh;
        QTest::newRow("no length") << "" << true << QByteArray("\"lst1\"") << false << 200 << "mame32j.lst: ファイル情報取得失敗";
        QTest::newRow("not found") << "" << true << QByteArray("\"lst1\"") << true << 404 << "mame32j.lst: ファイル情報取得失敗";
    }
    void fileChecks()
    {
        QFETCH(QString, savedTag);
        QFETCH(bool, fileExists);
        QFETCH(QByteArray, etag);
        QFETCH(bool, sendLength);
        QFETCH(int, status);
        QFETCH(QString, line);
        m_settings.etagMame32j = savedTag;
        if (fileExists)
            writeFile(path(QStringLiteral("mame32j.lst")), "old");
        // Brace initialisation sets status, body, ETag and sendLength; the rest keep their
        // defaults.
        TestHttpServer::Resource r{status, kLst, etag, sendLength};
        m_server->set("/repo/master/mame32j.lst", r);
        run(false);
        QVERIFY(m_log.contains(line));
    }

    // readFileHeaders is checked without a server. Header names match in any case, and values are
    // trimmed (" 7 " gives 7). The last header of each kind wins. A negative or non-numeric length
    // gives 0 and leaves the tag alone, and with neither header both values stay as they were.
    void headersGiveLengthAndTag_data()
    {
        QTest::addColumn<Members>("headers");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<QString>("tag");
        QTest::newRow("HTTP/1.1 names") << Members{{"Content-Length", "42"}, {"ETag", "\"a\""}} << qint64(42) << "\"a\"";
        QTest::newRow("HTTP/2 lower case") << Members{{"content-length", " 7 "}, {"etag", "W/\"b\""}} << qint64(7)
                                           << "W/\"b\"";
        QTest::newRow("the last of each counts")
            << Members{{"Content-Length", "1"}, {"ETag", "x"}, {"CONTENT-LENGTH", "2"}, {"Etag", "y"}} << qint64(2) << "y";
        QTest::newRow("negative length") << Members{{"Content-Length", "-5"}} << qint64(0) << "old";
        QTest::newRow("not a number") << Members{{"Content-Length", "12abc"}} << qint64(0) << "old";
        QTest::newRow("none: the values stay") << Members{{"Content-Type", "text/plain"}} << qint64(99) << "old";
    }
    void headersGiveLengthAndTag()
    {
        QFETCH(Members, headers);
        QFETCH(qint64, length);
        QFETCH(QString, tag);
        // Starting values that no row expects, so values left untouched show up.
        qint64 gotLength = 99;
        QString gotTag = QStringLiteral("old");
        CloudUpdate::readFileHeaders(headers, gotLength, gotTag);
        QCOMPARE(gotLength, length);
        QCOMPARE(gotTag, tag);
    }

    // The kind picks the fault: 0 a 404 on the GET, 1 the body cut after 5 bytes, 2 four bytes
    // added so the GET length differs from the checked one, 3 a stalled body aborted mid-transfer.
    void failedDownloadsKeepTheOldFile_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("status 404 on the download") << 0;
        QTest::newRow("body cut short") << 1;
        QTest::newRow("length differs from the check") << 2;
        QTest::newRow("aborted while receiving") << 3;
    }
    void failedDownloadsKeepTheOldFile()
    {
        QFETCH(int, kind);
        writeFile(path(QStringLiteral("mame32j.lst")), "old list");
        m_settings.etagMame32j = QStringLiteral("\"old\"");
        // Removed paths answer 404, so their checks fail and only mame32j.lst (with version.txt)
        // is left to test.
        for (const QByteArray p : {"/repo/master/folders/Version.ini", "/site/files/mameinfo_utf8.zip",
                                   "/site/files/history+u.zip", "/mamedev/mame/master/src/mame/mess.flt"})
            m_server->remove(p);
        // Larger than the 1024-byte first block a stalled resource sends, so the body is still
        // incomplete when the abort comes.
        const QByteArray big(200000, 'x');
        TestHttpServer::Resource &r = m_server->at("/repo/master/mame32j.lst");
        if (kind == 3) {
            r.body = big;
            r.stall = true;
        }
        m_log.clear();
        auto u = std::make_unique<CloudUpdate>(m_dir->path(), m_settings);
        connect(u.get(), &CloudUpdate::logLine, this, [this](const QString &l) { m_log << l; });
        // The stop comes while the body is under way.
        if (kind == 3)
            m_server->onStall = [&u] { u->abort(); };
        u->reset();
        u->runChecks();
        QVERIFY(u->hasUpdate(CloudUpdate::Mame32j));
        // The faults go in only after runChecks, so the HEAD during the checks sees a good
        // resource and the update is offered; r refers into the server's table, so the change
        // reaches the GET.
        if (kind == 0)
            r.status = 404;
        else if (kind == 1)
            r.cutAfter = 5;
        else if (kind == 2)
            r.body += "more";
        u->download();
        QVERIFY(m_log.contains(QStringLiteral("mame32j.lst のダウンロードに失敗しました。")));
        QVERIFY(!u->closeOk());
        QVERIFY(!u->allSucceeded());
        QCOMPARE(readFile(path(QStringLiteral("mame32j.lst"))), QByteArray("old list"));
        QCOMPARE(m_settings.etagMame32j, QStringLiteral("\"old\""));
        // Nothing besides the old list is left in the folder, not even a partial download.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("mame32j.lst")});
    }

    // Each row adds one member that would land outside the dats folder: a parent path, an absolute
    // path, a backslash path or a symbolic link.
    void hostileArchivesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("member");
        QTest::newRow("parent folder") << QByteArray("../evil.dat");
        QTest::newRow("deeper parent") << QByteArray("sub/../../evil.dat");
        QTest::newRow("absolute path") << QByteArray("/tmp/evil.dat");
        QTest::newRow("backslashes") << QByteArray("..\\evil.dat");
        QTest::newRow("symbolic link") << QByteArray("@evil.dat");
    }
    void hostileArchivesAreRefused()
    {
        QFETCH(QByteArray, member);
        // Seeded so the test can show the old file survives a refused archive.
        writeFile(path(QStringLiteral("dats/history.dat")), "old history");
        m_server->set("/site/files/history+u.zip",
                      {200, buildZip({{"history.dat", "new history"}, {member, "evil"}}), "\"bad\""});
        auto u = run(true);
        QVERIFY(m_log.contains(QStringLiteral("history.dat(zip) を保存。")));
        QVERIFY(!m_log.contains(QStringLiteral("history.dat を解凍。")));
        QVERIFY(m_status.contains(QStringLiteral("history.dat(zip) ファイルの保存に失敗しました。")));
        QCOMPARE(readFile(path(QStringLiteral("dats/history.dat"))), QByteArray("old history"));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("evil.dat"))));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("dats/evil.dat"))));
        // A /tmp/evil.dat left from elsewhere is accepted; the test fails only if it holds the
        // archive's data.
        QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/evil.dat")) || readFile(QStringLiteral("/tmp/evil.dat")) != "evil");
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("dats/history.zip"))));
        // A refused archive leaves the saved tag empty, so the next check offers it again.
        QVERIFY(m_settings.etagHistory.isEmpty());
        // The files after it still come.
        QVERIFY(m_log.contains(QStringLiteral("mess.flt を保存。")));
        QVERIFY(!u->allSucceeded());
    }

    // Rows give the version.txt status and body, the expected Build result and log line. "275" is
    // treated as the current build, " 276 \nnotes" as newer (spaces and lines after the number are
    // ignored), "12" as older; an empty body, non-numeric text or an error page count as failure.
    void buildNumber_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("line");
        QTest::newRow("same") << 200 << QByteArray("275\r\n") << int(CloudUpdate::Build::UpToDate)
                              << "本体は最新版です (ビルドNo.275)";
        QTest::newRow("newer") << 200 << QByteArray(" 276 \nnotes") << int(CloudUpdate::Build::Newer) << "本体更新確認中...";
        QTest::newRow("older") << 200 << QByteArray("12") << int(CloudUpdate::Build::Older) << "本体更新確認中...";
        QTest::newRow("empty") << 200 << QByteArray() << int(CloudUpdate::Build::Failed) << "本体更新情報の取得に失敗しました。";
        QTest::newRow("not a number") << 200 << QByteArray("build 276") << int(CloudUpdate::Build::Failed)
                                      << "ビルド番号が数値ではありません: build 276";
        QTest::newRow("error page") << 404 << QByteArray("276") << int(CloudUpdate::Build::Failed)
                                    << "本体更新情報の取得に失敗しました。";
    }
    void buildNumber()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, result);
        QFETCH(QString, line);
        m_server->set("/repo/master/version.txt", {status, body, "\"v\""});
        RecordingProgress progress;
        auto u = run(false, &progress);
        QCOMPARE(int(u->checkBuild()), result);
        QVERIFY2(m_log.contains(line), qPrintable(m_log.join(u'|')));
        if (result == int(CloudUpdate::Build::Newer))
            QCOMPARE(u->remoteBuild(), 276);
        // For a readable body the last progress text is its full size twice; "275\r\n" ends at "5
        // / 5 Bytes".
        if (status == 200 && !body.isEmpty())
            QCOMPARE(progress.texts.last(), QStringLiteral("%1 / %1 Bytes").arg(body.size()));
    }

    // Clearing the site address skips both site files with a log line and no request under
    // /files/, yet all five checks still count as done and the other downloads proceed.
    void emptyAddressIsLoggedAndTheRestGoesOn()
    {
        m_settings.cloudSiteUrl.clear();
        auto u = run(true);
        QVERIFY(m_log.contains(QStringLiteral("mameinfo.dat: アドレスが設定されていません (cloud_site_url)")));
        QVERIFY(m_log.contains(QStringLiteral("history.dat: アドレスが設定されていません (cloud_site_url)")));
        QCOMPARE(u->completedChecks(), 5);
        QVERIFY(m_log.contains(QStringLiteral("mame32j.lst を保存。")));
        QVERIFY(m_log.contains(QStringLiteral("mess.flt を保存。")));
        for (const QByteArray &req : m_server->requests)
            QVERIFY(!req.contains("/files/"));
    }

    // Only mess.flt uses the MAME address and it is checked last, so four checks complete before
    // the connection error ends the check with the connection error status.
    void connectionErrorStopsTheCheck()
    {
        m_settings.cloudMameUrl = QStringLiteral("http://127.0.0.1:1");
        auto u = run(false);
        QCOMPARE(u->completedChecks(), 4);
        QCOMPARE(m_status.last(), QStringLiteral("接続中にエラーが起きました。"));
        QVERIFY(!u->allSucceeded());
    }
};

// QTEST_GUILESS_MAIN provides the QCoreApplication whose event loop drives the sockets; the moc
// include is needed because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestCloudUpdate)
#include "tst_cloudupdate.moc"
