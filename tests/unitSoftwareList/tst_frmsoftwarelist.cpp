#include "Common/CatalogueFile.h"
#include "Common/TextFile.h"
#include "TestUtil.h"
#include "Unit1/Form1.h"
#include "Unit1/GameTableView.h"
#include "Unit1/SortArrow.h"
#include "Unit1/WindowSnapper.h"
#include "Unit2/SoftlistImport.h"
#include "unitSoftwareList/frmSoftwareList.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

void writeLines(const QString &path, const QStringList &lines)
{
    QByteArray b = "\xEF\xBB\xBF";
    for (const QString &l : lines)
        b += l.toUtf8() + "\r\n";
    TestUtil::writeFile(path, b);
}

// Two systems sharing "nes", one with a list _softlist.data lacks, one with none of its own.
void makeLists(const QString &dir)
{
    writeLines(QDir(dir).filePath("softlists/_softlist.data"),
               {"nes\t任天堂ファミリーコンピュータカセット\t4",
                "zeta\tcastle\tZeta Quest (Japan)\tゼータ (Japan)\t1991\tKonami\tpartial",
                "castle\t\tCastle Run\t\t1987\tabc Soft\tyes",
                "abcman\t\tPac Land\tパックランド\t1985\tNamco\tno",
                "mid\t\tmiddle of ABC\tミドル\t1986\tHudson\tyes",
                "famicom_flop\t任天堂ファミコンディスクシステムイメージ\t1",
                "disk1\t\tDisk One\tディスク\t1986\tNintendo\tyes"});
    TestUtil::writeFile(QDir(dir).filePath("softlists/_master.csv"),
                        "famicom\tnes\tfamicom_flop\r\nfamitwin\tnes\tfamicom_flop\r\nghost\tgone\r\n"
                        "fds\tfamicom_flop\r\nnes\tnes\r\nnespal\tnes\r\n");
}

// Another folder's lists: "nes" with one item of its own.
void makeOtherLists(const QString &dir)
{
    writeLines(QDir(dir).filePath("softlists/_softlist.data"), {"nes\tOther carts\t1", "solo\t\tSolo\t\t1990\tX\tyes"});
    TestUtil::writeFile(QDir(dir).filePath("softlists/_master.csv"), "nes\tnes\r\n");
}

QStringList shownNames(const TfrmSoftwareList &w)
{
    QStringList out;
    const QAbstractItemModel *m = w.ListView1->model();
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, 1).data().toString();
    return out;
}

QString currentName(const TfrmSoftwareList &w)
{
    return w.ListView1->currentIndex().siblingAtColumn(1).data().toString();
}

} // namespace

struct PaintCounter : QObject {
    explicit PaintCounter(QWidget *w) { w->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++count;
        return false;
    }
    int count = 0;
};

class TestFrmSoftwareList : public QObject {
    Q_OBJECT

    QTemporaryDir m_mame;

private slots:
    void initTestCase()
    {
        // Debian's MAME gives the real list of the Famicom cartridges once for all tests.
        if (!QFileInfo::exists("/usr/games/mame"))
            return;
        QProcess mame;
        mame.setStandardOutputFile(m_mame.filePath("listsoftware.tmp"));
        mame.start("/usr/games/mame", {"-listsoftware", "nes"});
        QVERIFY(mame.waitForFinished(120000));
        QVERIFY(SoftlistImport::ParseListSoftware(m_mame.filePath("listsoftware.tmp"), m_mame.path(), nullptr));
    }

