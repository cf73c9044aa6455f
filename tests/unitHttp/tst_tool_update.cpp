#include "TestHttpServer.h"
#include "TestUtil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

// kestrelan-tool update against a local server: the log lines on stdout, the
// saved files and tags, and the exit status.
class TestToolUpdate : public QObject {
    Q_OBJECT

    struct Run {
        int code = -1;
        QStringList lines;
    };

    // Runs in the folder CWD when one is given; with PEAKFILE the tool runs
    // under peak_rss, which writes its peak resident size there.
    Run tool(const QString &dir, const QStringList &args, const QString &cwd = QString(),
             const QString &peakFile = QString())
    {
        QProcess p;
        if (!cwd.isEmpty())
            p.setWorkingDirectory(cwd);
        QSignalSpy done(&p, &QProcess::finished);
        const QStringList toolArgs = QStringList{QStringLiteral("--dir"), dir, QStringLiteral("update")} + args;
        if (peakFile.isEmpty())
            p.start(KESTRELAN_TOOL, toolArgs);
        else
            p.start(PEAK_RSS, QStringList{peakFile, KESTRELAN_TOOL} + toolArgs);
        // The server answers from this loop while the tool waits on it.
        if (!done.wait(60000))
            p.kill();
        Run r;
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        return r;
    }

    [[nodiscard]] static bool writeIni(const QString &dir, const QString &base, bool withSite = false)
    {
        QFile f(QDir(dir).filePath(QStringLiteral("kestrelan.ini")));
        const QByteArray text = "\xEF\xBB\xBF### interface ###\r\ncloud_repository_url " + base.toUtf8()
            + "/repo\r\ncloud_site_url " + (withSite ? base.toUtf8() + "/site" : QByteArray()) + "\r\ncloud_mame_url "
            + base.toUtf8() + "\r\n";
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    }

