/*
 * Tests the settings dialog's profile and folder pages, and its use through the launch controller.
 * FormShow loads copies of the given Settings, and edits change only those copies. result()
 * returns the edited profiles and folders, and the controller writes them back only on OK. The
 * question, executable and folder pickers are std::function members that the tests replace. No
 * modal box opens, each question is recorded in m_questions, and m_answer is the reply. The naming
 * test checks the title pickers newProfileTitle and copyProfileTitle on their own.
 */
#include "Unit1/LaunchController.h"
#include "unitSetting/SettingCopies.h"
#include "unitSetting/frmSetting.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTest>

using namespace SettingCopies;

namespace {

// Each profile gets the same executable path, an empty folder, an option built from its title, and
// the check on. Rows can therefore be told apart by their option.
std::vector<TMameExe> named(const QStringList &titles)
{
    std::vector<TMameExe> v;
    for (const QString &t : titles)
        v.push_back({t, "/usr/games/mame", "", "-opt " + t, true});
    return v;
}

QStringList titles(const std::vector<TMameExe> &profiles)
{
    QStringList out;
    for (const TMameExe &p : profiles)
        out << p.Title;
    return out;
}

// The visible text of each list row, top to bottom.
QStringList rows(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

} // namespace

class TestFrmSetting : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp;
    // Each question the dialog asked, in order. Cleared before every test function.
    QStringList m_questions;
    bool m_answer = true;

    // Settings holding only the named profiles. current becomes profileNo, and -1 selects none.
    Settings settings(const QStringList &profileTitles, int current) const
    {
        Settings s;
        s.profiles = named(profileTitles);
        s.profileNo = current;
        return s;
    }

