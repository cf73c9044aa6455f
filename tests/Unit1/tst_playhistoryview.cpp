#include "Common/PlayHistory.h"
#include "Common/PlayRecorder.h"
#include "TestUtil.h"
#include "support/WindowTestUtil.h"
#include "Unit1/Form1.h"
#include "Unit1/GameTableView.h"
#include "Unit1/PlayHistoryView.h"
#include "unitFavorites/FavoritesMenu.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The order the list first shows, which the sort checks compare against.
const QStringList kMachines{"galaga", "pacman", "puckman", "xevious", "zaxxon"};

// Builds one earlier run. start is parsed as ISO 8601, and the profile is always "MAME".
PlayEntry run(const QString &id, const QString &machine, const QString &start, qint64 seconds)
{
    PlayEntry e;
    e.id = id;
    e.machine = machine;
    e.profile = "MAME";
    e.start = QDateTime::fromString(start, Qt::ISODate);
    e.seconds = seconds;
    return e;
}

// A folder whose profile starts the stand-in, with runs of an earlier session:
// xevious three times, galaga once for long, a machine the catalogue lacks,
// and zaxxon still open when that session ended.
bool playFolder(const QString &dir)
{
    TestUtil::FolderContents folder{TestUtil::catalogueOf(kMachines), {}};
    // One tab-separated profile whose executable is PLAY_FOR, made current by profile_no 0. Lines
    // end in CRLF, as the program writes them.
    folder.files.push_back({"kestrelan.ini", ("### profiles and directories ###\r\n\r\nprofile MAME\t" + PLAY_FOR
                                              + "\t\t\t0\r\nprofile_no 0\r\n")
                                                 .toUtf8()});
    // The earlier runs: xevious three times at 10 s each (30 s, shown as 0:00:30), galaga once for
    // 100 s, "gone", which the catalogue lacks, and zaxxon left Open.
    const std::vector<PlayEntry> earlier{
        run("1", "xevious", "2026-01-01T10:00:00Z", 10), run("2", "xevious", "2026-01-01T11:00:00Z", 10),
        run("3", "xevious", "2026-01-01T12:00:00Z", 10), run("4", "galaga", "2026-01-02T10:00:00Z", 100),
        run("5", "gone", "2026-01-03T10:00:00Z", 5),     run("6", "zaxxon", "2026-01-04T10:00:00Z", PlayEntry::Open),
    };
    // zaxxon is the single favourite, so favourite 0 starts it.
    folder.files.push_back({"favorites.ini", "\xEF\xBB\xBF-1\tzaxxon\r\n"});
    // The history uses PlayHistory's own line format, joined and ended with CRLF.
    folder.files.push_back({PlayHistory::fileName(), PlayHistory::toLines(earlier).join("\r\n").toUtf8() + "\r\n"});
    return TestUtil::makeProgramFolder(dir, folder);
}

// Turns each shown row's record index into its zip name, in display order.
QStringList listed(const TForm1 &f)
{
    QStringList zips;
    for (int record : f.gameList().rows())
        zips << f.catalogue()[record].ZipName;
    return zips;
}

// Reads a cell's display text by zip name and column.
QString cell(const TForm1 &f, const QString &zip, int column)
{
    const QAbstractItemModel *m = f.ListView1->model();
    return m->data(m->index(f.gameList().rowOfZip(zip), column)).toString();
}

// Fails when the zip is not listed or when selecting it does not make it current. nodiscard makes
// callers check the result.
[[nodiscard]] bool select(TForm1 &f, const QString &zip)
{
    const int row = f.gameList().rowOfZip(zip);
    if (row < 0)
        return false;
    f.ListView1->setCurrentIndex(f.ListView1->model()->index(row, 0));
    return f.CurrentZip == zip;
}

} // namespace