    static QByteArray zipOf(const QByteArray &name, const QByteArray &data)
    {
        QTemporaryDir dir;
        const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("a.zip")));
        int code = 0;
        zip_t *za = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        zip_file_add(za, name.constData(), zip_source_buffer(za, data.constData(), zip_uint64_t(data.size()), 0), 0);
        zip_close(za);
        QFile f(QString::fromLocal8Bit(path));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void checkThenDownloadThenNothingNew()
    {
        QTemporaryDir dir;
        TestHttpServer server;
        server.set("/repo/master/version.txt", {200, "275\n", "\"v\""});
        server.set("/repo/master/mame32j.lst", {200, "dkong\tドンキーコング\t\r\n", "\"lst2\""});
        server.set("/repo/master/folders/Version.ini", {200, "[FOLDER_SETTINGS]\r\n\r\n[0.1]\r\ndkong\r\n", "\"ini2\""});
        server.set("/mamedev/mame/master/src/mame/mess.flt", {200, "coleco.cpp\n", "\"mf2\""});
        QVERIFY(writeIni(dir.path(), server.base()));

        const Run check = tool(dir.path(), {QStringLiteral("--check")});
        QCOMPARE(check.code, 0);
        QCOMPARE(check.lines, (QStringList{QStringLiteral("mame32j.lst: 更新あり (30 Bytes)"),
                                           QStringLiteral("version.ini: 更新あり (35 Bytes)"),
                                           QStringLiteral("mameinfo.dat: アドレスが設定されていません (cloud_site_url)"),
                                           QStringLiteral("history.dat: アドレスが設定されていません (cloud_site_url)"),
                                           QStringLiteral("mess.flt: 更新あり (11 Bytes)"), QStringLiteral("本体更新確認中..."),
                                           QStringLiteral("本体は最新版です (ビルドNo.275)")}));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("mame32j.lst"))));

        const Run full = tool(dir.path(), {});
        QCOMPARE(full.code, 0);
        QVERIFY(full.lines.contains(QStringLiteral("mame32j.lst を保存。")));
        QVERIFY(full.lines.contains(QStringLiteral("Version.ini を保存。")));
        QCOMPARE(full.lines.last(), QStringLiteral("mess.flt を保存。"));
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("mame32j.lst"))));
        QFile ini(dir.filePath(QStringLiteral("kestrelan.ini")));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray text = ini.readAll();
        QVERIFY(text.contains("ETag_mame32j \"lst2\"\r\n"));
        QVERIFY(text.contains("ETag_messflt \"mf2\"\r\n"));

        const Run again = tool(dir.path(), {});
        QCOMPARE(again.code, 0);
        QVERIFY(again.lines.contains(QStringLiteral("mame32j.lst: 最新版")));
        QVERIFY(!again.lines.join(u'\n').contains(QStringLiteral("ダウンロード中")));
    }

    // Whatever the server sends, the update holds a block of it at a time:
    // the peak memory of the whole run, measured by the kernel, stays low.
    void peakMemoryStaysLowWhateverTheServerSends()
    {
        QTemporaryDir dir;
        TestHttpServer server;
        auto endless = [](const QByteArray &announced) {
            TestHttpServer::Resource r{200, announced, "\"e\""};
            r.lengthOnGet = false;
            r.stream = qint64(1) << 30;
            return r;
        };
        QByteArray titles;
        for (int i = 0; titles.size() < (15 << 20); ++i)
            titles += "game" + QByteArray::number(i) + "\tタイトル\tたいとる\r\n";
        QByteArray history = "$info=a\n$bio\n";
        history += QByteArray(120 << 20, 'x');
        history += "\n$end\n";
        server.set("/repo/master/version.txt", endless("275\n"));
        server.set("/repo/master/mame32j.lst", {200, titles, "\"big\""});
        server.set("/repo/master/folders/Version.ini", endless("[FOLDER_SETTINGS]\r\n\r\n[0.1]\r\n"));
        server.set("/site/files/mameinfo_utf8.zip", {200, QByteArray(60 << 20, 'z'), "\"garbage\""});
        server.set("/site/files/history+u.zip", {200, zipOf("history.dat", history), "\"bomb\""});
        history.clear();
        server.set("/mamedev/mame/master/src/mame/mess.flt", endless("coleco.cpp\n"));
        QVERIFY(writeIni(dir.path(), server.base(), true));
        const QString peakFile = dir.filePath(QStringLiteral("peak.txt"));
        const Run r = tool(dir.path(), {}, QString(), peakFile);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.lines.contains(QStringLiteral("mame32j.lst を保存。")), qPrintable(r.lines.join(u'|')));
        QVERIFY(r.lines.contains(QStringLiteral("history.dat を解凍。")));
        QVERIFY(r.lines.contains(QStringLiteral("mess.flt のダウンロードに失敗しました。")));
        QVERIFY(r.lines.contains(QStringLiteral("本体更新情報の取得に失敗しました。")));
        QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("dats/history.dat"))).size(), qint64((120 << 20) + 19));
        bool ok = false;
        const long peakKb = QString::fromLatin1(TestUtil::readFile(peakFile)).trimmed().toLong(&ok);
        QVERIFY(ok);
        qInfo("peak resident size of kestrelan-tool update: %ld KB", peakKb);
        QVERIFY2(peakKb < 100 * 1024, qPrintable(QString::number(peakKb)));
        qInfo("filler sent before the tool stopped reading: %lld bytes", server.streamed);
    }

    // The log lines reach the pipe as they are written, so a run that has to be stopped still shows them.
    void aStoppedRunHasShownItsLines()
    {
        QTemporaryDir dir;
        TestHttpServer server;
        server.set("/repo/master/version.txt", {200, "275\n", "\"v\""});
        TestHttpServer::Resource stalled{200, QByteArray(100000, 'x'), "\"lst\""};
        stalled.stall = true;
        server.set("/repo/master/mame32j.lst", stalled);
        QVERIFY(writeIni(dir.path(), server.base()));
        QProcess p;
        QByteArray out;
        connect(&p, &QProcess::readyReadStandardOutput, this, [&] { out += p.readAllStandardOutput(); });
        p.start(KESTRELAN_TOOL, {QStringLiteral("--dir"), dir.path(), QStringLiteral("update")});
        QTRY_VERIFY_WITH_TIMEOUT(QString::fromUtf8(out).contains(QStringLiteral("mame32j.lst をダウンロード中...")), 60000);
        QCOMPARE(p.state(), QProcess::Running);
        QVERIFY(QString::fromUtf8(out).contains(QStringLiteral("mame32j.lst: 更新あり (100000 Bytes)")));
        p.kill();
        QVERIFY(p.waitForFinished(30000));
    }

    // A tag that holds a line break does not reach kestrelan.ini, which the next run reads as before.
    void aTagWithALineBreakLeavesTheSettingsReadable()
    {
        QTemporaryDir dir;
        TestHttpServer server;
        server.set("/repo/master/version.txt", {200, "275\n", "\"v\""});
        server.set("/repo/master/mame32j.lst", {200, "dkong\tドンキーコング\t\r\n", "abc\rcv_top notanumber"});
        QVERIFY(writeIni(dir.path(), server.base()));
        TestUtil::writeFile(dir.filePath(QStringLiteral("mame32j.lst")), "dkong\tDonkey Kong\t\r\n");
        QFile old(dir.filePath(QStringLiteral("kestrelan.ini")));
        QVERIFY(old.open(QIODevice::Append));
        old.write("ETag_mame32j \"old\"\r\n");
        old.close();
        const Run first = tool(dir.path(), {});
        QVERIFY(first.lines.contains(QStringLiteral("mame32j.lst を保存。")));
        const Run again = tool(dir.path(), {QStringLiteral("--check")});
        QCOMPARE(again.code, 1); // version.ini and mess.flt are not served
        QVERIFY2(again.lines.contains(QStringLiteral("mame32j.lst: 最新版")), qPrintable(again.lines.join(u'|')));
        QFile ini(dir.filePath(QStringLiteral("kestrelan.ini")));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QVERIFY(!ini.readAll().contains("\rcv_top"));
    }

    // A relative --dir names the folder once: the files and their tags land
    // there, so the next check finds nothing new.
    void relativeFolder()
    {
        QTemporaryDir tmp;
        QVERIFY(QDir().mkpath(tmp.filePath("prog")));
        TestHttpServer server;
        server.set("/repo/master/version.txt", {200, "275\n", "\"v\""});
        server.set("/repo/master/mame32j.lst", {200, "dkong\tドンキーコング\t\r\n", "\"lst2\""});
        server.set("/repo/master/folders/Version.ini", {200, "[FOLDER_SETTINGS]\r\n\r\n[0.1]\r\ndkong\r\n", "\"ini2\""});
        server.set("/mamedev/mame/master/src/mame/mess.flt", {200, "coleco.cpp\n", "\"mf2\""});
        QVERIFY(writeIni(tmp.filePath("prog"), server.base()));
        const Run full = tool(QStringLiteral("prog"), {}, tmp.path());
        QCOMPARE(full.code, 0);
        QVERIFY(QFileInfo::exists(tmp.filePath("prog/mame32j.lst")));
        QVERIFY(QFileInfo::exists(tmp.filePath("prog/mess.flt")));
        QVERIFY(!QFileInfo::exists(tmp.filePath("prog/prog")));
        const Run again = tool(QStringLiteral("prog"), {QStringLiteral("--check")}, tmp.path());
        QCOMPARE(again.code, 0);
        for (const char *name : {"mame32j.lst", "version.ini", "mess.flt"})
            QVERIFY2(again.lines.contains(QString::fromUtf8(name) + QStringLiteral(": 最新版")), qPrintable(again.lines.join(u'\n')));
    }

    void failuresGiveStatusOne()
    {
        QTemporaryDir dir;
        TestHttpServer server;
        server.set("/repo/master/version.txt", {200, "not a number\n", "\"v\""});
        server.set("/repo/master/mame32j.lst", {200, "dkong\tドンキーコング\t\r\n", "\"lst2\""});
        QVERIFY(writeIni(dir.path(), server.base()));
        const Run r = tool(dir.path(), {});
        QCOMPARE(r.code, 1);
        QVERIFY(r.lines.contains(QStringLiteral("version.ini: ファイル情報取得失敗")));
        QVERIFY(r.lines.contains(QStringLiteral("ビルド番号が数値ではありません: not a number")));
        QVERIFY(r.lines.contains(QStringLiteral("mame32j.lst を保存。")));
    }
};

QTEST_GUILESS_MAIN(TestToolUpdate)
#include "tst_tool_update.moc"
