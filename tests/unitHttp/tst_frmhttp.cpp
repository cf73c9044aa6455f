/*
 * Drives the main form's cloud update dialog against a local test HTTP server and checks what the
 * user sees. Each test builds a temporary program folder whose ini points the repository, site and
 * mame URLs at the server, then opens the form and triggers the update action. The action returns
 * only once the dialog is done, so the checks run in a zero-delay timer callback that fires while
 * the dialog is up, and that callback ends by closing the dialog. The first test covers an offer,
 * a download with unzip and a second run that finds nothing new. The second closes the dialog in
 * mid-download, and the third answers the newer-build prompt through the injected confirm and
 * openUrl hooks.
 */
#include "TestHttpServer.h"
#include "TestUtil.h"

#include "Common/CatalogueFile.h"
#include "Unit1/Form1.h"
#include "Unit1/GameTableView.h"
#include "unitHttp/CloudUpdate.h"
#include "unitHttp/frmHttp.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

#include <zip.h>

namespace {

// Gets zip bytes by writing a real archive into a temporary folder and reading the file back; the
// folder is removed only when dir leaves scope, after the read. The buffer source is created with
// freep 0, so the library does not own the data, and DATA stays alive until zip_close because the
// caller holds it.
QByteArray zipOf(const QByteArray &name, const QByteArray &data)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("a.zip")));
    int code = 0;
    zip_t *za = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    zip_file_add(za, name.constData(), zip_source_buffer(za, data.constData(), zip_uint64_t(data.size()), 0), 0);
    zip_close(za);
    return TestUtil::readFile(QString::fromLocal8Bit(path));
}

// The served title list: a UTF-8 byte order mark, then lines of zip name, title and reading
// separated by tabs and ending in CRLF. Only dkong and galaga are listed, so only those two titles
// are expected to change, and its byte size is the size the log quotes.
const QByteArray kTitles = "\xEF\xBB\xBF" + QStringLiteral("dkong\tドンキーコング\tどんきーこんぐ\r\ngalaga\tギャラガ\tぎゃらが\r\n").toUtf8();

// The repository URL becomes BASE/repo, the site URL BASE/site and the mame URL BASE itself, so
// every path the tests register on the server begins with one of these prefixes.
void makeProgramFolder(const QString &dir, const QString &base)
{
    Catalogue c = TestUtil::catalogueOf({"dkong", "galaga", "mappy", "pacman", "puckman", "xevious"});
    c.versionText = "0.251 ";
    c.makers = QStringList{"Namco"};
    c.years = QStringList{"1980"};
    c.cpus = QStringList{"Zilog Z80"};
    c.sounds = QStringList{"Namco"};
    // The first two records get the same English text in every title field, so the title shown
    // before an update is known; the dkong check before the update relies on record 0 being dkong.
    c[0].DescE = c[0].DescJ = c[0].Kana = QStringLiteral("Donkey Kong");
    c[1].DescE = c[1].DescJ = c[1].Kana = QStringLiteral("Galaga");
    QVERIFY(CatalogueFile::write(QDir(dir).filePath("kestrelan.data"), c));
    TestUtil::writeFile(QDir(dir).filePath("kestrelan.ini"),
                        "\xEF\xBB\xBF### interface ###\r\ncloud_repository_url " + base.toUtf8() + "/repo\r\ncloud_site_url "
                            + base.toUtf8() + "/site\r\ncloud_mame_url " + base.toUtf8() + "\r\n");
}

// Maps each visible view row through gameList().rows() to a catalogue index and returns column 0's
// text for the first row whose zip matches; it returns an empty string when no shown row matches.
QString titleShown(TForm1 &f, const QString &zip)
{
    QAbstractItemModel *m = f.ListView1->model();
    for (int row = 0; row < m->rowCount(); ++row) {
        if (f.catalogue()[f.gameList().rows()[row]].ZipName == zip)
            return m->index(row, 0).data().toString();
    }
    return QString();
}

// Set KESTRELAN_SHOTS to a folder to keep a picture of the screen (under a real X server).
void shoot(const QString &name)
{
    const QString dir = qEnvironmentVariable("KESTRELAN_SHOTS");
    // Without the variable nothing is captured, and the external command's exit code is ignored,
    // so a missing capture tool never fails a test.
    if (!dir.isEmpty())
        QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), dir + u'/' + name});
}

} // namespace

