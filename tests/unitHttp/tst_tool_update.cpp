/*
 * Runs the built command-line tool's update subcommand as a child process against an in-process
 * test server. The checks cover its stdout lines, the files it saves, the ETags written to the ini
 * and its exit status. Each test writes an ini that points the repository and mame URLs at the
 * server and leaves the site URL empty. The tool then runs one or more times in the same temporary
 * folder, so later runs see the files and tags that earlier runs left.
 */
#include "TestHttpServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "TestUtil.h"

// kestrelan-tool update against a local server: the log lines on stdout, the
// saved files and tags, and the exit status.
class TestToolUpdate : public QObject {
    Q_OBJECT

    struct Run {
        // Stays -1 when the tool crashed or was killed.
        int code = -1;
        QStringList lines;
    };

    // Waiting on the finished signal runs this process's event loop; if 60 seconds pass, the tool
    // is killed, its exit is no longer normal, and code reports -1.
    Run tool(const QString &dir, const QStringList &args)
    {
        QProcess p;
        QSignalSpy done(&p, &QProcess::finished);
        p.start(TestUtil::built(KESTRELAN_TOOL), QStringList{QStringLiteral("--dir"), dir, QStringLiteral("update")} + args);
        // The server answers from this loop while the tool waits on it.
        if (!done.wait(60000))
            p.kill();
        Run r;
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        // Empty lines are dropped, so the list holds only the tool's log lines in order.
        r.lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        return r;
    }

    // The empty cloud_site_url makes the two site files report that no address is set.
    static void writeIni(const QString &dir, const QString &base)
    {
        QFile f(QDir(dir).filePath(QStringLiteral("kestrelan.ini")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("\xEF\xBB\xBF### interface ###\r\ncloud_repository_url " + base.toUtf8() + "/repo\r\ncloud_site_url \r\ncloud_mame_url "
                + base.toUtf8() + "\r\n");
    }

private slots:
    void checkThenDownloadThenNothingNew()
    {
        QTemporaryDir dir;
        TestHttpServer server;
        server.set("/repo/master/version.txt", {200, "275\n", "\"v\""});
        server.set("/repo/master/mame32j.lst", {200, "dkong\tドンキーコング\t\r\n", "\"lst2\""});
        server.set("/repo/master/folders/Version.ini", {200, "[FOLDER_SETTINGS]\r\n", "\"ini2\""});
        server.set("/mamedev/mame/master/src/mame/mess.flt", {200, "coleco.cpp\n", "\"mf2\""});
        writeIni(dir.path(), server.base());

        // --check only reports: the file check after it shows that nothing is saved.
        const Run check = tool(dir.path(), {QStringLiteral("--check")});
        QCOMPARE(check.code, 0);
        // The byte counts are the UTF-8 body sizes: the title line is 5+1+21+1+2 = 30 bytes,
        // "[FOLDER_SETTINGS]\r\n" is 19 and "coleco.cpp\n" is 11. The lines come in a fixed order,
        // with the build check last.
        QCOMPARE(check.lines, (QStringList{QStringLiteral("mame32j.lst: 更新あり (30 Bytes)"),
                                           QStringLiteral("version.ini: 更新あり (19 Bytes)"),
                                           QStringLiteral("mameinfo.dat: アドレスが設定されていません (cloud_site_url)"),
                                           QStringLiteral("history.dat: アドレスが設定されていません (cloud_site_url)"),
                                           QStringLiteral("mess.flt: 更新あり (11 Bytes)"), QStringLiteral("本体更新確認中..."),
                                           QStringLiteral("本体は最新版です (ビルドNo.275)")}));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("mame32j.lst"))));

        const Run full = tool(dir.path(), {});
        QCOMPARE(full.code, 0);
        QVERIFY(full.lines.contains(QStringLiteral("mame32j.lst を保存。")));
        QVERIFY(full.lines.contains(QStringLiteral("Version.ini を保存。")));
        // mess.flt is the last file the tool saves, so its line ends the output.
        QCOMPARE(full.lines.last(), QStringLiteral("mess.flt を保存。"));
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("mame32j.lst"))));
        QFile ini(dir.filePath(QStringLiteral("kestrelan.ini")));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray text = ini.readAll();
        QVERIFY(text.contains("ETag_mame32j \"lst2\"\r\n"));
        QVERIFY(text.contains("ETag_messflt \"mf2\"\r\n"));

        // With the tags stored, a third run must download nothing.
        const Run again = tool(dir.path(), {});
        QCOMPARE(again.code, 0);
        QVERIFY(again.lines.contains(QStringLiteral("mame32j.lst: 最新版")));
        QVERIFY(!again.lines.join(u'\n').contains(QStringLiteral("ダウンロード中")));
    }

    void failuresGiveStatusOne()
    {
        QTemporaryDir dir;
        TestHttpServer server;
        // A build number that is not a number, plus a Version.ini the server does not serve, give
        // status 1. The title list is still saved, so one failure does not stop the other files.
        server.set("/repo/master/version.txt", {200, "not a number\n", "\"v\""});
        server.set("/repo/master/mame32j.lst", {200, "dkong\tドンキーコング\t\r\n", "\"lst2\""});
        writeIni(dir.path(), server.base());
        const Run r = tool(dir.path(), {});
        QCOMPARE(r.code, 1);
        QVERIFY(r.lines.contains(QStringLiteral("version.ini: ファイル情報取得失敗")));
        QVERIFY(r.lines.contains(QStringLiteral("ビルド番号が数値ではありません: not a number")));
        QVERIFY(r.lines.contains(QStringLiteral("mame32j.lst を保存。")));
    }
};

// No widgets are needed, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestToolUpdate)
#include "tst_tool_update.moc"
