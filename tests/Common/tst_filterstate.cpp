#include "Common/FilterState.h"
#include "Common/Settings.h"
#include "Common/Vocabulary.h"
#include "TestUtil.h"

#include <QTest>

namespace {

using Kind = FilterState::Kind;
using Choice = FilterState::Choice;

// Two makers, two years, one CPU and one sound, plus a version.ini whose FOLDER_SETTINGS and
// ROOT_FOLDER sections yield no entries, so the Version list is the heading plus 0.01 and 0.02.
FilterState filled()
{
    Catalogue c;
    c.makers = QStringList{"Namco", "Sega"};
    c.years = QStringList{"1980", "1981"};
    c.cpus = QStringList{"Zilog Z80"};
    c.sounds = QStringList{"Namco"};
    VersionTable v = parseVersionIni({"[FOLDER_SETTINGS]", "", "[ROOT_FOLDER]", "", "[0.01]", "pacman", "[0.02]", "dkong"});
    FilterState f;
    f.setEntries(c, v);
    return f;
}

} // namespace

// Lets Choice be a QTest data column in choosingAValue_data.
Q_DECLARE_METATYPE(FilterState::Choice)

class TestFilterState : public QObject {
    Q_OBJECT

private slots:
    void entriesBeginWithTheirFirstEntry()
    {
        const FilterState f = filled();
        // The heading comes first, then the catalogue's names in the order given.
        QCOMPARE(f.entries(FilterState::Maker), (QStringList{QStringLiteral("(製造元)"), "Namco", "Sega"}));
        QCOMPARE(f.entries(FilterState::Year).first(), QStringLiteral("(年代)"));
        QCOMPARE(f.entries(FilterState::Cpu).first(), QStringLiteral("(CPU)"));
        QCOMPARE(f.entries(FilterState::Sound).first(), QStringLiteral("(音源)"));
        // The Etc list has a fixed length that does not depend on the catalogue.
        QCOMPARE(f.entries(FilterState::Etc).size(), kEtcEntries);
        QCOMPARE(f.entries(FilterState::Version).size(), 3);
        // Every kind starts on its heading, index 0.
        for (int k = 0; k < FilterState::KindCount; ++k)
            QCOMPARE(f.current(Kind(k)), 0);
    }

