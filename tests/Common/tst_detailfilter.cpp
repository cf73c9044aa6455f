/*
 * Tests the per-machine table of players, coins and controls, its file and its import from MAME's
 * -listxml output, the catver.ini and category.ini readers, the parsing of year fields, and the
 * detail filter that combines players, buttons, control kind, year bounds and category with the
 * list's own search and year filter. Most tests create a fixture folder with
 * InputsFixture::makeFolder, start a Library on it, and rebuild its GameList with a ListQuery
 * whose detail part comes from a DetailFilterState. Filtered results are compared as sorted
 * strings of zip names, built by zipsOf, setOf and joined, so row order and repeats do not matter.
 * Warnings and descriptions are compared as exact user-facing strings.
 */
#include "Common/Categories.h"
#include "Common/DetailFilter.h"
#include "Common/HideSubsets.h"
#include "Common/Library.h"
#include "Common/Vocabulary.h"
#include "Common/MachineInputs.h"
#include "Common/Settings.h"
#include "Common/TextFile.h"
#include "Common/InputsFixture.h"
#include "TestUtil.h"
#include "Unit2/ImportRun.h"
#include "Unit2/ListXmlParser.h"

#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

// List rows are catalogue indexes; each maps to its zip name, and the set drops repeats and order.
QSet<QString> zipsOf(const Library &lib, const std::vector<int> &rows)
{
    QSet<QString> out;
    for (int i : rows)
        out.insert(lib.catalogue[i].ZipName);
    return out;
}

// SkipEmptyParts makes an empty expectation give an empty set, which the rows that expect no
// machine need.
QSet<QString> setOf(const QString &spaced)
{
    QSet<QString> out;
    for (const QString &z : spaced.split(u' ', Qt::SkipEmptyParts))
        out.insert(z);
    return out;
}

// Sorting before joining makes two equal sets print the same, and a failing QCOMPARE shows both as
// readable text.
QString joined(const QSet<QString> &s)
{
    QStringList l(s.begin(), s.end());
    l.sort();
    return l.join(u' ');
}

} // namespace

class TestDetailFilter : public QObject {
    Q_OBJECT

private slots:
    // Each row names a fixture machine and what its inputs entry holds: players, coins, the
    // service and tilt flags, the count of controls, the count from MachineInputs::buttons and the
    // text of describe. The mahjong, hanafuda and gambling rows give zero buttons, and with no
    // buttons the first line of the description leaves the button part out.
    void importKeepsInputsAndControls_data()
    {
        QTest::addColumn<QString>("zip");
        QTest::addColumn<int>("players");
        QTest::addColumn<int>("coins");
        QTest::addColumn<bool>("service");
        QTest::addColumn<bool>("tilt");
        QTest::addColumn<int>("controls");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QString>("described");
        QTest::newRow("two players") << "fighter" << 2 << 2 << true << false << 2 << 6
                                     << "2人 / 6ボタン / コイン2\n8方向ジョイスティック×2";
        QTest::newRow("several kinds") << "golf" << 1 << 1 << true << true << 2 << 3
                                       << "1人 / 3ボタン / コイン1\nトラックボール\nダイヤル";
        QTest::newRow("exact attribute names") << "dual" << 1 << 1 << false << false << 1 << 4
                                               << "1人 / 4ボタン / コイン1\nダブルジョイスティック";
        QTest::newRow("mahjong keys are no buttons") << "mj" << 2 << 1 << false << false << 2 << 0
                                                     << "2人 / コイン1\n麻雀パネル（19キー）×2";
        QTest::newRow("hanafuda") << "hanafuda" << 1 << 1 << false << false << 1 << 0
                                  << "1人 / コイン1\n花札パネル（14キー）";
        QTest::newRow("gambling") << "slot" << 1 << 1 << true << false << 1 << 0
                                  << "1人 / コイン1\nギャンブルパネル（8キー）";
        QTest::newRow("2-way up and down") << "pong2" << 2 << 1 << false << false << 2 << 1
                                           << "2人 / 1ボタン / コイン1\nパドル\n上下2方向ジョイスティック";
        QTest::newRow("no players") << "nothing" << 0 << 0 << false << false << 0 << 0 << "0人";
    }
    void importKeepsInputsAndControls()
    {
        QFETCH(QString, zip);
        QFETCH(int, players);
        QFETCH(int, coins);
        QFETCH(bool, service);
        QFETCH(bool, tilt);
        QFETCH(int, controls);
        QFETCH(int, buttons);
        QFETCH(QString, described);
        QTemporaryDir dir;
        QVERIFY(InputsFixture::makeFolder(dir.path(), false));
        // The file written by makeFolder is loaded directly, without starting a Library.
        const std::optional<MachineInputs::Table> t = MachineInputs::load(QDir(dir.path()).filePath("kestrelan.inputs"));
        QVERIFY(t);
        // The build text keeps its trailing space as stored, catalogueSize is 14 against the
        // fixture, and nocontrol has no entry at all.
        QCOMPARE(t->build, QStringLiteral("0.251 "));
        QCOMPARE(t->catalogueSize, 14);
        QVERIFY(!t->find("nocontrol"));
        const MachineInputs::Machine *m = t->find(zip);
        QVERIFY(m);
        QCOMPARE(m->players, players);
        QCOMPARE(m->coins, coins);
        QCOMPARE(m->service, service);
        QCOMPARE(m->tilt, tilt);
        QCOMPARE(int(m->controls.size()), controls);
        QCOMPARE(MachineInputs::buttons(*m), buttons);
        QCOMPARE(MachineInputs::describe(*m), described);
        // For dual the first control's reqButtons and both of its ways fields are checked
        // directly, beyond what describe shows.
        if (zip == QLatin1String("dual")) {
            QCOMPARE(m->controls[0].reqButtons, 2);
            QCOMPARE(m->controls[0].ways, QStringLiteral("8"));
            QCOMPARE(m->controls[0].ways2, QStringLiteral("8"));
        }
    }

