/*
 * Checks the functions that turn ROM audit results into text: which sets a scope names, which
 * results a filter keeps and how verdicts are counted, the reason given for one ROM, the lines of
 * a saved report, and the lines and tooltip of the per-set panel. The helpers in the anonymous
 * namespace build catalogue ROM entries, set results and ROM results, so each case spells out only
 * the fields it changes. A RomResult holds a pointer to its RomTable::Rom, so every entry is a
 * local that outlives the results built from it. Expected strings are built from verdictText and
 * filterText, so the tests fix the layout around those labels and not the labels themselves.
 */
#include "Common/TextFile.h"
#include "TestUtil.h"
#include "unitRomAudit/RomAuditReport.h"

#include <QTest>

using RomAudit::RomVerdict;
using RomAudit::SetVerdict;
using RomAuditReport::Filter;

namespace {

// Builds a catalogue ROM entry whose SHA-1 is twenty 0x11 bytes. That is why the expected SHA-1 in
// the reason test is forty '1' digits.
RomTable::Rom rom(const char *name, qint64 size, quint32 crc)
{
    RomTable::Rom r;
    r.name = QString::fromLatin1(name);
    r.size = size;
    r.crc = crc;
    r.sha1 = QByteArray(20, '\x11');
    return r;
}

// A set result with a verdict and its ok and bad counts. Its ROM list starts empty, and tests that
// need ROMs fill it in afterwards.
RomAudit::SetResult set(const char *name, SetVerdict verdict, int ok = 0, int bad = 0)
{
    RomAudit::SetResult s;
    s.name = QString::fromLatin1(name);
    s.verdict = verdict;
    s.ok = ok;
    s.bad = bad;
    return s;
}

// A ROM result that points at a catalogue entry without copying it, so the entry must outlive the
// result. The defaults (size -1, no CRC, empty SHA-1) are what the not-found cases use.
RomAudit::RomResult found(const RomTable::Rom *entry, RomVerdict verdict, qint64 size = -1,
                          std::optional<quint32> crc = std::nullopt, QByteArray sha1 = {})
{
    RomAudit::RomResult r;
    r.rom = entry;
    r.verdict = verdict;
    r.foundSize = size;
    r.foundCrc = crc;
    r.foundSha1 = std::move(sha1);
    return r;
}

// Takes the result by value and returns it with sharedWith set, so it can wrap a found(...) call
// inline.
RomAudit::RomResult shared(RomAudit::RomResult r, const char *with)
{
    r.sharedWith = QString::fromLatin1(with);
    return r;
}

} // namespace

class TestRomAuditReport : public QObject {
    Q_OBJECT

private slots:
    void theScopesNameTheirSets()
    {
        // The catalogue rows are in this order: dkong 0, galaga 1, pacman 2, puckman 3. The row
        // numbers passed below index into it.
        const Catalogue c = TestUtil::catalogueOf({"dkong", "galaga", "pacman", "puckman"});
        using RomAuditReport::Scope;
        // Every set: nothing named, so the audit takes its whole table.
        QCOMPARE(RomAuditReport::scopeSets(Scope::All, c, {0, 1}, 2), QStringList());
        // The list as filtered, in the list's order; a record listed twice once; rows past the catalogue none.
        QCOMPARE(RomAuditReport::scopeSets(Scope::Filtered, c, {3, 0, 3, 9, -1}, 2), (QStringList{"puckman", "dkong"}));
        // An empty filtered list names no set.
        QCOMPARE(RomAuditReport::scopeSets(Scope::Filtered, c, {}, 2), QStringList());
        // Selected ignores the row list and names only the current record. Row 2 is pacman.
        QCOMPARE(RomAuditReport::scopeSets(Scope::Selected, c, {0, 1}, 2), QStringList{"pacman"});
        // With no current record (-1), Selected names nothing.
        QCOMPARE(RomAuditReport::scopeSets(Scope::Selected, c, {0, 1}, -1), QStringList());
    }