    // A dialog whose question box records the question and answers m_answer.
    std::unique_ptr<TfrmSetting> dialog(const Settings &s, int page = 0)
    {
        auto d = std::make_unique<TfrmSetting>(m_tmp.path());
        // Replaces the Yes/No box so the test runs unattended and can check the exact wording.
        d->askYesNo = [this](const QString &text) {
            m_questions << text;
            return m_answer;
        };
        // The picker always returns the empty file that initTestCase creates.
        d->chooseExecutable = [this](const QString &) { return m_tmp.filePath("bin/mame"); };
        // FormShow comes before show, so the widgets already hold the copies when the dialog
        // appears.
        d->FormShow(s, page);
        d->show();
        return d;
    }

private slots:
    void initTestCase()
    {
        // Creates bin/mame as an empty file, so the path the picker returns points to a real file.
        QVERIFY(QDir().mkpath(m_tmp.filePath("bin")));
        QFile f(m_tmp.filePath("bin/mame"));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    void init()
    {
        // QtTest calls init before every test function, so each starts with no questions and a Yes
        // answer.
        m_questions.clear();
        m_answer = true;
    }

    void naming_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("added");
        QTest::addColumn<QString>("copy");
        QTest::newRow("none") << QStringList{} << "A" << "mame_01" << "Aのコピー";
        // mame_02 is the lowest free number. Aのコピー is taken, so the copy gets _01.
        QTest::newRow("gap") << QStringList{"mame_01", "mame_03", "A", "Aのコピー"} << "A" << "mame_02" << "Aのコピー_01";
        QTest::newRow("copies taken") << QStringList{"Aのコピー", "Aのコピー_01", "Aのコピー_02"} << "A" << "mame_01"
                                      << "Aのコピー_03";
        QStringList all;
        QStringList allCopies{"Bのコピー"};
        for (int i = 1; i <= 99; ++i) {
            // Pads the number to two digits: 1 becomes 01.
            all << QStringLiteral("mame_%1").arg(i, 2, 10, QLatin1Char('0'));
            allCopies << QStringLiteral("Bのコピー_%1").arg(i, 2, 10, QLatin1Char('0'));
        }
        // With mame_01 to mame_99 and every copy name taken, both functions return the last name
        // tried, even though it already exists.
        QTest::newRow("all taken: the last tried") << all + allCopies << "B" << "mame_99" << "Bのコピー_99";
    }
    void naming()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, name);
        QFETCH(QString, added);
        QFETCH(QString, copy);
        QCOMPARE(newProfileTitle(named(existing)), added);
        QCOMPARE(copyProfileTitle(named(existing), name), copy);
    }

    void addAndDuplicate()
    {
        auto d = dialog(settings({"mame_01", "mame_03"}, 0));
        // Add appends at the end, takes the lowest free number, and selects the new row.
        d->btnAdd->click();
        QCOMPARE(rows(d->ListBox1), (QStringList{"mame_01", "mame_03", "mame_02"}));
        QCOMPARE(d->ListBox1->currentRow(), 2);
        QCOMPARE(d->Edit1->text(), QString("mame_02"));
        // The folder edit is filled from the chosen executable's directory, with a trailing slash.
        QCOMPARE(d->Edit3->text(), m_tmp.filePath("bin") + "/");
        const TMameExe added = d->result().profiles[2];
        // A new profile has an empty option and the check on.
        QCOMPARE(added, (TMameExe{"mame_02", m_tmp.filePath("bin/mame"), m_tmp.filePath("bin") + "/", "", true}));

        // Duplicating A twice; each copy goes right after the selected row.
        auto e = dialog(settings({"A", "B"}, 0));
        // Unchecking A before copying shows that the copy takes the check box state.
        e->CheckBox1->setChecked(false);
        e->btnCopy->click();
        QCOMPARE(rows(e->ListBox1), (QStringList{"A", "Aのコピー", "B"}));
        e->ListBox1->setCurrentRow(0);
        // The second copy goes right after A, above the first copy, and takes the next free name,
        // Aのコピー_01.
        e->btnCopy->click();
        QCOMPARE(rows(e->ListBox1), (QStringList{"A", "Aのコピー_01", "Aのコピー", "B"}));
        QCOMPARE(e->ListBox1->currentRow(), 1);
        const TMameExe copy = e->result().profiles[1];
        // The copy also keeps A's executable path and option.
        QCOMPARE(copy, (TMameExe{"Aのコピー_01", "/usr/games/mame", "", "-opt A", false}));
    }

    void fieldsWriteBackOnlyUserEdits()
    {
        auto d = dialog(settings({"A", "B"}, 1));
        QCOMPARE(d->Edit1->text(), QString("B"));
        QCOMPARE(d->Edit4->text(), QString("-opt B"));
        // Loading other rows' fields writes nothing back.
        d->ListBox1->setCurrentRow(0);
        d->ListBox1->setCurrentRow(1);
        QCOMPARE(d->result().profiles, named({"A", "B"}));
        // Each edit writes into the current profile's copy, and the title edit also renames the
        // list row.
        d->Edit1->setText("Bee");
        d->Edit2->setText("/x/mame");
        d->Edit3->setText("/x");
        d->Edit4->setText("-window");
        d->CheckBox1->setChecked(false);
        QCOMPARE(d->ListBox1->item(1)->text(), QString("Bee"));
        QCOMPARE(d->result().profiles[1], (TMameExe{"Bee", "/x/mame", "/x", "-window", false}));
        // The other profile is untouched.
        QCOMPARE(d->result().profiles[0], named({"A"})[0]);
    }

    void reshowingStartsFromFreshCopies()
    {
        auto d = dialog(settings({"A", "B"}, 1));
        d->Edit1->setText("edited");
        d->btnCopy->click();
        d->ComboBox1->setCurrentIndex(3);
        // Showing the dialog again with profileNo -1 drops the edited title, the copy and the
        // folder-kind choice.
        d->FormShow(settings({"A", "B"}, -1), 0);
        QCOMPARE(rows(d->ListBox1), (QStringList{"A", "B"}));
        QCOMPARE(d->ListBox1->currentRow(), -1);
        for (QLineEdit *e : {d->Edit1, d->Edit2, d->Edit3, d->Edit4})
            QVERIFY(e->text().isEmpty());
        QCOMPARE(d->ComboBox1->currentIndex(), 0);
        // The folder list is back on the first kind and shows a single 'roms' entry for these
        // settings.
        QCOMPARE(rows(d->ListView1), QStringList{"roms"});
        QVERIFY(d->result().profiles == named({"A", "B"}));
    }

    void moveButtons_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("up");
        QTest::addColumn<bool>("down");
        QTest::newRow("one") << 1 << 0 << false << false;
        QTest::newRow("first") << 3 << 0 << false << true;
        QTest::newRow("middle") << 3 << 1 << true << true;
        QTest::newRow("last") << 3 << 2 << true << false;
    }
    void moveButtons()
    {
        QFETCH(int, count);
        QFETCH(int, row);
        QFETCH(bool, up);
        QFETCH(bool, down);
        const QStringList all{"A", "B", "C"};
        // profileNo picks the selected row. BitBtn2 moves a row up and BitBtn3 moves it down, each
        // enabled only when there is room.
        auto d = dialog(settings(all.mid(0, count), row));
        QCOMPARE(d->BitBtn2->isEnabled(), up);
        QCOMPARE(d->BitBtn3->isEnabled(), down);
    }

    void reorder()
    {
        auto d = dialog(settings({"A", "B", "C"}, 0));
        // The selected row moves down, and the selection follows it to row 1.
        d->BitBtn3->click();
        QCOMPARE(rows(d->ListBox1), (QStringList{"B", "A", "C"}));
        QCOMPARE(d->ListBox1->currentRow(), 1);
        d->BitBtn2->click();
        QCOMPARE(titles(d->result().profiles), (QStringList{"A", "B", "C"}));
        // Back on the top row, up is disabled.
        QVERIFY(!d->BitBtn2->isEnabled());

        // Dragging the first profile onto the third row.
        QWidget *vp = d->ListBox1->viewport();
        const QPoint first = d->ListBox1->visualItemRect(d->ListBox1->item(0)).center();
        const QPoint third = d->ListBox1->visualItemRect(d->ListBox1->item(2)).center();
        // Row 1 is selected first, so the check below shows that pressing on row 0 selects A and
        // starts the drag.
        d->ListBox1->setCurrentRow(1);
        QTest::mousePress(vp, Qt::LeftButton, {}, first);
        QVERIFY(d->Dragging);
        QCOMPARE(d->Edit1->text(), QString("A"));
        // Over the starting row the cursor is the forbidden one. Over another row it becomes
        // DragMove, and it turns forbidden again on return.
        QCOMPARE(vp->cursor().shape(), Qt::ForbiddenCursor);
        QMouseEvent move(QEvent::MouseMove, third, vp->mapToGlobal(third), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(vp, &move);
        QCOMPARE(vp->cursor().shape(), Qt::DragMoveCursor);
        QMouseEvent back(QEvent::MouseMove, first, vp->mapToGlobal(first), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(vp, &back);
        QCOMPARE(vp->cursor().shape(), Qt::ForbiddenCursor);
        // Releasing on the third row moves A to the end. The selection and the move buttons follow
        // it.
        QTest::mouseRelease(vp, Qt::LeftButton, {}, third);
        QVERIFY(!d->Dragging);
        QCOMPARE(vp->cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(rows(d->ListBox1), (QStringList{"B", "C", "A"}));
        QCOMPARE(titles(d->result().profiles), (QStringList{"B", "C", "A"}));
        // The whole profile moved, not only its title.
        QCOMPARE(d->result().profiles[2].Option, QString("-opt A"));
        QCOMPARE(d->ListBox1->currentRow(), 2);
        QVERIFY(d->BitBtn2->isEnabled());
        QVERIFY(!d->BitBtn3->isEnabled());

        // A release on the starting row moves nothing.
        QTest::mousePress(vp, Qt::LeftButton, {}, first);
        // A press and release on the same row is not a move.
        QTest::mouseRelease(vp, Qt::LeftButton, {}, first);
        QCOMPARE(rows(d->ListBox1), (QStringList{"B", "C", "A"}));
    }

    void deleting()
    {
        auto d = dialog(settings({"A", "B"}, 1));
        // A No answer leaves the list alone. The question quotes the title and ends with spaces.
        m_answer = false;
        d->btnDelete->click();
        QCOMPARE(m_questions, QStringList{"「B」を削除しますか?   "});
        QCOMPARE(rows(d->ListBox1), (QStringList{"A", "B"}));
        m_answer = true;
        d->btnDelete->click();
        QCOMPARE(rows(d->ListBox1), QStringList{"A"});
        // After deleting the last row, the selection falls back to the row above.
        QCOMPARE(d->ListBox1->currentRow(), 0);
        QCOMPARE(d->Edit1->text(), QString("A"));
        d->btnDelete->click();
        QCOMPARE(d->ListBox1->count(), 0);
        // With no profiles left, the edits are cleared and disabled.
        for (QLineEdit *e : {d->Edit1, d->Edit2, d->Edit3, d->Edit4}) {
            QVERIFY(e->text().isEmpty());
            QVERIFY(!e->isEnabled());
        }
        QVERIFY(!d->btnDelete->isEnabled());
        QVERIFY(!d->btnCopy->isEnabled());
        QVERIFY(!d->BitBtn2->isEnabled() && !d->BitBtn3->isEnabled());
        QVERIFY(d->result().profiles.empty());
        // Adding again brings the fields back.
        d->btnAdd->click();
        QVERIFY(d->Edit1->isEnabled());
        // The first added title is mame_01 again, since no names are taken.
        QCOMPARE(d->Edit1->text(), QString("mame_01"));
    }

    void folderPage()
    {
        Settings s;
        s.romPaths = QStringList{"roms", "more roms"};
        s.snapshotDirectory = "snap";
        // roms and other roms exist under the base folder, while more roms and nowhere do not.
        // Names are checked relative to the folder the dialog was given.
        QVERIFY(QDir().mkpath(m_tmp.filePath("roms")));
        QVERIFY(QDir().mkpath(m_tmp.filePath("other roms")));
        auto d = dialog(s, 1);
        QCOMPARE(d->PageControl1->currentIndex(), 1);
        // The kind combo has kKinds entries.
        QCOMPARE(d->ComboBox1->count(), kKinds);
        QCOMPARE(d->ComboBox1->itemText(1), QString("Softwareファイル（未使用）"));
        QCOMPARE(rows(d->ListView1), (QStringList{"roms", "more roms"}));
        QVERIFY(d->btnAddDir->isEnabled() && d->btnDelDir->isEnabled());

        // Editing in place: a missing folder is questioned; No or an empty name restores.
        struct Edit {
            QString text;
            bool answer;
            QString stored;
            int questions;
        };
        // Each row gives the text typed into row 0, the reply, what the row and result then hold,
        // and how many questions were asked. other roms exists, so no question is asked and the No
        // reply is never used.
        const Edit edits[] = {
            {"nowhere", false, "roms", 1},
            {"nowhere", true, "nowhere", 1},
            {"", true, "nowhere", 1},
            {"other roms", false, "other roms", 0},
        };
        // Editing goes through setText on the item. Each round starts from what the previous round
        // left.
        for (const Edit &e : edits) {
            m_questions.clear();
            m_answer = e.answer;
            d->ListView1->item(0)->setText(e.text);
            QCOMPARE(d->ListView1->item(0)->text(), e.stored);
            QCOMPARE(d->result().folders.romDirs.value(0), e.stored);
            QCOMPARE(m_questions.size(), e.questions);
            if (e.questions)
                QCOMPARE(m_questions[0], QString("ディレクトリがありません。続けますか?   "));
        }

        // Adding and deleting list entries.
        QStringList captions;
        // Records each caption with its start folder and always returns the same new folder.
        d->chooseFolder = [&](const QString &caption, const QString &start) {
            captions << caption + " @ " + start;
            return m_tmp.filePath("added");
        };
        // Add appends the chosen folder as given and selects it.
        d->btnAddDir->click();
        QCOMPARE(d->result().folders.romDirs, (QStringList{"other roms", "more roms", m_tmp.filePath("added")}));
        QCOMPARE(d->ListView1->currentRow(), 2);
        m_questions.clear();
        m_answer = true;
        d->ListView1->setCurrentRow(1);
        d->btnDelDir->click();
        // The delete question names the selected folder.
        QCOMPARE(m_questions, QStringList{"以下のディレクトリ設定を削除しますか?   \r\n\r\nmore roms  "});
        QCOMPARE(rows(d->ListView1), (QStringList{"other roms", m_tmp.filePath("added")}));

        // A single kind: browse sets the path; add and delete are off.
        d->ComboBox1->setCurrentIndex(6);
        // Kind 6 holds the snapshot folder as a single entry, so add and delete do not apply.
        QCOMPARE(rows(d->ListView1), QStringList{"snap"});
        QVERIFY(!d->btnAddDir->isEnabled() && !d->btnDelDir->isEnabled());
        d->Button1->click();
        QCOMPARE(d->result().folders.snapDir, m_tmp.filePath("added"));
        // Both pickers start in the dialog's base folder.
        QCOMPARE(captions, (QStringList{"追加するROMフォルダを選択 @ " + m_tmp.path(),
                                        "フォルダを選択 (スナップショット) @ " + m_tmp.path()}));
    }

    // OK and Cancel through the controller that owns the dialog.
    void okAndCancel_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("ok");
        // Each row names an edit scripted from inside the dialog, and says whether it ends with OK
        // or Cancel.
        QTest::newRow("cancel after many edits") << "many" << false;
        QTest::newRow("ok: snapshot folder only") << "snap" << true;
        QTest::newRow("ok: dat folder") << "dat" << true;
        QTest::newRow("ok: language folder") << "lang" << true;
        QTest::newRow("ok: last profile deleted") << "delete all" << true;
        QTest::newRow("ok: other row selected") << "select" << true;
    }
    void okAndCancel()
    {
        QFETCH(QString, edit);
        QFETCH(bool, ok);
        QMainWindow window;
        QHash<QString, QAction *> actions;
        // The controller finds its actions by object name. actORomDir opens the folder page, and
        // actOSelMAME opens the profile page.
        for (const char *name : {"actPlay", "actFRec", "actFReplay", "actOUseAltExe", "actRCPlayEx", "actOSelMAME",
                                 "actORomDir"}) {
            auto *a = new QAction(&window);
            a->setObjectName(name);
            actions.insert(name, a);
        }
        auto *selector = new QComboBox(&window);
        Settings s = settings({"A", "B"}, 0);
        // Only A's executable is the file in the temp folder, so A's caption shows that path.
        s.profiles[0].ExePath = m_tmp.filePath("bin/mame");
        const Settings before = s;
        // The controller is given s, and the test reads s afterwards to see what was written back.
        LaunchController c(&window, s, m_tmp.path(), actions, selector);
        c.setVersionText("0.251");
        c.fillProfileSelector();
        QSignalSpy folders(&c, &LaunchController::foldersChanged);
        QSignalSpy caption(&c, &LaunchController::captionChanged);
        TfrmSetting *d = c.settingsDialog();
        // Every question is answered Yes, so missing folders and deletes go through.
        d->askYesNo = [](const QString &) { return true; };
        int page = -1;
        // trigger below returns only after the dialog closes, so the scripted edits are queued to
        // run once the dialog is up.
        QTimer::singleShot(0, d, [&] {
            page = d->PageControl1->currentIndex();
            if (edit == "many") {
                d->Edit1->setText("changed");
                d->btnCopy->click();
                d->BitBtn3->click();
                // Kind 8 is the dat folder, as the okAndCancel rows name it; kind 9 is the
                // language folder.
                d->ComboBox1->setCurrentIndex(8);
                d->ListView1->item(0)->setText("elsewhere");
            } else if (edit == "snap") {
                d->ComboBox1->setCurrentIndex(6);
                d->ListView1->item(0)->setText("shots");
            } else if (edit == "dat" || edit == "lang") {
                d->ComboBox1->setCurrentIndex(edit == "dat" ? 8 : 9);
                d->ListView1->item(0)->setText("new place");
            } else if (edit == "delete all") {
                d->btnDelete->click();
                d->btnDelete->click();
            } else if (edit == "select") {
                d->ListBox1->setCurrentRow(1);
            }
            (ok ? d->btnOK : d->btnCancel)->click();
        });
        actions["actORomDir"]->trigger();
        QCOMPARE(page, 1);
        // Cancel leaves the profiles, the current profile and the folders as they were, emits no
        // signal, and keeps both selector entries.
        if (!ok) {
            QVERIFY(s.profiles == before.profiles);
            QCOMPARE(s.profileNo, before.profileNo);
            QCOMPARE(Folders::from(s), Folders::from(before));
            QCOMPARE(folders.size(), 0);
            QCOMPARE(selector->count(), 2);
            return;
        }
        QCOMPARE(folders.size(), 1);
        // foldersChanged carries two flags. The first is set for a dat folder change, the second
        // for a language folder change.
        QCOMPARE(folders[0][0].toBool(), edit == "dat");
        QCOMPARE(folders[0][1].toBool(), edit == "lang");
        if (edit == "snap")
            QCOMPARE(s.snapshotDirectory, QString("shots"));
        if (edit == "delete all") {
            QVERIFY(s.profiles.empty());
            // With every profile deleted, profileNo is -1, the selector is empty, and the caption
            // is only the bare application title.
            QCOMPARE(s.profileNo, -1);
            QCOMPARE(selector->count(), 0);
            QCOMPARE(caption.last()[0].toString(), QString("Kestrelan"));
        } else {
            const int row = edit == "select" ? 1 : 0;
            QCOMPARE(s.profileNo, row);
            QCOMPARE(selector->currentIndex(), row);
            // The caption joins the profile title, the executable path and option in parentheses,
            // and the version text.
            QCOMPARE(caption.last()[0].toString(),
                     row == 0 ? "Kestrelan - A (" + m_tmp.filePath("bin/mame") + " -opt A) - 0.251"
                              : QString("Kestrelan - B (/usr/games/mame -opt B) - 0.251"));
        }
        // The profile page opens from the other action.
        QTimer::singleShot(0, d, [&] {
            page = d->PageControl1->currentIndex();
            d->btnCancel->click();
        });
        actions["actOSelMAME"]->trigger();
        // The profile page is page 0.
        QCOMPARE(page, 0);
    }
};

QTEST_MAIN(TestFrmSetting)
#include "tst_frmsetting.moc"
