/*
 * Checks Vocabulary's parsers and fixed tables: version.ini into a VersionTable of section names
 * and zip lists, mess.flt into a MessFilter, the gambling source prefixes, and the etc filters'
 * captions, icons and predicates.
 */
#include "Common/Vocabulary.h"
#include "TestUtil.h"

#include <QTemporaryDir>
#include <QTest>

class TestVocabulary : public QObject {
    Q_OBJECT

private slots:
    void readsVersionIni()
    {
        QTemporaryDir tmp;
        // After the mark, the settings and root sections are skipped; the header ".37b5" comes out
        // as "0.37b5", "[ 0.01 ]" keeps its inner spaces, and "  galaga  " is trimmed.
        TestUtil::writeFile(tmp.filePath("folders/version.ini"),
                            "\xEF\xBB\xBF[FOLDER_SETTINGS]\r\nRootFolderIcon golden\r\n   \r\nSubFolderIcon x\r\n\r\n"
                            "[ROOT_FOLDER]\r\n[.37b5]\r\n\r\n"
                            "[.37b5]\r\npacman\r\n  galaga  \r\n\r\n[0.264]\r\nnewgame\r\n[ 0.01 ]\r\n");
        const VersionTable t = ReadVersionIni(tmp.filePath("folders"));
        QCOMPARE(t.names, (QStringList{"0.37b5", "0.264", " 0.01 "}));
        QCOMPARE(t.zips[0], (QStringList{"pacman", "galaga"}));
        QCOMPARE(t.zips[1], QStringList{"newgame"});
        QVERIFY(t.zips[2].isEmpty());
        // A folder without version.ini gives an empty table.
        QCOMPARE(ReadVersionIni(tmp.filePath("nowhere")).names, QStringList{});
    }

    void versionComboListsTheLastSectionFirst()
    {
        const VersionTable t = parseVersionIni({"[FOLDER_SETTINGS]", "", "[ROOT_FOLDER]", "", "[0.01]", "a", "[0.02]",
                                                "b", "[0.03]", "c"});
        // Entry 0 is a placeholder, then the names run from the last section to the first.
        QCOMPARE(t.comboItems(), (QStringList{QStringLiteral("(バージョン)"), "0.03", "0.02", "0.01"}));
        // With three names, combo entry 1 maps to table index 2 and entry 3 maps to index 0; the
        // placeholder and any entry past the end give -1.
        QCOMPARE(t.tableIndexForCombo(1), 2);
        QCOMPARE(t.tableIndexForCombo(3), 0);
        QCOMPARE(t.tableIndexForCombo(0), -1);
        QCOMPARE(t.tableIndexForCombo(4), -1);
    }

    void versionIniEdgeCases()
    {
        // Without the settings section, the first line is skipped: its header is lost.
        VersionTable t = parseVersionIni({"[0.01]", "a", "[0.02]", "b"});
        QCOMPARE(t.names, QStringList{"0.02"});
        QCOMPARE(t.zips[0], QStringList{"b"});
        // Ending inside the first skipped section gives no versions.
        t = parseVersionIni({"[FOLDER_SETTINGS]", "x", "[0.01]", "a"});
        QVERIFY(t.names.isEmpty());
        // Lines before the first header are ignored.
        t = parseVersionIni({"[FOLDER_SETTINGS]", "", "stray", "[0.1]", "z"});
        QCOMPARE(t.names, QStringList{"0.1"});
        QCOMPARE(t.zips[0], QStringList{"z"});
    }

    void readsMessFilter()
    {
        QTemporaryDir tmp;
        MessFilter m;
        // A missing mess.flt leaves the filter unloaded.
        QVERIFY(!m.ReadMessFilter(tmp.path()));
        QVERIFY(!m.loaded());
        TestUtil::writeFile(tmp.filePath("mess.flt"),
                            "\xEF\xBB\xBF// comment nes.cpp\r\nnes.cpp\r\n.cpp\r\nx.cpp trailing\r\nreadme\r\n a.cpp\r\n");
        QVERIFY(m.ReadMessFilter(tmp.path()));
        // The // comment line, ".cpp" alone and "readme" are dropped, while "x.cpp trailing" and "
        // a.cpp" are kept exactly as written.
        QCOMPARE(m.sources(), (QStringList{"nes.cpp", "x.cpp trailing", " a.cpp"}));
        // Matching ignores case.
        QVERIFY(m.isMess("NES.cpp"));
        // The stored entry keeps its leading space, so "a.cpp" does not match " a.cpp".
        QVERIFY(!m.isMess("a.cpp"));
        QVERIFY(!m.isMess(".cpp"));
        QFile::remove(tmp.filePath("mess.flt"));
        QVERIFY(!m.ReadMessFilter(tmp.path()));
        // A failed reload also clears the sources loaded before it.
        QVERIFY(!m.isMess("nes.cpp"));
    }

    void recognisesGamblingSources_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("gambling");
        // "poker" counts anywhere in the name but only in lower case; prefixes count only at the
        // start of the name and also only in lower case.
        QTest::newRow("poker anywhere") << "videopoker.cpp" << true;
        QTest::newRow("Poker capital") << "videoPoker.cpp" << false;
        QTest::newRow("mpu4 prefix") << "mpu4vid.cpp" << true;
        QTest::newRow("mpu4 inside") << "xmpu4.cpp" << false;
        QTest::newRow("coinmst last prefix") << "coinmstr.cpp" << true;
        QTest::newRow("prefix capital") << "MPU4.cpp" << false;
        QTest::newRow("ordinary") << "pacman.cpp" << false;
    }
    void recognisesGamblingSources()
    {
        QFETCH(QString, source);
        QFETCH(bool, gambling);
        QCOMPARE(IsGambling(source), gambling);
    }

    void gamblingPrefixesAreSortedAndUnique()
    {
        const QStringList &p = gamblingPrefixes();
        // The list must hold exactly 42 prefixes, already sorted, with no duplicates such as a
        // second "procon".
        QCOMPARE(p.size(), 42);
        QStringList sorted = p;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(p, sorted);
        QCOMPARE(p.count("procon"), 1);
    }

    void etcFiltersTestTheirProperty()
    {
        const auto &f = etcFilters();
        QCOMPARE(QString::fromUtf8(f[0].caption), QStringLiteral("(フィルタ)"));
        QCOMPARE(QString::fromUtf8(f[13].caption), QStringLiteral("サンプル不明"));
        QCOMPARE(f[7].icon, 30);
        QCOMPARE(f[15].icon, 19);

        TRecordset r = TestUtil::record("x");
        r.Master = true; r.Status = false; r.CHD = "disk"; r.Vector = true; r.LightGun = false; r.LD = true;
        r.Vertical = true; r.Analog = false; r.SampleOf = "x"; r.Sample = false; r.ROM = true;
        // Expected acceptance for this record, filter by filter, in table order.
        const bool expected[16] = {true, true, false, false, true, true, true, false,
                                   true, true, false, false, true, true, true, false};
        for (int i = 0; i < 16; ++i)
            QVERIFY2(f[size_t(i)].accepts(r) == expected[i], f[size_t(i)].caption);
        // With samples present, filter 13 now rejects the record while filter 12 still accepts it.
        r.Sample = true;
        QVERIFY(!f[13].accepts(r));
        QVERIFY(f[12].accepts(r));
    }
};

QTEST_GUILESS_MAIN(TestVocabulary)
#include "tst_vocabulary.moc"