class TestFrmHttp : public QObject {
    Q_OBJECT

private slots:
    void newTitlesAndHistoryAreShownAtOnceAndASecondRunFindsNothing()
    {
        QTemporaryDir dir;
        TestHttpServer server;
        // The third field is the ETag that is later stored in the ini. Build 275 here matches the
        // program's build, so the run reports the program as up to date and makes no page offer.
        server.set("/repo/master/version.txt", {200, "275\n", "\"v\""});
        server.set("/repo/master/mame32j.lst", {200, kTitles, "\"lst9\""});
        // 300000 bytes of 'h' go in zipped, and after the unzip the saved file must be exactly
        // 300000 bytes.
        const QByteArray history = zipOf("history.dat", QByteArray(300000, 'h'));
        server.set("/site/files/history+u.zip", {200, history, "\"hi9\""});
        makeProgramFolder(dir.path(), server.base());

        TForm1 f(dir.path());
        f.show();
        QVERIFY(f.FormShow());
        QCOMPARE(titleShown(f, "dkong"), QStringLiteral("Donkey Kong"));
        QAction *act = f.action("actFHttp");
        QVERIFY(act->isEnabled());
        QCOMPARE(act->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_U));
        TfrmHttp *d = f.cloudDialog();
        QStringList progressTexts;
        // Records Label2 at each log line. The progress text for mame32j.lst is replaced before
        // the dialog can be inspected, so it is checked afterwards from this list.
        connect(d->core(), &CloudUpdate::logLine, this, [&] { progressTexts << d->Label2->text(); });

        bool ran = false;
        // The dialog is the context object, so the callback is dropped if the dialog is destroyed
        // first.
        QTimer::singleShot(0, d, [&] {
            // A failed check leaves no dialog open behind it.
            const auto closer = qScopeGuard([d] { if (d->isVisible()) d->close(); });
            // The check runs on server replies, so this waits for the offer instead of reading it
            // at once.
            QTRY_VERIFY(d->btnDownload->isEnabled());
            QCOMPARE(d->windowTitle(), QStringLiteral("クラウドファイル更新"));
            QCOMPARE(d->lblStatus->text(), QStringLiteral("ダウンロードできるファイルがあります。"));
            const QString log = d->Memo1->toPlainText();
            QVERIFY(log.contains(QStringLiteral("mame32j.lst: 更新あり (%1 Bytes)").arg(kTitles.size())));
            QVERIFY(log.contains(QStringLiteral("history.dat: 更新あり (%1 Bytes)").arg(history.size())));
            QVERIFY(log.contains(QStringLiteral("本体は最新版です (ビルドNo.275)")));
            shoot(QStringLiteral("frmhttp-offer.png"));
            QTest::mouseClick(d->btnDownload, Qt::LeftButton);
            QCOMPARE(d->lblStatus->text(), QStringLiteral("処理完了"));
            // Label2 ends on the last file's count as "done / total"; here that is the history
            // zip, whose size fills both numbers.
            QCOMPARE(d->Label2->text(), QStringLiteral("%1 / %1 Bytes").arg(history.size()));
            QCOMPARE(d->ProgressBar1->value(), d->ProgressBar1->maximum());
            QVERIFY(d->Memo1->toPlainText().contains(QStringLiteral("history.dat を解凍。")));
            QVERIFY(!d->btnDownload->isEnabled());
            shoot(QStringLiteral("frmhttp-done.png"));
            ran = true;
            // Cancel after a finished download closes the dialog as Accepted, which is checked
            // below.
            QTest::mouseClick(d->btnCancel, Qt::LeftButton);
        });
        act->trigger();
        QVERIFY(ran);
        QCOMPARE(d->result(), int(QDialog::Accepted));
        // The new titles show in the running form as soon as the dialog closes.
        QCOMPARE(titleShown(f, "dkong"), QStringLiteral("ドンキーコング"));
        QCOMPARE(titleShown(f, "galaga"), QStringLiteral("ギャラガ"));
        QCOMPARE(TestUtil::readFile(dir.filePath("dats/history.dat")).size(), 300000);
        QVERIFY(progressTexts.contains(QStringLiteral("%1 / %1 Bytes").arg(kTitles.size())));