    // At start the lists are read on a thread of their own: a machine chosen
    // meanwhile gets its lists when they come; an init() meanwhile wins over
    // the reading begun before it; the window may go while it reads.
    void readsTheListsInTheBackground()
    {
        QTemporaryDir dir, other;
        makeLists(dir.path());
        makeOtherLists(other.path());
        QAction toggle;
        QAction delAll;
        {
            TfrmSoftwareList w(dir.path());
            w.bindActions(&toggle, &delAll);
            w.initInBackground(dir.path());
            QVERIFY(!w.softlistAvailable());
            QVERIFY(!toggle.isEnabled());
            w.setSoftlist("famicom", false);
            QTRY_VERIFY(w.softlistAvailable());
            QVERIFY(!w.loading());
            QVERIFY(toggle.isEnabled());
            QCOMPARE(w.lastZip(), QStringLiteral("famicom"));
            QCOMPARE(w.cmbSoftlist->count(), 2);
            QCOMPARE(shownNames(w), (QStringList{"castle", "zeta", "abcman", "mid"}));
        }
        {
            TfrmSoftwareList w(dir.path());
            w.initInBackground(dir.path());
            QVERIFY(w.init(other.path()));
            // Whatever the thread had posted is delivered now, and dropped.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            w.setSoftlist("nes", false);
            QCOMPARE(shownNames(w), (QStringList{"solo"}));
            QCOMPARE(w.data().lists().size(), size_t(1));
        }
        {
            // Missing files: no lists, the command stays off.
            QTemporaryDir empty;
            TfrmSoftwareList w(empty.path());
            w.bindActions(&toggle, &delAll);
            w.initInBackground(empty.path());
            QTRY_VERIFY(!w.loading());
            QVERIFY(!w.softlistAvailable());
            QVERIFY(!toggle.isEnabled());
        }
        for (int i = 0; i < 3; ++i) {
            TfrmSoftwareList w(dir.path());
            w.initInBackground(dir.path());
        }
    }

    // At the program's start the reading waits for the main window's first
    // paint: it counts as loading meanwhile, so a machine chosen before the
    // paint still gets its lists; an init() before the paint wins over it.
    void readsTheListsAfterTheFirstPaint()
    {
        QTemporaryDir dir, other;
        makeLists(dir.path());
        makeOtherLists(other.path());
        QAction toggle;
        QAction delAll;
        {
            QWidget main;
            main.resize(200, 100);
            TfrmSoftwareList w(dir.path());
            w.bindActions(&toggle, &delAll);
            w.initAfterFirstPaint(dir.path(), &main);
            QVERIFY(w.loading());
            QVERIFY(!toggle.isEnabled());
            w.setSoftlist("famicom", false);
            // Nothing is read while the window waits to be painted.
            QCoreApplication::processEvents();
            QVERIFY(w.loading());
            QVERIFY(!w.softlistAvailable());
            main.show();
            QVERIFY(QTest::qWaitForWindowExposed(&main));
            QTRY_VERIFY(w.softlistAvailable());
            QVERIFY(!w.loading());
            QVERIFY(toggle.isEnabled());
            QCOMPARE(w.lastZip(), QStringLiteral("famicom"));
            QCOMPARE(shownNames(w), (QStringList{"castle", "zeta", "abcman", "mid"}));
        }
        {
            QWidget main;
            TfrmSoftwareList w(dir.path());
            w.initAfterFirstPaint(dir.path(), &main);
            QVERIFY(w.init(other.path()));
            QVERIFY(!w.loading());
            PaintCounter painted(&main);
            main.show();
            QTRY_VERIFY(painted.count > 0);
            // What was queued behind the paint has run: the lists stay the ones init() read.
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            QVERIFY(!w.loading());
            w.setSoftlist("nes", false);
            QCOMPARE(shownNames(w), (QStringList{"solo"}));
        }
        {
            // A window that is never painted: the lists come all the same.
            QWidget main;
            TfrmSoftwareList w(dir.path());
            w.initAfterFirstPaint(dir.path(), &main);
            QTRY_VERIFY_WITH_TIMEOUT(w.softlistAvailable(), 10000);
        }
    }

