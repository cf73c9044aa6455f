/*
 * Drives the main window TForm1 on a temporary program folder built by programFolder. It checks
 * the menus and their captions, and how the detail panels, family list, status bar and command
 * viewer follow the selection. It also covers searching, filtering and sorting, settings round
 * trips through kestrelan.ini, window placement under a window manager, shortcuts after the menu
 * bar has had the focus, starting a profile's program, and write failures at close. Most tests
 * construct a TForm1 on the folder and call show and then FormShow before they touch the lists.
 * The helpers in the anonymous namespace read menus, rows, header arrows and ini lines back as
 * plain values for comparison. Tests that need a real framed session skip unless KESTRELAN_FRAMED
 * is set.
 */
#include "Common/CatalogueFile.h"
#include "TestUtil.h"
#include "Unit1/ActionRegistry.h"
#include "Unit1/Form1.h"
#include "Unit1/GameTableView.h"
#include "Unit1/MainStatusBar.h"
#include "Unit1/SortArrow.h"
#include "Unit1/WindowPlacement.h"
#include "Unit1/WindowSnapper.h"
#include "unitCommandViewer/frmCommand.h"
#include "unitSoftwareList/frmSoftwareList.h"

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

namespace {

// A program folder with a small catalogue, a title list, version folders and a MESS filter.
TestUtil::FolderContents programFolder()
{
    // The tests below address records by these indices: 0 dkong, 1 galaga, 2 mspacman, 3 nes, 4
    // pacman, 5 puckman, 6 slot, 7 xevious.
    Catalogue c = TestUtil::catalogueOf({"dkong", "galaga", "mspacman", "nes", "pacman", "puckman", "slot", "xevious"});
    // The trailing space is kept, and startsAndFollowsTheSelection expects it in the window title
    // "Kestrelan - 0.251 ".
    c.versionText = "0.251 ";
    // Three makers, plus the placeholder entry, give the maker combo its four items.
    c.makers = QStringList{"Namco", "Nintendo", "Sega"};
    c.years = QStringList{"1980", "1981", "1982"};
    c.cpus = QStringList{"Zilog Z80"};
    c.sounds = QStringList{"Namco"};
    // Each record is marked working here; galaga is changed to not working below.
    auto set = [&](int i, const char *descE, const char *maker, const char *year, const char *source) {
        c[i].DescE = QString::fromUtf8(descE);
        c[i].Maker = QString::fromUtf8(maker);
        c[i].Year = QString::fromUtf8(year);
        c[i].Source = QString::fromUtf8(source);
        c[i].Status = true;
    };
    set(0, "Donkey Kong", "Nintendo", "1981", "nintendo/dkong.cpp");
    set(1, "Galaga", "Namco", "1981", "namco/galaga.cpp");
    set(2, "Ms. Pac-Man", "Midway", "1981", "pacman/pacman.cpp");
    set(3, "Nintendo Entertainment System", "Nintendo", "1985", "nes.cpp");
    set(4, "Pac-Man (Midway)", "Namco (Midway license)", "1980", "pacman/pacman.cpp");
    set(5, "Puck Man", "Namco", "1980", "pacman/pacman.cpp");
    set(6, "Slot Machine", "Sega", "1982", "mpu4.cpp");
    set(7, "Xevious", "Namco", "1982", "namco/xevious.cpp");
    // The CPUs are a single comma-separated string, and the CPU memo is expected to show them one
    // per line.
    c[1].CPUs = "Zilog Z80 @ 3.072 MHz (main),Zilog Z80 @ 3.072 MHz (sub)";
    c[1].Sounds = "Namco @ 96 KHz";
    c[1].Screens = QStringLiteral("ラスタ，縦表示，1画面,224x288 @ 60.606061 Hz");
    // Not working, with preliminary colour and sound, gives galaga's status strip hint its three
    // CRLF-joined lines.
    c[1].Status = false;
    c[1].Color = TGameStatus::gsPreliminary;
    c[1].Sound = TGameStatus::gsPreliminary;
    // A clone whose parent is not in the catalogue: with MasterID kNoRecord, mspacman forms a
    // family of its own.
    c[2].Master = false;
    c[2].CloneOf = "mspacmnx"; // a parent that is not listed
    c[2].MasterID = kNoRecord;
    // pacman is a clone of record 5 (puckman), so its family has two rows with puckman first.
    c[4].Master = false;
    c[4].CloneOf = "puckman";
    c[4].MasterID = 5;
    // The only mechanical record, which actVHideMechanical removes from the list.
    c[6].isMechanical = true;
    // Every record starts with its English title as its Japanese title and reading. The title list
    // below then gives Japanese titles to the four zips it names, which is why galaga's edtDescJ
    // differs from its DescE.
    for (TRecordset &r : c.records)
        r.DescJ = r.Kana = r.DescE;
    TestUtil::FolderContents folder{c, {}};
    // UTF-8 with a byte order mark, one tab-separated zip, title and reading per CRLF line.
    folder.files.push_back({"mame32j.lst",
                        QByteArray("\xEF\xBB\xBF")
                            + QStringLiteral("galaga\tギャラガ\tぎゃらが\r\npacman\tパックマン\tぱっくまん\r\n"
                                             "puckman\tパックマン（日本）\tぱっくまん\r\nxevious\tゼビウス\tぜびうす\r\n")
                                  .toUtf8()});
    // Two version folders: 0.01 holds pacman and galaga, and 0.02 holds dkong. With the
    // placeholder entry they give the version combo its three items, and choosing 0.01 leaves two
    // rows.
    folder.files.push_back({"folders/version.ini",
                        "[FOLDER_SETTINGS]\r\n\r\n[ROOT_FOLDER]\r\n\r\n[0.01]\r\npacman\r\ngalaga\r\n[0.02]\r\ndkong\r\n"});
    // Listing nes.cpp as a source makes nes the one record that actVHideMESS affects, and it keeps
    // that action enabled.
    folder.files.push_back({"mess.flt", "nes.cpp\r\n"});
    return folder;
}

// A menu as lines: "—" for a separator, "caption >" before a submenu's lines (indented).
void describe(const QMenu *menu, QStringList &out, const QString &indent = QString())
{
    // Recurses into each submenu with two more spaces of indent. A plain line's caption comes from
    // ActionRegistry::menuCaption, so a menu line can word an action differently from the action's
    // own text, while a submenu's caption is its action's text.
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            out << indent + QStringLiteral("—");
        else if (a->menu()) {
            out << indent + a->text() + " >";
            describe(a->menu(), out, indent + "  ");
        } else
            out << indent + ActionRegistry::menuCaption(menu, a);
    }
}

// Zip names of the shown rows in display order; gameList().rows() holds catalogue indices, not
// view rows.
QStringList rows(const TForm1 &f)
{
    QStringList out;
    for (int i : f.gameList().rows())
        out << f.catalogue()[i].ZipName;
    return out;
}

// The direction of the sort arrow drawn on a header section: +1 up, -1 down.
// The section is widened (and the others narrowed, to keep it in view) so
// that its caption stays clear of its right half,
// where the arrow is judged against the section drawn without one.
int drawnArrow(QHeaderView *header, int section)
{
    // The chosen section gets 240 px and every other section 20 px, so it fits in the viewport
    // next to the narrowed ones.
    for (int i = 0; i < header->count(); ++i)
        header->resizeSection(i, i == section ? 240 : 20);
    const int x = header->sectionViewportPosition(section);
    // The right half of the widened section, from 120 to 240 px past its left edge, where the
    // arrow is compared and the caption stays clear.
    const QRect r(x + 120, 0, 120, header->height());
    const QImage with = header->grab(r).toImage();
    // Grabbing the same rectangle with the indicator hidden leaves only the arrow as the
    // difference; the indicator is shown again before SortArrow::direction compares the two
    // images.
    header->setSortIndicatorShown(false);
    const QImage without = header->grab(r).toImage();
    header->setSortIndicatorShown(true);
    return SortArrow::direction(with, without);
}


// The settings file's lines, for a readable comparison.
QStringList iniLines(const QString &dir)
{
    // Lines are split on CRLF; a file ending in CRLF yields a final empty element, which both
    // sides of a comparison share.
    return QString::fromUtf8(TestUtil::readFile(QDir(dir).filePath("kestrelan.ini"))).split("\r\n");
}

// Line by line, so that a failure names the first line that differs.
bool sameLines(const QStringList &now, const QStringList &before)
{
    for (qsizetype i = 0; i < qMax(now.size(), before.size()); ++i) {
        if (now.value(i) != before.value(i)) {
            // The warning numbers lines from 1, the way an editor shows them.
            qWarning("line %d: %s, was %s", int(i + 1), qPrintable(now.value(i)), qPrintable(before.value(i)));
            return false;
        }
    }
    return true;
}