    // Choosing the applied value again with an empty search box does nothing (the
    // property filter beeps); another value, or any value while a search is
    // typed, rebuilds.
    void choosingAValue_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("applied");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<bool>("searchEmpty");
        QTest::addColumn<FilterState::Choice>("expected");
        QTest::newRow("maker again") << int(FilterState::Maker) << 1 << 1 << true << Choice::Nothing;
        QTest::newRow("maker other") << int(FilterState::Maker) << 1 << 2 << true << Choice::Rebuild;
        QTest::newRow("maker again, searching") << int(FilterState::Maker) << 1 << 1 << false << Choice::Rebuild;
        // The heading counts as applied without any markApplied, so choosing it again with an
        // empty search does nothing.
        QTest::newRow("first entry again") << int(FilterState::Year) << 0 << 0 << true << Choice::Nothing;
        QTest::newRow("etc again") << int(FilterState::Etc) << 3 << 3 << true << Choice::Beep;
        QTest::newRow("etc other") << int(FilterState::Etc) << 3 << 0 << true << Choice::Rebuild;
        QTest::newRow("version again") << int(FilterState::Version) << 2 << 2 << true << Choice::Nothing;
        QTest::newRow("version other") << int(FilterState::Version) << 2 << 1 << true << Choice::Rebuild;
    }
    void choosingAValue()
    {
        QFETCH(int, kind);
        QFETCH(int, applied);
        QFETCH(int, chosen);
        QFETCH(bool, searchEmpty);
        QFETCH(FilterState::Choice, expected);
        FilterState f = filled();
        // setCurrent alone does not make a value applied; markApplied records the current one as
        // applied.
        f.setCurrent(Kind(kind), applied);
        f.markApplied(Kind(kind));
        QCOMPARE(f.choose(Kind(kind), chosen, searchEmpty), expected);
        // The chosen index becomes current whatever the Choice, even Nothing or Beep.
        QCOMPARE(f.current(Kind(kind)), chosen);
    }

    void aValueCountsAsAppliedOnlyWhenMarked()
    {
        FilterState f = filled();
        QCOMPARE(f.choose(FilterState::Maker, 2, true), Choice::Rebuild);
        // Not marked (the rebuild did not happen): the same choice rebuilds again.
        QCOMPARE(f.choose(FilterState::Maker, 2, true), Choice::Rebuild);
        f.markApplied(FilterState::Maker);
        QCOMPARE(f.choose(FilterState::Maker, 2, true), Choice::Nothing);
        // After reset Maker is back on the heading, and the heading counts as applied again.
        f.reset();
        QCOMPARE(f.current(FilterState::Maker), 0);
        QCOMPARE(f.choose(FilterState::Maker, 0, true), Choice::Nothing);
    }

    void settingsRoundTrip()
    {
        FilterState f = filled();
        Settings s;
        s.searchMaker = QString("sega");   // another case
        s.searchYear = QString("1999");    // no such entry: first entry
        s.searchVersion = QString("0.01");
        s.searchEtc = 99;                  // out of range: first entry
        f.restore(s);
        // "sega" matches "Sega" at index 2: heading 0, Namco 1, Sega 2.
        QCOMPARE(f.current(FilterState::Maker), 2);
        QCOMPARE(f.current(FilterState::Year), 0);
        // The Version index is found through its text, because the list order is not that of the
        // ini file.
        QCOMPARE(f.entries(FilterState::Version).value(f.current(FilterState::Version)), QString("0.01"));
        QCOMPARE(f.current(FilterState::Etc), 0);
        // Restored values are applied.
        QCOMPARE(f.choose(FilterState::Maker, 2, true), Choice::Nothing);

        Settings out;
        f.store(out);
        // The entry's own spelling "Sega" is stored, not the "sega" that was restored.
        QCOMPARE(out.searchMaker, std::optional<QString>("Sega"));
        // A kind on its heading is stored as no value.
        QCOMPARE(out.searchYear, std::nullopt);
        QCOMPARE(out.searchVersion, std::optional<QString>("0.01"));
        QCOMPARE(out.searchEtc, 0);

        // The property filter keeps the applied entry, not merely the chosen one.
        f.setCurrent(FilterState::Etc, 4);
        f.markApplied(FilterState::Etc);
        // Index 5 is chosen but not applied, so store keeps 4.
        f.setCurrent(FilterState::Etc, 5);
        f.store(out);
        QCOMPARE(out.searchEtc, 4);
    }

    void savedQueryFollowsTheSettings()
    {
        FilterState f = filled();
        Settings s;
        s.searchWord = "pac";
        s.searchMode = 9; // not a mode: all
        // The lower-case CPU text is resolved to the catalogue's "Zilog Z80".
        s.searchCpu = QString("zilog z80");
        s.hideGambling = true;
        f.restore(s);
        const ListQuery q = f.savedQuery(s);
        QCOMPARE(q.search, QString("pac"));
        QCOMPARE(q.searchMode, 0);
        QCOMPARE(q.cpu, QString("Zilog Z80"));
        // A kind left unset in the Settings gives an empty filter text.
        QVERIFY(q.maker.isEmpty());
        QVERIFY(q.hideGambling && !q.hideMechanical && !q.hideMess);
    }

    // A version.ini with an empty section name: nothing stored picks nothing.
    void anEmptyVersionNameIsNotChosenByDefault()
    {
        Catalogue c;
        FilterState f;
        f.setEntries(c, parseVersionIni({"[FOLDER_SETTINGS]", "", "[ROOT_FOLDER]", "", "[]", "pacman", "[0.02]", "dkong"}));
        // The empty-named section still makes an entry: heading, the empty name and 0.02.
        QCOMPARE(f.entries(FilterState::Version).size(), 3);
        Settings s;
        f.restore(s);
        QCOMPARE(f.current(FilterState::Version), 0);
        QCOMPARE(f.savedQuery(s).version, 0);
    }
};

// QTEST_MAIN creates an application object before running the slots, unlike the GUI-less mains of
// the other test files.
QTEST_MAIN(TestFilterState)
#include "tst_filterstate.moc"