    // The window's import follows MAME's output while it is written, in pieces.
    void importRunWritesTheControlsFile()
    {
        QTemporaryDir dir;
        const QString list = dir.filePath("fixture.xml");
        TestUtil::writeFile(list, InputsFixture::listXml());
        // The environment variables are set only around ImportRun::run and unset before any check,
        // so a failing check cannot leave them set for later tests.
        qputenv("FAKE_MAME_XML", list.toUtf8());
        qputenv("FAKE_MAME_PIECES", "1");
        ImportRun::Options o;
        o.mameExe = FAKE_MAME;
        o.programDir = dir.filePath("program");
        o.softlist = false;
        o.previousMachines = 14;
        const ImportRun::Outcome out = ImportRun::run(o, nullptr);
        qunsetenv("FAKE_MAME_PIECES");
        qunsetenv("FAKE_MAME_XML");
        // On failure QVERIFY2 prints the run's messages, joined by newlines.
        QVERIFY2(out.ok, qPrintable(out.messages.join('\n')));
        const auto t = MachineInputs::load(dir.filePath("program/kestrelan.inputs"));
        QVERIFY(t);
        // The file lands under programDir; 13 machines, quad's four controls and golf's second
        // control with three buttons show that every machine and control of the fixture came
        // through.
        QCOMPARE(t->size(), 13);
        QCOMPARE(t->find("quad")->controls.size(), size_t(4));
        QCOMPARE(t->find("golf")->controls[1].buttons, 3);
    }