class TestPlayHistoryView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qputenv("PLAY_FOR_MS", "300"); }

    void columnsSortKeysInfoAndRecentMenu()
    {
        QTemporaryDir dir;
        QVERIFY(playFolder(dir.path()));
        TForm1 f(dir.path());
        f.show();
        QVERIFY(f.FormShow());
        PlayHistoryView *view = f.playHistory();
        PlayRecorder *recorder = f.playRecorder();
        // The run left open by the earlier session now has no known length.
        QCOMPARE(recorder->history().figuresOf("zaxxon").unknown, 1);
        // Index 5 is the zaxxon run, the sixth written.
        QCOMPARE(recorder->history().entries()[5].seconds, PlayEntry::Unknown);

        // Three optional columns after the six, hidden until shown.
        QHeaderView *header = f.ListView1->horizontalHeader();
        const int count = view->column(PlayHistoryView::Count), last = view->column(PlayHistoryView::Last),
                  time = view->column(PlayHistoryView::Time);
        // The three history columns come after the list's own, with Time last.
        QCOMPARE(time, f.ListView1->model()->columnCount() - 1); // after the list's own columns
        QCOMPARE(f.ListView1->model()->headerData(count, Qt::Horizontal).toString(), QString("プレイ回数"));
        QCOMPARE(f.ListView1->model()->headerData(last, Qt::Horizontal).toString(), QString("最終プレイ"));
        QCOMPARE(f.ListView1->model()->headerData(time, Qt::Horizontal).toString(), QString("合計時間"));
        for (int c : {count, last, time})
            QVERIFY(header->isSectionHidden(c));
        view->setColumnShown(PlayHistoryView::Count, true);
        view->setColumnShown(PlayHistoryView::Time, true);
        QVERIFY(!header->isSectionHidden(count) && !header->isSectionHidden(time) && header->isSectionHidden(last));
        QCOMPARE(cell(f, "xevious", count), QString("3"));
        QCOMPARE(cell(f, "xevious", time), QString("0:00:30"));
        // A machine never played shows an empty count, not 0.
        QCOMPARE(cell(f, "pacman", count), QString());
        QCOMPARE(cell(f, "galaga", last), QDateTime::fromString("2026-01-02T10:00:00Z", Qt::ISODate)
                                              .toLocalTime()
                                              .toString("yyyy/MM/dd HH:mm"));

        // Two plays of pacman, each recorded when the stand-in ends.
        auto *plays = f.findChild<QLineEdit *>("edtPlays");
        QVERIFY(plays);
        QVERIFY(select(f, "pacman"));
        QCOMPARE(plays->text(), QString("なし"));
        for (int n = 1; n <= 2; ++n) {
            f.action("actPlay")->trigger();
            QCOMPARE(recorder->history().figuresOf("pacman").count, n);
            QTRY_COMPARE_WITH_TIMEOUT(recorder->watching(), 0, 30000);
        }
        const PlayHistory::Figures pac = recorder->history().figuresOf("pacman");
        QCOMPARE(pac.unknown, 0);
        QCOMPARE(cell(f, "pacman", count), QString("2"));
        // The info field shows the play count, then the total time in PlayHistory's duration
        // format.
        QCOMPARE(plays->text(), "2回 / " + PlayHistory::duration(pac.seconds));
        QVERIFY(select(f, "xevious"));
        QCOMPARE(plays->text(), QString("3回 / 0:00:30"));

        // The play count sorts, most first, then reversed; ties keep the six keys' order.
        const QStringList byTitle = listed(f);
        QCOMPARE(byTitle, kMachines);
        const SortKeys keys = f.gameList().sortKeys();
        // Most first: xevious 3, pacman 2, galaga 1, zaxxon 1, puckman 0. The galaga–zaxxon tie
        // keeps title order.
        emit header->sectionClicked(count);
        QCOMPARE(listed(f), (QStringList{"xevious", "pacman", "galaga", "zaxxon", "puckman"}));
        QCOMPARE(f.CurrentZip, QString("xevious"));
        QVERIFY(header->isSortIndicatorShown());
        QCOMPARE(header->sortIndicatorSection(), count);
        emit header->sectionClicked(count);
        // Reversed, the tie still shows galaga before zaxxon, since ties follow the six keys and
        // not the reversal.
        QCOMPARE(listed(f), (QStringList{"puckman", "galaga", "zaxxon", "pacman", "xevious"}));
        QCOMPARE(f.gameList().sortKeys(), keys); // the six keys are left as they were
        // galaga's 100 s is ahead of xevious's 30 s.
        emit header->sectionClicked(time);
        QCOMPARE(listed(f).mid(0, 2), (QStringList{"galaga", "xevious"}));
        // pacman, played just now, comes first, and the earlier runs follow newest first.
        emit header->sectionClicked(last);
        QCOMPARE(listed(f).mid(0, 4), (QStringList{"pacman", "zaxxon", "galaga", "xevious"}));

        // A run's end while sorted by the history puts the list in its new order.
        emit header->sectionClicked(count);
        QVERIFY(select(f, "puckman"));
        for (int n = 0; n < 3; ++n) {
            f.action("actPlay")->trigger();
            QTRY_COMPARE_WITH_TIMEOUT(recorder->watching(), 0, 30000);
        }
        // Three plays tie puckman with xevious at 3, and the six keys put puckman first. The
        // selection stays on it.
        QCOMPARE(listed(f).first(), QString("puckman"));
        QCOMPARE(f.CurrentZip, QString("puckman"));

        // Another column: the six keys go on by their own rule.
        emit header->sectionClicked(2);
        SortKeys expected = keys;
        // Another column leaves the history lead (leadDirection 0) and applies GameList's own
        // click rule to the saved keys.
        GameList::columnClick(expected, 3);
        QCOMPARE(f.gameList().sortKeys(), expected);
        QCOMPARE(f.gameList().leadDirection(), 0);
        QCOMPARE(header->sortIndicatorSection(), 2);

        // The recent games, newest first, each once; one the catalogue lacks cannot start.
        auto *recentAction = f.findChild<QAction *>("mnuRecentGames");
        QVERIFY(recentAction && recentAction->menu());
        QMenu *recent = recentAction->menu();
        QCOMPARE(recentAction->text(), QString("最近遊んだゲーム"));
        // The menu is filled when it is about to show.
        emit recent->aboutToShow();
        QStringList texts;
        for (QAction *a : recent->actions())
            texts << a->data().toString();
        // Newest first with each machine once: xevious's three runs give one entry, and "gone" is
        // still listed.
        QCOMPARE(texts, (QStringList{"puckman", "pacman", "zaxxon", "gone", "galaga", "xevious"}));
        // "gone" is not in the catalogue, so its entry cannot start.
        QVERIFY(!recent->actions()[3]->isEnabled());
        recent->actions()[4]->trigger();
        QCOMPARE(recorder->history().figuresOf("galaga").count, 2);
        QTRY_COMPARE_WITH_TIMEOUT(recorder->watching(), 0, 30000);
        emit recent->aboutToShow();
        // Playing galaga moves it to the front without adding a duplicate.
        QCOMPARE(recent->actions().size(), 6);
        QCOMPARE(recent->actions()[0]->data().toString(), QString("galaga"));

        // A favourite starts as the other paths do.
        f.favoritesMenu()->RunFavorite2(0);
        QCOMPARE(recorder->history().figuresOf("zaxxon").count, 2);
        QTRY_COMPARE_WITH_TIMEOUT(recorder->watching(), 0, 30000);

        // The settings keep the six columns of their own; our columns and
        // their order come back from a file of their own.
        emit header->sectionClicked(count);
        const int lastWidth = header->sectionSize(time);
        f.close();
        const QString ini = QString::fromUtf8(TestUtil::readFile(dir.filePath("kestrelan.ini")));
        const QString widths = ini.section("column_widths ", 1).section("\r\n", 0, 0);
        // The column settings hold only the list's six columns. count is the first history
        // column's index, so it equals the number of own columns.
        QCOMPARE(widths.split(',').size(), count);
        QStringList own;
        for (int c = 0; c < count; ++c)
            own << QString::number(c);
        QCOMPARE(ini.section("column_order ", 1).section("\r\n", 0, 0), own.join(','));
        TForm1 again(dir.path());
        again.show();
        QVERIFY(again.FormShow());
        QHeaderView *header2 = again.ListView1->horizontalHeader();
        QVERIFY(!header2->isSectionHidden(count) && !header2->isSectionHidden(time) && header2->isSectionHidden(last));
        QCOMPARE(header2->sectionSize(time), lastWidth);
        // The reopened window restores the shown columns, Time's width and the most-first sort.
        // puckman (3), xevious (3), then galaga, which is tied at 2 with pacman and zaxxon, ahead
        // by title order.
        QCOMPARE(again.gameList().leadDirection(), -1);
        QCOMPARE(listed(again).mid(0, 3), (QStringList{"puckman", "xevious", "galaga"}));
        QCOMPARE(header2->sortIndicatorSection(), count);
        // The machine the catalogue lacks is still in the history.
        PlayHistory kept(dir.path());
        // The history keeps runs of machines the catalogue lacks.
        QVERIFY(kept.load());
        QCOMPARE(kept.figuresOf("gone").count, 1);
    }

    void aDamagedHistoryIsReportedAndKept()
    {
        QTemporaryDir dir;
        QVERIFY(playFolder(dir.path()));
        const QString path = dir.filePath(PlayHistory::fileName());
        const QByteArray damaged = TestUtil::readFile(path) + "broken line\r\n";
        TestUtil::writeFile(path, damaged);
        QString shown;
        // Registered before the window starts, since the report comes up during FormShow. The text
        // of any message box is kept, and every modal window is closed.
        WindowTestUtil::onModal([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (box)
                shown = box->text();
            w->close();
        });
        TForm1 f(dir.path());
        f.show();
        QVERIFY(f.FormShow());
        QVERIFY2(shown.contains("8行目") && shown.contains(PlayHistory::damagedFileName()), qPrintable(shown));
        // The damaged file is kept byte for byte under its own name, while the good entries still
        // load and no problems remain afterwards.
        QCOMPARE(TestUtil::readFile(dir.filePath(PlayHistory::damagedFileName())), damaged);
        QCOMPARE(f.playRecorder()->history().figuresOf("xevious").count, 3);
        QVERIFY(f.playRecorder()->history().problems().isEmpty());
    }
};

// Builds the application and runs each private slot as a test, with initTestCase first.
QTEST_MAIN(TestPlayHistoryView)
#include "tst_playhistoryview.moc"
