/*
 * Tests favourites through the widgets. The TfrmFavorites editor arranges its tree by drag events
 * and buttons, and a real mouse drag runs only under an X server. A saved line with a bad prefix
 * is reported without opening the editor. A full session in the main window TForm1 scans a roms
 * folder, filters by ROM, adds favourites, launches one and arranges them, then a restart checks
 * what persisted. The hooks ask, showMessage, runDialog and beep are replaced by lambdas, so no
 * modal box blocks a test and what it would show is recorded.
 */
#include "Common/CatalogueFile.h"
#include "TestUtil.h"
#include "Unit1/Form1.h"
#include "Unit1/GameTableView.h"
#include "Unit1/ScanController.h"
#include "unitFavorites/FavoritesMenu.h"
#include "unitFavorites/frmFavorites.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

namespace {

Catalogue games()
{
    // All six games are marked working. mspacman becomes a clone of pacman, with MasterID 3 being
    // pacman's index, and galaga gets the same text for all three descriptions so captions read
    // "galaga - Galaga".
    Catalogue c = TestUtil::catalogueOf({"dkong", "galaga", "mspacman", "pacman", "qix", "xevious"});
    c.versionText = "0.251 ";
    c.makers = QStringList{"Namco"};
    c.years = QStringList{"1980"};
    for (TRecordset &r : c.records)
        r.Status = true;
    c[2].Master = false;
    c[2].CloneOf = c[2].RomOf = "pacman";
    c[2].MasterID = 3;
    c[1].DescE = c[1].DescJ = c[1].Kana = "Galaga";
    c.BuildZipIndex();
    return c;
}

// A program folder with the catalogue, a roms folder, and the recorder as the current profile.
void makeProgramFolder(const QString &dir)
{
    // Writes the catalogue file, creates the roms folder and writes an ini whose single profile
    // runs the program built as RECORDER with "-window", selected as profile 0.
    QVERIFY(CatalogueFile::write(QDir(dir).filePath("kestrelan.data"), games()));
    QVERIFY(QDir(dir).mkpath("roms"));
    TestUtil::writeFile(QDir(dir).filePath("kestrelan.ini"),
                        "### profiles and directories ###\r\n\r\nprofile Recorder\t" + TestUtil::built(RECORDER).toUtf8()
                            + "\t\t-window\t-1\r\nprofile_no 0\r\n");
}

// Skips the actions before the first separator and renders the rest as the tree helpers do:
// submenus bracketed, with their actions indented below.
QStringList menuLines(QMenu *menu)
{
    QStringList out;
    bool afterSeparator = false;
    for (QAction *a : menu->actions()) {
        if (a->isSeparator()) {
            afterSeparator = true;
            continue;
        }
        if (!afterSeparator)
            continue;
        out << (a->menu() ? "[" + a->text() + "]" : a->text());
        if (a->menu())
            for (QAction *m : a->menu()->actions())
                out << "  " + m->text();
    }
    return out;
}

QMenu *favoritesMenu(TForm1 &f)
{
    // Finds the menu bar by its object name and the favourites menu by its caption with
    // accelerator, returning nullptr if either is absent.
    for (QAction *a : f.menuWidget()->findChild<QMenuBar *>("ActionMainMenuBar1")->actions())
        if (a->menu() && a->text() == QStringLiteral("お気に入り(&A)"))
            return a->menu();
    return nullptr;
}

// A drag of node DRAGGED over the item TARGET of the editor's tree, and its drop.
// True when the tree accepted it.
bool dragAndDrop(TfrmFavorites &dlg, int dragged, int target, const QMimeData *foreign = nullptr)
{
    FavoritesTreeWidget *tree = dlg.TreeView1;
    QTreeWidgetItem *from = dlg.itemOf(dragged);
    tree->setCurrentItem(from);
    // Foreign data is used as given; otherwise the tree's model builds the drag data from the
    // dragged item and the unique_ptr owns it.
    std::unique_ptr<QMimeData> mime(
        foreign ? nullptr : tree->model()->mimeData({tree->indexFromItem(from)}));
    const QMimeData *data = foreign ? foreign : mime.get();
    const QPoint at = tree->visualItemRect(dlg.itemOf(target)).center();
    QWidget *viewport = tree->viewport();
    // Enter then move, as a real drag delivers them: the move's acceptance decides whether the
    // tree takes the drop.
    QDragEnterEvent enter(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    if (!move.isAccepted()) {
        // A refused drag is ended with a leave event so the tree drops its drag state before the
        // next drag.
        QDragLeaveEvent leave;
        QApplication::sendEvent(viewport, &leave);
        return false;
    }
    QDropEvent drop(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    return drop.isAccepted();
}

int idOf(const TfrmFavorites &dlg, const QString &text)
{
    for (const FavoriteTree::Node &n : dlg.tree().nodes()) {
        if (n.text == text)
            return n.id;
        for (const FavoriteTree::Node &c : n.children)
            if (c.text == text)
                return c.id;
    }
    return -1;
}

} // namespace

class TestFrmFavorites : public QObject {
    Q_OBJECT

private slots:
    void theEditorArrangesByDragging()
    {
        const Catalogue c = games();
        QWidget owner;
        owner.resize(900, 900);
        owner.show();
        // setLines returns false for lines it cannot parse, which is why its result is checked.
        TfrmFavorites dlg(c, false, &owner);
        QVERIFY(dlg.setLines({"f\tShooting", "0\tgalaga", "0\txevious", "-1\tpacman", "-1\tnothere", "f\tEmpty"}));
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QVERIFY(dlg.width() >= 600 && dlg.height() >= 600);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("お気に入りの編集"));
        QCOMPARE(dlg.itemOf(idOf(dlg, "galaga"))->text(0), QStringLiteral("galaga - Galaga"));
        QCOMPARE(dlg.itemOf(idOf(dlg, "nothere"))->text(0), QStringLiteral("nothere - <不明なゲーム>"));
        QTreeWidgetItem *shooting = dlg.itemOf(idOf(dlg, "Shooting"));
        QVERIFY(shooting->isExpanded());
        // Folders stay expanded: collapsing Shooting is undone at once.
        shooting->setExpanded(false);
        QVERIFY(shooting->isExpanded());

        // A game onto a folder: its last member. A folder onto a member: refused.
        QVERIFY(dragAndDrop(dlg, idOf(dlg, "pacman"), idOf(dlg, "Empty")));
        QVERIFY(!dragAndDrop(dlg, idOf(dlg, "Empty"), idOf(dlg, "galaga")));
        // A member onto a later top-level node: after it.
        QVERIFY(dragAndDrop(dlg, idOf(dlg, "galaga"), idOf(dlg, "nothere")));
        // Empty, which received pacman earlier, is still expanded after later drops.
        QVERIFY(dlg.itemOf(idOf(dlg, "Empty"))->isExpanded());
        // A drag that did not start in this tree is refused.
        FavoritesTreeWidget other;
        QMimeData foreign;
        // Drag data of the tree's own type, but naming another tree's address and a node id; the
        // editor refuses it because the drag did not start in its own tree.
        foreign.setData(FavoritesTreeWidget::mimeType(), QByteArray::number(quintptr(&other)) + " 1");
        QVERIFY(!dragAndDrop(dlg, idOf(dlg, "xevious"), idOf(dlg, "nothere"), &foreign));

        // Moving out, a new folder after the selected member's folder, deleting with the question.
        dlg.TreeView1->setCurrentItem(dlg.itemOf(idOf(dlg, "xevious")));
        // Move out is enabled only for a member; once xevious is top-level the button turns off.
        QVERIFY(dlg.btnMoveOut->isEnabled());
        QTest::mouseClick(dlg.btnMoveOut, Qt::LeftButton);
        QVERIFY(!dlg.btnMoveOut->isEnabled());
        dlg.TreeView1->setCurrentItem(dlg.itemOf(idOf(dlg, "pacman")));
        QTest::mouseClick(dlg.btnNewFolder, Qt::LeftButton);
        QCOMPARE(dlg.TreeView1->currentItem()->text(0), QStringLiteral("新しいフォルダ"));
        QStringList asked;
        bool answer = false;
        // The ask hook records each question and returns answer, so the first delete is refused
        // and Shooting stays.
        dlg.ask = [&](const QString &text) {
            asked << text;
            return answer;
        };
        dlg.TreeView1->setCurrentItem(dlg.itemOf(idOf(dlg, "Shooting")));
        QTest::mouseClick(dlg.btnDelete, Qt::LeftButton);
        QCOMPARE(asked.last(), QStringLiteral("フォルダ「Shooting」を削除しますか?\r\n\r\nフォルダ内の項目も削除されます。"));
        QVERIFY(idOf(dlg, "Shooting") >= 0);
        answer = true;
        dlg.TreeView1->setCurrentItem(dlg.itemOf(idOf(dlg, "nothere")));
        // The Delete key asks the same kind of question as the button, here for a game, and with
        // true removes the node.
        QTest::keyClick(dlg.TreeView1, Qt::Key_Delete);
        QCOMPARE(asked.last(), QStringLiteral("以下のお気に入り項目を削除しますか？\r\n\r\nnothere - <不明なゲーム>"));
        QCOMPARE(idOf(dlg, "nothere"), -1);

        QTest::mouseClick(dlg.btnSaveClose, Qt::LeftButton);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // pacman's prefix 3 is the line of Empty, which its drop made it a member of; xevious and
        // galaga are top-level after the move out and the drop after nothere.
        QCOMPARE(dlg.lines(), (QStringList{"f\tShooting", "-1\txevious", "-1\tgalaga", "f\tEmpty", "3\tpacman",
                                           QStringLiteral("f\t新しいフォルダ")}));
    }

    // A drag with the mouse on a real X server: the node moves and stays in the tree.
    void aMouseDragMovesTheNode()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs a real X server (run by the framed test)");
        const Catalogue c = games();
        TfrmFavorites dlg(c, false);
        QVERIFY(dlg.setLines({"f\tShooting", "0\tgalaga", "-1\tpacman", "-1\txevious"}));
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QWidget *viewport = dlg.TreeView1->viewport();
        const QPoint from = dlg.TreeView1->visualItemRect(dlg.itemOf(idOf(dlg, "pacman"))).center();
        const QPoint to = dlg.TreeView1->visualItemRect(dlg.itemOf(idOf(dlg, "Shooting"))).center();
        bool dropped = false;
        // The drag runs its own loop; the moves and the release reach it from there.
        QTimer::singleShot(0, viewport, [&] {
            for (int step = 1; step <= 4; ++step)
                QTest::mouseMove(viewport, from + (to - from) * step / 4);
            QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, to);
            dropped = true;
        });
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
        // Two moves past startDragDistance from the pressed point start the drag.
        QTest::mouseMove(viewport, from + QPoint(0, -QApplication::startDragDistance() - 2));
        QTest::mouseMove(viewport, from + QPoint(0, -QApplication::startDragDistance() - 4));
        QTRY_VERIFY(dropped);
        // The drop on the folder makes pacman its second member, with prefix 0 for Shooting's
        // line.
        QTRY_COMPARE(dlg.lines(), (QStringList{"f\tShooting", "0\tgalaga", "0\tpacman", "-1\txevious"}));
        QVERIFY(dlg.itemOf(idOf(dlg, "pacman")));
        QCOMPARE(dlg.TreeView1->topLevelItem(0)->childCount(), 2);
    }

    // A member line whose prefix is no number: the message, no editor, the list as it was.
    void aBadMemberLineKeepsTheListAsItWas()
    {
        QTemporaryDir dir;
        makeProgramFolder(dir.path());
        // The member line "x<TAB>galaga" has a prefix that is no number.
        TestUtil::writeFile(dir.filePath("favorites.ini"), "f\tA\r\nx\tgalaga\r\n-1\tpacman\r\n");
        TForm1 f(dir.path());
        f.show();
        QVERIFY(f.FormShow());
        QStringList messages;
        bool opened = false;
        f.favoritesMenu()->showMessage = [&](QMessageBox::Icon, const QString &text) { messages << text; };
        f.favoritesMenu()->runDialog = [&](QDialog *) {
            opened = true;
            return int(QDialog::Accepted);
        };
        f.action("actFavOpen")->trigger();
        // The parse error is shown as a message, runDialog is never reached, and the stored lines
        // stay as they were.
        QCOMPARE(messages, QStringList{"'x' is not a valid integer value"});
        QVERIFY(!opened);
        QCOMPARE(f.favorites(), (QStringList{"f\tA", "x\tgalaga", "-1\tpacman"}));
        // The menu still shows what it can.
        QMenu *menu = favoritesMenu(f);
        // The menu is rebuilt on aboutToShow, so the test emits it; galaga still shows under A.
        emit menu->aboutToShow();
        QCOMPARE(menuLines(menu), (QStringList{"[A]", "  galaga - Galaga", "pacman - pacman"}));
        QVERIFY(f.close());
    }

    // As a new user would: scan a roms folder, see the flags in the list and
    // after a restart; add favourites, start one, arrange them in the editor.
    void scanThenFavouritesThroughTheWindow()
    {
        QTemporaryDir dir;
        makeProgramFolder(dir.path());
        TestUtil::writeFile(dir.filePath("roms/galaga.zip"), {});
        TestUtil::writeFile(dir.filePath("roms/pacman.7z"), {});
        TestUtil::writeFile(dir.filePath("roms/unrelated.zip"), {});
        const QString out = dir.filePath("args.txt");
        // The launched program writes its arguments to the file named by RECORDER_OUT, which the
        // test later reads.
        qputenv("RECORDER_OUT", out.toLocal8Bit());
        {
            TForm1 f(dir.path());
            f.show();
            QVERIFY(f.FormShow());
            // A cancelled scan leaves the flags as they were.
            connect(f.scanner(), &ScanController::started, f.scanner(), [&f] {
                QTest::mouseClick(f.scanner()->dialog()->findChild<QPushButton *>(), Qt::LeftButton);
            },
                    Qt::SingleShotConnection);
            f.action("actFRSplit")->trigger();
            // After the cancelled scan galaga is still unflagged.
            QVERIFY(!f.catalogue()[f.catalogue().FindZip(u"galaga")].ROM);

            f.action("actFRSplit")->trigger();
            QStringList marked;
            for (const TRecordset &r : f.catalogue().records)
                if (r.ROM)
                    marked << r.ZipName;
            // The second scan completes: galaga.zip and pacman.7z flag their games, while
            // unrelated.zip matches no game.
            QCOMPARE(marked, (QStringList{"galaga", "pacman"}));
            const int rom = f.cmbEtc->findText(QStringLiteral("ROMあり"));
            QVERIFY(rom > 0);
            f.cmbEtc->setCurrentIndex(rom);
            // setCurrentIndex alone does not emit activated, which Qt sends only on user
            // interaction, so the test emits it to apply the ROM filter.
            emit f.cmbEtc->activated(rom);
            QCOMPARE(f.ListView1->model()->rowCount(), 2);

            // Favourites from the list: added, refused twice, in the menu, started.
            f.ListView1->setCurrentIndex(f.ListView1->model()->index(f.gameList().rowOfZip("galaga"), 0));
            QStringList messages;
            int beeps = 0;
            f.favoritesMenu()->showMessage = [&](QMessageBox::Icon, const QString &text) { messages << text; };
            f.favoritesMenu()->beep = [&] { ++beeps; };
            f.action("actFavoriteAdd")->trigger();
            f.action("actFavoriteAdd")->trigger();
            // The second add of galaga beeps once and shows the already-there message; nothing is
            // added.
            QCOMPARE(beeps, 1);
            QCOMPARE(messages, QStringList{QStringLiteral("galaga はお気に入りに登録済みです。")});
            f.ListView1->setCurrentIndex(f.ListView1->model()->index(f.gameList().rowOfZip("pacman"), 0));
            f.action("actFavoriteAdd")->trigger();
            QMenu *menu = favoritesMenu(f);
            QVERIFY(menu);
            emit menu->aboutToShow();
            QCOMPARE(menuLines(menu), (QStringList{"galaga - Galaga", "pacman - pacman"}));
            // A second aboutToShow rebuilds the entries instead of appending, so there are still
            // two.
            emit menu->aboutToShow(); // built afresh, not added twice
            QCOMPARE(menuLines(menu).size(), 2);
            QAction *galaga = nullptr;
            for (QAction *a : menu->actions())
                if (a->text().startsWith("galaga"))
                    galaga = a;
            galaga->trigger();
            // Launching runs a separate process, hence the long wait; past its first line the file
            // holds the zip and the profile's "-window".
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(out), 20000);
            QCOMPARE(QString::fromLocal8Bit(TestUtil::readFile(out)).split('\n', Qt::SkipEmptyParts).mid(1),
                     (QStringList{"galaga", "-window"}));
            // Starting a favourite leaves the list's selection on pacman.
            QCOMPARE(f.CurrentZip, QStringLiteral("pacman")); // the list's selection stays

            // The editor: a new folder, pacman dragged into it, OK.
            f.favoritesMenu()->runDialog = [](QDialog *d) {
                auto *dlg = static_cast<TfrmFavorites *>(d);
                dlg->show();
                if (!QTest::qWaitForWindowExposed(dlg))
                    return int(QDialog::Rejected);
                dlg->TreeView1->setCurrentItem(nullptr);
                dlg->actNewFolder->trigger();
                if (!dragAndDrop(*dlg, idOf(*dlg, "pacman"), idOf(*dlg, QStringLiteral("新しいフォルダ"))))
                    return int(QDialog::Rejected);
                return int(QDialog::Accepted);
            };
            f.action("actFavOpen")->trigger();
            // pacman's prefix 1 is the new folder's line position.
            QCOMPARE(f.favorites(), (QStringList{"-1\tgalaga", QStringLiteral("f\t新しいフォルダ"), "1\tpacman"}));
            QVERIFY(f.close());
        }
        const QString ini = QString::fromUtf8(TestUtil::readFile(dir.filePath("kestrelan.ini")));
        // On close the ini records each game's ROM flag as a "r*zip" line: -1 for galaga, flagged,
        // and 0 for dkong, not flagged.
        QVERIFY(ini.contains("r*galaga -1\r\n"));
        QVERIFY(ini.contains("r*dkong 0\r\n"));
        {
            TForm1 f(dir.path());
            f.show();
            QVERIFY(f.FormShow());
            // After the restart the flags come back from the ini; mspacman, a clone whose own
            // archive is absent, stays unflagged.
            QVERIFY(f.catalogue()[f.catalogue().FindZip(u"pacman")].ROM);
            QVERIFY(!f.catalogue()[f.catalogue().FindZip(u"mspacman")].ROM);
            QMenu *menu = favoritesMenu(f);
            emit menu->aboutToShow();
            QCOMPARE(menuLines(menu), (QStringList{"galaga - Galaga", QStringLiteral("[新しいフォルダ]"), "  pacman - pacman"}));
            QVERIFY(f.close());
        }
        // Clears the variable so later tests do not inherit the output path.
        qunsetenv("RECORDER_OUT");
    }
};

QTEST_MAIN(TestFrmFavorites)
#include "tst_frmfavorites.moc"