    void readingInTwoPartsKeepsEveryMachine()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("list.xml");
        TestUtil::writeFile(path, InputsFixture::listXml());
        // The last argument is -1 for one read and 0 for the other; by the test's name the second
        // reads the file in two parts, and every zip of the whole read must be found there with an
        // equal Machine.
        const ListXmlParser::Result whole = ListXmlParser::parse(path, nullptr, -1);
        const ListXmlParser::Result parts = ListXmlParser::parse(path, nullptr, 0);
        QCOMPARE(whole.inputs.size(), 13);
        QCOMPARE(parts.inputs.size(), whole.inputs.size());
        for (const QString &zip : whole.inputs.zips()) {
            QVERIFY2(parts.inputs.find(zip), qPrintable(zip));
            QVERIFY(*parts.inputs.find(zip) == *whole.inputs.find(zip));
        }
    }

    void realMameListsItsControls()
    {
        // The test runs the installed MAME's -listxml for six machines and is skipped when that
        // executable is absent; it waits up to 120000 ms, two minutes, for the output.
        if (!QFileInfo::exists("/usr/games/mame"))
            QSKIP("Debian's MAME is not installed");
        QTemporaryDir dir;
        const QString path = dir.filePath("list.xml");
        QProcess mame;
        mame.setStandardOutputFile(path);
        mame.start("/usr/games/mame", {"-listxml", "sf2", "sf2ce", "pacman", "mjkjidai", "arkanoid", "cobram3"});
        QVERIFY(mame.waitForFinished(120000));
        const ListXmlParser::Result r = ListXmlParser::parse(path, nullptr, -1);
        const MachineInputs::Machine *sf2 = r.inputs.find("sf2");
        QVERIFY(sf2);
        QCOMPARE(sf2->players, 2);
        QCOMPARE(MachineInputs::buttons(*sf2), 6);
        // controlBits has one bit per control kind, numbered by controlKindOf; masking with the
        // joy8 bit alone makes other kinds sf2 may have irrelevant.
        QCOMPARE(DetailFilter::controlBits(*sf2) & (1u << DetailFilter::controlKindOf("joy8")), 1u << DetailFilter::controlKindOf("joy8"));
        const MachineInputs::Machine *pacman = r.inputs.find("pacman");
        QVERIFY(pacman);
        QVERIFY(DetailFilter::controlBits(*pacman) & (1u << DetailFilter::controlKindOf("joy4")));
        const MachineInputs::Machine *mj = r.inputs.find("mjkjidai");
        QVERIFY(mj);
        QVERIFY(DetailFilter::controlBits(*mj) & (1u << DetailFilter::controlKindOf("mahjong")));
        QCOMPARE(MachineInputs::buttons(*mj), 0);
        const MachineInputs::Machine *ark = r.inputs.find("arkanoid");
        QVERIFY(ark);
        // arkanoid's spinner must still set the dial bit.
        QVERIFY(DetailFilter::controlBits(*ark) & (1u << DetailFilter::controlKindOf("dial"))); // MAME lists its spinner as a dial
    }

    void inputsFileRoundTrip()
    {
        QTemporaryDir dir;
        // A table with two machines, the second left default, is saved and loaded; every field
        // must come back equal except where the file's separators are involved.
        MachineInputs::Table t;
        t.build = "0.251 (x)";
        t.catalogueSize = 3;
        MachineInputs::Machine m;
        m.players = 2;
        m.coins = 1;
        m.tilt = true;
        // A comma or TAB in a value cannot split the file's fields.
        m.controls.push_back({"joy", 1, 6, 0, "5 (half8)", "", ""});
        m.controls.push_back({"odd,type\t", 2, 0, 1, "", "4", "vertical2"});
        t.insert("a", m);
        t.insert("b", MachineInputs::Machine());
        const QString path = dir.filePath("kestrelan.inputs");
        QVERIFY(MachineInputs::save(path, t));
        const auto back = MachineInputs::load(path);
        QVERIFY(back);
        QCOMPARE(back->build, t.build);
        QCOMPARE(back->catalogueSize, 3);
        QCOMPARE(back->zips(), QStringList({"a", "b"}));
        // The comma and the TAB in the type come back as spaces, "odd,type\t" as "odd type ",
        // which keeps the record's fields apart.
        QCOMPARE(back->find("a")->controls[1].type, QStringLiteral("odd type "));
        QCOMPARE(back->find("a")->controls[0], m.controls[0]);
        QCOMPARE(back->find("a")->controls[1].ways3, QStringLiteral("vertical2"));
        // A default Machine returns unchanged, and loading a path that does not exist gives an
        // empty optional rather than throwing.
        QVERIFY(*back->find("b") == MachineInputs::Machine());
        QVERIFY(!MachineInputs::load(dir.filePath("missing")));
    }

    void damagedInputsFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // head is a valid first line: file name, format 1, build and catalogue size,
        // TAB-separated. After it a machine line is a zip and four numbers, then controls of seven
        // comma-separated fields; each row breaks one of these.
        const QByteArray head = "kestrelan.inputs\t1\t0.251\t3\r\n";
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("another file") << QByteArray("[Category]\r\nsf2=Fighter\r\n");
        QTest::newRow("newer format") << QByteArray("kestrelan.inputs\t2\t0.251\t3\r\n");
        QTest::newRow("size not a number") << QByteArray("kestrelan.inputs\t1\t0.251\tx\r\n");
        QTest::newRow("players not a number") << head + "a\tx\t1\t0\t0\r\n";
        QTest::newRow("negative players") << head + "a\t-2\t1\t0\t0\r\n";
        QTest::newRow("fields missing") << head + "a\t2\t1\r\n";
        QTest::newRow("control cut short") << head + "a\t2\t1\t0\t0\tjoy,1,6\r\n";
        QTest::newRow("control without type") << head + "a\t2\t1\t0\t0\t,1,6,0,8,,\r\n";
        QTest::newRow("buttons not a number") << head + "a\t2\t1\t0\t0\tjoy,1,six,0,8,,\r\n";
    }
    void damagedInputsFilesAreRefused()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath("kestrelan.inputs");
        TestUtil::writeFile(path, bytes);
        // Every row must throw TextFile::ReadError; an empty file is refused this way, unlike a
        // missing file, which load reports as an empty optional.
        QVERIFY_THROWS_EXCEPTION(TextFile::ReadError, MachineInputs::load(path));
    }

    // The start goes on without the controls: reported when the file is
    // damaged or belongs to another catalogue, only noted when it is missing.
    void startReportsDamagedOrStaleInputs_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // empty: no file
        QTest::addColumn<QString>("warning");
        QTest::addColumn<bool>("hasInputs");
        QTest::newRow("missing") << QByteArray() << QString() << false;
        // The build "0.251 " and size 14 match the fixture, so the stale rows change only one of
        // them; the damaged row's second line has a players field that is no number and too few
        // fields, and the warning names that line. "keep" leaves the fixture's own file.
        QTest::newRow("damaged") << QByteArray("kestrelan.inputs\t1\t0.251 \t14\r\nfighter\tz\r\n")
                                 << "kestrelan.inputs: 2 行目が壊れています。\r\n次のゲームリスト更新で作り直されます。" << false;
        QTest::newRow("other build") << QByteArray("kestrelan.inputs\t1\t0.250 \t14\r\n")
                                     << "kestrelan.inputs: 今のゲームリストのものではありません。\r\n次のゲームリスト更新で作り直されます。"
                                     << false;
        QTest::newRow("other size") << QByteArray("kestrelan.inputs\t1\t0.251 \t15\r\n")
                                    << "kestrelan.inputs: 今のゲームリストのものではありません。\r\n次のゲームリスト更新で作り直されます。"
                                    << false;
        QTest::newRow("as written") << QByteArray("keep") << QString() << true;
    }
    void startReportsDamagedOrStaleInputs()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, warning);
        QFETCH(bool, hasInputs);
        QTemporaryDir dir;
        QVERIFY(InputsFixture::makeFolder(dir.path()));
        const QString path = dir.filePath("kestrelan.inputs");
        // Empty bytes remove the file, "keep" leaves the one makeFolder wrote, and any other bytes
        // replace it.
        if (bytes.isEmpty())
            QVERIFY(QFile::remove(path));
        else if (bytes != "keep")
            TestUtil::writeFile(path, bytes);
        Library lib(dir.path());
        Settings s;
        const Library::Report r = lib.start(s);
        // Start succeeds in every row: a missing, damaged or stale inputs file gives at most a
        // warning, and hasInputs is true only when the file is left as written.
        QVERIFY(r.ok());
        QCOMPARE(r.warnings, warning.isEmpty() ? QStringList() : QStringList{warning});
        QCOMPARE(lib.details.hasInputs(), hasInputs);
        // The list is whole either way, and the categories are there.
        QCOMPARE(int(lib.list.rebuild(ListQuery()).size()), 14);
        QCOMPARE(lib.details.categoryOf(lib.catalogue.FindZip(u"fighter")), QStringLiteral("Fighter / Versus"));
    }

    void categoriesFromBothFiles()
    {
        Categories c;
        QStringList warnings;
        // catver.ini is added before category.ini; both must read without warnings.
        c.addCatver(TextFile::splitLines(QString::fromUtf8(InputsFixture::catverIni())), warnings);
        c.addCategoryIni(TextFile::splitLines(QString::fromUtf8(InputsFixture::categoryIni())), warnings);
        QCOMPARE(warnings, QStringList());
        QCOMPARE(c.of("fighteru"), QStringLiteral("Fighter / Versus"));
        QCOMPARE(c.of("mj"), QStringLiteral("Tabletop / Mahjong"));
        QCOMPARE(c.of("shooter"), QStringLiteral("Shooter / Flying Vertical")); // catver.ini's entry stays
        QCOMPARE(c.of("six"), QStringLiteral("Shooter / Flying Horizontal"));
        QCOMPARE(c.of("quad"), QStringLiteral("Maze / Collect"));
        QCOMPARE(c.of("pong2"), QString());
        QCOMPARE(c.size(), 8);
        // mainOf gives the text before " / ", or the whole name when it has no separator.
        QCOMPARE(Categories::mainOf("Shooter / Flying Vertical"), QStringLiteral("Shooter"));
        QCOMPARE(Categories::mainOf("Puzzle"), QStringLiteral("Puzzle"));
    }

    void badCategoryFilesAreReported_data()
    {
        // Each file is written only when its bytes are not empty; the warnings must come in the
        // given order, catver.ini first, and fighter must get the given category, or none.
        QTest::addColumn<QByteArray>("catver");
        QTest::addColumn<QByteArray>("categoryIni");
        QTest::addColumn<QStringList>("warnings");
        QTest::addColumn<QString>("fighter");
        QTest::newRow("no category section") << QByteArray("[VerAdded]\nfighter=.100\n") << QByteArray()
                                             << QStringList{"catver.ini: [Category] の区分がありません。"} << QString();
        QTest::newRow("lines that are no entries")
            << QByteArray("[Category]\nfighter=Fighter / Versus\njunk line\nbad zip!=X\nquad=\n") << QByteArray()
            << QStringList{"catver.ini: 3 行目ほか、3 行を読めません。"} << "Fighter / Versus";
        QTest::newRow("one bad line") << QByteArray("[Category]\n=Fighter\nfighter=Fighter\n") << QByteArray()
                                      << QStringList{"catver.ini: 2 行目を読めません。"} << "Fighter";
        // Names before any section header are refused, but the section that follows is read, so
        // fighter gets Fighter / 2D.
        QTest::newRow("names before a section") << QByteArray() << QByteArray("fighter\n[Fighter / 2D]\nfighter\n")
                                                << QStringList{"category.ini: 1 行目を読めません。"} << "Fighter / 2D";
        QTest::newRow("no categories") << QByteArray() << QByteArray("[FOLDER_SETTINGS]\nRootFolderIcon mame\n")
                                       << QStringList{"category.ini: カテゴリの区分がありません。"} << QString();
        // catver.ini without a [Category] section adds nothing and category.ini's bad third line
        // is reported, yet quad under [Maze] is still read.
        QTest::newRow("both bad, both reported")
            << QByteArray("fighter=Fighter\n") << QByteArray("[Maze]\nquad\nnot a name\n")
            << QStringList{"catver.ini: [Category] の区分がありません。", "category.ini: 3 行目を読めません。"} << QString();
    }
    void badCategoryFilesAreReported()
    {
        QFETCH(QByteArray, catver);
        QFETCH(QByteArray, categoryIni);
        QFETCH(QStringList, warnings);
        QFETCH(QString, fighter);
        QTemporaryDir dir;
        if (!catver.isEmpty())
            TestUtil::writeFile(dir.filePath("catver.ini"), catver);
        if (!categoryIni.isEmpty())
            TestUtil::writeFile(dir.filePath("category.ini"), categoryIni);
        Categories c;
        QStringList got;
        c.read(dir.path(), got);
        QCOMPARE(got, warnings);
        QCOMPARE(c.of("fighter"), fighter);
    }

    void unreadableCategoryFileIsReported()
    {
        QTemporaryDir dir;
        // A folder named catver.ini cannot be read as a file; its warning starts with the file
        // name, and category.ini is read all the same.
        QVERIFY(QDir(dir.path()).mkdir("catver.ini")); // not a file
        TestUtil::writeFile(dir.filePath("category.ini"), "[Maze]\nquad\n");
        Categories c;
        QStringList warnings;
        c.read(dir.path(), warnings);
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings[0].startsWith("catver.ini: "), qPrintable(warnings[0]));
        QCOMPARE(c.of("quad"), QStringLiteral("Maze"));
    }

    void categoryFolderIsASetting()
    {
        QTemporaryDir dir;
        QVERIFY(InputsFixture::makeFolder(dir.path(), false));
        TestUtil::writeFile(dir.filePath("genres/catver.ini"), "[Category]\nquad=Maze / Dig\n");
        Library lib(dir.path());
        Settings s;
        // The settings file is written before start reads it; with no category_directory line the
        // folder is "folders", the genres file is not read and no categories appear.
        TestUtil::writeFile(dir.filePath("kestrelan.ini"), "### interface ###\n");
        QVERIFY(lib.start(s).ok());
        QCOMPARE(s.categoryDirectory, QStringLiteral("folders"));
        QCOMPARE(lib.details.categories(), QStringList());
        // Naming genres in the settings file makes its one entry the only category.
        TestUtil::writeFile(dir.filePath("kestrelan.ini"), "category_directory genres\n### interface ###\n");
        Library again(dir.path());
        Settings s2;
        QVERIFY(again.start(s2).ok());
        QCOMPARE(again.details.categories(), QStringList{"Maze / Dig"});
    }

    void yearSpans_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("high");
        QTest::newRow("year") << "1991" << true << 1991 << 1991;
        QTest::newRow("decade") << "199?" << true << 1990 << 1999;
        QTest::newRow("century") << "19??" << true << 1900 << 1999;
        QTest::newRow("doubtful year") << "1991?" << true << 1991 << 1991;
        QTest::newRow("unknown") << "????" << false << 0 << 0;
        QTest::newRow("text") << "abcd" << false << 0 << 0;
        QTest::newRow("short") << "199" << false << 0 << 0;
        QTest::newRow("trailing text") << "1991x" << false << 0 << 0;
        QTest::newRow("full-width digits") << "１９９１" << false << 0 << 0;
    }
    void yearSpans()
    {
        QFETCH(QString, year);
        QFETCH(bool, ok);
        QFETCH(int, low);
        QFETCH(int, high);
        // lo and hi are checked only when the call succeeds, so what it leaves in them on failure
        // is not part of the rule.
        int lo = 0, hi = 0;
        QCOMPARE(DetailFilter::yearSpan(year, lo, hi), ok);
        if (ok) {
            QCOMPARE(lo, low);
            QCOMPARE(hi, high);
        }
    }

    void toolYearRanges_data()
    {
        // One '-' separates two year spans, each side taking its span's outer end, so "198?-199?"
        // runs from 1980 to 1999; an empty side gives -1 for that bound. Text with no '-', only
        // '-', two '-' or no year on a side is refused.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("range") << "1991-1995" << true << 1991 << 1995;
        QTest::newRow("decades") << "198?-199?" << true << 1980 << 1999;
        QTest::newRow("from only") << "1985-" << true << 1985 << -1;
        QTest::newRow("to only") << "-1980" << true << -1 << 1980;
        QTest::newRow("no dash") << "1991" << false << 0 << 0;
        QTest::newRow("nothing") << "-" << false << 0 << 0;
        QTest::newRow("two dashes") << "1-2-3" << false << 0 << 0;
        QTest::newRow("no year") << "abcd-1990" << false << 0 << 0;
    }
    void toolYearRanges()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, from);
        QFETCH(int, to);
        int f = 0, t = 0;
        QCOMPARE(DetailFilter::parseYears(text, f, t), ok);
        if (ok) {
            QCOMPARE(f, from);
            QCOMPARE(t, to);
        }
    }

    // The row's choices by their words, with the search and the six filters.
    void filtersCombine_data()
    {
        QTest::addColumn<QStringList>("choices"); // kind=word
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("expected");
        // Each choice is a kind number and a word; by the rows the kind numbers are 0 players, 1
        // buttons, 2 control, 3 year from, 4 year to and 5 category. search and year are optional
        // and default to empty.
        auto row = [](const char *name, QStringList choices, const char *expected, const char *search = "",
                      const char *year = "") {
            QTest::newRow(name) << choices << QString::fromUtf8(search) << QString::fromUtf8(year)
                                << QString::fromUtf8(expected);
        };
        row("one player", {"0=1"}, "dual golf hanafuda slot");
        row("two players", {"0=2"}, "fighter fighterj fighteru mj pong2 shooter");
        row("three or four", {"0=3-4"}, "quad");
        row("more", {"0=more"}, "six");
        row("six buttons, key panels left out", {"1=6"}, "fighter fighterj fighteru");
        // A button count means at least that many, so the six-button fighters are among the
        // three-button matches.
        row("three buttons", {"1=3"}, "dual fighter fighterj fighteru golf six");
        row("8-way", {"2=joy8"}, "fighter fighterj fighteru shooter six");
        row("4-way", {"2=joy4"}, "quad");
        row("2-way", {"2=joy2"}, "pong2");
        // joy matches the 8-way, 4-way and 2-way machines together, but not dual's double
        // joystick.
        row("any joystick", {"2=joy"}, "fighter fighterj fighteru pong2 quad shooter six");
        row("double joystick", {"2=doublejoy"}, "dual");
        row("trackball", {"2=trackball"}, "golf");
        row("dial", {"2=dial"}, "golf");
        row("paddle", {"2=paddle"}, "pong2");
        row("mahjong", {"2=mahjong"}, "mj");
        row("hanafuda", {"2=hanafuda"}, "hanafuda");
        row("gambling", {"2=gambling"}, "slot");
        // A machine counts only when its year span lies inside the bounds: a machine with a decade
        // year such as 199? drops out of 1991 to 1995 and is back for 1988 to 2001.
        row("years, a decade not inside", {"3=1991", "4=1995"}, "fighter fighterj fighteru nocontrol six slot");
        row("years, the decade inside", {"3=1988", "4=2001"},
            "fighter fighterj fighteru hanafuda mj nocontrol nothing shooter six slot");
        row("a decade as the bounds", {"3=199?", "4=199?"},
            "fighter fighterj fighteru hanafuda nocontrol shooter six slot");
        // With one bound the other side is open: from 1994 on, or up to 1983.
        row("from only", {"3=1994"}, "nocontrol nothing slot");
        row("to only", {"4=1983"}, "golf pong2");
        row("first level", {"5=Fighter"}, "fighter fighterj fighteru");
        row("category, mature mark left out", {"5=Fighter / Versus"}, "fighter fighterj fighteru");
        // A first level matches every category under it, from either file, so shooter and six both
        // pass.
        row("first level across both files", {"5=Shooter"}, "shooter six");
        row("category of category.ini", {"5=Maze / Collect"}, "quad");
        row("players, buttons, category, years", {"0=2", "1=6", "5=Fighter", "3=1991", "4=1995"},
            "fighter fighterj fighteru");
        // The search applies on top of the detail choices: only fighterj passes both, and
        // searching fighter among mahjong machines leaves nothing.
        row("with the search", {"0=2", "1=6"}, "fighterj", "fighterj");
        row("with the search, nothing", {"2=mahjong"}, "", "fighter");
        // q.year is the list's own year filter, apart from the year bounds; with it only fighteru
        // of the two-player 8-way machines remains.
        row("with the year filter", {"0=2", "2=joy8"}, "fighteru", "", "1992");
        row("nothing chosen", {}, "dual fighter fighterj fighteru golf hanafuda mj nocontrol nothing pong2 quad shooter six slot");
    }
    void filtersCombine()
    {
        QFETCH(QStringList, choices);
        QFETCH(QString, search);
        QFETCH(QString, year);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QVERIFY(InputsFixture::makeFolder(dir.path()));
        Library lib(dir.path());
        Settings s;
        QVERIFY(lib.start(s).ok());
        DetailFilterState state;
        state.setEntries(lib.catalogue, lib.details);
        for (const QString &c : choices) {
            const qsizetype eq = c.indexOf(u'=');
            // Each choice splits at '='; choose must accept the word, and QVERIFY2 prints a choice
            // it refused.
            QVERIFY2(state.choose(DetailFilterState::Kind(c.left(eq).toInt()), c.mid(eq + 1)), qPrintable(c));
        }
        ListQuery q;
        q.search = search;
        q.year = year;
        q.detail = state.query();
        // Both sides become sorted strings, so the result is compared as a set of zip names.
        QCOMPARE(joined(zipsOf(lib, lib.list.rebuild(q))), joined(setOf(expected)));
        // Cleared, the list is whole again.
        state.reset();
        q = ListQuery();
        q.detail = state.query();
        QCOMPARE(int(lib.list.rebuild(q).size()), 14);
    }

    void playersAtOnceFromNPlayers()
    {
        QTemporaryDir dir;
        QVERIFY(InputsFixture::makeFolder(dir.path()));
        TestUtil::writeFile(dir.filePath("folders/nplayers.ini"), InputsFixture::nplayersIni());
        Library lib(dir.path());
        Settings s;
        const Library::Report report = lib.start(s);
        QCOMPARE(report.warnings, QStringList{"nplayers.ini: 9 行目を読めません。"});
        QVERIFY(lib.details.hasSimultaneous());
        QCOMPARE(lib.categories.simultaneous("quad"), 2);
        // quad, a three-to-four-player machine, counts as two at once, while fighteru, a
        // two-player machine, counts as 0, which is why it passes "2" but not "2sim".
        QCOMPARE(lib.categories.simultaneous("fighteru"), 0);
        DetailFilterState state;
        state.setEntries(lib.catalogue, lib.details);
        // mid(5) skips the five player entries offered without the file, the count
        // entriesShowTheHierarchy checks.
        QCOMPARE(state.entries(DetailFilterState::Players).mid(5),
                 QStringList({"2人同時", "3〜4人同時", "5人以上同時"}));
        const struct {
            const char *word;
            const char *expected;
        } cases[] = {{"2sim", "fighter fighterj quad"}, {"3-4sim", ""}, {"moresim", "six"}, {"2", "fighter fighterj fighteru mj pong2 shooter"}};
        // Each choose replaces the previous Players choice, so every case filters by its word
        // alone; the final "2" gives the plain two-player list again.
        for (const auto &c : cases) {
            QVERIFY(state.choose(DetailFilterState::Players, c.word));
            ListQuery q;
            q.detail = state.query();
            QCOMPARE(joined(zipsOf(lib, lib.list.rebuild(q))), joined(setOf(c.expected)));
        }
        // Without the file the entries are not offered.
        QVERIFY(QFile::remove(dir.filePath("folders/nplayers.ini")));
        Library plain(dir.path());
        QVERIFY(plain.start(s).ok());
        DetailFilterState without;
        without.setEntries(plain.catalogue, plain.details);
        // The same Settings s serves the second start, so only the removed file differs.
        QVERIFY(!without.choose(DetailFilterState::Players, "2sim"));
    }

    // A rebuild that keeps few of many records puts them in the same order as the whole list.
    void fewRowsKeepTheDisplayOrder()
    {
        QStringList zips;
        for (int i = 0; i < 100; ++i)
            zips << QStringLiteral("g%1").arg(i, 3, 10, QLatin1Char('0'));
        Catalogue c = TestUtil::catalogueOf(zips);
        // (i*37)%17 spreads years over 1980 to 1996 out of zip order, and i%30==7 gives a
        // different maker to four machines: 7, 37, 67 and 97.
        for (int i = 0; i < 100; ++i) {
            c[i].Year = QString::number(1980 + (i * 37) % 17);
            c[i].Maker = i % 30 == 7 ? QStringLiteral("Sega") : QStringLiteral("Namco");
        }
        c.BuildZipIndex();
        MessFilter mess;
        HideSubsets hide;
        hide.BuildHideSubsets(c, mess);
        VersionTable versions;
        versions.names = QStringList{"v1"};
        // g050 appears twice in version 1, so the expected list shows it in two rows.
        versions.zips = {QStringList{"g050", "g010", "g050", "g020"}}; // one named twice
        GameList list;
        list.attach(&c, &hide, &mess, &versions);
        list.setSortKeys({-4, 1, 2, 3, 5, 6});
        // Both filtered rebuilds below must keep this whole list's order under the same sort keys.
        const std::vector<int> whole = list.rebuild(ListQuery());
        // Walks the whole list in order and repeats each row as many times as times gives: 0 drops
        // it, 2 lists it twice, so the filtered result is the whole order thinned out.
        auto expected = [&](const std::function<int(int)> &times) {
            std::vector<int> out;
            for (int i : whole)
                for (int k = times(i); k > 0; --k)
                    out.push_back(i);
            return out;
        };
        ListQuery sega;
        sega.maker = "Sega";
        QCOMPARE(list.rebuild(sega), expected([&](int i) { return c[i].Maker == QLatin1String("Sega") ? 1 : 0; }));
        ListQuery version;
        version.version = 1;
        QCOMPARE(list.rebuild(version), expected([&](int i) {
            return c[i].ZipName == QLatin1String("g050") ? 2 : (c[i].ZipName == QLatin1String("g010") || c[i].ZipName == QLatin1String("g020")) ? 1 : 0;
        }));
        QCOMPARE(list.rows()[size_t(list.rowOfZip("g050"))], c.FindZip(u"g050")); // at its first row
    }

    void entriesShowTheHierarchy()
    {
        QTemporaryDir dir;
        QVERIFY(InputsFixture::makeFolder(dir.path()));
        Library lib(dir.path());
        Settings s;
        QVERIFY(lib.start(s).ok());
        DetailFilterState state;
        state.setEntries(lib.catalogue, lib.details);
        // Entries begin with the placeholder; each first level comes before its full categories,
        // which are indented with a full-width space, all in name order.
        QCOMPARE(state.entries(DetailFilterState::Category),
                 QStringList({"(カテゴリ)", "Fighter", "　Fighter / Versus", "Maze", "　Maze / Collect", "Shooter",
                              "　Shooter / Flying Horizontal", "　Shooter / Flying Vertical", "Sports", "　Sports / Golf",
                              "Tabletop", "　Tabletop / Mahjong"}));
        // "????" is no bound; "199?" is one.
        QVERIFY(state.entries(DetailFilterState::YearFrom).contains("199?"));
        QVERIFY(!state.entries(DetailFilterState::YearTo).contains("????"));
        // Without nplayers.ini the player choice has five entries.
        QCOMPARE(state.entries(DetailFilterState::Players).size(), 5);
    }

    void sortsByCategory()
    {
        QTemporaryDir dir;
        QVERIFY(InputsFixture::makeFolder(dir.path()));
        Library lib(dir.path());
        Settings s;
        QVERIFY(lib.start(s).ok());
        // The category column's caption maps to sort key 7; clicking it puts 7 first and drops the
        // last key, so {1,2,3,4,5,6} becomes {7,1,2,3,4,5}.
        QCOMPARE(GameList::keyOfCaption("カテゴリ"), 7);
        SortKeys keys{1, 2, 3, 4, 5, 6};
        GameList::columnClick(keys, 7);
        QCOMPARE(keys, (SortKeys{7, 1, 2, 3, 4, 5}));
        lib.list.setSortKeys(keys);
        const std::vector<int> &rows = lib.list.rebuild(ListQuery());
        QStringList order;
        for (int i : rows)
            order << lib.catalogue[i].ZipName;
        // By category, then by title; those without one last.
        QCOMPARE(order.mid(0, 9), QStringList({"fighter", "fighterj", "fighteru", "quad", "six", "shooter", "golf", "mj", "dual"}));
        // A second click on the same column turns the category order round; the last row is then
        // fighteru, which came third in the ascending order.
        GameList::columnClick(keys, 7);
        lib.list.setSortKeys(keys);
        QCOMPARE(lib.catalogue[lib.list.rows().back()].ZipName, QStringLiteral("fighteru"));
    }

    void choicesSurviveTheSettingsFile()
    {
        QTemporaryDir dir;
        QVERIFY(InputsFixture::makeFolder(dir.path()));
        Library lib(dir.path());
        Settings s;
        QVERIFY(lib.start(s).ok());
        DetailFilterState state;
        state.setEntries(lib.catalogue, lib.details);
        QVERIFY(state.choose(DetailFilterState::Players, "2"));
        // Words match ignoring case: "JOY8" and "fighter / versus" are accepted, while Racing,
        // absent from the fixture's categories, is refused.
        QVERIFY(state.choose(DetailFilterState::Control, "JOY8"));
        QVERIFY(state.choose(DetailFilterState::YearFrom, "199?"));
        QVERIFY(state.choose(DetailFilterState::Category, "fighter / versus"));
        QVERIFY(!state.choose(DetailFilterState::Category, "Racing"));
        Settings out;
        out.detailBar = true;
        out.columnWidths = {400, 70, 150, 45, 70, 70, 123};
        out.columnOrder = {6, 0, 1, 2, 3, 4, 5};
        // store writes the choices into out, which becomes settings lines and is parsed back into
        // in.
        state.store(out);
        Settings in;
        SettingsFile::parse(SettingsFile::lines(out, Catalogue()), in);
        QVERIFY(in.detailBar);
        // detailFilters holds one optional per kind: players keeps "2", buttons stays empty with
        // nothing chosen, and the category keeps the entry's own spelling rather than the
        // lower-case word chosen.
        QCOMPARE(in.detailFilters[0], std::optional<QString>("2"));
        QCOMPARE(in.detailFilters[1], std::optional<QString>());
        QCOMPARE(in.detailFilters[5], std::optional<QString>("Fighter / Versus"));
        QCOMPARE(in.columnWidths, out.columnWidths);
        QCOMPARE(in.columnOrder, out.columnOrder);
        DetailFilterState back;
        back.setEntries(lib.catalogue, lib.details);
        back.restore(in);
        const DetailQuery a = state.query(), b = back.query();
        QCOMPARE(b.players, 2);
        QCOMPARE(b.control, a.control);
        // 199? as the lower bound restores as 1990, the low end of its span, and categoryMain
        // stays -1 for this choice of a full category name.
        QCOMPARE(b.yearFrom, 1990);
        QCOMPARE(b.category, a.category);
        QCOMPARE(b.categoryMain, -1);
        // A file from before the seventh column still reads.
        Settings old;
        // Six widths and six orders are kept as given, and detailBar stays off when the file does
        // not set it.
        SettingsFile::parse({"### interface ###", "column_widths 1,2,3,4,5,6", "column_order 0,1,2,3,4,5"}, old);
        QCOMPARE(old.columnWidths, QList<int>({1, 2, 3, 4, 5, 6}));
        QVERIFY(!old.detailBar);
    }
};

QTEST_GUILESS_MAIN(TestDetailFilter)
#include "tst_detailfilter.moc"