    void followsTheSelectedMachine()
    {
        QTemporaryDir dir;
        makeLists(dir.path());
        TfrmSoftwareList w(dir.path());
        w.setSoftlist("nes", false); // before init: nothing
        QCOMPARE(w.lastZip(), QString());
        QVERIFY(w.init(dir.path()));
        w.setSoftlist("famicom", false);
        QCOMPARE(w.windowTitle(), QStringLiteral("ソフトウェアリスト - famicom - リスト数: 2"));
        QCOMPARE(w.cmbSoftlist->count(), 2);
        QCOMPARE(w.cmbSoftlist->itemText(0), QStringLiteral("任天堂ファミリーコンピュータカセット (nes)"));
        QVERIFY(w.cmbSoftlist->isEnabled());
        QCOMPARE(shownNames(w), (QStringList{"castle", "zeta", "abcman", "mid"}));
        QCOMPARE(w.ListView1->model()->index(0, 0).data().toString(), QStringLiteral("Castle Run"));
        QCOMPARE(w.panelText(0), QStringLiteral("4 / 4"));
        QCOMPARE(w.selectedSoftName(), QStringLiteral("castle"));
        QCOMPARE(w.panelText(1), QStringLiteral("Castle Run"));
        QCOMPARE(w.panelText(2), QStringLiteral("動作可能 "));
        // Odd rows on their own colour.
        QCOMPARE(w.ListView1->model()->index(1, 0).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(245, 245, 245));
        QVERIFY(!w.ListView1->model()->index(0, 0).data(Qt::BackgroundRole).isValid());

        // A filter and a selection survive a machine with the same lists.
        w.SearchBox1->setText("abc");
        QTRY_COMPARE(shownNames(w), (QStringList{"castle", "abcman"}));
        w.ListView1->setCurrentIndex(w.ListView1->model()->index(1, 0));
        w.setSoftlist("nes", false);
        w.setSoftlist("nespal", false);
        QCOMPARE(shownNames(w), (QStringList{"castle", "abcman"}));
        QCOMPARE(currentName(w), QStringLiteral("abcman"));
        QCOMPARE(w.panelText(2), QStringLiteral("未サポート "));
        w.SearchBox1->clear();
        QTRY_COMPARE(shownNames(w).size(), 4);
        w.ListView1->setCurrentIndex(w.ListView1->model()->index(1, 0));
        QCOMPARE(w.selectedSoftName(), QStringLiteral("zeta"));
        QCOMPARE(w.panelText(2), QStringLiteral("部分サポート "));
        w.setSoftlist("famicom", false);
        w.setSoftlist("famitwin", false);
        QCOMPARE(w.selectedSoftName(), QStringLiteral("zeta"));
        QCOMPARE(currentName(w), QStringLiteral("zeta"));

        // The list used last is offered first to a machine that has it.
        w.cmbSoftlist->setCurrentIndex(1);
        emit w.cmbSoftlist->activated(1);
        QCOMPARE(w.currentSoftlistName(), QStringLiteral("famicom_flop"));
        QCOMPARE(w.softlistHistory().value(0), QStringLiteral("famicom_flop"));
        w.setSoftlist("fds", false);
        w.setSoftlist("famicom", false);
        QCOMPARE(w.currentSoftlistName(), QStringLiteral("famicom_flop"));

        // Each list keeps its own last item.
        emit w.cmbSoftlist->activated(0);
        w.cmbSoftlist->setCurrentIndex(0);
        emit w.cmbSoftlist->activated(0);
        QCOMPARE(w.selectedSoftName(), QStringLiteral("zeta"));

        // A machine without lists: everything off and empty.
        w.setSoftlist("pacman", false);
        QCOMPARE(w.windowTitle(), QStringLiteral("ソフトウェアリスト"));
        QVERIFY(!w.cmbSoftlist->isEnabled());
        QVERIFY(!w.SearchBox1->isEnabled());
        QVERIFY(!w.ListView1->isEnabled());
        QCOMPARE(w.ListView1->model()->rowCount(), 0);
        QCOMPARE(w.selectedSoftName(), QString());
        QCOMPARE(w.currentSoftlistIndex(), -1);
        for (int p = 0; p < 3; ++p)
            QCOMPARE(w.panelText(p), QString());

        // A machine whose only list is missing from _softlist.data shows none, not another list.
        w.setSoftlist("famicom", false);
        w.setSoftlist("ghost", false);
        QCOMPARE(w.cmbSoftlist->count(), 0);
        QCOMPARE(w.ListView1->model()->rowCount(), 0);
        QCOMPARE(w.currentSoftlistIndex(), -1);
    }

