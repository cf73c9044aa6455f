/*
 * Tests the ROM audit window and the main-form parts tied to it. Each test builds a program folder
 * holding a catalogue, a ROM table parsed from a generated machine list and zip archives with
 * chosen contents. It then opens the main form through the Window helper and starts audits from
 * buttons or menu actions. The checks cover the set and ROM tables, the filters and scopes, the
 * saved report, cancelling, the info panel, verdicts kept across a restart and an import, and a
 * missing table. Failures go through the audit's fail hook into a list, so tests assert on their
 * texts instead of on message boxes.
 */
#include "Common/RomTable.h"
#include "Common/SignalProgress.h"
#include "Common/TextFile.h"
#include "TestUtil.h"
#include "support/WindowTestUtil.h"
#include "Unit1/Form1.h"
#include "Unit1/GameTableView.h"
#include "unitRomAudit/RomAuditPanel.h"
#include "unitRomAudit/RomFolder.h"
#include "unitRomAudit/frmRomAudit.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using RomAudit::SetVerdict;
using RomFolder::contents;

namespace {

// The three cases beside each other: a good set, a set with one wrong ROM,
// and a clone whose parent is missing (so the parent is not found either).
struct Cases {
    // Each seed gives different 64-byte contents; wrongD uses seed 40, so its CRC differs from
    // d's.
    QByteArray a = contents(1), b = contents(2), c = contents(3), d = contents(4);
    QByteArray wrongD = contents(40);
    QByteArray own = contents(5), shared = contents(6);

    // clonez's shared.bin carries a merge name, so it is expected in the parent. No parentz
    // archive is ever written, which makes parentz not found and clonez's shared ROM missing.
    QList<RomFolder::Machine> machines() const
    {
        return {
            {"badset", "Bad Set", {}, {{"c.bin", c, {}}, {"d.bin", d, {}}}},
            {"clonez", "Clone Set", "parentz", {{"own.bin", own, {}}, {"shared.bin", shared, "shared.bin"}}},
            {"goodset", "Good Set", {}, {{"a.bin", a, {}}, {"b.bin", b, {}}}},
            {"parentz", "Parent Set", {}, {{"shared.bin", shared, {}}}},
        };
    }
};

// A program folder with the catalogue of MACHINES, their ROM table as an
// import writes it, and the ROM folder "roms" holding the archives.
void makeFolder(const QString &dir, const QList<RomFolder::Machine> &machines)
{
    // Four case machines plus six fillers give ten catalogue rows, the count the search-clear
    // check expects.
    QStringList zips;
    for (const RomFolder::Machine &m : machines)
        zips << m.name;
    // A catalogue is at least a few machines long; these have no ROMs of their own.
    for (int i = 0; i < 6; ++i)
        zips << QStringLiteral("zz%1").arg(i);
    // Sorted so the catalogue is in zip-name order.
    zips.sort();
    Catalogue c = TestUtil::catalogueOf(zips);
    // Builds the index that the FindZip calls below depend on.
    c.BuildZipIndex();
    for (const RomFolder::Machine &m : machines) {
        TRecordset &r = c[c.FindZip(m.name)];
        r.DescE = m.description;
        r.DescJ = m.description;
        // A clone is marked as not a master and is tied to its parent by name and by the parent's
        // catalogue index.
        if (!m.cloneOf.isEmpty()) {
            r.Master = false;
            r.CloneOf = m.cloneOf;
            r.MasterID = quint16(c.FindZip(m.cloneOf));
        }
    }
    QVERIFY(TestUtil::makeProgramFolder(dir, {c, {{"roms/", {}}}}));
    // The list is parsed and saved as the ROM table under its standard name, then deleted, so only
    // the table stays in the folder.
    const QString list = QDir(dir).filePath("listxml.saved");
    TestUtil::writeFile(list, RomFolder::listXml(machines));
    QVERIFY(RomTable::save(RomTable::readListXml(list), QDir(dir).filePath(RomTable::fileName())));
    QFile::remove(list);
}

// Returns early when building the folder failed, since a QVERIFY in a helper ends only the helper.
// The three archives are a good set, a set whose d.bin holds the wrong bytes, and a clone holding
// only its own ROM.
void makeCases(const QString &dir, const Cases &k)
{
    makeFolder(dir, k.machines());
    if (QTest::currentTestFailed())
        return;
    const QDir roms(QDir(dir).filePath("roms"));
    QVERIFY(RomFolder::writeZip(roms.filePath("goodset.zip"), {{"a.bin", k.a}, {"b.bin", k.b}}));
    QVERIFY(RomFolder::writeZip(roms.filePath("badset.zip"), {{"c.bin", k.c}, {"d.bin", k.wrongD}}));
    QVERIFY(RomFolder::writeZip(roms.filePath("clonez.zip"), {{"own.bin", k.own}}));
}

// Keeps the main form for a test's length; the destructor closes it, which is what makes a second
// Window act like a restart.
struct Window {
    explicit Window(const QString &dir) : f(dir)
    {
        // A message at the start fails the test with its text instead of waiting for a click.
        WindowTestUtil::onModal([](QWidget *w) {
            if (auto *box = qobject_cast<QMessageBox *>(w))
                qWarning("%s", qPrintable(box->text()));
            w->close();
        });
        f.show();
        ok = f.FormShow();
        audit = f.romAudit();
        // Collects failure texts so tests can compare them.
        audit->fail = [this](const QString &text) { failures << text; };
    }
    ~Window() { f.close(); }
    void select(const QString &zip)
    {
        // Picks the view row of ZIP through the game list, the way a user's click would select it.
        f.ListView1->setCurrentIndex(f.ListView1->model()->index(f.gameList().rowOfZip(zip), 0));
        f.ListView1->setFocus();
    }
    // Starts the window's audit by its button and waits for its end.
    bool run()
    {
        // The spy is made before the click, so a quick finish is not missed.
        QSignalSpy done(audit->job(), &RomAuditJob::finished);
        QTest::mouseClick(audit->btnStart, Qt::LeftButton);
        return done.wait(60000);
    }
    // Points into the last outcome's results, so the pointer lasts only until the next run; it
    // returns nullptr when the set was not audited.
    const RomAudit::SetResult *result(const QString &zip) const
    {
        for (const RomAudit::SetResult &r : audit->job()->last().results) {
            if (r.name == zip)
                return &r;
        }
        return nullptr;
    }
    // The texts of a table's column, row by row.
    static QStringList column(QTableView *view, int c)
    {
        QStringList out;
        for (int r = 0; r < view->model()->rowCount(); ++r)
            out << view->model()->index(r, c).data().toString();
        return out;
    }
    QString title(const QString &zip) const { return f.gameList().title(f.catalogue().FindZip(zip)); }
    // Returns -1 when the set is not in the shown rows, for example when a filter hides it.
    int rowOfSet(const QString &zip) const { return column(audit->lvSets, 0).indexOf(zip); }

