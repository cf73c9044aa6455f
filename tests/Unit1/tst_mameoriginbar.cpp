#include "Common/CatalogueFile.h"
#include "Common/MameOrigin.h"
#include "Common/Settings.h"
#include "TestUtil.h"
#include "Unit1/Form1.h"
#include "Unit1/MainStatusBar.h"
#include "Unit1/MameOriginBar.h"
#include "Unit1/GameTableView.h"
#include "Unit2/Form2.h"
#include "Unit2/ImportRun.h"
#include "support/MameStandIn.h"
#include "support/WindowTestUtil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A program folder whose catalogue MAME A (0.251 (a)) built; the profiles
// "A", "B" (another MAME) and "C" (an executable that is not there).
struct Folder {
    QTemporaryDir dir;
    QString a, b;

    bool make(int profile)
    {
        a = dir.filePath("a/mame");
        b = dir.filePath("b/mame");
        if (!MameStandIn::make(a) || !MameStandIn::make(b))
            return false;
        MameStandIn::listsFrom(dir.filePath("a.xml"), "0.251 (a)");
        ImportRun::Options o;
        o.mameExe = a;
        o.programDir = program();
        o.softlist = false;
        o.previousMachines = 5;
        // A failed import returns false here rather than leaving a folder with no catalogue.
        if (!ImportRun::run(o, nullptr).ok)
            return false;
        return useProfile(profile);
    }
    // Profile C names c/mame, which is never created, so choosing index 2 gives the
    // missing-executable case.
    bool useProfile(int profile)
    {
        Settings s;
        s.profiles = {{"A", a, "", "", true}, {"B", b, "", "", true}, {"C", dir.filePath("c/mame"), "", "", true}};
        s.profileNo = profile;
        Catalogue c;
        // SaveSettings takes a catalogue with the settings, so the one the import just wrote is
        // read back first.
        CatalogueFile::load(QDir(program()).filePath(CatalogueFile::fileName()), c);
        return SettingsFile::SaveSettings(program(), s, c);
    }
    QString program() const { return dir.filePath("program"); }
};

// A main window on the folder, started; SPY counts the checks from the start on.
struct Window {
    TForm1 form;
    QSignalSpy spy;
    // The spy is connected before show() and FormShow(), so the check made at start is counted
    // too. form is declared before spy, so it exists when the spy asks for its bar.
    explicit Window(const QString &dir) : form(dir), spy(form.mameOriginBar(), &MameOriginBar::checked)
    {
        form.show();
    }
    bool start() { return form.FormShow(); }
    MameOriginBar *bar() const { return form.mameOriginBar(); }
    QString status() const { return form.StatusBar1->currentMessage(); }
};

} // namespace

