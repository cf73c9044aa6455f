/*
 * Tests the filter row (Panel16) on the inputs fixture's 14 games. One window opens the row,
 * narrows the list through its combos, mixes the row with the search and the year filter, and
 * sorts by the category column. Its choices are then read back from kestrelan.ini by a second
 * window on the same folder. Two more tests start with the controls file missing or damaged and
 * check that the start goes on and says what went wrong. pick stands in for the user by emitting
 * activated, the signal the row's handlers are expected to listen to.
 */
#include "Common/InputsFixture.h"
#include "TestUtil.h"
#include "Unit1/DetailFilterBar.h"
#include "Unit1/Form1.h"
#include "Unit1/GameListModel.h"
#include "Unit1/GameTableView.h"
#include "Unit1/MainStatusBar.h"
#include "support/WindowTestUtil.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

QStringList rows(const TForm1 &f)
{
    // Gives the zip names in the order the view shows its rows.
    QStringList out;
    for (int i : f.gameList().rows())
        out << f.catalogue()[i].ZipName;
    return out;
}

// Used where the expected set matters but the display order does not.
QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

// The user picks the entry TEXT of a combo.
void pick(QComboBox *c, const QString &text)
{
    // setCurrentIndex does not emit activated, so the signal a real click would send is emitted by
    // hand. A missing entry fails the test and returns only from pick.
    const int i = c->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    c->setCurrentIndex(i);
    emit c->activated(i);
}

QComboBox *combo(const TForm1 &f, const char *name)
{
    // Returns null when no combo has that object name.
    return f.findChild<QComboBox *>(QString::fromLatin1(name));
}

} // namespace

class TestDetailRow : public QObject {
    Q_OBJECT

private slots:
    void rowNarrowsCombinesAndComesBack()
    {
        QTemporaryDir dir;
        QVERIFY(InputsFixture::makeFolder(dir.path()));
        {
            TForm1 f(dir.path());
            f.show();
            QVERIFY(f.FormShow());
            QAction *toggle = f.action("actVDetailBar");
            QVERIFY(f.Panel16->isHidden());
            QCOMPARE(toggle->text(), QStringLiteral("絞り込みパネルを表示"));
            toggle->trigger();
            QVERIFY(f.Panel16->isVisible());
            QCOMPARE(toggle->text(), QStringLiteral("絞り込みパネルを隠す"));
            QVERIFY(f.findChild<QLabel *>("lblDetailNote")->isHidden());
            const QStringList whole = rows(f);
            QCOMPARE(whole.size(), 14);

            pick(combo(f, "cmbPlayers"), "2人");
            QCOMPARE(sorted(rows(f)), QStringList({"fighter", "fighterj", "fighteru", "mj", "pong2", "shooter"}));
            pick(combo(f, "cmbButtons"), "6ボタン以上");
            pick(combo(f, "cmbCategory"), "Fighter");
            pick(combo(f, "cmbYearFrom"), "1991");
            pick(combo(f, "cmbYearTo"), "1995");
            QCOMPARE(sorted(rows(f)), QStringList({"fighter", "fighterj", "fighteru"}));
            // The status bar shows the rows shown over the total.
            QCOMPARE(f.StatusBar1->panelText(MainStatusBar::Count), QStringLiteral("3 / 14"));

            // With the search, and with the six filters: the row stays.
            f.edtSearch->setText("fighteru");
            // QTRY keeps checking until the list matches, so a search that is applied later still
            // passes.
            QTRY_COMPARE(rows(f), QStringList{"fighteru"});
            // actSReset clears the search but leaves the row's filters, so the three fighters come
            // back.
            f.action("actSReset")->trigger();
            QCOMPARE(sorted(rows(f)), QStringList({"fighter", "fighterj", "fighteru"}));
            // cmbYear is a separate filter from the row's From/To years; 1991 drops fighteru.
            pick(f.cmbYear, "1991");
            QCOMPARE(sorted(rows(f)), QStringList({"fighter", "fighterj"}));
            f.action("actSReset")->trigger();

            // The information panel shows the controls of the selected game.
            f.ListView1->setCurrentIndex(f.ListView1->model()->index(f.gameList().rowOfZip("fighter"), 0));
            QCOMPARE(f.memInput->toPlainText(), QStringLiteral("2人 / 6ボタン / コイン2\n8方向ジョイスティック×2"));

            // The category as a column, and as a sort key.
            QAbstractItemModel *model = f.ListView1->model();
            QCOMPARE(model->headerData(GameListModel::kCategoryColumn, Qt::Horizontal).toString(), QStringLiteral("カテゴリ"));
            QCOMPARE(model->index(f.gameList().rowOfZip("fighteru"), GameListModel::kCategoryColumn).data().toString(),
                     QStringLiteral("Fighter / Versus"));

            // Cleared, the list is the one before.
            f.findChild<QToolButton *>("SpeedButton5")->click();
            // The clear button resets every row combo, so the list and its order are those before
            // any choice.
            QCOMPARE(rows(f), whole);
            QCOMPARE(combo(f, "cmbCategory")->currentIndex(), 0);
            // The header signal is emitted directly. The first sort key becomes 7, and the second
            // window still has 7 after the restart.
            f.ListView1->horizontalHeader()->sectionClicked(GameListModel::kCategoryColumn);
            QCOMPARE(f.gameList().sortKeys()[0], qint8(7));
            QCOMPARE(rows(f).mid(0, 4), QStringList({"fighter", "fighterj", "fighteru", "quad"}));

            // Chosen again for the restart.
            pick(combo(f, "cmbPlayers"), "2人");
            // "199?" is a year entry of its own, and with it as the lower bound shooter is shown
            // again.
            pick(combo(f, "cmbControl"), "ジョイスティック（8方向）");
            pick(combo(f, "cmbYearFrom"), "199?");
            QCOMPARE(sorted(rows(f)), QStringList({"fighter", "fighterj", "fighteru", "shooter"}));
            QVERIFY(f.close());
        }
        // The row is saved as shown (-1), with the players, control and year-from choices. The
        // category, cleared by the button and not chosen again, is not written at all.
        const QString ini = QString::fromUtf8(TestUtil::readFile(dir.filePath("kestrelan.ini")));
        QVERIFY(ini.contains("detail_bar -1\r\n"));
        QVERIFY(ini.contains("detail_players 2\r\n"));
        QVERIFY(ini.contains("detail_control joy8\r\n"));
        QVERIFY(ini.contains("detail_year_from 199?\r\n"));
        QVERIFY(!ini.contains("detail_category"));

        TForm1 g(dir.path());
        g.show();
        QVERIFY(g.FormShow());
        QVERIFY(g.Panel16->isVisible());
        QCOMPARE(combo(g, "cmbPlayers")->currentText(), QStringLiteral("2人"));
        QCOMPARE(combo(g, "cmbControl")->currentText(), QStringLiteral("ジョイスティック（8方向）"));
        QCOMPARE(combo(g, "cmbYearFrom")->currentText(), QStringLiteral("199?"));
        QCOMPARE(rows(g), QStringList({"fighter", "fighterj", "fighteru", "shooter"}));
        QCOMPARE(g.gameList().sortKeys()[0], qint8(7));
        g.action("actVDetailBar")->trigger();
        QVERIFY(g.Panel16->isHidden());
        QVERIFY(g.close());
        QVERIFY(QString::fromUtf8(TestUtil::readFile(dir.filePath("kestrelan.ini"))).contains("detail_bar 0\r\n"));
    }