    TForm1 f;
    TfrmRomAudit *audit = nullptr;
    bool ok = false;
    QStringList failures;
};

QString verdict(SetVerdict v)
{
    return RomAudit::verdictText(v);
}

} // namespace

class TestFrmRomAudit : public QObject {
    Q_OBJECT

private slots:
    void theThreeCasesShowTheirVerdictsAndTheWrongCrc()
    {
        QTemporaryDir dir;
        const Cases k;
        makeCases(dir.path(), k);
        Window w(dir.path());
        QVERIFY(w.ok);
        // The main menu's command shows the window.
        QVERIFY(w.f.action("actFRomAudit")->isEnabled());
        w.f.action("actFRomAudit")->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(w.audit));
        QCOMPARE(w.audit->windowTitle(), QStringLiteral("ROM監査"));
        // The default scope is index 0, and Cancel is disabled while no audit runs.
        QCOMPARE(w.audit->cmbScope->currentIndex(), 0);
        QVERIFY(!w.audit->btnCancel->isEnabled());
        QVERIFY(w.run());
        QVERIFY(w.failures.isEmpty());
        QVERIFY(w.audit->job()->last().complete);

        QCOMPARE(w.rowOfSet("goodset") >= 0, true);
        const struct {
            const char *zip;
            SetVerdict verdict;
            // Columns 2, 3 and 4 of the set table hold the verdict, the count of good ROMs and the
            // count of bad ROMs.
            int ok, bad;
        } expected[] = {
            {"goodset", SetVerdict::Good, 2, 0},
            {"badset", SetVerdict::Bad, 1, 1},
            {"clonez", SetVerdict::Bad, 1, 1},
            {"parentz", SetVerdict::NotFound, 0, 1},
        };
        for (const auto &e : expected) {
            const int row = w.rowOfSet(e.zip);
            QVERIFY2(row >= 0, e.zip);
            QCOMPARE(Window::column(w.audit->lvSets, 2)[row], verdict(e.verdict));
            QCOMPARE(Window::column(w.audit->lvSets, 3)[row], QString::number(e.ok));
            QCOMPARE(Window::column(w.audit->lvSets, 4)[row], QString::number(e.bad));
        }
        // The title is the list's.
        QCOMPARE(Window::column(w.audit->lvSets, 1)[w.rowOfSet("badset")], w.title("badset"));
        QCOMPARE(w.title("badset"), QStringLiteral("Bad Set"));
        // Only the four machines with ROMs are audited; the fillers have none.
        QVERIFY(w.audit->lblStatus->text().startsWith(QStringLiteral("4 セット")));
        QCOMPARE(w.audit->ProgressBar1->value(), w.audit->ProgressBar1->maximum());

