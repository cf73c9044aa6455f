/*
 * Drives the main window through Qt Test to check the game panels: the memo and screenshot that
 * follow the list selection, picture filters and size presets, taking out and deleting pictures,
 * the title editor with undo, exports and the close prompt, and the reading search. Each test
 * builds a fresh program folder in a temporary directory from programFolder(), opens a TForm1 on
 * it, calls FormShow() and then picks games through select(). Modal dialogs are answered by
 * callbacks queued with onModal before the action that opens them is triggered, so queuing must
 * come first. Tests that restart the window close the first one inside a block, so it is gone
 * before a second TForm1 opens the same folder.
 */
#include "Common/CatalogueFile.h"
#include "Common/Screenshot.h"
#include "TestUtil.h"
#include "support/WindowTestUtil.h"
#include "Unit1/DatTextView.h"
#include "Unit1/Form1.h"
#include "Unit1/GameTableView.h"
#include "Unit1/LaunchController.h"
#include "Unit1/MainStatusBar.h"
#include "Unit1/ScreenshotController.h"
#include "Unit1/ScreenshotView.h"
#include "Unit1/TitleEditor.h"
#include "unitSetting/frmSetting.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QFileDialog>
#include <QFontDialog>
#include <QImage>
#include <QInputMethodEvent>
#include <QListWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

#include <functional>

namespace {

// A PNG file's bytes.
QByteArray png(QSize size, QColor colour)
{
    // Format_RGB32 has no alpha, so the PNG is opaque; (x / 3) % 2 flips every three columns,
    // giving columns 0–2 black, 3–5 COLOUR, 6–8 black and so on.
    QImage image(size, QImage::Format_RGB32);
    // Stripes, so that the filters draw it differently.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, (x / 3) % 2 ? colour.rgb() : qRgb(0, 0, 0));
    // The buffer writes into BYTES, so the encoded PNG ends up in the returned array without
    // touching the disk.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The save result is not checked; a failed encode would return an empty array.
    image.save(&buffer, "PNG");
    return bytes;
}

// Describes the program folder each test starts from: a catalogue of six games, a title list file,
// two dat files and two snapshots.
TestUtil::FolderContents programFolder()
{
    // Indices follow this list order: 0 galaga, 1 pacman, 2 puckman, 3 pacmanf, 4 xevious, 5
    // zaxxon; the tests address catalogue entries by these numbers.
    Catalogue c = TestUtil::catalogueOf({"galaga", "pacman", "puckman", "pacmanf", "xevious", "zaxxon"});
    // Sets the English title, Japanese title and reading to the same text, so they start out
    // equal, as the editor tests expect of zaxxon and galaga.
    auto set = [&](int i, const char *descE) {
        c[i].DescE = c[i].DescJ = c[i].Kana = QString::fromUtf8(descE);
        c[i].Status = true;
    };
    set(0, "Galaga");
    set(1, "Pac-Man (Midway)");
    set(2, "Puck Man");
    set(3, "Pac-Man (speedup hack)");
    set(4, "Xevious");
    set(5, "Zaxxon");
    // Makes pacman and pacmanf clones of puckman; MasterID 2 is puckman's index in the list above.
    for (int clone : {1, 3}) {
        c[clone].Master = false;
        c[clone].CloneOf = "puckman";
        c[clone].MasterID = 2;
    }
    // Only puckman and galaga get a resolution: puckman's 224×288 vertical screen feeds the 3:4
    // size check in the first test, and galaga's 640×480 feeds the 4:3 checks in the filter test.
    c[2].ResX = 224;
    c[2].ResY = 288;
    c[2].Vertical = true;
    c[2].NumScreens = 1;
    c[0].ResX = 640;
    c[0].ResY = 480;
    c[0].NumScreens = 1;
    c.makers = QStringList{"Namco"};
    c.years = QStringList{"1980"};
    // The folder starts with the catalogue and no files; the files pushed below are named by paths
    // under the program folder, matching what snap() builds.
    TestUtil::FolderContents folder{c, {}};
    // The title list starts with a UTF-8 byte order mark and holds tab-separated zip, title and
    // reading with CRLF line ends; only puckman and xevious have lines, and xevious's title
    // carries a bracketed remark that a later test expects to be left out of the selection.
    folder.files.push_back({"mame32j.lst",
                        QByteArray("\xEF\xBB\xBF")
                            + QStringLiteral("puckman\tパックマン\tぱっくまん\r\nxevious\tゼビウス (改)\tぜびうす\r\n").toUtf8()});
    // History entries exist for puckman and galaga only, so pacman has no history of its own.
    folder.files.push_back({"dats/history.dat",
                        "$info=puckman\r\n$bio\r\nPuck Man history\r\n$end\r\n"
                        "$info=galaga\r\n$bio\r\nGalaga history\r\n$end\r\n"});
    // Notes exist only for the clone pacman, so its memo joins its master's history with these
    // notes.
    folder.files.push_back({"dats/mameinfo.dat",
                        "$info=pacman\r\n$mame\r\nPac-Man notes\r\n$end\r\n"});
    // Puckman's snapshot is a single file named after the zip, while galaga's sits in a folder of
    // numbered files; the take-out test turns the folder form into the single-file form.
    folder.files.push_back({"snap/puckman.png", png(QSize(224, 288), Qt::yellow)});
    folder.files.push_back({"snap/galaga/0000.png", png(QSize(640, 480), Qt::green)});
    return folder;
}

using WindowTestUtil::onModal;

// Queues a click on BUTTON for the next modal window; call it before the action that opens the
// message box.
void answer(QMessageBox::StandardButton button)
{
    onModal([button](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box) {
            // Closed, so that the test fails here instead of waiting on a window nobody answers.
            w->close();
            QFAIL("the modal window is not a message box");
        }
        box->button(button)->click();
    });
}

