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

// Members whose name starts with "@" are stored as symbolic links (the rest of
// the name), those starting with "=" uncompressed, those ending in "/" as folders.
QByteArray buildZip(const Members &members)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("a.zip")));
    int code = 0;
    zip_t *za = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    for (const auto &m : members) {
        const bool link = m.first.startsWith('@');
        const bool stored = m.first.startsWith('=');
        const QByteArray name = link || stored ? m.first.mid(1) : m.first;
        if (name.endsWith('/')) {
            zip_dir_add(za, name.constData(), ZIP_FL_ENC_UTF_8);
            continue;
        }
        zip_source_t *src = zip_source_buffer(za, m.second.constData(), zip_uint64_t(m.second.size()), 0);
        const zip_int64_t index = zip_file_add(za, name.constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (link)
            zip_file_set_external_attributes(za, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, (0120777u) << 16);
        if (stored)
            zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    zip_close(za);
    QFile f(QString::fromLocal8Bit(path));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

[[nodiscard]] bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// An archive whose one stored member has a byte changed after its CRC was taken.
QByteArray crcBroken(const QByteArray &name, const QByteArray &data)
{
    QByteArray zip = buildZip({{"=" + name, data}});
    const qsizetype at = zip.indexOf(data);
    zip[at + data.size() / 2] = zip[at + data.size() / 2] == 'x' ? 'y' : 'x';
    return zip;
}

struct RecordingProgress : Progress {
    QStringList texts;
    void setText(const QString &text) override { texts << text; }
};

const QByteArray kLst = "dkong\tドンキーコング\tどんきーこんぐ\r\n";
const QByteArray kIni = "[FOLDER_SETTINGS]\r\n[0.999]\r\ndkong\r\n";
const QByteArray kFlt = "coleco.cpp\n";
const QByteArray kHistory = "$info=dkong\n$bio\nDK\n$end\n";
const QByteArray kMameInfo = "$info=dkong\n$mame\nDK notes\n$end\n";

} // namespace

Q_DECLARE_METATYPE(TestHttpServer::Resource)

class TestCloudUpdate : public QObject {
    Q_OBJECT

    QTemporaryDir *m_dir = nullptr;
    TestHttpServer *m_server = nullptr;
    Settings m_settings;
    QStringList m_log;
    QStringList m_status;

    QString path(const QString &name) const { return m_dir->filePath(name); }

    void serveAll()
    {
        m_server->set("/repo/master/version.txt", {200, "275\n", "\"v1\""});
        m_server->set("/repo/master/mame32j.lst", {200, kLst, "\"lst1\""});
        m_server->set("/repo/master/folders/Version.ini", {200, kIni, "\"ini1\""});
        m_server->set("/site/files/mameinfo_utf8.zip", {200, buildZip({{"mameinfo.dat", kMameInfo}}), "\"mi1\""});
        m_server->set("/site/files/history+u.zip", {200, buildZip({{"history.dat", kHistory}}), "\"hi1\""});
        m_server->set("/mamedev/mame/master/src/mame/mess.flt", {200, kFlt, "W/\"mf1\""});
    }

    // One showing: reset, checks, then (when asked) the download.
    std::unique_ptr<CloudUpdate> run(bool withDownload, Progress *progress = nullptr)
    {
        m_log.clear();
        m_status.clear();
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

    void firstUseOffersEveryFileAndSecondRunFindsNothing()
    {
        {
            auto u = run(true);
            QCOMPARE(m_server->requests.mid(0, 6),
                     (QList<QByteArray>{"HEAD /repo/master/version.txt", "HEAD /repo/master/mame32j.lst",
                                        "HEAD /repo/master/folders/Version.ini", "HEAD /site/files/mameinfo_utf8.zip",
                                        "HEAD /site/files/history+u.zip", "HEAD /mamedev/mame/master/src/mame/mess.flt"}));
            const QString dats = QDir::toNativeSeparators(QDir::cleanPath(path(QStringLiteral("dats"))));
            const QString folders = QDir::toNativeSeparators(QDir::cleanPath(path(QStringLiteral("folders"))));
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
            QCOMPARE(readFile(path(QStringLiteral("dats/history.dat"))), kHistory);
            QCOMPARE(readFile(path(QStringLiteral("dats/mameinfo.dat"))), kMameInfo);
            QVERIFY(!QFileInfo::exists(path(QStringLiteral("dats/mameinfo.zip"))));
            QVERIFY(!QFileInfo::exists(path(QStringLiteral("dats/history.zip"))));
            QCOMPARE(m_settings.etagMame32j, QStringLiteral("\"lst1\""));
            QCOMPARE(m_settings.etagVersion, QStringLiteral("\"ini1\""));
            QCOMPARE(m_settings.etagMameinfo, QStringLiteral("\"mi1\""));
            QCOMPARE(m_settings.etagHistory, QStringLiteral("\"hi1\""));
            QCOMPARE(m_settings.etagMessflt, QStringLiteral("W/\"mf1\""));
        }
        auto again = run(false);
        QCOMPARE(m_log, (QStringList{QStringLiteral("mame32j.lst: 最新版"), QStringLiteral("version.ini: 最新版"),
                                     QStringLiteral("mameinfo.dat: 最新版"), QStringLiteral("history.dat: 最新版"),
                                     QStringLiteral("mess.flt: 最新版")}));
        QCOMPARE(m_status.last(), QStringLiteral("更新するファイルは見つかりませんでした。"));
        QVERIFY(!again->updateFound());
        QCOMPARE(again->completedChecks(), 5);
    }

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
            QVERIFY(writeFile(path(QStringLiteral("mame32j.lst")), "old"));
        TestHttpServer::Resource r{status, kLst, etag, sendLength};
        m_server->set("/repo/master/mame32j.lst", r);
        run(false);
        QVERIFY(m_log.contains(line));
    }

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
        qint64 gotLength = 99;
        QString gotTag = QStringLiteral("old");
        CloudUpdate::readFileHeaders(headers, gotLength, gotTag);
        QCOMPARE(gotLength, length);
        QCOMPARE(gotTag, tag);
    }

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
        QVERIFY(writeFile(path(QStringLiteral("mame32j.lst")), "old list"));
        m_settings.etagMame32j = QStringLiteral("\"old\"");
        for (const QByteArray p : {"/repo/master/folders/Version.ini", "/site/files/mameinfo_utf8.zip",
                                   "/site/files/history+u.zip", "/mamedev/mame/master/src/mame/mess.flt"})
            m_server->remove(p);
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
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("mame32j.lst")});
    }

    // The one member the program reads is unpacked; whatever else an archive
    // holds is left alone, whatever its name, also with the dat folder the program folder.
    void hostileMembersAreLeftAlone_data()
    {
        QTest::addColumn<QString>("datDir");
        QTest::addColumn<Members>("others");
        QTest::newRow("parent folder") << "dats" << Members{{"../evil.dat", "evil"}};
        QTest::newRow("deeper parent") << "dats" << Members{{"sub/../../evil.dat", "evil"}};
        QTest::newRow("absolute path") << "dats" << Members{{"/tmp/evil.dat", "evil"}};
        QTest::newRow("backslashes") << "dats" << Members{{"..\\evil.dat", "evil"}};
        QTest::newRow("symbolic link") << "dats" << Members{{"@evil.dat", "evil"}};
        const Members own{{"kestrelan.data", "evil"}, {"kestrelan.ini", "evil"}, {"favorites.ini", "evil"},
                          {"mame32j.lst", "evil"}, {"mameinfo.dat", "evil"}, {"sub/history.dat", "evil"}};
        QTest::newRow("the program's own files, dat folder the program folder") << "" << own;
        QTest::newRow("the program's own files, dat folder of its own") << "dats" << own;
        Members many;
        for (int i = 0; i < 20000; ++i)
            many.append({"m" + QByteArray::number(i) + ".dat", "x"});
        QTest::newRow("20,000 members") << "dats" << many;
    }
    void hostileMembersAreLeftAlone()
    {
        QFETCH(QString, datDir);
        QFETCH(Members, others);
        m_settings.datDirectory = datDir;
        const QString dats = datDir.isEmpty() ? m_dir->path() : path(datDir);
        const QStringList own{"kestrelan.data", "kestrelan.ini", "favorites.ini", "mame32j.lst", "mameinfo.dat"};
        for (const QString &name : own)
            QVERIFY(writeFile(QDir(dats).filePath(name), "mine"));
        QVERIFY(writeFile(QDir(dats).filePath(QStringLiteral("history.dat")), "old history"));
        QStringList expected = QDir(dats).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        if (datDir.isEmpty())
            expected << QStringLiteral("mess.flt");
        expected.sort();
        const QByteArray fresh = "$info=dkong\n$bio\nnew history\n$end\n";
        m_server->set("/site/files/history+u.zip", {200, buildZip(Members{{"history.dat", fresh}} + others), "\"new\""});
        for (const QByteArray p : {"/repo/master/mame32j.lst", "/repo/master/folders/Version.ini", "/site/files/mameinfo_utf8.zip"})
            m_server->remove(p);
        auto u = run(true);
        QVERIFY2(m_log.contains(QStringLiteral("history.dat を解凍。")), qPrintable(m_log.join(u'|')));
        QCOMPARE(readFile(QDir(dats).filePath(QStringLiteral("history.dat"))), fresh);
        QCOMPARE(m_settings.etagHistory, QStringLiteral("\"new\""));
        for (const QString &name : own)
            QCOMPARE(readFile(QDir(dats).filePath(name)), QByteArray("mine"));
        QCOMPARE(QDir(dats).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), expected);
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("evil.dat"))));
        QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/evil.dat")) || readFile(QStringLiteral("/tmp/evil.dat")) != "evil");
        QVERIFY(m_log.contains(QStringLiteral("mess.flt を保存。")));
    }

    // An archive that does not give a sound history.dat replaces nothing and keeps its tag unsaved.
    void badArchivesReplaceNothing_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a member whose CRC does not match")
            << crcBroken("history.dat", "$info=dkong\n$bio\n" + QByteArray(4000, 'x') + "\n$end\n") << "壊れています";
        QTest::newRow("a member above the size cap") << buildZip({{"history.dat", QByteArray(129 << 20, '\n')}})
                                                     << "大きすぎます";
        QTest::newRow("a member of NULs under the cap") << buildZip({{"history.dat", QByteArray(1 << 20, '\0')}})
                                                        << "として読めない";
        QTest::newRow("an HTML page inside") << buildZip({{"history.dat", "<html><body>$info=x\n$end\n</body></html>\n"}})
                                             << "として読めない";
        QTest::newRow("only a folder of that name") << buildZip({{"history.dat/", ""}, {"history.dat/x", "$info=a\n$end\n"}})
                                                    << "がありません";
        QTest::newRow("the member below the top level") << buildZip({{"sub/history.dat", "$info=a\n$bio\nx\n$end\n"}})
                                                        << "がありません";
        QTest::newRow("the member a symbolic link") << buildZip({{"@history.dat", "/etc/passwd"}}) << "通常のファイル";
        QTest::newRow("no archive at all") << QByteArray("<html>moved</html>") << "書庫を開けません";
    }
    void badArchivesReplaceNothing()
    {
        QFETCH(QByteArray, archive);
        QFETCH(QString, reason);
        QVERIFY(writeFile(path(QStringLiteral("dats/history.dat")), "old history"));
        m_settings.etagHistory = QStringLiteral("\"old\"");
        m_server->set("/site/files/history+u.zip", {200, archive, "\"bad\""});
        auto u = run(true);
        QVERIFY(m_log.contains(QStringLiteral("history.dat(zip) を保存。")));
        QVERIFY(!m_log.contains(QStringLiteral("history.dat を解凍。")));
        QVERIFY2(m_log.join(u'\n').contains(reason), qPrintable(m_log.join(u'|')));
        QVERIFY(m_status.contains(QStringLiteral("history.dat(zip) ファイルの保存に失敗しました。")));
        QCOMPARE(readFile(path(QStringLiteral("dats/history.dat"))), QByteArray("old history"));
        QCOMPARE(m_settings.etagHistory, QStringLiteral("\"old\""));
        QCOMPARE(QDir(path(QStringLiteral("dats"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 (QStringList{"history.dat", "mameinfo.dat"}));
        QVERIFY(!u->allSucceeded());
        QVERIFY(m_log.contains(QStringLiteral("mess.flt を保存。")));
    }

    // What a hostile server sends instead of a file: the transfer stops, the old file stays.
    void hostileDownloadsKeepTheOldFile_data()
    {
        QTest::addColumn<QByteArray>("resource");
        QTest::addColumn<QString>("file");
        QTest::addColumn<TestHttpServer::Resource>("served");
        QTest::addColumn<QString>("reason");
        using R = TestHttpServer::Resource;
        const QByteArray lst = "/repo/master/mame32j.lst";
        R endless{200, kLst, "\"new\""};
        endless.lengthOnGet = false;
        endless.stream = 256 << 20;
        QTest::newRow("a body without end") << lst << "mame32j.lst" << endless << "を超えました";
        R trickle{200, QByteArray(20000, 'x'), "\"new\""};
        trickle.trickleMs = 20;
        QTest::newRow("a body one byte at a time") << lst << "mame32j.lst" << trickle << "秒以内に終わりませんでした";
        R html{200, "<html><body>Maintenance\tsoon</body></html>\n", "\"new\""};
        html.contentType = "text/html; charset=utf-8";
        QTest::newRow("an HTML page with status 200") << lst << "mame32j.lst" << html << "HTML";
        R plainHtml{200, "<!DOCTYPE html>\n<html>\n<td>a\tb</td>\n</html>\n", "\"new\""};
        plainHtml.contentType = "text/plain";
        QTest::newRow("an HTML page called text") << lst << "mame32j.lst" << plainHtml << "として読めない";
        QTest::newRow("NUL bytes") << lst << "mame32j.lst" << R{200, QByteArray(1000, '\0'), "\"new\""} << "として読めない";
        QTest::newRow("no title line") << lst << "mame32j.lst" << R{200, "just words\n", "\"new\""} << "として読めない";
        QTest::newRow("a length above the cap") << lst << "mame32j.lst" << R{200, QByteArray(17 << 20, 'x'), "\"new\""}
                                                << "大きすぎます";
        QTest::newRow("mess.flt: an HTML page") << QByteArray("/mamedev/mame/master/src/mame/mess.flt") << "mess.flt"
                                                << R{200, "<html><a href=\"x.cpp\">x.cpp</a></html>\n", "\"new\""}
                                                << "として読めない";
        QTest::newRow("version.ini: an HTML page")
            << QByteArray("/repo/master/folders/Version.ini") << "folders/version.ini"
            << R{200, "<html>\n[FOLDER_SETTINGS]\n[0.1]\n</html>\n", "\"new\""} << "として読めない";
    }
    void hostileDownloadsKeepTheOldFile()
    {
        QFETCH(QByteArray, resource);
        QFETCH(QString, file);
        QFETCH(TestHttpServer::Resource, served);
        QFETCH(QString, reason);
        m_settings.cloudDeadline = 1500;
        QVERIFY(writeFile(path(file), "old\tfile\n"));
        QDir().mkpath(path(QStringLiteral("dats")));
        m_settings.etagMame32j = m_settings.etagMessflt = m_settings.etagVersion = QStringLiteral("\"old\"");
        m_server->set(resource, served);
        auto u = run(true);
        const QString name = QFileInfo(file).fileName();
        const QString failed = (name == "version.ini" ? QStringLiteral("Version.ini") : name)
            + QStringLiteral(" のダウンロードに失敗しました。");
        QVERIFY2(m_log.contains(failed), qPrintable(m_log.join(u'|')));
        QVERIFY2(m_log.join(u'\n').contains(reason), qPrintable(m_log.join(u'|')));
        QCOMPARE(readFile(path(file)), QByteArray("old\tfile\n"));
        // Nothing half-written is left beside it.
        QCOMPARE(QDir(QFileInfo(path(file)).absolutePath()).entryList({name + u'*'}, QDir::Files), QStringList{name});
        QVERIFY(!u->allSucceeded());
        if (served.stream > 0)
            QVERIFY2(m_server->streamed < (32 << 20), qPrintable(QString::number(m_server->streamed)));
        // The tag of the file that failed stays; the others were saved.
        QCOMPARE(name == "mame32j.lst" ? m_settings.etagMame32j
                 : name == "mess.flt"  ? m_settings.etagMessflt
                                       : m_settings.etagVersion,
                 QStringLiteral("\"old\""));
        QVERIFY(m_log.contains(QStringLiteral("history.dat を解凍。")));
    }

    // A tag holding a line break is no tag, so it never reaches the settings file.
    void aTagWithALineBreakIsNoTag()
    {
        QVERIFY(writeFile(path(QStringLiteral("mame32j.lst")), "old\tlist\n"));
        m_settings.etagMame32j = QStringLiteral("\"old\"");
        m_server->at("/repo/master/mame32j.lst").etag = "abc\rcv_top notanumber";
        auto u = run(true);
        QVERIFY2(m_log.contains(QStringLiteral("mame32j.lst を保存。")), qPrintable(m_log.join(u'|')));
        QVERIFY(!m_settings.etagMame32j.contains(u'\r'));
        QVERIFY(!m_settings.etagMame32j.contains(QStringLiteral("cv_top")));
        QVERIFY(SettingsFile::SaveSettings(m_dir->path(), m_settings, Catalogue()));
        Settings back;
        QVERIFY(SettingsFile::LoadSettings(m_dir->path(), back));
        QCOMPARE(back.cvTop, Settings().cvTop);
        QCOMPARE(back.etagMame32j, m_settings.etagMame32j);
    }

    void endlessBuildNumberIsRefused()
    {
        TestHttpServer::Resource endless{200, "275\n", "\"v\""};
        endless.lengthOnGet = false;
        endless.stream = 64 << 20;
        m_server->set("/repo/master/version.txt", endless);
        auto u = run(false);
        QCOMPARE(u->checkBuild(), CloudUpdate::Build::Failed);
        QVERIFY(m_log.contains(QStringLiteral("本体更新情報の取得に失敗しました。")));
        QVERIFY2(m_server->streamed < (16 << 20), qPrintable(QString::number(m_server->streamed)));
    }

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
        if (status == 200 && !body.isEmpty())
            QCOMPARE(progress.texts.last(), QStringLiteral("%1 / %1 Bytes").arg(body.size()));
    }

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

    void connectionErrorStopsTheCheck()
    {
        m_settings.cloudMameUrl = QStringLiteral("http://127.0.0.1:1");
        auto u = run(false);
        QCOMPARE(u->completedChecks(), 4);
        QCOMPARE(m_status.last(), QStringLiteral("接続中にエラーが起きました。"));
        QVERIFY(!u->allSucceeded());
    }
};

QTEST_GUILESS_MAIN(TestCloudUpdate)
#include "tst_cloudupdate.moc"