    void theFilterKeepsItsVerdicts()
    {
        // Two results are Bad, so the Bad filter and the counts must gather more than one. No
        // filter but All keeps the NoRoms result.
        const std::vector<RomAudit::SetResult> results{set("a", SetVerdict::Good), set("b", SetVerdict::Bad),
                                                       set("c", SetVerdict::NotFound), set("d", SetVerdict::BestAvailable),
                                                       set("e", SetVerdict::Bad), set("f", SetVerdict::NoRoms)};
        // Each filter is paired with the result positions it must return, in result order.
        // Problems gathers Bad and NotFound, but not BestAvailable or NoRoms.
        const struct {
            Filter filter;
            std::vector<int> rows;
        } cases[] = {
            {Filter::All, {0, 1, 2, 3, 4, 5}}, {Filter::Good, {0}},  {Filter::BestAvailable, {3}},
            {Filter::Bad, {1, 4}},          {Filter::NotFound, {2}}, {Filter::Problems, {1, 2, 4}},
        };
        for (const auto &c : cases)
            QCOMPARE(RomAuditReport::filtered(results, c.filter), c.rows);
        // Only Bad has a count of 2, so the third slot belongs to Bad.
        QCOMPARE(RomAuditReport::verdictCounts(results), (std::array<int, 5>{1, 1, 2, 1, 1}));
        // The summary gives the set total, then each verdict's label and count, separated by the
        // ideographic comma.
        QCOMPARE(RomAuditReport::summaryText(results), "6 セット：" + RomAudit::verdictText(SetVerdict::Good) + " 1、"
                     + RomAudit::verdictText(SetVerdict::BestAvailable) + " 1、" + RomAudit::verdictText(SetVerdict::Bad)
                     + " 2、" + RomAudit::verdictText(SetVerdict::NotFound) + " 1、" + RomAudit::verdictText(SetVerdict::NoRoms) + " 1");
        // Sets without ROMs are counted only when there are any.
        QVERIFY(!RomAuditReport::summaryText({results[0]}).contains(RomAudit::verdictText(SetVerdict::NoRoms)));
        // The combo lists one entry per filter, each with a text of its own.
        QStringList texts;
        // Walks every value from 0 to kFilterCount-1. The test therefore treats the filter enum as
        // numbered from zero with no gaps.
        for (int f = 0; f < RomAuditReport::kFilterCount; ++f)
            texts << RomAuditReport::filterText(static_cast<Filter>(f));
        // removeDuplicates returns how many entries it removed, so 0 means every filter text is
        // distinct.
        QCOMPARE(texts.removeDuplicates(), 0);
        QVERIFY(!texts.contains(QString()));
    }