// Answers the save dialog with PATH (or cancels it with an empty PATH).
void saveAs(const QString &path, QString *title = nullptr, QString *filter = nullptr)
{
    // Captures PATH and the TITLE and FILTER pointers by value, so the pointed-to strings must
    // still live when the dialog opens during the action triggered after this call.
    onModal([=](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        if (!dialog) {
            w->close();
            QFAIL("the modal window is not a file dialog");
        }
        if (title)
            *title = dialog->windowTitle();
        if (filter)
            *filter = dialog->nameFilters().join(u'|');
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        // When the file already exists the dialog asks about overwriting; queuing the Yes answer
        // before accepting lets that nested question be answered.
        if (QFileInfo::exists(path))
            answer(QMessageBox::Yes); // the overwrite question
        dialog->selectFile(path);
        // accept is invoked by name with a direct connection, so it runs at once inside the
        // dialog's modal loop, after the file is selected.
        QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
    });
}

// Text as an input method commits it.
void commit(QWidget *w, const QString &text)
{
    // An input method event carrying only a commit string inserts TEXT as if typed and committed,
    // replacing any selection, which is why callers select all first.
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(w, &e);
}

// Selects ZIP in the game list; false when it is not there or the selection did not follow.
[[nodiscard]] bool select(TForm1 &f, const QString &zip)
{
    // rowOfZip gives a negative row when the zip is not in the list, for example when a search has
    // filtered it out.
    const int row = f.gameList().rowOfZip(zip);
    if (row < 0)
        return false;
    // Setting the current index moves the selection; CurrentZip is checked afterwards, so a false
    // result also catches a window that did not follow the change.
    f.ListView1->setCurrentIndex(f.ListView1->model()->index(row, 0));
    return f.CurrentZip == zip;
}

QString snap(const QString &dir, const QString &name)
{
    // cleanPath makes the result comparable with the paths the finder reports, for example
    // dir/snap/galaga/0000.png.
    return QDir::cleanPath(QDir(dir).filePath("snap/" + name));
}

} // namespace

// Test cases, each on its own temporary program folder; m_home is shared by all of them and holds
// the home and data folders for the whole run.
class TestGamePanels : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;