        // A second run against the same server with the same ETags must find nothing to update.
        ran = false;
        QTimer::singleShot(0, d, [&] {
            // A failed check leaves no dialog open behind it.
            const auto closer = qScopeGuard([d] { if (d->isVisible()) d->close(); });
            QTRY_COMPARE(d->lblStatus->text(), QStringLiteral("更新するファイルは見つかりませんでした。"));
            QVERIFY(d->Memo1->toPlainText().contains(QStringLiteral("mame32j.lst: 最新版")));
            QVERIFY(!d->btnDownload->isEnabled());
            ran = true;
            // Escape closes the dialog as Rejected.
            QTest::keyClick(d, Qt::Key_Escape);
        });
        act->trigger();
        QVERIFY(ran);
        QCOMPARE(d->result(), int(QDialog::Rejected));
        QVERIFY(f.close());
        // The stored ETag is read from the ini only after the form is closed.
        QVERIFY(TestUtil::readFile(dir.filePath("kestrelan.ini")).contains("ETag_mame32j \"lst9\"\r\n"));
    }

    void closingDuringADownloadStopsItAndKeepsTheOldFile()
    {
        QTemporaryDir dir;
        TestHttpServer server;
        server.set("/repo/master/version.txt", {200, "275\n", "\"v\""});
        // stall makes the server hold the body part-way, and onStall fires at that point.
        TestHttpServer::Resource slow{200, QByteArray(400000, 'x'), "\"big\""};
        slow.stall = true;
        server.set("/repo/master/mame32j.lst", slow);
        makeProgramFolder(dir.path(), server.base());
        // An existing title list, which a failed download must leave byte for byte as it was.
        TestUtil::writeFile(dir.filePath("mame32j.lst"), kTitles);

        TForm1 f(dir.path());
        f.show();
        QVERIFY(f.FormShow());
        TfrmHttp *d = f.cloudDialog();
        bool ran = false;
        QTimer::singleShot(0, d, [&] {
            // A failed check leaves no dialog open behind it.
            const auto closer = qScopeGuard([d] { if (d->isVisible()) d->close(); });
            QTRY_VERIFY(d->btnDownload->isEnabled());
            // Closed while the body is under way.
            server.onStall = [d] { d->close(); };
            // The click returns only after the failure has been logged, so the log check that
            // follows needs no wait.
            QTest::mouseClick(d->btnDownload, Qt::LeftButton);
            QVERIFY(d->Memo1->toPlainText().contains(QStringLiteral("mame32j.lst のダウンロードに失敗しました。")));
            ran = true;
        });
        f.action("actFHttp")->trigger();
        QVERIFY(ran);
        QCOMPARE(d->result(), int(QDialog::Rejected));
        QCOMPARE(TestUtil::readFile(dir.filePath("mame32j.lst")), kTitles);
        QVERIFY(f.close());
    }

    void aNewerBuildOffersTheDownloadPage()
    {
        QTemporaryDir dir;
        TestHttpServer server;
        // 276 is newer than the program's build 275, which leads to the prompt for the download
        // page.
        server.set("/repo/master/version.txt", {200, "276\n", "\"v\""});
        makeProgramFolder(dir.path(), server.base());
        TForm1 f(dir.path());
        f.show();
        QVERIFY(f.FormShow());
        TfrmHttp *d = f.cloudDialog();
        QString asked;
        QUrl opened;
        // Replaces the yes/no box; returning true answers yes, and the prompt text is kept for
        // comparison.
        d->confirm = [&](const QString &text) {
            asked = text;
            return true;
        };
        d->openUrl = [&](const QUrl &url) { opened = url; };
        f.action("actFHttp")->trigger();
        // The expected text holds "\n\r" in that order, exactly as the prompt gives it.
        QCOMPARE(asked, QStringLiteral("新しい本体が出ているようです。\n\rダウンロードページに移動しますか？"));
        QCOMPARE(opened, QUrl(server.base() + QStringLiteral("/site/downloads/?ret=1")));
        // After opening the page, the form goes away asynchronously, hence the retrying check.
        QTRY_VERIFY(!f.isVisible());
    }
};

QTEST_MAIN(TestFrmHttp)
#include "tst_frmhttp.moc"