        // Filtered by verdict: the bad sets alone, then the sets not found.
        w.audit->cmbFilter->setCurrentIndex(int(RomAuditReport::Filter::Bad));
        // The filter changes only the shown rows; switching back to All restores every row.
        QCOMPARE(Window::column(w.audit->lvSets, 0), (QStringList{"badset", "clonez"}));
        w.audit->cmbFilter->setCurrentIndex(int(RomAuditReport::Filter::NotFound));
        QCOMPARE(Window::column(w.audit->lvSets, 0), QStringList{"parentz"});
        w.audit->cmbFilter->setCurrentIndex(int(RomAuditReport::Filter::All));

        // The wrong ROM's expected and found CRC.
        w.audit->lvSets->setCurrentIndex(w.audit->lvSets->model()->index(w.rowOfSet("badset"), 0));
        // Selecting a set fills the ROM table, whose column 3 gives the expected and found CRC of
        // a wrong ROM.
        QCOMPARE(Window::column(w.audit->lvRoms, 0), (QStringList{"c.bin", "d.bin"}));
        QCOMPARE(Window::column(w.audit->lvRoms, 1)[0], RomAudit::verdictText(RomAudit::RomVerdict::Ok));
        QCOMPARE(Window::column(w.audit->lvRoms, 1)[1], RomAudit::verdictText(RomAudit::RomVerdict::WrongChecksum));
        QCOMPARE(Window::column(w.audit->lvRoms, 3)[1],
                 "期待 CRC " + RomFolder::crcHex(k.d) + "、検出 CRC " + RomFolder::crcHex(k.wrongD));
        // The clone's shared ROM is missing with its parent.
        w.audit->lvSets->setCurrentIndex(w.audit->lvSets->model()->index(w.rowOfSet("clonez"), 0));
        QCOMPARE(Window::column(w.audit->lvRoms, 1),
                 (QStringList{RomAudit::verdictText(RomAudit::RomVerdict::Ok), RomAudit::verdictText(RomAudit::RomVerdict::NotFound)}));
        // A missing shared ROM is explained by naming the parent it is shared with.
        QCOMPARE(Window::column(w.audit->lvRoms, 3), (QStringList{"", "parentz と共有"}));