private slots:
    // initTestCase runs once before any test, so every window below sees the redirected
    // environment.
    void initTestCase()
    {
        // The trash the delete command fills is the test's own.
        qputenv("HOME", m_home.path().toLocal8Bit());
        // takeOutThenDeleteToTheTrash looks for the deleted file under data/Trash/files of this
        // folder; mkpath makes the data folder first.
        qputenv("XDG_DATA_HOME", m_home.filePath("data").toLocal8Bit());
        QVERIFY(QDir().mkpath(m_home.filePath("data")));
    }

    void memoAndPictureFollowTheSelection()
    {
        QTemporaryDir dir;
        QVERIFY(TestUtil::makeProgramFolder(dir.path(), programFolder()));
        TForm1 f(dir.path());
        f.show();
        QVERIFY(f.FormShow());
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        ScreenshotController *shots = f.screenshots();
        // The dat files come once the window is painted, and the memo follows.
        QTRY_VERIFY(!f.datText()->reading());
        // The expected memo is built from the library's own dat text for the current row, with
        // CRLF turned to LF as the text edit holds it; the check against three bare newlines makes
        // sure the selected game really had text.
        QString shown = f.library().dats.memoText(f.catalogue(), f.CurrentIndex);
        shown.replace("\r\n", "\n");
        QVERIFY(shown != "\n\n\n");
        QCOMPARE(f.Memo1->toPlainText(), shown);

        QVERIFY(select(f, "galaga"));
        // History alone leaves the rest as bare newlines, the same three an empty memo shows for
        // zaxxon below.
        QCOMPARE(f.Memo1->toPlainText(), QString("Galaga history\n\n\n"));
        QCOMPARE(shots->finder().currentPath(), snap(dir.path(), "galaga/0000.png"));
        QVERIFY(!f.Image1->picture().isNull());
        // Take-out is enabled because galaga's picture sits in a folder.
        QVERIFY(f.action("actVTakeOut")->isEnabled());

        // A clone shows its master's history, its own notes and its master's picture at 3:4.
        QVERIFY(select(f, "pacman"));
        QCOMPARE(f.Memo1->toPlainText(), QString("Puck Man history\n\n\nPac-Man notes"));
        QCOMPARE(shots->finder().currentPath(), snap(dir.path(), "puckman.png"));
        // The expected size comes from Screenshot::targetSize given the view size, the master's
        // 224×288 resolution, keep-aspect on and a 3:4 ratio.
        const QSize view = f.Image1->size();
        QCOMPARE(f.Image1->picture().size(),
                 Screenshot::targetSize(view, QSize(224, 288), true, Screenshot::Ratio{3, 4}));
        // pacman's picture is the master's single file, so there is nothing to take out, but it
        // can be deleted.
        QVERIFY(!f.action("actVTakeOut")->isEnabled());
        QVERIFY(f.action("actDelScreenShot")->isEnabled());

        // The master and the other clone keep the same file: neither reloaded nor redrawn.
        const qint64 drawn = f.Image1->picture().cacheKey();
        const qint64 decoded = shots->finder().picture().cacheKey();
        QVERIFY(select(f, "puckman"));
        QVERIFY(select(f, "pacmanf"));
        QCOMPARE(f.Image1->picture().cacheKey(), drawn);
        QCOMPARE(shots->finder().picture().cacheKey(), decoded);
        // The same memo text leaves the memo alone.
        f.Memo1->moveCursor(QTextCursor::End);
        // Setting the text again would reset the cursor, so a cursor still at the end shows the
        // memo was left alone.
        const int position = f.Memo1->textCursor().position();
        QVERIFY(select(f, "puckman"));
        QCOMPARE(f.Memo1->textCursor().position(), position);

        QVERIFY(select(f, "zaxxon"));
        QCOMPARE(f.Memo1->toPlainText(), QString("\n\n\n"));
        // zaxxon has no snapshot, so the picture is empty and delete is disabled.
        QVERIFY(f.Image1->picture().isNull());
        QVERIFY(!f.action("actDelScreenShot")->isEnabled());

        // A picture removed behind the program's back cannot be deleted: the error is shown.
        QVERIFY(select(f, "puckman"));
        // The file is removed directly, so the window still offers delete for a picture that is
        // gone.
        QVERIFY(QFile::remove(snap(dir.path(), "puckman.png")));
        QString error;
        // Two message boxes come in turn: the callback answers the confirmation with Yes and only
        // then queues the handler for the error box that follows, which records its title, text
        // and icon number.
        onModal([&error](QWidget *w) {
            qobject_cast<QMessageBox *>(w)->button(QMessageBox::Yes)->click();
            onModal([&error](QWidget *w2) {
                auto *box = qobject_cast<QMessageBox *>(w2);
                error = box->windowTitle() + u'|' + box->text() + u'|' + QString::number(box->icon());
                box->button(QMessageBox::Ok)->click();
            });
        });
        f.action("actDelScreenShot")->trigger();
        QTRY_VERIFY(!error.isEmpty());
        // The icon is compared as its integer value, matching the QString::number in the callback.
        QCOMPARE(error, QStringLiteral("Kestrelan|エラーが起きました。|%1").arg(int(QMessageBox::Warning)));
    }

    // The first window lives in its own block, so it is closed and destroyed before the second
    // window reads the settings.
    void historyFontIsChosenAndKept()
    {
        QTemporaryDir dir;
        QVERIFY(TestUtil::makeProgramFolder(dir.path(), programFolder()));
        {
            TForm1 f(dir.path());
            f.show();
            QVERIFY(f.FormShow());
            QVERIFY(f.action("actHistoryFont")->isEnabled());
            // The callback sets 15 points and accepts, so the action finishes without user input.
            onModal([](QWidget *w) {
                auto *dialog = qobject_cast<QFontDialog *>(w);
                QVERIFY(dialog);
                QFont font = dialog->currentFont();
                font.setPointSize(15);
                dialog->setCurrentFont(font);
                dialog->accept();
            });
            f.action("actHistoryFont")->trigger();
            QCOMPARE(f.Memo1->font().pointSize(), 15);
            QVERIFY(f.close());
        }
        TForm1 again(dir.path());
        again.show();
        QVERIFY(again.FormShow());
        // The size is kept in the settings and applied to the memo again when the new window
        // starts.
        QCOMPARE(again.settings().historyFont.size, 15);
        QCOMPARE(again.Memo1->font().pointSize(), 15);
    }

    void filtersAspectAndPresetsRedraw()
    {
        QTemporaryDir dir;
        QVERIFY(TestUtil::makeProgramFolder(dir.path(), programFolder()));
        TForm1 f(dir.path());
        f.show();
        QVERIFY(f.FormShow());
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QVERIFY(select(f, "galaga"));
        QVERIFY(f.action("actVFCubic")->isChecked());
        QVERIFY(f.action("actKeepAspect")->isChecked());
        // Starting from the default cubic filter, each of the other three filters is triggered and
        // its picture appended, so drawn holds four images in order.
        QList<QImage> drawn{f.Image1->picture()};
        for (const char *name : {"actVFNearest", "actVFLinear", "actVFLanczos"}) {
            f.action(name)->trigger();
            QVERIFY(f.action(name)->isChecked());
            drawn << f.Image1->picture();
        }
        // Only neighbours are compared, for example nearest against cubic and linear against
        // nearest; the index is the failure message.
        for (int i = 1; i < drawn.size(); ++i)
            QVERIFY2(drawn[i] != drawn[i - 1], qPrintable(QString::number(i)));
        // The stored filter after the loop is the last one chosen, Lanczos, compared by its stored
        // number.
        QCOMPARE(f.settings().shotFilter, 5);

        // A click on the picture toggles the aspect rule.
        f.action("actShotSizeNormal")->trigger();
        // The size change goes through layout, so the check polls until the view has its new
        // height.
        QTRY_VERIFY(f.Image1->height() <= 244);
        // The click turns keep-aspect off, and the picture is redrawn to the size targetSize gives
        // with keepAspect false.
        QTest::mouseClick(f.Image1, Qt::LeftButton);
        QVERIFY(!f.settings().keepAspect);
        QVERIFY(!f.action("actKeepAspect")->isChecked());
        QCOMPARE(f.Image1->picture().size(),
                 Screenshot::targetSize(f.Image1->size(), QSize(640, 480), false, Screenshot::Ratio{4, 3}));

        // The vertical preset makes the view narrow and tall; the picture follows.
        const QSize before = f.Image1->size();
        f.action("actShotSizeVertical")->trigger();
        // Both dimensions are polled, since the layout settles only as the event loop runs.
        QTRY_VERIFY(f.Image1->width() < before.width() && f.Image1->height() > before.height());
        QTRY_COMPARE(f.Image1->picture().size(),
                     Screenshot::targetSize(f.Image1->size(), QSize(640, 480), false, Screenshot::Ratio{4, 3}));
        // The preset also stores these pane and picture sizes in the settings.
        QCOMPARE(f.settings().subpaneWidth, 251);
        QCOMPARE(f.settings().shotHeight, 324);
    }

    void takeOutThenDeleteToTheTrash()
    {
        QTemporaryDir dir;
        QVERIFY(TestUtil::makeProgramFolder(dir.path(), programFolder()));
        TForm1 f(dir.path());
        f.show();
        QVERIFY(f.FormShow());
        QVERIFY(select(f, "galaga"));
        // Take-out moves galaga/0000.png to snap/galaga.png and leaves no galaga folder, after
        // which take-out is disabled.
        f.action("actVTakeOut")->trigger();
        QCOMPARE(f.screenshots()->finder().currentPath(), snap(dir.path(), "galaga.png"));
        QVERIFY(QFileInfo::exists(snap(dir.path(), "galaga.png")));
        QVERIFY(!QFileInfo::exists(snap(dir.path(), "galaga")));
        QVERIFY(!f.action("actVTakeOut")->isEnabled());

        // No keeps the file.
        answer(QMessageBox::No);
        // answer() was queued first, so this trigger's question is answered No and the file stays.
        f.action("actDelScreenShot")->trigger();
        QVERIFY(QFileInfo::exists(snap(dir.path(), "galaga.png")));
        QString question;
        // The second delete records the question's title and text and answers Yes.
        onModal([&question](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            question = box->windowTitle() + u'|' + box->text();
            box->button(QMessageBox::Yes)->click();
        });
        f.action("actDelScreenShot")->trigger();
        QCOMPARE(question, QStringLiteral("Kestrelan|このスクリーンショットを削除しますか？"));
        QVERIFY(!QFileInfo::exists(snap(dir.path(), "galaga.png")));
        // The file is moved into the trash under the redirected data folder rather than erased.
        QVERIFY(QFileInfo::exists(m_home.filePath("data/Trash/files/galaga.png")));
        QVERIFY(f.Image1->picture().isNull());
        QVERIFY(!f.action("actDelScreenShot")->isEnabled());
    }

    // Undo with nothing typed changes nothing, so nothing is marked (and
    // closing asks no save question); after a change it marks as typing does.
    void undoMarksTheTitlesOnlyWhenItChangesThem()
    {
        // The title editor is opened first; the undo button is found by name on Panel7.
        QTemporaryDir dir;
        QVERIFY(TestUtil::makeProgramFolder(dir.path(), programFolder()));
        TForm1 f(dir.path());
        f.show();
        QVERIFY(f.FormShow());
        f.action("actVEditor")->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        TitleEditor *editor = f.titleEditor();
        auto *undo = f.Panel7->findChild<QPushButton *>("Button1");
        QVERIFY(select(f, "zaxxon"));
        // Undo on an untouched game must leave the edited flag off and the status panel empty.
        QTest::mouseClick(undo, Qt::LeftButton);
        QVERIFY(!editor->TitlesEdited());
        QCOMPARE(f.StatusBar1->panelText(MainStatusBar::Changed), QString());
        f.edtDescJ->setFocus();
        f.edtDescJ->selectAll();
        // After a new Japanese title is committed, undo restores zaxxon's loaded title but still
        // counts as an edit.
        commit(f.edtDescJ, QStringLiteral("ザクソン"));
        QTest::mouseClick(undo, Qt::LeftButton);
        QCOMPARE(f.catalogue()[5].DescJ, QString("Zaxxon"));
        QVERIFY(editor->TitlesEdited());
        QCOMPARE(f.StatusBar1->panelText(MainStatusBar::Changed), QStringLiteral("変更あり"));
    }

    // OK in the settings dialog rebuilds the list and shows the selected
    // game again: a new snapshot folder shows its picture at once.
    void settingsOkShowsTheSelectedGameAgain()
    {
        // This picture sits only under shots, so xevious has none in the default snapshot folder.
        QTemporaryDir dir;
        TestUtil::FolderContents folder = programFolder();
        folder.files.push_back({"shots/xevious.png", png(QSize(320, 240), Qt::red)});
        QVERIFY(TestUtil::makeProgramFolder(dir.path(), folder));
        TForm1 f(dir.path());
        f.show();
        QVERIFY(f.FormShow());
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QVERIFY(select(f, "xevious"));
        QVERIFY(f.Image1->picture().isNull());
        TfrmSetting *d = f.launcher()->settingsDialog();
        // The zero timer runs from the event loop the action enters, so the changes are made while
        // the dialog is open: the combo picks the folder page, the first entry becomes shots, and
        // OK closes it.
        QTimer::singleShot(0, d, [d] {
            d->ComboBox1->setCurrentIndex(6); // the snapshot folder
            d->ListView1->item(0)->setText("shots");
            d->btnOK->click();
        });
        f.action("actORomDir")->trigger();
        // After OK the new folder is stored, the same game stays selected and its picture is found
        // there.
        QCOMPARE(f.settings().snapshotDirectory, QString("shots"));
        QCOMPARE(f.CurrentZip, QString("xevious"));
        QCOMPARE(f.screenshots()->finder().currentPath(), QDir::cleanPath(dir.filePath("shots/xevious.png")));
        QVERIFY(!f.Image1->picture().isNull());
    }

    void editingTitlesMarksThemAndExportsSurviveARestart()
    {
        QTemporaryDir dir;
        QVERIFY(TestUtil::makeProgramFolder(dir.path(), programFolder()));
        {
            TForm1 f(dir.path());
            f.show();
            QVERIFY(f.FormShow());
            f.action("actVEditor")->trigger();
            QVERIFY(QTest::qWaitForWindowExposed(&f));
            TitleEditor *editor = f.titleEditor();

            // Zaxxon starts untranslated: the status panel shows the untranslated mark, the edit
            // marker label is empty and column 6 of the second list shows the cross.
            QVERIFY(select(f, "zaxxon"));
            QCOMPARE(f.StatusBar1->panelText(MainStatusBar::Untranslated), QStringLiteral("未訳"));
            QCOMPARE(f.Label1->text(), QString());
            QCOMPARE(f.ListView2->model()->index(0, 6).data().toString(), QStringLiteral("×"));

            // Typing a title, the reading left as the English title: translated, but not exported.
            f.edtDescJ->setFocus();
            f.edtDescJ->selectAll();
            // Committing a new title sets the marker, the changed panel and the edited flag,
            // clears the untranslated mark and turns column 6 to the circle.
            commit(f.edtDescJ, QStringLiteral("ザクソン"));
            QCOMPARE(f.catalogue()[5].DescJ, QStringLiteral("ザクソン"));
            QCOMPARE(f.Label1->text(), QString("*"));
            QCOMPARE(f.StatusBar1->panelText(MainStatusBar::Changed), QStringLiteral("変更あり"));
            QCOMPARE(f.StatusBar1->panelText(MainStatusBar::Untranslated), QString());
            QCOMPARE(f.ListView2->model()->index(0, 6).data().toString(), QStringLiteral("○"));
            QVERIFY(editor->TitlesEdited());

            // Undo gives back the loaded title and reading.
            QTest::mouseClick(f.Panel7->findChild<QPushButton *>("Button1"), Qt::LeftButton);
            // Undo restored the title, so it is typed again before the reading is set.
            QCOMPARE(f.catalogue()[5].DescJ, QString("Zaxxon"));
            f.edtDescJ->selectAll();
            commit(f.edtDescJ, QStringLiteral("ザクソン"));

            // The reading: Enter goes to the title; a "-" is exported as "~" in UTF-8.
            f.edtKana->setFocus();
            f.edtKana->selectAll();
            commit(f.edtKana, QStringLiteral("ざく-そん"));
            QTest::keyClick(f.edtKana, Qt::Key_Return);
            QVERIFY(f.edtDescJ->hasFocus());
            QCOMPARE(f.catalogue()[5].Kana, QStringLiteral("ざく-そん"));

            // Leaving the title empty puts the English title back.
            QVERIFY(select(f, "galaga"));
            f.edtDescJ->setFocus();
            f.edtDescJ->selectAll();
            // The empty title is kept while the field has focus; moving focus to the list is what
            // restores it.
            QTest::keyClick(f.edtDescJ, Qt::Key_Delete);
            QCOMPARE(f.catalogue()[0].DescJ, QString());
            f.ListView1->setFocus();
            QCOMPARE(f.edtDescJ->text(), QString("Galaga"));
            QCOMPARE(f.catalogue()[0].DescJ, QString("Galaga"));

            // Entering a title with a remark selects the title alone.
            QVERIFY(select(f, "xevious"));
            f.edtDescJ->setFocus();
            // The selection happens after focus arrives, so it is polled; the bracketed remark
            // stays out of it.
            QTRY_COMPARE(f.edtDescJ->selectedText(), QStringLiteral("ゼビウス"));

            // A cancelled export changes nothing.
            saveAs(QString());
            // The cancelled dialog leaves the titles marked as edited.
            f.action("actFWSaveMame32j")->trigger();
            QVERIFY(editor->TitlesEdited());

            // title and filter outlive the saveAs call, since the dialog opens during the trigger
            // on the next line.
            QString title, filter;
            saveAs(QDir(dir.path()).filePath("mame32j.lst"), &title, &filter);
            f.action("actFWSaveMame32j")->trigger();
            QCOMPARE(title, QStringLiteral("mame32j.lst出力 (UTF-8)"));
            QCOMPARE(filter, QStringLiteral("日本語ゲーム名ファイル(mame32j.lst, mame32jp.lst) (mame32j.lst mame32jp.lst)"));
            // A finished export clears the edited flag and the changed panel and stores the
            // folder, with a trailing separator, as the last path.
            QVERIFY(!editor->TitlesEdited());
            QCOMPARE(f.StatusBar1->panelText(MainStatusBar::Changed), QString());
            QCOMPARE(f.settings().lastPath, QDir::toNativeSeparators(QDir(dir.path()).absolutePath()) + QDir::separator());
            // The file keeps the byte order mark and CRLF lines: the loaded lines, then zaxxon's
            // new line.
            QCOMPARE(TestUtil::readFile(QDir(dir.path()).filePath("mame32j.lst")),
                     QByteArray("\xEF\xBB\xBF") + QStringLiteral("puckman\tパックマン\tぱっくまん\r\nxevious\tゼビウス (改)\tぜびうす\r\n"
                                    "zaxxon\tザクソン\tざく~そん\r\n").toUtf8());

            // The other two exports.
            saveAs(QDir(dir.path()).filePath("sjis.lst"), &title);
            f.action("actFSaveMame32j")->trigger();
            QCOMPARE(title, QStringLiteral("mame32j.lst出力 (Shift_JIS)"));
            // The Shift_JIS export is only checked for the zaxxon line, since its bytes are not
            // UTF-8.
            QVERIFY(TestUtil::readFile(QDir(dir.path()).filePath("sjis.lst")).contains("zaxxon\t"));
            saveAs(QDir(dir.path()).filePath("mame.lst"), &title, &filter);
            f.action("Action2")->trigger();
            QCOMPARE(title, QStringLiteral("mame.lst出力"));
            QCOMPARE(filter, QStringLiteral("英語ゲーム名ファイル(mame.lst) (mame.lst)"));
            // The English list starts with galaga, the first catalogue entry.
            QVERIFY(TestUtil::readFile(QDir(dir.path()).filePath("mame.lst")).startsWith("galaga\tGalaga\t"));
            QVERIFY(f.close());
        }
        // The second window reads the exported title list, so zaxxon's reading comes back with the
        // '~'.
        TForm1 again(dir.path());
        again.show();
        QVERIFY(again.FormShow());
        QCOMPARE(again.catalogue()[5].DescJ, QStringLiteral("ザクソン"));
        QCOMPARE(again.catalogue()[5].Kana, QStringLiteral("ざく~そん"));
    }

    // pacman is a clone; Action4 asks, naming the master's reading, to fill the readings from it,
    // and Yes gives both clones that reading.
    void familyReadingAndReset()
    {
        QTemporaryDir dir;
        QVERIFY(TestUtil::makeProgramFolder(dir.path(), programFolder()));
        TForm1 f(dir.path());
        f.show();
        QVERIFY(f.FormShow());
        QVERIFY(select(f, "pacman"));
        f.action("actVEditor")->trigger();
        QString question;
        onModal([&question](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            question = box->text();
            box->button(QMessageBox::Yes)->click();
        });
        f.action("Action4")->trigger();
        QCOMPARE(question, QStringLiteral("マスタセットの読み仮名「ぱっくまん」を元に自動処理します。"));
        QCOMPARE(f.catalogue()[1].Kana, QStringLiteral("ぱっくまん"));
        QCOMPARE(f.catalogue()[3].Kana, QStringLiteral("ぱっくまん"));
        QCOMPARE(f.edtKana->text(), QStringLiteral("ぱっくまん"));
        // The reading fill does not count as an edit.
        QVERIFY(!f.titleEditor()->TitlesEdited());

        // Button3, after a Yes, puts puckman's Japanese title back to the English one while the
        // readings stay, and nothing is marked as edited.
        answer(QMessageBox::Yes);
        QTest::mouseClick(f.Panel7->findChild<QPushButton *>("Button3"), Qt::LeftButton);
        QCOMPARE(f.catalogue()[2].DescJ, QString("Puck Man"));
        QCOMPARE(f.catalogue()[2].Kana, QStringLiteral("ぱっくまん")); // readings stay
        QVERIFY(!f.titleEditor()->TitlesEdited());
    }

    void closePromptKeepsOrClosesTheWindow()
    {
        QTemporaryDir dir;
        QVERIFY(TestUtil::makeProgramFolder(dir.path(), programFolder()));
        TForm1 f(dir.path());
        f.show();
        QVERIFY(f.FormShow());
        f.action("actVEditor")->trigger();
        QVERIFY(select(f, "galaga"));
        f.edtKana->setFocus();
        f.edtKana->selectAll();
        commit(f.edtKana, QStringLiteral("ぎゃらが"));
        QVERIFY(f.titleEditor()->TitlesEdited());

        QString text;
        onModal([&text](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            text = box->windowTitle() + u'|' + box->text();
            box->button(QMessageBox::Cancel)->click();
        });
        // Cancel keeps the window open, so close returns false.
        QVERIFY(!f.close());
        // The expected text includes CRLF breaks and trailing spaces exactly as the box holds
        // them.
        QCOMPARE(text, QStringLiteral("確認|ゲーム名が編集されています。\r\n\r\n変更をmame32j.lstに保存しますか?      "));
        // Yes, then a cancelled save dialog: still open, still edited.
        onModal([](QWidget *w) {
            // saveAs is queued inside the first callback so it answers the save dialog that Yes
            // opens next; cancelling it keeps the window open and the edit.
            qobject_cast<QMessageBox *>(w)->button(QMessageBox::Yes)->click();
            saveAs(QString());
        });
        QVERIFY(!f.close());
        QVERIFY(f.titleEditor()->TitlesEdited());
        // No closes without saving, so the title list file gets no galaga line.
        answer(QMessageBox::No);
        QVERIFY(f.close());
        QVERIFY(!TestUtil::readFile(QDir(dir.path()).filePath("mame32j.lst")).contains("galaga"));
    }

    void shiftEnterInTheReadingMovesToTheNextGame()
    {
        QTemporaryDir dir;
        QVERIFY(TestUtil::makeProgramFolder(dir.path(), programFolder()));
        TForm1 f(dir.path());
        f.show();
        QVERIFY(f.FormShow());
        f.action("actVEditor")->trigger();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        // Starting on the second-last row, shift-Enter in the reading selects the last row; the
        // expected zip is read from column 1 of the list model.
        const int rows = f.ListView1->model()->rowCount();
        f.ListView1->setCurrentIndex(f.ListView1->model()->index(rows - 2, 0));
        const QString next = f.ListView1->model()->index(rows - 1, 1).data().toString();
        f.edtKana->setFocus();
        QTest::keyClick(f.edtKana, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(f.CurrentZip, next);
        QVERIFY(f.edtKana->hasFocus());
        // Focus stays in the reading with all its text selected for the next entry.
        QCOMPARE(f.edtKana->selectedText(), f.edtKana->text());
        // On the last row nothing moves.
        QTest::keyClick(f.edtKana, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(f.CurrentZip, next);
    }

    void aReadingTypedInHiraganaFindsTheGame()
    {
        QTemporaryDir dir;
        QVERIFY(TestUtil::makeProgramFolder(dir.path(), programFolder()));
        TForm1 f(dir.path());
        f.show();
        QVERIFY(f.FormShow());
        // Kana search is on by default; with it a hiragana prefix of xevious's reading matches
        // only xevious, which becomes the current game.
        QVERIFY(f.action("actSKana")->isChecked());
        f.edtSearch->setText(QStringLiteral("ぜびう"));
        QTRY_COMPARE(f.gameList().rows().size(), size_t(1));
        QCOMPARE(f.CurrentZip, QString("xevious"));
        f.action("actSKana")->trigger();
        QVERIFY(!f.settings().searchKana);
        // With kana search off the same text leaves no rows.
        QTRY_COMPARE(f.gameList().rows().size(), size_t(0));
        // Closing writes the settings file, where the choice appears as search_kana 0.
        QVERIFY(f.close());
        // The choice is kept.
        QVERIFY(TestUtil::readFile(QDir(dir.path()).filePath("kestrelan.ini")).contains("search_kana 0"));
    }
};

// QTEST_MAIN creates the application and runs each private slot in order; the moc include supplies
// the meta-object code for the class defined here.
QTEST_MAIN(TestGamePanels)
#include "tst_gamepanels.moc"