    void aRomsReasonNamesWhatWasExpectedAndFound()
    {
        // The expected CRC starts with a 0 digit, so the expected side also has to show zero
        // padding.
        const RomTable::Rom a = rom("a.bin", 16384, 0x0c8b2c6eu);
        // A disk entry has only a name and a SHA-1, with no size or CRC, so its reason can only
        // compare SHA-1s.
        RomTable::Rom disk;
        disk.name = QStringLiteral("disk");
        disk.disk = true;
        disk.sha1 = QByteArray::fromHex("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
        const QByteArray otherSha = QByteArray::fromHex("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");
        // Each case gives the detail text expected on its own. Ok, plain NotFound and NoGoodDump
        // have none. A wrong length shows only the sizes, and ignores the found CRC. When the CRCs
        // are equal, the SHA-1s are compared, and the expected one is the 0x11 filler.
        const struct {
            const char *what;
            RomAudit::RomResult result;
            QString detail;
        } cases[] = {
            {"ok", found(&a, RomVerdict::Ok, 16384, 0x0c8b2c6eu), {}},
            {"wrong length", found(&a, RomVerdict::WrongLength, 8192, 0x12u), "期待 16384 バイト、検出 8192 バイト"},
            // A CRC of fewer digits keeps its leading zeros, as MAME prints it.
            {"wrong CRC", found(&a, RomVerdict::WrongChecksum, 16384, 0x00abcdefu), "期待 CRC 0c8b2c6e、検出 CRC 00abcdef"},
            {"same CRC, other SHA-1", found(&a, RomVerdict::WrongChecksum, 16384, 0x0c8b2c6eu, otherSha),
             "期待 SHA-1 1111111111111111111111111111111111111111、検出 SHA-1 bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"},
            {"disk with another SHA-1", found(&disk, RomVerdict::WrongChecksum, -1, std::nullopt, otherSha),
             "期待 SHA-1 aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa、検出 SHA-1 bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"},
            {"not found", found(&a, RomVerdict::NotFound), {}},
            {"not found, shared with the parent", shared(found(&a, RomVerdict::NotFound), "puckman"), "puckman と共有"},
            {"no good dump", found(&a, RomVerdict::NoGoodDump), {}},
        };
        for (const auto &c : cases) {
            QCOMPARE(RomAuditReport::detailText(c.result), c.detail);
            const QString verdict = RomAudit::verdictText(c.result.verdict);
            // The reason is the verdict text alone when there is no detail. Otherwise the detail
            // follows it in full-width parentheses.
            QCOMPARE(RomAuditReport::reasonText(c.result),
                     c.detail.isEmpty() ? verdict : verdict + QStringLiteral("（") + c.detail + QStringLiteral("）"));
        }
    }

    // StoredRom keeps its expected size and CRC in its own fields instead of pointing at a
    // catalogue entry, and its detail must read the same as a live result's.
    void aStoredRomsReasonIsTheSame()
    {
        RomAudit::StoredRom r;
        r.name = "d.bin";
        r.expectedSize = 16;
        r.foundSize = 8;
        // 0x0000abcd must print as the eight digits 0000abcd, leading zeros included.
        r.expectedCrc = 0x0000abcdu;
        r.foundCrc = 0xdeadbeefu;
        const struct {
            RomVerdict verdict;
            QString shared;
            QString detail;
        } cases[] = {
            {RomVerdict::WrongLength, {}, "期待 16 バイト、検出 8 バイト"},
            {RomVerdict::WrongChecksum, {}, "期待 CRC 0000abcd、検出 CRC deadbeef"},
            {RomVerdict::NotFound, "neogeo", "neogeo と共有"},
            {RomVerdict::NotFound, {}, {}},
            {RomVerdict::NoGoodDump, {}, {}},
        };
        // One StoredRom is reused. Each case sets only verdict and sharedWith, so the sizes and
        // CRCs are present even for verdicts that do not show them.
        for (const auto &c : cases) {
            r.verdict = c.verdict;
            r.sharedWith = c.shared;
            QCOMPARE(RomAuditReport::detailText(r), c.detail);
        }
        // Equal CRCs (only the SHA-1 differed): the verdict alone.
        r.verdict = RomVerdict::WrongChecksum;
        // With equal CRCs there is nothing to show, so reasonText drops the parentheses.
        r.foundCrc = r.expectedCrc;
        QCOMPARE(RomAuditReport::reasonText(r), RomAudit::verdictText(RomVerdict::WrongChecksum));

        // A stale stored verdict holding one Ok ROM and one WrongChecksum ROM. The panel must list
        // only the second.
        RomAudit::StoredVerdict v;
        v.verdict = SetVerdict::Bad;
        v.ok = 3;
        v.bad = 1;
        v.stale = true;
        v.when = QDateTime(QDate(2026, 12, 16), QTime(6, 0), Qt::UTC);
        RomAudit::StoredRom okBadDump;
        okBadDump.name = "ok.bin";
        okBadDump.verdict = RomVerdict::Ok;
        // Makes the CRCs differ again, so the bad ROM's reason regains its detail.
        r.foundCrc = 0xdeadbeefu;
        v.roms = {okBadDump, r};
        const RomAuditReport::PanelState s = RomAuditReport::panelState(v);
        QVERIFY(s.known && s.stale);
        // Each bad-ROM line is the ROM's name, a colon, a space and its full reason.
        QCOMPARE(s.badRoms, QStringList{"d.bin: " + RomAudit::verdictText(RomVerdict::WrongChecksum) + "（期待 CRC 0000abcd、検出 CRC deadbeef）"});
        // The panel's time is the stored UTC time converted to local time.
        QCOMPARE(s.when, v.when.toLocalTime());
    }

    void theReportListsTheShownSetsAndTheirBadRoms()
    {
        const RomTable::Rom a = rom("a.bin", 16, 0x11111111u);
        const RomTable::Rom b = rom("b.bin", 16, 0x22222222u);
        const RomTable::Rom p = rom("p.bin", 16, 0x33333333u);
        // Three sets: one all good, one with a bad ROM, one not found. The Problems filter keeps
        // only the last two.
        std::vector<RomAudit::SetResult> results{set("goodset", SetVerdict::Good, 2, 0), set("badset", SetVerdict::Bad, 1, 1),
                                                 set("gone", SetVerdict::NotFound, 0, 1)};
        results[0].roms = {found(&a, RomVerdict::Ok, 16, 0x11111111u), found(&b, RomVerdict::Ok, 16, 0x22222222u)};
        results[1].roms = {found(&a, RomVerdict::Ok, 16, 0x11111111u), found(&b, RomVerdict::WrongChecksum, 16, 0xdeadbeefu)};
        results[2].roms = {found(&p, RomVerdict::NotFound)};

        // results is a pointer, so the vector must live as long as the input. shown holds
        // positions into that vector.
        RomAuditReport::ReportInput in;
        in.results = &results;
        in.shown = RomAuditReport::filtered(results, Filter::Problems);
        // The title callback maps a zip name to a title. The bad set's title contains a TAB on
        // purpose.
        in.title = [](const QString &zip) { return zip == "badset" ? QStringLiteral("バッド\tセット") : QStringLiteral("ゲーム"); };
        in.depth = RomAudit::Depth::Full;
        in.when = QDateTime(QDate(2026, 12, 16), QTime(5, 40, 1));
        in.romPaths = {"/r/one", "/r/two"};
        in.filter = Filter::Problems;
        const QStringList lines = RomAuditReport::reportLines(in);
        // The report has five header lines: depth and time, ROM folders joined by '; ', the filter
        // label, the summary of all results (including the hidden good set), and a blank line.
        // Each shown set then gets one tab-separated line, followed by a TAB-indented line for
        // each ROM that is not Ok.
        const QStringList expected{
            "ROM監査（フル）2026-12-16 05:40:01",
            "ROMフォルダ：/r/one; /r/two",
            "判定：" + RomAuditReport::filterText(Filter::Problems),
            RomAuditReport::summaryText(results),
            "",
            // A TAB inside a title cannot split its line.
            "badset\tバッド セット\t" + RomAudit::verdictText(SetVerdict::Bad) + "\t正常 1\t不良 1",
            "\tb.bin\t" + RomAudit::verdictText(RomVerdict::WrongChecksum) + "（期待 CRC 22222222、検出 CRC deadbeef）",
            // A set not found lists no ROMs: all of them are missing.
            "gone\tゲーム\t" + RomAudit::verdictText(SetVerdict::NotFound) + "\t正常 0\t不良 1",
        };
        QCOMPARE(lines, expected);

        // A cancelled audit says so under the heading; a position outside the results is skipped.
        in.complete = false;
        // Position 7 is past the three results and is skipped. Position 0 is the good set, which
        // has no bad ROMs to list.
        in.shown = {0, 7};
        const QStringList cut = RomAuditReport::reportLines(in);
        // The cancellation notice takes the second line, so the folder line and everything after
        // it move down by one.
        QCOMPARE(cut.value(1), QStringLiteral("キャンセルされました：監査の済んだセットだけを示します。"));
        // Seven lines: heading, notice, folders, filter, summary, blank line, and the good set's
        // line.
        QCOMPARE(cut.size(), 7);
        QVERIFY(cut.last().startsWith("goodset\t"));
    }

    void thePanelShowsTheVerdictAndTheFirstBadRoms()
    {
        using RomAuditReport::PanelState;
        // A default PanelState means the set has not been audited.
        QCOMPARE(RomAuditReport::panelLines(PanelState()), QStringList{"ROM監査: 未監査"});
        PanelState running;
        running.running = true;
        QCOMPARE(RomAuditReport::panelLines(running), QStringList{"ROM監査: 監査しています..."});

        const RomTable::Rom entry = rom("x.bin", 16, 0x11111111u);
        // One Ok ROM and six NotFound ROMs give six bad ROMs.
        RomAudit::SetResult r = set("many", SetVerdict::Bad, 1, 6);
        r.roms.push_back(found(&entry, RomVerdict::Ok, 16, 0x11111111u));
        for (int i = 0; i < 6; ++i)
            r.roms.push_back(found(&entry, RomVerdict::NotFound));
        const QDateTime when(QDate(2026, 12, 16), QTime(6, 1));
        PanelState s = RomAuditReport::panelState(r, RomAudit::Depth::Quick, when);
        QCOMPARE(s.badRoms.size(), 6);
        s.stale = true;
        // With a limit of 4: heading, stale line, the first four bad ROMs, then a line counting
        // the remaining 6 - 4 = 2.
        const QStringList lines = RomAuditReport::panelLines(s, 4);
        QCOMPARE(lines.size(), 1 + 1 + 4 + 1);
        // The heading puts the ok and bad counts in full-width parentheses after the verdict.
        QCOMPARE(lines[0], "ROM監査: " + RomAudit::verdictText(SetVerdict::Bad) + "（正常 1、不良 6）");
        QVERIFY(lines[1].startsWith(QStringLiteral("古い結果")));
        QCOMPARE(lines[2], "  x.bin: " + RomAudit::verdictText(RomVerdict::NotFound));
        QCOMPARE(lines.last(), QStringLiteral("  ほか 2 件"));
        // The panel's own: one bad ROM; the tip gives the depth, the time and all of them.
        QCOMPARE(RomAuditReport::panelLines(s).size(), 1 + 1 + 1 + 1);
        // The tooltip's first line is the depth label and the time to the minute. After it come
        // all the bad-ROM lines, with no limit.
        QCOMPARE(RomAuditReport::panelToolTip(s).split('\n'), QStringList{"クイック 2026-12-16 06:01"} + s.badRoms);
        // A running panel has no tooltip.
        QCOMPARE(RomAuditReport::panelToolTip(running), QString());

        // A set not found shows no counts and no ROMs.
        const QStringList gone = RomAuditReport::panelLines(
            RomAuditReport::panelState(set("gone", SetVerdict::NotFound, 0, 6), RomAudit::Depth::Full, when));
        // For NotFound the heading leaves out the counts, even though the set carries ok 0 and bad
        // 6, and no ROM lines follow.
        QCOMPARE(gone, QStringList{"ROM監査: " + RomAudit::verdictText(SetVerdict::NotFound)});
    }
};

QTEST_MAIN(TestRomAuditReport)
#include "tst_romauditreport.moc"