QSplitter *splitter(TForm1 &f, const char *name)
{
    // A splitter is looked for among the form's children first, then under its menu widget; null
    // comes back when neither holds the name.
    auto *s = f.findChild<QSplitter *>(QString::fromLatin1(name));
    if (!s && f.menuWidget())
        s = f.menuWidget()->findChild<QSplitter *>(QString::fromLatin1(name));
    return s;
}

// Starts the window on DIR, lets its layout settle, and closes it.
[[nodiscard]] bool startAndClose(const QString &dir)
{
    TForm1 f(dir);
    f.show();
    // Returns false at the first step that fails, without closing the window.
    if (!f.FormShow())
        return false;
    if (!QTest::qWaitForWindowExposed(&f))
        return false;
    // Lets queued layout work finish before close writes the settings.
    QApplication::processEvents();
    return f.close();
}

// Shows every panel, gives each a size, places the window, and closes it.
[[nodiscard]] bool arrangeAndClose(const QString &dir, const QPoint &at)
{
    TForm1 f(dir);
    f.show();
    if (!f.FormShow())
        return false;
    // Shows the search and edit panels, so that all four splitters have panes to size.
    f.action("actVSearchBar")->trigger();
    f.action("actVEditor")->trigger();
    f.setGeometry(QRect(at, QSize(1100, 820)));
    if (!QTest::qWaitForWindowExposed(&f))
        return false;
    QApplication::processEvents();
    // One pane is given far more than the window can hold and the other a small size. The small
    // sizes (260, 380, 300, 180) are the values restartingKeepsTheLayoutByteForByte then expects
    // as edit_hight, subpane_width, shot_height and search_bar_width.
    splitter(f, "Splitter2")->setSizes({100000, 260});
    splitter(f, "Splitter1")->setSizes({100000, 380});
    splitter(f, "Splitter3")->setSizes({300, 100000});
    splitter(f, "Splitter4")->setSizes({180, 100000});
    QApplication::processEvents();
    return f.close();
}

} // namespace

// Each slot builds its own temporary program folder, so no test sees another's settings file. The
// data-driven slots take their rows from the matching _data slot.
class TestForm1 : public QObject {
    Q_OBJECT

private slots:
    // Menus are built by the constructor, so this test reads them without show or FormShow.
    void menusFollowTheLayout()
    {
        QTemporaryDir dir;
        QVERIFY(TestUtil::makeProgramFolder(dir.path(), programFolder()));
        TForm1 f(dir.path());
        // The menu bar is looked up by object name under the menu widget.
        auto *bar = f.menuWidget()->findChild<QMenuBar *>("ActionMainMenuBar1");
        QVERIFY(bar);
        QStringList top;
        for (QAction *a : bar->actions())
            top << a->text();
        QCOMPARE(top, (QStringList{QStringLiteral("ファイル(&F)"), QStringLiteral("表示(&V)"), QStringLiteral("設定(&S)"),
                                   QStringLiteral("お気に入り(&A)")}));
        auto menu = [&](int i) {
            QStringList out;
            describe(bar->actions()[i]->menu(), out);
            return out;
        };
        // A submenu with no actions, such as the one after the first line, appears as its caption
        // alone.
        QCOMPARE(menu(0), QStringList({QStringLiteral("起動(&P)"), QStringLiteral("最近遊んだゲーム >"), QStringLiteral("—"),
                                       QStringLiteral("inpファイルを記録(&R)..."), QStringLiteral("inpファイルを再生(&L)..."),
                                       QStringLiteral("—"), QStringLiteral("&Testersで検索..."),
                                       QStringLiteral("&ArcadeDBで検索..."), QStringLiteral("—"),
                                       QStringLiteral("ROMを再検索(&O) >"), QStringLiteral("  スプリットセットで検索(&S)"),
                                       QStringLiteral("  マージセットで検索(&M)"),
                                       QStringLiteral("ROM監査(&U)..."),
                                       QStringLiteral("スクリーンショットクリーナー...(&Y)"), QStringLiteral("—"),
                                       QStringLiteral("mame32j.lstを保存(&M)..."), QStringLiteral("—"),
                                       QStringLiteral("最小化(&X)"), QStringLiteral("終了(&W)")}));
        // Two levels of nesting: lines of the filter and size submenus inside the screenshot
        // submenu are indented four spaces.
        QCOMPARE(menu(1), QStringList({QStringLiteral("ギャンブルゲームを隠す(&G)"), QStringLiteral("メカニカルゲームを隠す(&H)"),
                                       QStringLiteral("&MESSドライバを隠す"), QStringLiteral("—"),
                                       QStringLiteral("ゲームリストのフォント(&L)..."), QStringLiteral("ヒストリーのフォント(&Y)..."),
                                       QStringLiteral("—"), QStringLiteral("表記言語の切替(&E)"), QStringLiteral("—"),
                                       QStringLiteral("スクリーンショット(&Z) >"), QStringLiteral("  アスペクト比を保持(&A)"),
                                       QStringLiteral("  フィルタ(&Z) >"), QStringLiteral("    なし(&W)"),
                                       QStringLiteral("    バイリニア(&X)"), QStringLiteral("    バイキュービック(&Y)"),
                                       QStringLiteral("    ランチョス(&Z)"), QStringLiteral("  表示サイズ(&Y) >"),
                                       QStringLiteral("    普通 (&320×240)"), QStringLiteral("    縦 (&240×320)"),
                                       QStringLiteral("    大 (&400×300)"), QStringLiteral("  —"), QStringLiteral("  削除(&D)"),
                                       QStringLiteral("—"), QStringLiteral("検索パネルを表示(&U)"),
                                       QStringLiteral("絞り込みパネルを表示(&K)"), QStringLiteral("編集パネルを表示(&T)"), QStringLiteral("情報パネルを隠す(&X)"),
                                       QStringLiteral("—"), QStringLiteral("コマンドビューアを開く"),
                                       QStringLiteral("ソフトウェアリストを開く(&W)"), QStringLiteral("ツリーリスト表示(&V)")}));
        QCOMPARE(menu(2), QStringList({QStringLiteral("&MAME実行ファイル設定..."), QStringLiteral("ディレクトリ設定(&Z)..."),
                                       QStringLiteral("—"), QStringLiteral("ゲームリスト更新(&U)..."),
                                       QStringLiteral("クラウドファイル更新(&V)..."), QStringLiteral("—"),
                                       QStringLiteral("ジョイスティックで選択(&W) >"), QStringLiteral("  使用する(&Z)"),
                                       QStringLiteral("  ハットスイッチ（&POV）有効"),
                                       QStringLiteral("終了時コマンドプロンプトを残す(&X)"), QStringLiteral("—"),
                                       QStringLiteral("このソフトについて(&Y)...")}));
        QCOMPARE(menu(3), QStringList({QStringLiteral("お気に入りに追加(&Y)"), QStringLiteral("お気に入りの編集(&Z)..."),
                                       QStringLiteral("—")}));
        // The actions keep their own captions where the menu words them differently.
        QCOMPARE(f.action("actExit")->text(), QStringLiteral("終了(&X)"));
        // The action's own text differs from its menu-bar line, which menuCaption supplies.
        QCOMPARE(f.action("Action1")->text(), QStringLiteral("最小化"));
        // F9 and F5 both reach the play action.
        QCOMPARE(f.action("actPlay")->shortcuts(), (QList<QKeySequence>{QKeySequence(Qt::Key_F9), QKeySequence(Qt::Key_F5)}));
        QCOMPARE(f.action("actEng")->shortcut(), QKeySequence(Qt::Key_F12));
        QCOMPARE(f.action("actSFocus")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
        // Before FormShow no game is selected and no profile exists, so these commands start out
        // disabled.
        QVERIFY(!f.action("actListColor")->isEnabled());
        QVERIFY(!f.action("actPlay")->isEnabled()); // no game, no profile

        // The four popup menus, each read in the same format as the menu bar's menus.
        QStringList list, family, shot, modes;
        describe(f.PopupActionBar1, list);
        describe(f.PopupActionBar4, family);
        describe(f.PopupActionBar2, shot);
        describe(f.PopupActionBar3, modes);
        // The delete submenu is shared by the list's and the family list's popups, so it is
        // spliced into both expected lists.
        const QStringList del{QStringLiteral("設定ファイル削除 >"), QStringLiteral("  .cfgファイル(&1)"),
                              QStringLiteral("  nvramフォルダ(&2)"), QStringLiteral("  autosaveファイル(&3)"),
                              QStringLiteral("  —"), QStringLiteral("  すべて(&A)")};
        QCOMPARE(list, QStringList({QStringLiteral("起動(&P)"), QStringLiteral("—"), QStringLiteral("他のプロファイルで起動 >"),
                                    QStringLiteral("inpファイルを記録(&R)..."), QStringLiteral("このゲームのROMを監査(&K)"),
                                    QStringLiteral("—"),
                                    QStringLiteral("ソースで絞り込む(&S)"), QStringLiteral("GitHubを開く(&O)"),
                                    QStringLiteral("&Testersで検索..."), QStringLiteral("&ArcadeDBで検索..."),
                                    QStringLiteral("—")}) + del
                           + QStringList({QStringLiteral("—"), QStringLiteral("お気に入りに追加"), QStringLiteral("—"),
                                          QStringLiteral("検索パネルを表示"), QStringLiteral("編集パネルを表示"),
                                          QStringLiteral("ソフトウェアリストを開く")}));
        QCOMPARE(family, QStringList({QStringLiteral("起動(&P)"), QStringLiteral("—"), QStringLiteral("他のプロファイルで起動 >"),
                                      QStringLiteral("inpファイルを記録(&R)..."), QStringLiteral("—"),
                                      QStringLiteral("ソースで絞り込む(&S)"), QStringLiteral("GitHubを開く(&O)"),
                                      QStringLiteral("&Testersで検索..."), QStringLiteral("—")}) + del
                             + QStringList({QStringLiteral("—"), QStringLiteral("お気に入りに追加")}));
        QCOMPARE(shot, QStringList({QStringLiteral("アスペクト比を保持(&A)"), QStringLiteral("フィルタ >"), QStringLiteral("  なし"),
                                    QStringLiteral("  バイリニア"), QStringLiteral("  バイキュービック"), QStringLiteral("  ランチョス"),
                                    QStringLiteral("表示サイズ >"), QStringLiteral("  普通 (&320×240)"), QStringLiteral("  縦 (&240×320)"),
                                    QStringLiteral("  大 (&400×300)"), QStringLiteral("—"), QStringLiteral("削除(&D)"),
                                    QStringLiteral("—"), QStringLiteral("フォルダから出す(&T)")}));
        QCOMPARE(modes, QStringList({QStringLiteral("すべて(&A)"), QStringLiteral("ゲーム名(&G)"), QStringLiteral("&ZIP名"),
                                     QStringLiteral("メーカー(&M)"), QStringLiteral("ドライバ(&D)"), QStringLiteral("—"),
                                     QStringLiteral("読みでも検索")}));
    }

    void startsAndFollowsTheSelection()
    {
        QTemporaryDir dir;
        QVERIFY(TestUtil::makeProgramFolder(dir.path(), programFolder()));
        TForm1 f(dir.path());
        f.show();
        QVERIFY(f.FormShow());
        // With no profile, the title carries only the catalogue's version text, trailing space
        // included.
        QCOMPARE(f.windowTitle(), QString("Kestrelan - 0.251 "));
        // The play caption names the current zip, whichever row was selected first.
        QCOMPARE(f.action("actPlay")->text(), QStringLiteral("「%1」を起動(&P)").arg(f.CurrentZip));
        QVERIFY(!f.action("actPlay")->isEnabled()); // no profile yet
        // All eight records are shown, and panel 0 reads shown / total.
        QCOMPARE(f.gameList().rows().size(), size_t(8));
        QCOMPARE(f.StatusBar1->panelText(0), QString("8 / 8"));
        // Maker: placeholder plus three makers. Version: placeholder plus two folders.
        QCOMPARE(f.cmbMaker->itemText(0), QStringLiteral("(製造元)"));
        QCOMPARE(f.cmbMaker->count(), 4);
        QCOMPARE(f.cmbVersion->count(), 3);
        QCOMPARE(f.cmbEtc->count(), 16);
        QVERIFY(f.action("actVHideMESS")->isEnabled());
        QVERIFY(!f.CurrentZip.isEmpty()); // the first row was selected

        // Select galaga: the panel, the family, the status bar follow.
        const int galaga = f.gameList().rowOfZip("galaga");
        // Setting the current index is enough; the form follows synchronously, so the checks come
        // with no wait.
        f.ListView1->setCurrentIndex(f.ListView1->model()->index(galaga, 0));
        QCOMPARE(f.CurrentZip, QString("galaga"));
        QCOMPARE(f.edtZipName->text(), QString("galaga"));
        // The comma-separated CPU string is shown one CPU per line.
        QCOMPARE(f.memCPU->toPlainText(), QString("Zilog Z80 @ 3.072 MHz (main)\nZilog Z80 @ 3.072 MHz (sub)"));
        QCOMPARE(f.edtDescJ->text(), QStringLiteral("ギャラガ"));
        QCOMPARE(f.StatusBar1->panelText(3), QString("Galaga"));
        // The hint is built from galaga's working flag, colour and sound status, joined with CRLF.
        QCOMPARE(f.StatusBar1->stripHint(), QStringLiteral("動作不可\r\n色：不良\r\nサウンド：なし"));
        // The refine caption quotes the selected record's source file.
        QCOMPARE(f.action("actRRefine")->text(), QStringLiteral("「namco/galaga.cpp」で絞り込む(&S)"));
        QVERIFY(f.action("actRRefine")->isEnabled());

        // A clone: the family is its master first, then the clone.
        f.ListView1->setCurrentIndex(f.ListView1->model()->index(f.gameList().rowOfZip("pacman"), 0));
        // Master first: puckman is row 0 and the selected clone pacman is row 1.
        QCOMPARE(f.ListView2->model()->rowCount(), 2);
        QCOMPARE(f.ListView2->model()->index(0, 1).data().toString(), QString("puckman"));
        QCOMPARE(f.ListView2->currentIndex().row(), 1);
        // A clone whose parent is not in the catalogue is a family of its own.
        f.ListView1->setCurrentIndex(f.ListView1->model()->index(f.gameList().rowOfZip("mspacman"), 0));
        QCOMPARE(f.ListView2->model()->rowCount(), 1);
        QCOMPARE(f.ListView2->model()->index(0, 1).data().toString(), QString("mspacman"));
        QCOMPARE(f.ListView2->model()->index(0, 6).data().toString(), QStringLiteral("×"));

        // Shift+F2 copies the family's zip names.
        f.ListView1->setCurrentIndex(f.ListView1->model()->index(f.gameList().rowOfZip("puckman"), 0));
        // Selecting puckman gives the same two-member family. The clipboard lists pacman first,
        // unlike the family list, which shows the master first.
        f.action("actHistory2")->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QString("pacman\tpuckman"));
    }