    // Without the controls file the start goes on: the row says where it comes from.
    void missingControlsAreNotedInTheRow()
    {
        // Without kestrelan.inputs the row shows its note and the panel shows a placeholder, yet
        // the category combo still filters. Its entry text begins with an ideographic space that
        // is part of the text.
        QTemporaryDir dir;
        QVERIFY(InputsFixture::makeFolder(dir.path()));
        QVERIFY(QFile::remove(dir.filePath("kestrelan.inputs")));
        TForm1 f(dir.path());
        f.show();
        QVERIFY(f.FormShow());
        f.action("actVDetailBar")->trigger();
        QVERIFY(f.findChild<QLabel *>("lblDetailNote")->isVisible());
        f.ListView1->setCurrentIndex(f.ListView1->model()->index(f.gameList().rowOfZip("fighter"), 0));
        QCOMPARE(f.memInput->toPlainText(), QStringLiteral("（ゲームリスト更新で表示されます）"));
        pick(combo(f, "cmbCategory"), "　Maze / Collect");
        QCOMPARE(rows(f), QStringList{"quad"});
        QVERIFY(f.close());
    }

    void damagedControlsAreReported()
    {
        QTemporaryDir dir;
        QVERIFY(InputsFixture::makeFolder(dir.path()));
        TestUtil::writeFile(dir.filePath("kestrelan.inputs"), "kestrelan.inputs\t1\t0.251 \t14\r\nfighter\t2\r\n");
        TestUtil::writeFile(dir.filePath("folders/catver.ini"), "[Category]\nfighter=Fighter\nnot an entry\n");
        QStringList shown;
        // onModal is armed again after the first box, so both boxes that open during FormShow are
        // recorded and accepted in order.
        std::function<void(QWidget *)> answer = [&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            QVERIFY(box);
            shown << box->text();
            box->accept();
            if (shown.size() < 2)
                WindowTestUtil::onModal(answer);
        };
        WindowTestUtil::onModal(answer);
        TForm1 f(dir.path());
        f.show();
        QVERIFY(f.FormShow());
        QCOMPARE(shown, QStringList({"kestrelan.inputs: 2 行目が壊れています。\r\n次のゲームリスト更新で作り直されます。",
                                     "catver.ini: 3 行目を読めません。"}));
        QCOMPARE(rows(f).size(), 14);
        QCOMPARE(f.memInput->toPlainText().isEmpty(), false);
        QVERIFY(f.close());
    }
};

QTEST_MAIN(TestDetailRow)
#include "tst_detailrow.moc"