        // The list as filtered: only the sets the search leaves.
        w.f.edtSearch->setText("goodset");
        // The search leaves one row, and the Filtered scope's label shows that count.
        QTRY_COMPARE(w.f.gameList().rows().size(), size_t(1));
        w.audit->cmbScope->setCurrentIndex(int(RomAuditReport::Scope::Filtered));
        QVERIFY(w.audit->cmbScope->currentText().contains(QStringLiteral("1 件")));
        QVERIFY(w.run());
        QCOMPARE(Window::column(w.audit->lvSets, 0), QStringList{"goodset"});
        // The selected game.
        w.f.edtSearch->clear();
        // Clearing the search brings back all ten rows.
        QTRY_COMPARE(w.f.gameList().rows().size(), size_t(10));
        w.select("clonez");
        w.audit->cmbScope->setCurrentIndex(int(RomAuditReport::Scope::Selected));
        // The Selected scope's label names the selected zip.
        QCOMPARE(w.audit->cmbScope->currentText(), QStringLiteral("選択中のゲーム（clonez）"));
        QVERIFY(w.run());
        QCOMPARE(Window::column(w.audit->lvSets, 0), QStringList{"clonez"});
    }

    void theSavedTextIsTheShownResults()
    {
        QTemporaryDir dir;
        const Cases k;
        makeCases(dir.path(), k);
        Window w(dir.path());
        QVERIFY(w.ok);
        // Nothing can be saved before a run.
        QVERIFY(!w.audit->btnSave->isEnabled());
        QVERIFY(w.run());
        // The report follows the current filter, so only the bad sets are written.
        w.audit->cmbFilter->setCurrentIndex(int(RomAuditReport::Filter::Bad));
        const QString path = QDir(dir.path()).filePath("report/audit.txt");
        QDir().mkpath(QFileInfo(path).path());
        // Replaces the file dialog with a fixed path.
        w.audit->askSavePath = [&] { return path; };
        QVERIFY(w.audit->btnSave->isEnabled());
        QTest::mouseClick(w.audit->btnSave, Qt::LeftButton);
        const QByteArray bytes = TestUtil::readFile(path);
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QStringList lines = TextFile::readLines(path);
        QVERIFY(lines.value(0).startsWith(QStringLiteral("ROM監査（クイック）")));
        QCOMPARE(lines.value(1), "ROMフォルダ：" + QDir::toNativeSeparators(QDir(dir.path()).filePath("roms")));
        QCOMPARE(lines.value(2), "判定：" + verdict(SetVerdict::Bad));
        const QStringList body = lines.mid(5);
        QCOMPARE(body.size(), 4);
        QCOMPARE(body[0], "badset\tBad Set\t" + verdict(SetVerdict::Bad) + "\t正常 1\t不良 1");
        QCOMPARE(body[1], "\td.bin\t" + RomAudit::verdictText(RomAudit::RomVerdict::WrongChecksum) + "（期待 CRC "
                              + RomFolder::crcHex(k.d) + "、検出 CRC " + RomFolder::crcHex(k.wrongD) + "）");
        QVERIFY(body[2].startsWith("clonez\t"));
        QCOMPARE(body[3], "\tshared.bin\t" + RomAudit::verdictText(RomAudit::RomVerdict::NotFound) + "（parentz と共有）");

        // A file that cannot be written is reported, and the old one stays.
        const QString blocked = QDir(dir.path()).filePath("nofolder/audit.txt");
        // The folder does not exist, so the write fails; the failure text names the path and no
        // file appears.
        w.audit->askSavePath = [&] { return blocked; };
        QTest::mouseClick(w.audit->btnSave, Qt::LeftButton);
        QCOMPARE(w.failures.size(), 1);
        QVERIFY(w.failures[0].contains(QDir::toNativeSeparators(blocked)));
        QVERIFY(!QFileInfo::exists(blocked));
    }

    void cancelStopsTheAuditWhileTheWindowAnswers()
    {
        QTemporaryDir dir;
        QList<RomFolder::Machine> many;
        // 300 one-ROM sets, set000 to set299, with no archives written, give enough work to cancel
        // in the middle.
        for (int i = 0; i < 300; ++i)
            many.push_back({QStringLiteral("set%1").arg(i, 3, 10, QLatin1Char('0')), "Set", {}, {{"x.bin", contents(i), {}}}});
        makeFolder(dir.path(), many);
        Window w(dir.path());
        QVERIFY(w.ok);
        w.audit->show();
        // The worker waits at its first report until the window has taken the click.
        QSemaphore clicked;
        // The handler is connected directly, so it runs on the worker's thread at its first
        // partial report. It sets held and then blocks until the main thread has clicked Cancel,
        // which makes the cancel land while the audit is still running.
        bool held = false;
        connect(w.audit->job()->progress(), &SignalProgress::amountChanged, this, [&](qint64 done, qint64 total) {
            if (!held && done > 0 && done < total) {
                held = true;
                clicked.acquire();
            }
        }, Qt::DirectConnection);
        QSignalSpy done(w.audit->job(), &RomAuditJob::finished);
        QTest::mouseClick(w.audit->btnStart, Qt::LeftButton);
        // Start and Cancel swap their enabled state for the time an audit runs.
        QVERIFY(w.audit->btnCancel->isEnabled());
        QVERIFY(!w.audit->btnStart->isEnabled());
        QTRY_VERIFY(held);
        QTest::mouseClick(w.audit->btnCancel, Qt::LeftButton);
        clicked.release();
        QVERIFY(done.wait(60000));
        const RomAuditJob::Outcome &o = w.audit->job()->last();
        QVERIFY(!o.complete);
        // The cancelled outcome is incomplete and holds fewer than all 300 sets, and the table
        // shows exactly the sets done.
        QVERIFY(o.results.size() < 300);
        QVERIFY(w.audit->lblStatus->text().startsWith(QStringLiteral("キャンセルしました。")));
        QVERIFY(w.audit->btnStart->isEnabled());
        QVERIFY(!w.audit->btnCancel->isEnabled());
        // The sets done are listed.
        QCOMPARE(w.audit->lvSets->model()->rowCount(), int(o.results.size()));
    }

    void theGameListsMenuAuditsTheSelectedGameAtOnce()
    {
        QTemporaryDir dir;
        const Cases k;
        makeCases(dir.path(), k);
        Window w(dir.path());
        QVERIFY(w.ok);
        QAction *a = w.f.action("actRRomAudit");
        // The action sits in the game list's popup menu but not in PopupActionBar4.
        QVERIFY(w.f.PopupActionBar1->actions().contains(a));
        QVERIFY(!w.f.PopupActionBar4->actions().contains(a));
        w.select("badset");
        QTRY_VERIFY(a->isEnabled());
        QLabel *panel = w.f.romAuditPanel();
        // A game with no stored verdict shows the not-audited line.
        QCOMPARE(panel->text(), QStringLiteral("ROM監査: 未監査"));
        QSignalSpy done(w.audit->job(), &RomAuditJob::finished);
        a->trigger();
        QVERIFY(done.wait(60000));
        // It ran without the window, on the selected game alone.
        QVERIFY(!w.audit->isVisible());
        // The action audits only the selected zip and leaves the window hidden.
        QCOMPARE(w.audit->job()->last().names, QStringList{"badset"});
        QCOMPARE(w.audit->job()->last().results.size(), size_t(1));
        // The panel beside the information panel shows the verdict and the bad ROM with its CRCs.
        const QStringList lines = panel->text().split('\n');
        // The panel's first line gives the verdict with its good and bad counts, and each later
        // line gives one bad ROM with its CRCs.
        QVERIFY(lines.value(0).startsWith("ROM監査: " + verdict(SetVerdict::Bad) + "（正常 1、不良 1）"));
        QCOMPARE(lines.value(1), "  d.bin: " + RomAudit::verdictText(RomAudit::RomVerdict::WrongChecksum) + "（期待 CRC "
                                     + RomFolder::crcHex(k.d) + "、検出 CRC " + RomFolder::crcHex(k.wrongD) + "）");
        QVERIFY(panel->isVisible());
        // Another game: its own line; back again: the verdict.
        w.select("goodset");
        // goodset was not audited in this run, so the panel goes back to the not-audited line.
        QTRY_COMPARE(panel->text(), QStringLiteral("ROM監査: 未監査"));
        w.select("badset");
        QTRY_VERIFY(panel->text().startsWith("ROM監査: " + verdict(SetVerdict::Bad)));
        QVERIFY(w.failures.isEmpty());
    }

    void theVerdictsComeBackAfterARestartAndTurnStaleAfterAnImport()
    {
        QTemporaryDir dir;
        Cases k;
        makeCases(dir.path(), k);
        const QString crcs = "（期待 CRC " + RomFolder::crcHex(k.d) + "、検出 CRC " + RomFolder::crcHex(k.wrongD) + "）";
        const QString badLine = "  d.bin: " + RomAudit::verdictText(RomAudit::RomVerdict::WrongChecksum) + crcs;
        {
            Window w(dir.path());
            QVERIFY(w.ok);
            // The run writes the verdict file, which the next Window loads as if after a restart.
            QVERIFY(w.run());
            QVERIFY(QFileInfo::exists(QDir(dir.path()).filePath("kestrelan.audit")));
        }
        {
            Window w(dir.path());
            QVERIFY(w.ok);
            // All four audited sets come back from the file.
            QCOMPARE(w.audit->verdicts().size(), 4);
            w.select("badset");
            QLabel *panel = w.f.romAuditPanel();
            QTRY_VERIFY(panel->text().startsWith("ROM監査: " + verdict(SetVerdict::Bad) + "（正常 1、不良 1）"));
            QVERIFY(panel->toolTip().startsWith(QStringLiteral("クイック ")));
            QCOMPARE(panel->text().split('\n').value(1), badLine);
            w.select("goodset");
            QTRY_VERIFY(panel->text().startsWith("ROM監査: " + verdict(SetVerdict::Good) + "（正常 2、不良 0）"));
            // A good set has no bad ROM lines, so its text is a single line.
            QCOMPARE(panel->text().split('\n').size(), 1);
            w.select("parentz");
            // A set that was not found shows only its verdict, with no counts.
            QTRY_COMPARE(panel->text(), "ROM監査: " + verdict(SetVerdict::NotFound));

            // An import (the tool's, beside the window) of a list in which
            // badset's ROM changed marks its verdict stale, and only its.
            k.d = contents(41);
            QList<RomFolder::Machine> machines = k.machines();
            // (An import refuses a list of next to nothing: machines without ROMs fill it.)
            for (int i = 0; i < 60; ++i)
                machines.push_back({QStringLiteral("zz%1").arg(i, 2, 10, QLatin1Char('0')), "Filler", {}, {}});
            const QString list = QDir(dir.path()).filePath("new.xml");
            TestUtil::writeFile(list, RomFolder::listXml(machines));
            // The import runs the command-line tool on the same folder while this window stays
            // open.
            const TestUtil::ToolRun import = TestUtil::runTool({"--dir", dir.path(), "parse-listxml", list, "--no-softlist"});
            QVERIFY2(import.exitCode == 0, qPrintable(import.err + import.out));
            RomAudit::StoredVerdicts stored;
            QVERIFY(stored.load(QDir(dir.path()).filePath(RomAudit::StoredVerdicts::fileName())));
            QStringList stale;
            for (const QString &name : stored.names()) {
                if (stored.find(name)->stale)
                    stale << name;
            }
            QCOMPARE(stale, QStringList{"badset"});
            // The window running meanwhile shows it at the next selection.
            w.select("badset");
            // A stale verdict puts a notice first and keeps the old bad ROM line under it.
            QTRY_COMPARE(panel->text().split('\n').value(1), QStringLiteral("古い結果です（ゲームリスト更新でROMの情報が変わりました）"));
            QCOMPARE(panel->text().split('\n').value(2), badLine);
            w.select("goodset");
            QTRY_VERIFY(!panel->text().contains(QStringLiteral("古い結果")));
            // An audit of badset makes it fresh again, and keeps the others' verdicts.
            w.select("badset");
            // Auditing badset again clears the stale mark. Its expected CRC is now that of the new
            // d, while the found CRC is still wrongD's.
            QSignalSpy done(w.audit->job(), &RomAuditJob::finished);
            w.f.action("actRRomAudit")->trigger();
            QVERIFY(done.wait(60000));
            QVERIFY(!panel->text().contains(QStringLiteral("古い結果")));
            QCOMPARE(panel->text().split('\n').value(1),
                     "  d.bin: " + RomAudit::verdictText(RomAudit::RomVerdict::WrongChecksum) + "（期待 CRC "
                         + RomFolder::crcHex(k.d) + "、検出 CRC " + RomFolder::crcHex(k.wrongD) + "）");
            QCOMPARE(w.audit->verdicts().size(), 4);
        }
        // A damaged file is reported in the window and shows no verdicts.
        TestUtil::writeFile(QDir(dir.path()).filePath("kestrelan.audit"), "garbage\r\n");
        // A verdict file that cannot be read shows no verdicts, and the audit window's status
        // names the file.
        Window w(dir.path());
        QVERIFY(w.ok);
        w.select("badset");
        QTRY_COMPARE(w.f.romAuditPanel()->text(), QStringLiteral("ROM監査: 未監査"));
        w.audit->show();
        QVERIFY(w.audit->lblStatus->text().contains(QStringLiteral("kestrelan.audit")));
    }

    void aFolderWithoutTheTableSaysWhatToDo()
    {
        QTemporaryDir dir;
        const Cases k;
        makeCases(dir.path(), k);
        // Without the ROM table, a run reports the missing-table message once, lists no sets and
        // leaves Save disabled.
        QVERIFY(QFile::remove(QDir(dir.path()).filePath(RomTable::fileName())));
        Window w(dir.path());
        QVERIFY(w.ok);
        w.audit->show();
        QVERIFY(w.run());
        QCOMPARE(w.failures, QStringList{RomAuditJob::missingTableMessage()});
        QCOMPARE(w.audit->lvSets->model()->rowCount(), 0);
        QVERIFY(!w.audit->btnSave->isEnabled());
    }
};

QTEST_MAIN(TestFrmRomAudit)
#include "tst_frmromaudit.moc"