    // The move list follows the game list whether or not its window shows,
    // and the window keeps its place and options across a restart.
    void commandViewerFollowsTheSelection()
    {
        QTemporaryDir dir;
        QVERIFY(TestUtil::makeProgramFolder(dir.path(), programFolder()));
        // puckman has two sections and galaga three; pacman has no entry and is expected to borrow
        // its master puckman's.
        TestUtil::writeFile(dir.filePath("dats/command.dat"),
                            "$info=puckman\n$cmd\nControls\n_4_6\n$end\n$cmd\nMoves\n_2_3_6_P\n$end\n"
                            "$info=galaga\n$cmd\nOne\n$end\n$cmd\nTwo\n$end\n$cmd\nThree\n$end\n");
        QPoint place;
        {
            TForm1 f(dir.path());
            f.show();
            QVERIFY(f.FormShow());
            TfrmCommand *viewer = f.commandViewer();
            QAction *toggle = f.action("actVCommand");
            QVERIFY(toggle->isEnabled());
            // The viewer appears after an event-loop turn, so visibility is polled.
            QTRY_VERIFY(viewer->isVisible()); // shown by default
            // The move list is read once the game list has been painted.
            QTRY_VERIFY(!viewer->loadingDat());
            QCOMPARE(toggle->text(), QStringLiteral("コマンドビューアを閉じる"));
            QCOMPARE(toggle->shortcut(), QKeySequence(Qt::Key_F6));
            f.ListView1->setCurrentIndex(f.ListView1->model()->index(f.gameList().rowOfZip("galaga"), 0));
            // galaga's three sections fill the section combo in file order.
            QCOMPARE(viewer->commands().size(), 3);
            QCOMPARE(viewer->cmbCommandType->itemText(2), QString("Three"));
            toggle->trigger();
            QTRY_VERIFY(!viewer->isVisible());
            QCOMPARE(toggle->text(), QStringLiteral("コマンドビューアを開く"));
            // A clone without an entry of its own shows its master's, also while hidden.
            f.ListView1->setCurrentIndex(f.ListView1->model()->index(f.gameList().rowOfZip("pacman"), 0));
            // Lines within a section come back joined with CRLF, although the file uses LF.
            QCOMPARE(viewer->commands(), (QStringList{"Controls\r\n_4_6", "Moves\r\n_2_3_6_P"}));
            // Picks the second section before moving to a game with no entry.
            viewer->cmbCommandType->setCurrentIndex(1);
            f.ListView1->setCurrentIndex(f.ListView1->model()->index(f.gameList().rowOfZip("xevious"), 0));
            // xevious has no entry, so the list is empty and the combo is disabled.
            QVERIFY(viewer->commands().isEmpty());
            QVERIFY(!viewer->cmbCommandType->isEnabled());
            f.ListView1->setCurrentIndex(f.ListView1->model()->index(f.gameList().rowOfZip("pacman"), 0));
            // Back on pacman the combo has been refilled, so the second section and the options
            // are chosen again before closing.
            viewer->cmbCommandType->setCurrentIndex(1);
            viewer->chkP2->setChecked(true);
            viewer->chkAlwaysOnTop->setChecked(false);
            viewer->move(40, 50);
            viewer->resize(400, 500);
            // The position is read back after move and resize rather than taken from the requested
            // values.
            place = viewer->pos();
            QVERIFY(f.close());
        }
        const QString ini = QString::fromUtf8(TestUtil::readFile(dir.filePath("kestrelan.ini")));
        // Booleans are stored as -1 for true and 0 for false: the checked P2 box gives cv_p2 -1.
        QVERIFY(ini.contains("cv_visible 0\r\n"));
        QVERIFY(ini.contains("cv_index 1\r\n"));
        QVERIFY(ini.contains("cv_p2 -1\r\n"));
        QVERIFY(ini.contains("cv_alwaysontop 0\r\n"));

        // A second form on the same folder reads back what the first one wrote.
        TForm1 g(dir.path());
        g.show();
        QVERIFY(g.FormShow());
        TfrmCommand *viewer = g.commandViewer();
        QVERIFY(!viewer->isVisible());
        QCOMPARE(g.action("actVCommand")->text(), QStringLiteral("コマンドビューアを開く"));
        QCOMPARE(viewer->pos(), place);
        QCOMPARE(viewer->size(), QSize(400, 500));
        QVERIFY(viewer->chkP2->isChecked());
        QVERIFY(!viewer->chkAlwaysOnTop->isChecked());
        // The stored section opens the first entry that has it, once the file is in.
        QCOMPARE(g.CurrentZip, QString("pacman"));
        // The stored section index is applied only once the file has loaded, so the check waits
        // for loading to end.
        QTRY_VERIFY(!viewer->loadingDat());
        QCOMPARE(viewer->cmbCommandType->currentIndex(), 1);
        // Hidden at start because cv_visible was 0, the viewer shows again when the toggle is
        // triggered.
        g.action("actVCommand")->trigger();
        QTRY_VERIFY(viewer->isVisible());
        QVERIFY(g.close());
    }