class TestMameOriginBar : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        qunsetenv("FAKE_MAME_VERSION_HANG");
        qunsetenv("FAKE_MAME_LOG");
        qunsetenv("FAKE_MAME_SOFT");
        qputenv("FAKE_MAME_VERSION", "0.252 (b)");
    }

    // Profile B's reported 0.252 (b) disagrees with the catalogue, so the verdict is Stale. Later
    // hides the bar on this and later starts, until B's executable changes.
    void staleCatalogueShowsTheBarAndLaterPutsItOff()
    {
        Folder f;
        QVERIFY(f.make(1));
        {
            Window w(f.program());
            QVERIFY(w.start());
            QTRY_VERIFY(w.bar()->isVisible());
            // One start makes exactly one check.
            QCOMPARE(w.spy.count(), 1);
            QCOMPARE(w.bar()->label()->text(),
                     QStringLiteral("ゲームリストは MAME 0.251 (a) のものです。現在のプロファイルの MAME は 0.252 (b) です。"));
            QCOMPARE(w.status(), QStringLiteral("ゲームリストのMAME (0.251 (a)) と現在のMAME (0.252 (b)) のバージョンが異なります。"));
            // Above the list, and no modal window: the list stays usable.
            QVERIFY(w.bar()->mapTo(&w.form, QPoint(0, 0)).y() < w.form.ListView1->mapTo(&w.form, QPoint(0, 0)).y());
            QVERIFY(QApplication::activeModalWidget() == nullptr);
            // The next game's title takes its panel back; the bar stays.
            const QString title = w.form.StatusBar1->panelText(MainStatusBar::Title);
            // Moving to the next game replaces the temporary message in the status bar, while the
            // bar stays up.
            QTest::keyClick(w.form.ListView1, Qt::Key_Down);
            QTRY_VERIFY(w.form.StatusBar1->panelText(MainStatusBar::Title) != title);
            QVERIFY(w.status().isEmpty());
            QVERIFY(w.bar()->isVisible());
            w.bar()->laterButton()->click();
            QVERIFY(!w.bar()->isVisible());
            QVERIFY(w.status().isEmpty());
            w.form.close();
        }
        {
            // The next start: put off while the executable stays as it was.
            Window w(f.program());
            QVERIFY(w.start());
            // The check still runs and still finds Stale, but the earlier Later keeps the bar
            // hidden and the status empty.
            QTRY_COMPARE(w.spy.count(), 1);
            QCOMPARE(int(w.bar()->lastCheck().verdict), int(MameOrigin::Verdict::Stale));
            QVERIFY(!w.bar()->isVisible());
            QVERIFY(w.status().isEmpty());
            w.form.close();
        }
        // Changing B's executable ends the put-off, so the next start shows the bar again.
        QVERIFY(MameStandIn::rebuild(f.b));
        {
            Window w(f.program());
            QVERIFY(w.start());
            QTRY_VERIFY(w.bar()->isVisible());
            w.form.close();
        }
    }

    // The bar's import button opens the import dialog, and the dialog's OK imports with B. That
    // re-checks, hides the bar and writes a new origin record naming B.
    void importButtonImports()
    {
        Folder f;
        QVERIFY(f.make(1));
        Window w(f.program());
        QVERIFY(w.start());
        QTRY_VERIFY(w.bar()->isVisible());
        // MAME B's own list this time.
        MameStandIn::listsFrom(f.dir.filePath("b.xml"), "0.252 (b)");
        // The button opens the import dialog, whose OK runs the import.
        bool dialogShown = false;
        // The handler is registered before the click, and dialogShown is read only after click()
        // returns.
        WindowTestUtil::onModal([&dialogShown](QWidget *modal) {
            auto *dialog = qobject_cast<TForm2 *>(modal);
            // Other modal windows are left alone.
            if (!dialog)
                return;
            dialogShown = true;
            dialog->chkSoftlist->setChecked(false);
            dialog->btnOK->click();
        });
        w.bar()->importButton()->click();
        QVERIFY(dialogShown);
        QCOMPARE(w.form.catalogue().versionText, QString("0.252 "));
        QCOMPARE(w.form.importDialog()->Edit2->text(), f.b);
        // A second check follows the import, on top of the one made at start.
        QTRY_VERIFY(w.spy.count() == 2);
        QVERIFY(!w.bar()->isVisible());
        QVERIFY(w.status().isEmpty());
        const std::optional<MameOrigin::Record> r = MameOrigin::read(f.program());
        QVERIFY(r);
        // The record now holds B's stamp and the build of B's own lists.
        QCOMPARE(r->exe, MameOrigin::stampOf(f.b));
        QCOMPARE(r->build, QString("0.252 (b)"));
        w.form.close();
    }

    // Each profile change runs a check. A starts at 1, B makes 2, missing C makes 3, and back to A
    // makes 4. Only B and C show the bar.
    void followsTheProfile()
    {
        Folder f;
        QVERIFY(f.make(0));
        qputenv("FAKE_MAME_LOG", f.dir.filePath("log.txt").toUtf8());
        Window w(f.program());
        QVERIFY(w.start());
        // The catalogue's own MAME: nothing to ask, nothing to say.
        QCOMPARE(w.spy.count(), 1);
        QVERIFY(!w.bar()->isVisible());
        // The executable that built the catalogue is recognised without being run for its version.
        QVERIFY(!TestUtil::readFile(f.dir.filePath("log.txt")).contains("-version"));
        w.form.ComboBox1->setCurrentIndex(1);
        QTRY_VERIFY(w.bar()->isVisible());
        w.form.ComboBox1->setCurrentIndex(2);
        QTRY_COMPARE(w.spy.count(), 3);
        QVERIFY(w.bar()->isVisible());
        const QString missing = QStringLiteral("MAME実行ファイル「%1」が見つかりません。")
                                    .arg(QDir::toNativeSeparators(f.dir.filePath("c/mame")));
        QCOMPARE(w.bar()->label()->text(), missing);
        QCOMPARE(w.status(), missing);
        // The import button stays offered even when the executable is missing.
        QVERIFY(w.bar()->importButton()->isVisible());
        w.form.ComboBox1->setCurrentIndex(0);
        QTRY_COMPARE(w.spy.count(), 4);
        QVERIFY(!w.bar()->isVisible());
        QVERIFY(w.status().isEmpty());
        w.form.close();
    }

    // Without an origin record, the catalogue's own version text decides. A folder with neither
    // gives an unknown origin, reported once in the status bar and never with the bar.
    void catalogueMadeBeforeTheRecord()
    {
        // Its own version text decides.
        Folder f;
        QVERIFY(f.make(1));
        QVERIFY(QFile::remove(QDir(f.program()).filePath(MameOrigin::fileName())));
        qputenv("FAKE_MAME_VERSION", "0.251 (a)");
        {
            Window w(f.program());
            QVERIFY(w.start());
            QTRY_COMPARE(w.spy.count(), 1);
            QCOMPARE(int(w.bar()->lastCheck().verdict), int(MameOrigin::Verdict::Agree));
            QVERIFY(!w.bar()->isVisible());
            QVERIFY(w.status().isEmpty());
            w.form.close();
        }
        // Without one the origin is unknown: said once, and no bar.
        QTemporaryDir old;
        // This folder is made without an import, so it has no origin record.
        QVERIFY(TestUtil::makeProgramFolder(old.path(), {TestUtil::catalogueOf({"a", "b", "c", "d", "e", "f"}), {}}));
        Settings s;
        s.profiles = {{"A", f.a, "", "", true}, {"B", f.b, "", "", true}};
        s.profileNo = 0;
        QVERIFY(SettingsFile::SaveSettings(old.path(), s, TestUtil::catalogueOf({"a"})));
        Window w(old.path());
        QVERIFY(w.start());
        QTRY_COMPARE(w.spy.count(), 1);
        QCOMPARE(w.status(), QStringLiteral("ゲームリストを作成したMAMEのバージョンが不明です。"));
        QVERIFY(!w.bar()->isVisible());
        w.form.ComboBox1->setCurrentIndex(1);
        // The switch runs a second check, which clears the unknown-origin message instead of
        // repeating it.
        QTRY_COMPARE(w.spy.count(), 2);
        QVERIFY(w.status().isEmpty());
        QVERIFY(!w.bar()->isVisible());
        w.form.close();
    }
};

// Builds the application and runs each private slot as a test, calling init before each one.
QTEST_MAIN(TestMameOriginBar)
#include "tst_mameoriginbar.moc"