    void searchAndSort()
    {
        QTemporaryDir dir;
        makeLists(dir.path());
        TfrmSoftwareList w(dir.path());
        QVERIFY(w.init(dir.path()));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.setSoftlist("nes", false);

        // "年度" twice: by year, descending, with the down arrow on that column.
        QHeaderView *h = w.ListView1->horizontalHeader();
        emit h->sectionClicked(3);
        QCOMPARE(w.columnSort(), 4);
        QCOMPARE(shownNames(w), (QStringList{"abcman", "mid", "castle", "zeta"}));
        emit h->sectionClicked(3);
        QCOMPARE(w.columnSort(), -4);
        QCOMPARE(shownNames(w), (QStringList{"zeta", "castle", "mid", "abcman"}));
        QVERIFY(h->isSortIndicatorShown());
        QCOMPARE(h->sortIndicatorSection(), 3);
        QVERIFY(h->sortIndicatorOrder() != SortArrow::upOrder(h));
        // The selection stays on the item it had.
        QCOMPARE(currentName(w), QStringLiteral("castle"));

        // English titles are searched and shown with "en".
        w.updateLang("en");
        QCOMPARE(w.ListView1->model()->index(0, 0).data().toString(), QStringLiteral("Zeta Quest (Japan)"));

        // Typing searches after the short delay; nothing found leaves the list enabled.
        w.SearchBox1->setFocus();
        QTRY_VERIFY(w.SearchBox1->hasFocus());
        QTest::keyClicks(w.SearchBox1, "zzz");
        QTRY_COMPARE(w.panelText(0), QStringLiteral("0 / 4"));
        QVERIFY(w.ListView1->isEnabled());
        QCOMPARE(w.panelText(1), QString());
        QCOMPARE(w.selectedSoftName(), QString());
        QVERIFY(!w.actCopyZipName->isEnabled());
        // Enter in the search box goes to the list; Backspace elsewhere comes back.
        QTest::keyClick(w.SearchBox1, Qt::Key_Return);
        QTRY_VERIFY(w.ListView1->hasFocus());
        QTest::keyClick(w.ListView1, Qt::Key_Backspace);
        QTRY_VERIFY(w.SearchBox1->hasFocus());
        w.SearchBox1->clear();
        QTRY_COMPARE(w.panelText(0), QStringLiteral("4 / 4"));

        // Type-ahead by the beginning of the shown title.
        w.ListView1->setFocus();
        QTRY_VERIFY(w.ListView1->hasFocus());
        QTest::keyClicks(w.ListView1, "pa");
        QCOMPARE(currentName(w), QStringLiteral("abcman"));

        // Ctrl+C copies the short name.
        w.actCopyZipName->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("abcman"));
    }

    void launchesAndHoldsOffDelete()
    {
        QTemporaryDir dir;
        makeLists(dir.path());
        TfrmSoftwareList w(dir.path());
        QAction toggle("x"), del("del");
        del.setEnabled(true);
        w.bindActions(&toggle, &del);
        QVERIFY(!toggle.isEnabled());
        QVERIFY(w.init(dir.path()));
        QVERIFY(toggle.isEnabled());
        QCOMPARE(toggle.text(), QStringLiteral("ソフトウェアリストを開く"));
        toggle.trigger();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(toggle.text(), QStringLiteral("ソフトウェアリストを閉じる"));
        w.setSoftlist("nes", false);
        QSignalSpy run(&w, &TfrmSoftwareList::runSoft);
        w.ListView1->setFocus();
        QTRY_VERIFY(w.ListView1->hasFocus());
        QTest::keyClick(w.ListView1, Qt::Key_Return);
        QCOMPARE(run.size(), 1);
        QCOMPARE(run[0][0].toString(), QStringLiteral("castle"));
        const QRect second = w.ListView1->visualRect(w.ListView1->model()->index(1, 0));
        QTest::mouseClick(w.ListView1->viewport(), Qt::LeftButton, {}, second.center());
        QTest::mouseDClick(w.ListView1->viewport(), Qt::LeftButton, {}, second.center());
        QTRY_COMPARE(run.size(), 2);
        QCOMPARE(run[1][0].toString(), QStringLiteral("zeta"));

        w.SearchBox1->setFocus();
        QTRY_VERIFY(!del.isEnabled());
        w.ListView1->setFocus();
        QTRY_VERIFY(del.isEnabled());
        toggle.trigger();
        QTRY_VERIFY(!w.isVisible());
        QCOMPARE(toggle.text(), QStringLiteral("ソフトウェアリストを開く"));
    }

    void statsAndInitFailures()
    {
        QTemporaryDir dir;
        TfrmSoftwareList w(dir.path());
        QAction toggle("x");
        w.bindActions(&toggle, nullptr);
        QVERIFY(!w.init(dir.path()));
        QVERIFY(!toggle.isEnabled());
        makeLists(dir.path());
        QVERIFY(w.init(dir.path()));
        w.setSoftlist("nes", false);
        w.ListView1->setCurrentIndex(w.ListView1->model()->index(2, 0));
        QVERIFY(w.saveIni());
        QCOMPARE(TestUtil::readFile(dir.filePath("softlists/_stats.ini")),
                 QByteArray("\xEF\xBB\xBFnes\tabcman\r\nfamicom_flop\t\r\n"));
        // A stats file that cannot be written is reported.
        QStringList messages;
        w.showMessage = [&](const QString &t) { messages << t; };
        QVERIFY(QFile::remove(dir.filePath("softlists/_stats.ini")));
        QVERIFY(QDir().mkpath(dir.filePath("softlists/_stats.ini/x")));
        QVERIFY(!w.saveIni());
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages[0].contains("_stats.ini"));
    }

    // After an import with software lists: nes shows its lists with Japanese
    // names, searching and sorting work, Enter starts MAME with the system and
    // the item, and a restart keeps the list, the selection and the place.
    void asAUserAfterAnImport()
    {
        if (!QFileInfo::exists(m_mame.filePath("softlists/_softlist.data")))
            QSKIP("Debian's MAME is not installed");
        QTemporaryDir dir;
        Catalogue c = TestUtil::catalogueOf({"famicom", "galaga", "nes", "pacman"});
        c.versionText = "0.251 ";
        QVERIFY(CatalogueFile::write(dir.filePath("kestrelan.data"), c));
        QVERIFY(QDir().mkpath(dir.filePath("softlists")));
        QVERIFY(QFile::copy(m_mame.filePath("softlists/_softlist.data"), dir.filePath("softlists/_softlist.data")));
        TestUtil::writeFile(dir.filePath("softlists/_master.csv"),
                            "famicom\tfamicom_cass\tfamicom_flop\tnes\r\nnes\tnes\tnes_ade\tnes_ntbrom\tnes_kstudio\t"
                            "nes_datach\tfamibox\r\n");
        TestUtil::writeFile(dir.filePath("kestrelan.ini"),
                            "### profiles and directories ###\r\n\r\nprofile Recorder\t" + RECORDER.toUtf8()
                                + "\t\t\t0\r\nprofile_no 0\r\n");
        const QString out = dir.filePath("args.txt");
        qputenv("RECORDER_OUT", out.toLocal8Bit());
        QRect place;
        {
            TForm1 f(dir.path());
            f.show();
            QVERIFY(f.FormShow());
            TfrmSoftwareList *w = f.softwareList();
            QAction *toggle = f.action("actVSoftwarelist");
            QTRY_VERIFY2(w->softlistAvailable(), qPrintable(dir.path()));
            QVERIFY(toggle->isEnabled());
            toggle->trigger();
            QVERIFY(QTest::qWaitForWindowExposed(w));
            f.ListView1->setCurrentIndex(f.ListView1->model()->index(f.gameList().rowOfZip("nes"), 0));
            QCOMPARE(w->lastZip(), QStringLiteral("nes"));
            QCOMPARE(w->cmbSoftlist->count(), 6);
            QCOMPARE(w->cmbSoftlist->itemText(0), QStringLiteral("任天堂ファミリーコンピュータカセット (nes)"));
            QCOMPARE(w->cmbSoftlist->itemText(4),
                     QStringLiteral("任天堂ファミリーコンピュータ - データックジョイントROMシステムミニカセット (nes_datach)"));
            w->SearchBox1->setText("zelda");
            QTRY_VERIFY(w->panelText(0).startsWith(QString::number(w->SubList().size()) + " / "));
            QVERIFY(w->SubList().size() >= 2);
            QVERIFY(shownNames(*w).contains("zelda"));
            emit w->ListView1->horizontalHeader()->sectionClicked(1);
            QCOMPARE(shownNames(*w), [&] {
                QStringList sorted = shownNames(*w);
                std::sort(sorted.begin(), sorted.end());
                return sorted;
            }());
            w->ListView1->setCurrentIndex(w->ListView1->model()->index(shownNames(*w).indexOf("zelda"), 0));
            w->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w));
            w->ListView1->setFocus();
            QTest::keyClick(w->ListView1, Qt::Key_Return);
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(out), 20000);
            QCOMPARE(QString::fromLocal8Bit(TestUtil::readFile(out)).split('\n', Qt::SkipEmptyParts).mid(1),
                     (QStringList{"nes", "zelda"}));
            w->move(w->x() + 7, w->y() + 3);
            QTRY_VERIFY(!f.snapper()->dragging());
            place = w->geometry();
            f.close();
        }
        qunsetenv("RECORDER_OUT");
        QVERIFY(TestUtil::readFile(dir.filePath("softlists/_stats.ini")).contains("nes\tzelda\r\n"));
        TForm1 f(dir.path());
        f.show();
        QVERIFY(f.FormShow());
        TfrmSoftwareList *w = f.softwareList();
        QTRY_VERIFY(w->isVisible());
        QTRY_VERIFY(w->softlistAvailable());
        // The place as stored; the offscreen platform's own frame may shift it on showing.
        QCOMPARE(f.settings().swLeft.value_or(-1), place.x());
        QCOMPARE(f.settings().swTop.value_or(-1), place.y());
        QCOMPARE(w->size(), place.size());
        QCOMPARE(w->columnSort(), 2);
        QCOMPARE(w->SearchBox1->text(), QStringLiteral("zelda"));
        f.ListView1->setCurrentIndex(f.ListView1->model()->index(f.gameList().rowOfZip("nes"), 0));
        QCOMPARE(w->currentSoftlistName(), QStringLiteral("nes"));
        QCOMPARE(w->selectedSoftName(), QStringLiteral("zelda"));
        QCOMPARE(currentName(*w), QStringLiteral("zelda"));
        // Of famicom's lists only nes came with this MAME's output: the others are left out.
        f.ListView1->setCurrentIndex(f.ListView1->model()->index(f.gameList().rowOfZip("famicom"), 0));
        QCOMPARE(w->cmbSoftlist->count(), 1);
        QCOMPARE(w->currentSoftlistName(), QStringLiteral("nes"));
        f.ListView1->setCurrentIndex(f.ListView1->model()->index(f.gameList().rowOfZip("galaga"), 0));
        QVERIFY(!w->cmbSoftlist->isEnabled());
    }

    // Dragging a window near a screen edge or the other window snaps it; the
    // software list window travels with the main window it touches.
    void windowsSnap()
    {
        QTemporaryDir dir;
        makeLists(dir.path());
        QWidget main;
        main.setMinimumSize(300, 200);
        TfrmSoftwareList other(dir.path());
        WindowSnapper snap(&main, &other);
        main.setGeometry(100, 100, 300, 300);
        other.setGeometry(500, 100, 450, 300);
        main.show();
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QTRY_VERIFY(!snap.dragging());
        auto frame = [](const QWidget &w) { return WindowSnap::Rect::of(w.frameGeometry()); };

        // Within 10 pixels of the main window's right edge: flush against it.
        // Dragged on in the same drag, it pulls free where the mouse is: 8 + 5 away.
        const WindowSnap::Rect m = frame(main);
        snap.setDragPause(600000);
        other.move(m.right + 8, m.top);
        QTRY_COMPARE(frame(other).left, m.right);
        other.move(m.right + 5, m.top);
        QTRY_COMPARE(frame(other).left, m.right + 13);
        snap.setDragPause(300);
        QTRY_VERIFY(!snap.dragging());
        // More than 10 pixels above it: no catch.
        other.move(m.right + 8, m.top - 300 - 11);
        QTRY_VERIFY(!snap.dragging());
        QCOMPARE(frame(other).left, m.right + 8);
        other.move(m.right + 8, m.top);
        QTRY_COMPARE(frame(other).left, m.right);
        QTRY_VERIFY(!snap.dragging());

        // The main window moved: the touching window comes along.
        const QPoint before = other.frameGeometry().topLeft();
        main.move(main.frameGeometry().topLeft() + QPoint(30, 20));
        QTRY_COMPARE(other.frameGeometry().topLeft(), before + QPoint(30, 20));
        QTRY_VERIFY(!snap.dragging());
        QVERIFY(snap.isSnapped());

        // Sizing the main window from its left edge does not move it.
        const QRect g = main.geometry();
        main.setGeometry(g.x() - 20, g.y(), g.width() + 20, g.height());
        QTRY_VERIFY(snap.isSizing());
        QTRY_VERIFY(!snap.dragging());
        QCOMPARE(other.frameGeometry().topLeft(), before + QPoint(30, 20));

        // The bottom edge near the work area's bottom is caught by it.
        const WindowSnap::Rect work = WindowSnap::Rect::of(QGuiApplication::primaryScreen()->availableGeometry());
        const int margins = other.frameGeometry().height() - other.height();
        other.resize(other.width(), work.bottom - frame(other).top - margins - 6);
        QTRY_COMPARE(frame(other).bottom, work.bottom);
        QTRY_VERIFY(!snap.dragging());
        // Away from any edge, the edge follows the mouse exactly.
        other.resize(other.width(), 350);
        QTRY_VERIFY(!snap.dragging());
        QCOMPARE(other.height(), 350);

        // Near the left edge of the work area.
        main.move(work.left + 8, 400);
        QTRY_COMPARE(frame(main).left, work.left);
    }
};

QTEST_MAIN(TestFrmSoftwareList)
#include "tst_frmsoftwarelist.moc"