    void searchesFiltersAndSorts()
    {
        QTemporaryDir dir;
        QVERIFY(TestUtil::makeProgramFolder(dir.path(), programFolder()));
        TForm1 f(dir.path());
        f.show();
        QVERIFY(f.FormShow());

        // A filter, then a search: the search resets the filters.
        f.cmbMaker->setCurrentIndex(f.cmbMaker->findText("Nintendo"));
        // setCurrentIndex does not emit activated, which QComboBox keeps for user choices, so the
        // signal is emitted by hand.
        emit f.cmbMaker->activated(f.cmbMaker->currentIndex());
        // Nintendo matches dkong and nes; mspacman's maker is Midway.
        QCOMPARE(rows(f), (QStringList{"dkong", "nes"}));
        f.edtSearch->setText(QStringLiteral("パック"));
        // The search is applied after an event-loop turn, and it resets the maker combo to its
        // placeholder.
        QTRY_COMPARE(f.cmbMaker->currentIndex(), 0);
        // The title list gives both pacman and puckman a title starting with the searched word, so
        // two of eight rows remain.
        QCOMPARE(rows(f).size(), 2);
        QCOMPARE(f.StatusBar1->panelText(0), QString("2 / 8"));
        // A filter choice empties the search box.
        f.cmbEtc->setCurrentIndex(2); // clones
        // Entry 2 of the misc combo selects clones, the two records whose Master is false.
        emit f.cmbEtc->activated(2);
        QVERIFY(f.edtSearch->text().isEmpty());
        QCOMPARE(rows(f), (QStringList{"mspacman", "pacman"}));
        // Esc shows everything again.
        f.action("actSReset")->trigger();
        QCOMPARE(rows(f).size(), 8);
        QCOMPARE(f.cmbEtc->currentIndex(), 0);

        // Version folders, hiding.
        f.cmbVersion->setCurrentIndex(2); // 0.01
        // Index 2 is the 0.01 folder, which holds pacman and galaga.
        emit f.cmbVersion->activated(2);
        QCOMPARE(rows(f).size(), 2);
        f.action("actSReset")->trigger();
        f.action("actVHideMechanical")->trigger();
        QVERIFY(!rows(f).contains("slot"));
        QVERIFY(f.action("actVHideMESS")->isEnabled());
        f.action("actVHideMESS")->trigger();
        QVERIFY(!rows(f).contains("nes"));
        // Hiding slot and nes leaves six of eight.
        QCOMPARE(f.StatusBar1->panelText(0), QString("6 / 8"));
        // Both hide options are turned back off, so the later checks see all eight rows.
        f.action("actVHideMechanical")->trigger();
        f.action("actVHideMESS")->trigger();

        // Column clicks: year ascending, then descending, with the header's arrow.
        QHeaderView *header = f.ListView1->horizontalHeader();
        // The arrow is judged by what the header draws: up for ascending, whatever the style's convention.
        emit header->sectionClicked(3);
        QCOMPARE(f.gameList().sortKeys()[0], qint8(4));
        QCOMPARE(f.catalogue()[f.gameList().rows().front()].Year, QString("1980"));
        QCOMPARE(header->sortIndicatorSection(), 3);
        // drawnArrow resizes the header's sections, which none of the later checks depend on.
        QCOMPARE(drawnArrow(header, 3), 1);
        emit header->sectionClicked(3);
        QCOMPARE(f.gameList().sortKeys()[0], qint8(-4));
        QCOMPARE(f.catalogue()[f.gameList().rows().front()].Year, QString("1985"));
        QCOMPARE(drawnArrow(header, 3), -1);

        // F12: English titles.
        f.action("actEng")->trigger();
        QVERIFY(f.EnglishTitles);
        const QModelIndex first = f.ListView1->model()->index(f.gameList().rowOfZip("galaga"), 0);
        QCOMPARE(first.data().toString(), QString("Galaga"));
        f.action("actEng")->trigger();
        const QModelIndex again = f.ListView1->model()->index(f.gameList().rowOfZip("galaga"), 0);
        QCOMPARE(again.data().toString(), QStringLiteral("ギャラガ"));

        // The shortcuts reach the window's actions.
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        // Ctrl+H toggles the search panel, Panel12, on and then off.
        QTest::keyClick(&f, Qt::Key_H, Qt::ControlModifier);
        QVERIFY(f.Panel12->isVisible());
        QTest::keyClick(&f, Qt::Key_H, Qt::ControlModifier);
        QVERIFY(!f.Panel12->isVisible());
        f.edtSearch->setText("gala");
        // The typed search is applied later, so the rows are polled until only galaga is left.
        QTRY_COMPARE(rows(f), QStringList{"galaga"});
        // Escape resets the search, clearing the box and showing all eight rows.
        QTest::keyClick(&f, Qt::Key_Escape);
        QCOMPARE(rows(f).size(), 8);
        QVERIFY(f.edtSearch->text().isEmpty());

        // Typing in the list finds a row by the beginning of its shown title.
        f.activateWindow();
        f.ListView1->setFocus();
        // English titles are off again, and dkong is not in the title list, so its shown title is
        // its English name and "don" finds it.
        QTest::keyClicks(f.ListView1, "don");
        QCOMPARE(f.CurrentZip, QString("dkong"));

        // Backspace in the list puts the focus into the search box.
        f.activateWindow();
        f.ListView1->setFocus();
        // Backspace in the list is not used for editing and moves the focus to the search box.
        QTest::keyClick(f.ListView1, Qt::Key_Backspace);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f.edtSearch));
    }

    void closingAndStartingAgainRestoresTheWindow()
    {
        QTemporaryDir dir;
        QVERIFY(TestUtil::makeProgramFolder(dir.path(), programFolder()));
        {
            TForm1 f(dir.path());
            f.show();
            QVERIFY(f.FormShow());
            f.action("actVSearchBar")->trigger();
            f.action("actVEditor")->trigger();
            f.action("actVHideMechanical")->trigger();
            // Clicking column 1 makes zip name the first sort key, stored as 2. The history then
            // keeps the other keys, giving "2,1,3,4,5,6".
            emit f.ListView1->horizontalHeader()->sectionClicked(1); // zip name first
            // An odd width that can be recognised after the restart.
            f.ListView1->setColumnWidth(2, 123);
            f.action("actEng")->trigger();
            f.ListView1->setCurrentIndex(f.ListView1->model()->index(f.gameList().rowOfZip("xevious"), 0));
            QVERIFY(f.close());
        }
        const QString ini = QString::fromUtf8(TestUtil::readFile(dir.filePath("kestrelan.ini")));
        // The selected zip, the sort history and the shown search panel are written as CRLF lines.
        QVERIFY(ini.contains("default_game xevious\r\n"));
        QVERIFY(ini.contains("sort_history 2,1,3,4,5,6\r\n"));
        QVERIFY(ini.contains("search_bar -1\r\n"));

        TForm1 g(dir.path());
        g.show();
        QVERIFY(g.FormShow());
        // Panel12 is the search panel and Panel7 the edit panel; both come back visible.
        QVERIFY(g.Panel12->isVisible());
        QVERIFY(g.Panel7->isVisible());
        QVERIFY(g.EnglishTitles);
        QVERIFY(g.action("actVHideMechanical")->isChecked());
        QCOMPARE(g.gameList().sortKeys()[0], qint8(2));
        QCOMPARE(g.ListView1->columnWidth(2), 123);
        QCOMPARE(g.CurrentZip, QString("xevious"));
        QCOMPARE(g.edtZipName->text(), QString("xevious"));
    }

    // Started and closed again without a touch, the window writes back exactly what it read.
    void restartingKeepsTheLayoutByteForByte()
    {
        QTemporaryDir dir;
        QVERIFY(TestUtil::makeProgramFolder(dir.path(), programFolder()));
        // Sets the baseline: all panels shown and given sizes, with the window placed at 60, 70.
        QVERIFY(arrangeAndClose(dir.path(), QPoint(60, 70)));
        QStringList previous = iniLines(dir.path());
        QVERIFY(previous.contains("edit_hight 260"));
        QVERIFY(previous.contains("search_bar_width 180"));
        QVERIFY(previous.contains("subpane_width 380"));
        QVERIFY(previous.contains("shot_height 300"));
        // Three untouched restarts; each one must rewrite the previous file line for line, so a
        // value that drifts by a pixel per start fails here.
        for (int cycle = 0; cycle < 3; ++cycle) {
            QVERIFY(startAndClose(dir.path()));
            const QStringList now = iniLines(dir.path());
            QVERIFY(sameLines(now, previous));
            previous = now;
        }
    }

    // Under a window manager the frame moves the client area (and its size is
    // learnt only after the window is mapped): a restart must not creep by it.
    void restartingUnderAFrameKeepsThePosition()
    {
        // Frames exist only under a real window manager, so the test runs only in the framed run.
        if (qEnvironmentVariableIsEmpty("KESTRELAN_FRAMED"))
            QSKIP("needs an X server with a window manager (the framed test run)");
        QTemporaryDir dir;
        QVERIFY(TestUtil::makeProgramFolder(dir.path(), programFolder()));
        // The satellites shown beside the main window are framed a moment
        // later; a close before that stores the place asked for, and the first
        // framed start then moves a window at the screen's edge in once.
        auto allFramed = [](TForm1 &f) {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->window() == w && w->frameGeometry() == w->geometry())
                    return false;
            return f.frameGeometry().topLeft() != f.geometry().topLeft();
        };
        {
            TForm1 f(dir.path());
            f.show();
            QVERIFY(f.FormShow());
            QTRY_VERIFY_WITH_TIMEOUT(allFramed(f), 20000);
            // setGeometry places the client area; the window manager applies it later, hence the
            // wait.
            f.setGeometry(100, 120, 1000, 700);
            QTRY_COMPARE_WITH_TIMEOUT(f.geometry().topLeft(), QPoint(100, 120), 10000);
            QVERIFY(f.close());
        }
        QStringList previous = iniLines(dir.path());
        // The stored position is the client area's, not the frame's.
        QVERIFY(previous.contains("window_x 100"));
        QVERIFY(previous.contains("window_y 120"));
        for (int cycle = 0; cycle < 2; ++cycle) {
            {
                TForm1 f(dir.path());
                f.show();
                QVERIFY(f.FormShow());
                QTRY_VERIFY_WITH_TIMEOUT(allFramed(f), 20000);
                // Each restart must put the client area at exactly the stored rectangle, without
                // adding the frame's offset.
                QTRY_COMPARE_WITH_TIMEOUT(f.geometry(), QRect(100, 120, 1000, 700), 10000);
                QVERIFY(f.close());
            }
            const QStringList now = iniLines(dir.path());
            QVERIFY(sameLines(now, previous));
            previous = now;
        }
    }

    // The main window and both satellites come back exactly where they were
    // left, start after start, each whole inside the work area; a place that
    // would put a frame past the screen's edge is moved in once and then kept.
    void satellitesComeBackWhereTheyWereLeft_data()
    {
        QTest::addColumn<QRect>("main");
        // A null rectangle leaves the satellite's keys out of the settings file, as on a first
        // start.
        QTest::addColumn<QRect>("list");     // empty: no stored place
        QTest::addColumn<QRect>("viewer");   // empty: no stored place
        QTest::addColumn<bool>("autoResize");
        QTest::newRow("away from the edges") << QRect(100, 120, 900, 600) << QRect(1010, 140, 500, 700)
                                             << QRect(700, 300, 340, 500) << false;
        QTest::newRow("at the edges") << QRect(0, 0, 900, 600) << QRect(1000, 0, 600, 800)
                                      << QRect(1234, 0, 366, 600) << false;
        // The main window and the viewer start partly off the screen, and the list starts past its
        // bottom-right corner.
        QTest::newRow("off the edges") << QRect(-30, -40, 900, 600) << QRect(1300, 1000, 600, 800)
                                       << QRect(-50, -20, 366, 600) << true;
        QTest::newRow("first start") << QRect(100, 100, 1093, 700) << QRect() << QRect() << true;
    }
    void satellitesComeBackWhereTheyWereLeft()
    {
        if (qEnvironmentVariableIsEmpty("KESTRELAN_FRAMED"))
            QSKIP("needs an X server with a window manager (the framed test run)");
        QFETCH(QRect, main);
        QFETCH(QRect, list);
        QFETCH(QRect, viewer);
        QFETCH(bool, autoResize);
        QTemporaryDir dir;
        QVERIFY(TestUtil::makeProgramFolder(dir.path(), programFolder()));
        TestUtil::writeFile(dir.filePath("dats/command.dat"), "$info=dkong\n$cmd\nControls\n_4_6\n$end\n");
        // Builds four CRLF key-value lines, or nothing for a null rectangle. For example,
        // QRect(100, 120, 900, 600) with the window keys gives "window_x 100", "window_y 120",
        // "window_width 900" and "window_height 600".
        auto place = [](const QRect &r, const char *x, const char *y, const char *w, const char *h) {
            return r.isNull() ? QString()
                              : QString("%1 %2\r\n%3 %4\r\n%5 %6\r\n%7 %8\r\n")
                                    .arg(x).arg(r.x()).arg(y).arg(r.y()).arg(w).arg(r.width()).arg(h).arg(r.height());
        };
        // Both satellites are set visible, and the viewer's auto-resize flag is set per row.
        TestUtil::writeFile(dir.filePath("kestrelan.ini"),
                            ("### interface ###\r\n" + place(main, "window_x", "window_y", "window_width", "window_height")
                             + "\r\n### command.dat viewer ###\r\ncv_visible -1\r\ncv_autoresize " + (autoResize ? "-1" : "0")
                             + "\r\n" + place(viewer, "cv_left", "cv_top", "cv_width", "cv_height")
                             + "\r\n### Software List ###\r\nsw_visible -1\r\n"
                             + place(list, "sw_left", "sw_top", "sw_width", "sw_height"))
                                .toUtf8());
        // Each window's frame must lie inside the primary screen's area left free by panels.
        const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
        auto framed = [](QWidget *w) { return w->isVisible() && w->frameGeometry() != w->geometry(); };
        QStringList previous;
        // Four starts, each closing and rereading the file the last one wrote.
        for (int cycle = 0; cycle < 4; ++cycle) {
            {
                TForm1 f(dir.path());
                f.show();
                QVERIFY(f.FormShow());
                // The move list comes after the first paint, and the viewer may resize to it.
                QTRY_VERIFY(!f.commandViewer()->loadingDat());
                const QList<QWidget *> windows{&f, f.softwareList(), f.commandViewer()};
                // Placement is checked only after the window manager has framed all three windows.
                for (QWidget *w : windows)
                    QTRY_VERIFY_WITH_TIMEOUT(framed(w), 20000);
                // dkong is the one game with a command entry, so selecting it makes an
                // auto-resizing viewer resize, and it must still stay inside the work area.
                if (autoResize)
                    f.ListView1->setCurrentIndex(f.ListView1->model()->index(f.gameList().rowOfZip("dkong"), 0));
                for (QWidget *w : windows) {
                    // Moving a window inside can take several event-loop turns, so containment is
                    // polled. The message names the window and its frame.
                    QTRY_VERIFY2_WITH_TIMEOUT(work.contains(w->frameGeometry()),
                                              qPrintable(w->objectName() + QString(" at %1,%2 %3x%4")
                                                                               .arg(w->frameGeometry().x())
                                                                               .arg(w->frameGeometry().y())
                                                                               .arg(w->frameGeometry().width())
                                                                               .arg(w->frameGeometry().height())),
                                              10000);
                }
                // On the first start the main window keeps the stored size even when its position
                // is moved.
                if (cycle == 0 && !main.isNull())
                    QCOMPARE(f.geometry().size(), main.size());
                QVERIFY(f.close());
            }
            const QStringList now = iniLines(dir.path());
            // The first start may move a place inside; from then on nothing moves.
            if (cycle >= 2)
                QVERIFY(sameLines(now, previous));
            previous = now;
        }
        // In the row that starts clear of the edges, nothing is moved at all: the final file holds
        // the original positions.
        if (main == QRect(100, 120, 900, 600)) {
            QVERIFY(previous.contains("window_x 100") && previous.contains("window_y 120"));
            QVERIFY(previous.contains("sw_left 1010") && previous.contains("sw_top 140"));
            QVERIFY(previous.contains("cv_left 700") && previous.contains("cv_top 300"));
        }
    }

    // A later start in the session brings the window back as it was before
    // it was minimised: maximised when it was.
    void raisingRestoresTheStateBeforeMinimising_data()
    {
        QTest::addColumn<bool>("maximised");
        QTest::newRow("maximised") << true;
        QTest::newRow("normal") << false;
    }
    void raisingRestoresTheStateBeforeMinimising()
    {
        QFETCH(bool, maximised);
        QTemporaryDir dir;
        QVERIFY(TestUtil::makeProgramFolder(dir.path(), programFolder()));
        // No settings are written, so this test needs no window manager.
        TForm1 f(dir.path());
        f.show();
        QVERIFY(f.FormShow());
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        if (maximised) {
            f.showMaximized();
            QTRY_VERIFY_WITH_TIMEOUT(f.isMaximized(), 10000);
        }
        // Action1 minimises the window.
        f.action("Action1")->trigger(); // 最小化
        QTRY_VERIFY_WITH_TIMEOUT(f.isMinimized(), 10000);
        // bringForward must bring back the state from before minimising, so a maximised window is
        // maximised again.
        WindowPlacement::bringForward(&f);
        QTRY_VERIFY_WITH_TIMEOUT(!f.isMinimized(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(f.isMaximized(), maximised, 10000);
        QVERIFY(f.isVisible());
    }

    // A drag of the main window right after the start carries the software
    // list window that touches it.
    void theFirstDragCarriesTheTouchingList()
    {
        if (qEnvironmentVariableIsEmpty("KESTRELAN_FRAMED"))
            QSKIP("needs an X server with a window manager (the framed test run)");
        QTemporaryDir dir;
        QVERIFY(TestUtil::makeProgramFolder(dir.path(), programFolder()));
        // The command viewer is hidden, so only the main window and the software list are on
        // screen.
        TestUtil::writeFile(dir.filePath("kestrelan.ini"),
                            "### interface ###\r\nwindow_x 100\r\nwindow_y 120\r\nwindow_width 800\r\n"
                            "window_height 600\r\n\r\n### command.dat viewer ###\r\ncv_visible 0\r\n\r\n"
                            "### Software List ###\r\nsw_visible -1\r\n");
        TForm1 f(dir.path());
        f.show();
        QVERIFY(f.FormShow());
        QWidget *list = f.softwareList();
        auto framed = [](QWidget *w) { return w->isVisible() && w->frameGeometry() != w->geometry(); };
        QTRY_VERIFY_WITH_TIMEOUT(framed(&f) && framed(list), 20000);
        // The snapper must be active before the list is moved, or no snap would happen.
        QTRY_VERIFY_WITH_TIMEOUT(f.findChild<WindowSnapper *>()->active(), 10000);
        // Brought against the main window's right edge, where it snaps.
        list->move(f.frameGeometry().topRight() + QPoint(3, 0));
        QTRY_COMPARE_WITH_TIMEOUT(list->frameGeometry().left(), f.frameGeometry().right() + 1, 10000);
        // The list's move must be over before the main window moves, so the next move is a
        // separate drag.
        QTRY_VERIFY_WITH_TIMEOUT(!f.findChild<WindowSnapper *>()->dragging(), 10000);
        const QPoint before = list->frameGeometry().topLeft();
        const QPoint mainBefore = f.frameGeometry().topLeft();
        // Moving the main window by (40, 30) must move the touching list by the same offset.
        f.move(mainBefore + QPoint(40, 30));
        QTRY_COMPARE_WITH_TIMEOUT(f.frameGeometry().topLeft(), mainBefore + QPoint(40, 30), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(list->frameGeometry().topLeft(), before + QPoint(40, 30), 10000);
    }

    void theStoredProfileIsKeptAtStart_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("second") << "1" << 1;
        // -1 means none stored, and 5 is past the two profiles; both fall back to the first
        // profile.
        QTest::newRow("none stored") << "-1" << 0;
        QTest::newRow("past the end") << "5" << 0;
    }
    void theStoredProfileIsKeptAtStart()
    {
        QFETCH(QString, stored);
        QFETCH(int, expected);
        QTemporaryDir dir;
        QVERIFY(TestUtil::makeProgramFolder(dir.path(), programFolder()));
        // Two tab-separated profile lines, followed by the stored index under test.
        TestUtil::writeFile(dir.filePath("kestrelan.ini"),
                            ("### profiles and directories ###\r\n\r\nprofile First\t/usr/games/mame\t\t\t0\r\n"
                             "profile Second\t/usr/games/mame\t\t-window\t-1\r\nprofile_no "
                             + stored + "\r\n").toUtf8());
        {
            TForm1 f(dir.path());
            f.show();
            QVERIFY(f.FormShow());
            // The combo, the form's settings and the saved file must all agree on the index.
            QCOMPARE(f.ComboBox1->count(), 2);
            QCOMPARE(f.ComboBox1->currentIndex(), expected);
            QCOMPARE(f.settings().profileNo, expected);
            QVERIFY(f.close());
        }
        // The index written back is the corrected one, so an out-of-range value does not survive
        // the close.
        QVERIFY(iniLines(dir.path()).contains(QString("profile_no %1").arg(expected)));
    }

    void backspaceAnywhereGoesToTheSearchBox()
    {
        QTemporaryDir dir;
        QVERIFY(TestUtil::makeProgramFolder(dir.path(), programFolder()));
        TForm1 f(dir.path());
        f.show();
        QVERIFY(f.FormShow());
        // Shows the search panel so the search box can take the focus.
        f.action("actVSearchBar")->trigger();
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        // A combo, a memo, a line edit and the list: in each, Backspace moves the focus to the
        // search box.
        for (QWidget *w : std::initializer_list<QWidget *>{f.cmbMaker, f.memCPU, f.edtZipName, f.ListView1}) {
            w->setFocus();
            QCOMPARE(QApplication::focusWidget(), w);
            QTest::keyClick(w, Qt::Key_Backspace);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f.edtSearch));
        }
        // A field that edits text keeps its Backspace.
        f.edtSearch->setText("abc");
        f.edtSearch->setFocus();
        f.edtSearch->deselect();
        // Cursor at the end with no selection, so Backspace deletes the last character.
        f.edtSearch->end(false);
        QTest::keyClick(f.edtSearch, Qt::Key_Backspace);
        QCOMPARE(f.edtSearch->text(), QString("ab"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f.edtSearch));
    }

    // Every shortcut of the window still reaches its command after the menu
    // bar has had the focus (a menu opened and closed with Esc, which leaves
    // the bar highlighted). Each command has one action, so no shortcut is
    // ambiguous between the window and a menu line.
    void everyShortcutWorksAfterTheMenuBar_data()
    {
        QTest::addColumn<bool>("click");
        QTest::newRow("Alt+F") << false;
        QTest::newRow("click on the menu") << true;
    }
    void everyShortcutWorksAfterTheMenuBar()
    {
        QFETCH(bool, click);
        // The offscreen platform gives a clicked menu bar no keyboard focus, so the click row runs
        // only under xcb.
        if (click && QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("the offscreen platform gives a clicked menu bar no keyboard (the framed run clicks)");
        QTemporaryDir dir;
        QVERIFY(TestUtil::makeProgramFolder(dir.path(), programFolder()));
        TForm1 f(dir.path());
        f.show();
        QVERIFY(f.FormShow());
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        auto *bar = f.findChild<QMenuBar *>("ActionMainMenuBar1");
        QVERIFY(bar);
        // Esc leaves the highlighted menu bar, as in any menu bar, so it is
        // sent once the bar has let go (below).
        const std::vector<std::pair<QKeySequence, const char *>> keys{
            {QKeySequence(Qt::Key_F9), "actPlay"},
            {QKeySequence(Qt::Key_F5), "actPlay"},
            {QKeySequence(Qt::CTRL | Qt::Key_O), "actFReplay"},
            {QKeySequence(Qt::Key_F7), "actOpenTesters"},
            {QKeySequence(Qt::Key_F8), "actFArcadeDB"},
            {QKeySequence(Qt::CTRL | Qt::Key_R), "actFRSplit"},
            {QKeySequence(Qt::CTRL | Qt::Key_S), "actFWSaveMame32j"},
            {QKeySequence(Qt::CTRL | Qt::Key_W), "Action1"},
            {QKeySequence(Qt::CTRL | Qt::Key_Q), "actExit"},
            {QKeySequence(Qt::Key_F12), "actEng"},
            {QKeySequence(Qt::CTRL | Qt::Key_H), "actVSearchBar"},
            {QKeySequence(Qt::CTRL | Qt::Key_E), "actVEditor"},
            {QKeySequence(Qt::CTRL | Qt::Key_I), "actVInfoPane"},
            {QKeySequence(Qt::Key_F6), "actVCommand"},
            {QKeySequence(Qt::Key_F3), "actVSoftwarelist"},
            {QKeySequence(Qt::CTRL | Qt::Key_U), "actFHttp"},
            {QKeySequence(Qt::CTRL | Qt::Key_D), "actFavoriteAdd"},
            {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_B), "actFavOpen"},
            {QKeySequence(Qt::CTRL | Qt::Key_F), "actSFocus"},
            {QKeySequence(Qt::Key_Delete), "actDelAllCfg"},
            {QKeySequence(Qt::CTRL | Qt::Key_C), "actCopyZipName"},
            {QKeySequence(Qt::Key_F1), "Action4"},
            {QKeySequence(Qt::SHIFT | Qt::Key_F1), "actHistory"},
            {QKeySequence(Qt::SHIFT | Qt::Key_F2), "actHistory2"},
            {QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_S), "Action2"},
            {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), "actFSaveMame32j"},
        };
        // The commands' own handlers (quit, dialogs) stay out of it: each
        // trigger is counted instead.
        QHash<QString, int> fired;
        // Every action with a shortcut loses its own handlers and instead counts its triggers by
        // object name, so no dialog opens and the window does not quit during the test.
        for (QAction *a : f.findChildren<QAction *>()) {
            if (a->shortcuts().isEmpty())
                continue;
            QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
            connect(a, &QAction::triggered, this, [&fired, a] { ++fired[a->objectName()]; });
        }
        QWindow *window = f.windowHandle();
        // Opens the first menu by a click or by Alt+F, waits for the popup, then closes it with
        // Esc, which leaves the bar highlighted with the focus.
        auto useTheMenuBar = [&] {
            if (click)
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(bar->actions()[0]).center());
            else
                QTest::keyClick(window, Qt::Key_F, Qt::AltModifier);
            QTRY_VERIFY(QApplication::activePopupWidget());
            QTest::keyClick(window, Qt::Key_Escape);
            QTRY_VERIFY(!QApplication::activePopupWidget());
        };
        for (const auto &[key, name] : keys) {
            useTheMenuBar();
            // Each key is sent only while the menu bar holds the focus, which is the case under
            // test.
            QVERIFY2(QApplication::focusWidget() == bar, "the menu bar has the focus");
            QAction *a = f.action(name);
            // Some actions start disabled (play needs a profile), and a disabled action ignores
            // its shortcut, so each is enabled first.
            a->setEnabled(true);
            const int before = fired.value(a->objectName());
            QTest::keySequence(window, key);
            // Exactly one trigger per key, so a shortcut claimed twice or swallowed by the bar
            // fails.
            QVERIFY2(fired.value(a->objectName()) == before + 1,
                     qPrintable(key.toString() + " did not reach " + a->objectName()));
        }
        // Esc first leaves the bar, then resets the search.
        useTheMenuBar();
        QAction *reset = f.action("actSReset");
        reset->setEnabled(true);
        // The first Esc may only release the bar; a second is sent if the reset has not fired yet,
        // and the reset must fire exactly once in all.
        QTest::keyClick(window, Qt::Key_Escape);
        if (!fired.value("actSReset"))
            QTest::keyClick(window, Qt::Key_Escape);
        QCOMPARE(fired.value("actSReset"), 1);
    }

    void menuLinesShowTheirActionsCaptions()
    {
        QTemporaryDir dir;
        QVERIFY(TestUtil::makeProgramFolder(dir.path(), programFolder()));
        TForm1 f(dir.path());
        f.show();
        QVERIFY(f.FormShow());
        // The menu bar's line of an action, read while its menu is open.
        auto line = [&](const char *name) {
            QAction *a = f.action(name);
            for (QObject *o : a->associatedObjects()) {
                auto *menu = qobject_cast<QMenu *>(o);
                if (!menu || !qobject_cast<QMenuBar *>(menu->parent()))
                    continue;
                const QString closed = ActionRegistry::menuCaption(menu, a);
                emit menu->aboutToShow();
                const QString open = a->text();
                emit menu->aboutToHide();
                return open == closed ? open : QStringLiteral("differs while open: ") + open + " / " + closed;
            }
            return QStringLiteral("no line");
        };
        // The info panel starts shown, so its line offers to hide it.
        QVERIFY(!f.Panel3->isHidden());
        QCOMPARE(line("actVInfoPane"), QStringLiteral("情報パネルを隠す(&X)"));
        // Each toggle flips its line between the show and hide wording.
        f.action("actVInfoPane")->trigger();
        QCOMPARE(line("actVInfoPane"), QStringLiteral("情報パネルを表示(&X)"));
        QCOMPARE(line("actVEditor"), QStringLiteral("編集パネルを表示(&T)"));
        f.action("actVEditor")->trigger();
        QCOMPARE(line("actVEditor"), QStringLiteral("編集パネルを隠す(&T)"));
        f.action("actVSearchBar")->trigger();
        QCOMPARE(line("actVSearchBar"), QStringLiteral("検索パネルを隠す(&U)"));
        // Lines that word a fixed command differently keep their own caption.
        QCOMPARE(line("actExit"), QStringLiteral("終了(&W)"));
        // The menu line and the action's own text differ, and each keeps its wording.
        QCOMPARE(line("actVSoftwarelist"), QStringLiteral("ソフトウェアリストを開く(&W)"));
        QCOMPARE(f.action("actVSoftwarelist")->text(), QStringLiteral("ソフトウェアリストを開く"));

        // The edit panel's hide button keeps its icon as the caption changes, and hides the panel.
        auto *hide = f.Panel7->findChild<QToolButton *>("SpeedButton2");
        QVERIFY(hide);
        QVERIFY(!hide->icon().isNull());
        QCOMPARE(hide->toolTip(), QStringLiteral("編集パネルを隠す"));
        hide->click();
        // The icon must survive the caption change that the click causes.
        QVERIFY(f.Panel7->isHidden());
        QVERIFY(!hide->icon().isNull());
    }

    void statusBarCentresItsTextsAndHintsAreTimed()
    {
        QTemporaryDir dir;
        QVERIFY(TestUtil::makeProgramFolder(dir.path(), programFolder()));
        TForm1 f(dir.path());
        f.show();
        QVERIFY(f.FormShow());
        // The program's style sets a 250 ms tooltip delay.
        QCOMPARE(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 250);
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), f.edtSearch->mapToGlobal(QPoint(2, 2)));
        // The duration is checked after a tooltip event has reached the search box.
        QApplication::sendEvent(f.edtSearch, &help);
        QCOMPARE(f.edtSearch->toolTipDuration(), 5000);

        // Panel 3 (the English title) is centred like panels 0 to 2.
        MainStatusBar *bar = f.StatusBar1;
        // A 1000 px bar gives every panel a width, so panel 3's rectangle is not empty.
        bar->resize(1000, bar->height());
        bar->setPanelText(MainStatusBar::Title, "III");
        const auto &w = bar->widths();
        // Panel 3 starts after the widths of panels 0 to 2.
        const int left = w[0] + w[1] + w[2];
        const QImage with = bar->grab(QRect(left, 0, w[3], bar->height())).toImage();
        bar->setPanelText(MainStatusBar::Title, QString());
        const QImage without = bar->grab(QRect(left, 0, w[3], bar->height())).toImage();
        // Scans columns from left to right. A column counts once any pixel differs between the two
        // grabs, which brackets the drawn text from first to last column.
        int first = -1, last = -1;
        for (int x = 0; x < with.width(); ++x) {
            for (int y = 0; y < with.height(); ++y) {
                if (with.pixel(x, y) != without.pixel(x, y)) {
                    if (first < 0)
                        first = x;
                    last = x;
                    break;
                }
            }
        }
        QVERIFY(first >= 0);
        // The text's midpoint must be within 4 px of the panel's. For example, with w[3] = 200 and
        // text at 90..110, the midpoint 100 equals 200 / 2.
        QVERIFY2(qAbs((first + last) / 2 - w[3] / 2) <= 4, qPrintable(QString("text at %1..%2 of %3").arg(first).arg(last).arg(w[3])));
    }

    // kestrelan-tool and the window show the same rows for the same folder.
    void theToolListsWhatTheWindowShows()
    {
        QTemporaryDir dir;
        QVERIFY(TestUtil::makeProgramFolder(dir.path(), programFolder()));
        // Version 0.01 (pacman and galaga) with year descending leaves two rows in a known order.
        TestUtil::writeFile(dir.filePath("kestrelan.ini"),
                            "### interface ###\r\nsearch_ver 0.01\r\nhide_mess -1\r\nsort_history -4,1,2,3,5,6\r\n");
        TForm1 f(dir.path());
        f.show();
        QVERIFY(f.FormShow());
        QStringList window;
        for (int i : f.gameList().rows())
            window << f.catalogue()[i].ZipName;
        QCOMPARE(window.size(), 2);
        const TestUtil::ToolRun run = TestUtil::runTool({"--dir", dir.path(), "list"});
        QCOMPARE(run.exitCode, 0);
        QStringList tool;
        // Every line but the last is a row whose first tab field is the zip; the last line is the
        // count, which must match the status bar's count panel.
        const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
        for (const QString &l : lines.mid(0, lines.size() - 1))
            tool << l.section('\t', 0, 0);
        QCOMPARE(tool, window);
        QCOMPARE(lines.last(), f.StatusBar1->panelText(MainStatusBar::Count));
    }

    // Enter on a row starts the current profile's MAME on that game; the other
    // profiles are offered in the list's context menu.
    void enterPlaysTheSelectedGame()
    {
        QTemporaryDir dir;
        QVERIFY(TestUtil::makeProgramFolder(dir.path(), programFolder()));
        // A work folder whose name has a space and non-ASCII characters, passed through to the
        // started program.
        const QString work = dir.filePath("ワーク 1");
        QVERIFY(QDir().mkpath(work));
        // Two profiles run the same program: the current one with the work folder and -window, the
        // other with no folder and -nowindow.
        TestUtil::writeFile(dir.filePath("kestrelan.ini"),
                            ("### profiles and directories ###\r\n\r\nprofile Recorder\t" + RECORDER + "\t" + work
                             + "\t-window\t-1\r\nprofile Other\t" + RECORDER + "\t\t-nowindow\t0\r\nprofile_no 0\r\n")
                                .toUtf8());
        const QString out = dir.filePath("args.txt");
        // The started program writes what it received to this file; the variable is cleared at the
        // end.
        qputenv("RECORDER_OUT", out.toLocal8Bit());
        TForm1 f(dir.path());
        f.show();
        QVERIFY(f.FormShow());
        // With a profile, the title names it.
        QVERIFY(f.windowTitle().startsWith(QStringLiteral("Kestrelan - Recorder (")));
        f.ListView1->setCurrentIndex(f.ListView1->model()->index(f.gameList().rowOfZip("galaga"), 0));
        QCOMPARE(f.action("actPlay")->text(), QStringLiteral("「galaga」を起動(&P)"));
        QVERIFY(f.action("actPlay")->isEnabled());
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        f.ListView1->setFocus();
        QTest::keyClick(f.ListView1, Qt::Key_Return);
        // The program runs on its own, so the file is polled for.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(out), 20000);
        // The first line matches the canonical work folder, followed by the game and the profile's
        // option.
        QCOMPARE(QString::fromLocal8Bit(TestUtil::readFile(out)).split('\n', Qt::SkipEmptyParts),
                 (QStringList{QDir(work).canonicalPath(), "galaga", "-window"}));
        // Removed so the next wait sees only the next run's file.
        QFile::remove(out);

        // The other profile: its own options, always; the current profile stays.
        emit f.PopupActionBar1->aboutToShow();
        QMenu *others = nullptr;
        for (QAction *a : f.PopupActionBar1->actions())
            if (a->menu() && a->objectName() == "actRCPlayEx_menu")
                others = a->menu();
        QVERIFY(others);
        QCOMPARE(others->actions().size(), 2);
        // One line per profile, with the current profile checked.
        QVERIFY(others->actions()[0]->isChecked());
        others->actions()[1]->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(out), 20000);
        // The first line is skipped because the other profile has no work folder; only the game
        // and its own option are compared.
        QCOMPARE(QString::fromLocal8Bit(TestUtil::readFile(out)).split('\n', Qt::SkipEmptyParts).mid(1),
                 (QStringList{"galaga", "-nowindow"}));
        // Starting with another profile does not change the current one.
        QCOMPARE(f.ComboBox1->currentIndex(), 0);
        qunsetenv("RECORDER_OUT");
    }

    // Closing on a full disk: each file that could not be written is named in
    // a message, and the one from the last run stays.
    void closingOnAFullDiskKeepsTheFiles()
    {
        // A small disk of limited size; the test skips with the reason given when it cannot be
        // mounted.
        TestUtil::SmallDisk disk(512);
        if (!disk.mounted())
            QSKIP(qPrintable(disk.reason()));
        QVERIFY(TestUtil::makeProgramFolder(disk.path(), programFolder()));
        TestUtil::writeFile(disk.filePath("kestrelan.ini"), "### interface ###\r\nhide_mess -1\r\n");
        TestUtil::writeFile(disk.filePath("favorites.ini"), "\xEF\xBB\xBF\tfolder\r\n");
        QStringList texts;
        QTimer answer;
        // Answers each visible message box and records its text, so close does not block on a
        // modal box.
        connect(&answer, &QTimer::timeout, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                    texts << box->text();
                    box->accept();
                }
            }
        });
        answer.start(10);
        {
            TForm1 f(disk.path());
            f.show();
            QVERIFY(f.FormShow());
            // The disk is filled after the start, so only the writes at close fail.
            disk.fill();
            QVERIFY(f.close());
        }
        // One message per file that failed, favourites first and then settings.
        QCOMPARE(texts, (QStringList{QStringLiteral("お気に入りファイル書き込み失敗。"), QStringLiteral("設定ファイル書き込み失敗。")}));
        // Both files keep their earlier bytes, so a failed write does not leave them cut short.
        QCOMPARE(TestUtil::readFile(disk.filePath("kestrelan.ini")), QByteArray("### interface ###\r\nhide_mess -1\r\n"));
        QCOMPARE(TestUtil::readFile(disk.filePath("favorites.ini")), QByteArray("\xEF\xBB\xBF\tfolder\r\n"));
    }

    void anUnhandledErrorKeepsTheSettingsFile()
    {
        QTemporaryDir dir;
        QVERIFY(TestUtil::makeProgramFolder(dir.path(), programFolder()));
        TestUtil::writeFile(dir.filePath("kestrelan.ini"), "### interface ###\r\nhide_mess -1\r\n");
        TForm1 f(dir.path());
        f.show();
        QVERIFY(f.FormShow());
        // Closes the message box that unhandledError shows, which would otherwise block the test.
        QTimer::singleShot(50, [] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->inherits("QMessageBox"))
                    w->close();
        });
        f.unhandledError("boom");
        // The error clears the startup state, and the close that follows does not write the
        // settings file.
        QVERIFY(!f.startupDone());
        f.close();
        QCOMPARE(TestUtil::readFile(dir.filePath("kestrelan.ini")), QByteArray("### interface ###\r\nhide_mess -1\r\n"));
    }
};

// Unlike the error-handler test, this file runs under the standard QTest main and its
// QApplication.
QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
