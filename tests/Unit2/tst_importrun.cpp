#include "Common/AuditVerdicts.h"
#include "Common/CatalogueFile.h"
#include "Common/RomTable.h"
#include "Common/Progress.h"
#include "TestUtil.h"
#include "Unit2/CatalogueBuilder.h"
#include "Unit2/ImportRun.h"
#include "Unit2/SoftlistImport.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray padded(const QByteArray &head, const QByteArray &body, int kb)
{
    QByteArray out = head;
    while (out.size() < kb * 1024)
        out += "\t\t<!ATTLIST padding name CDATA #IMPLIED>\n";
    return out + body;
}

QByteArray listXml()
{
    QByteArray machines;
    for (const char *name : {"alpha", "beta", "gamma", "delta", "omega"})
        machines += QByteArray("\t<machine name=\"") + name + "\" sourcefile=\"t.cpp\">\n\t\t<description>" + name
            + "</description>\n\t\t<softwarelist tag=\"c\" name=\"list\" status=\"original\"/>\n\t</machine>\n";
    return padded("<?xml version=\"1.0\"?>\n", "<mame build=\"0.251 (x)\">\n" + machines + "</mame>\n", 11);
}

QByteArray listSoftware()
{
    return padded("<?xml version=\"1.0\"?>\n",
                  "<softwarelists>\n\t<softwarelist name=\"list\" description=\"Test cartridges\">\n"
                  "\t\t<software name=\"a\">\n\t\t\t<description>A</description>\n\t\t</software>\n"
                  "\t</softwarelist>\n</softwarelists>\n",
                  21);
}

// What a run shows, in order: each text, and each amount with the text it came under.
class Recorder : public Progress {
public:
    struct Amount {
        QString text;
        qint64 done;
        qint64 total;
    };
    void setText(const QString &text) override { texts << text; }
    void setAmount(qint64 done, qint64 total) override
    {
        amounts.push_back({texts.value(texts.size() - 1), done, total});
        // The stand-in holds halfway through the machine list until the bar has shown it.
        if (!go.isEmpty() && done > 0 && total > 0 && texts.value(texts.size() - 1).startsWith(QStringLiteral("listxml出力中...")))
            TestUtil::writeFile(go, "go");
    }
    QString go;
    QStringList texts;
    std::vector<Amount> amounts;
};

// A real MAME's output for a few machines and one software list, made once.
QByteArray realMame(const QStringList &args)
{
    QProcess p;
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(QStringLiteral("/usr/games/mame"), args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QByteArray();
    return p.readAllStandardOutput();
}

// Raises the stop request once the given time has passed.
class StopAfter : public Progress {
public:
    explicit StopAfter(int ms) : m_ms(ms) { m_timer.start(); }
    bool stopRequested() const override { return m_timer.elapsed() >= m_ms; }

private:
    int m_ms;
    QElapsedTimer m_timer;
};

} // namespace

class TestImportRun : public QObject {
    Q_OBJECT

    QTemporaryDir m_fixtures;
    QString m_mame;

    QStringList logLines() const
    {
        return QString::fromUtf8(TestUtil::readFile(m_fixtures.filePath("log.txt"))).split('\n', Qt::SkipEmptyParts);
    }
    // The runs started, in a fixed order: they start at once.
    QStringList sortedLogLines() const
    {
        QStringList lines = logLines();
        lines.sort();
        return lines;
    }
    static ImportRun::Options options(const QString &mame, const QString &dir, bool softlist, int previousMachines = 5)
    {
        ImportRun::Options o;
        o.mameExe = mame;
        o.programDir = dir;
        o.softlist = softlist;
        o.previousMachines = previousMachines;
        return o;
    }
    void useRealLists()
    {
        if (m_realXml.isEmpty()) {
            TestUtil::writeFile(m_fixtures.filePath("real.xml"),
                                realMame({"-listxml", "pacman", "puckman", "dkong", "galaga", "1942", "mslug", "sf2", "gamegear"}));
            TestUtil::writeFile(m_fixtures.filePath("real.sw"), realMame({"-listsoftware", "gamegear"}));
            m_realXml = m_fixtures.filePath("real.xml");
        }
        qputenv("FAKE_MAME_XML", m_realXml.toUtf8());
        qputenv("FAKE_MAME_SOFT", m_fixtures.filePath("real.sw").toUtf8());
        qputenv("FAKE_MAME_PIECES", "1");
    }
    QString m_realXml;

private slots:
    void initTestCase()
    {
        // The stand-in lives in a folder with a blank in its name, like many MAME folders.
        QDir(m_fixtures.path()).mkpath("MAME 0.251");
        m_mame = m_fixtures.filePath("MAME 0.251/mame");
        QVERIFY(QFile::copy(FAKE_MAME, m_mame));
        TestUtil::writeFile(m_fixtures.filePath("list.xml"), listXml());
        TestUtil::writeFile(m_fixtures.filePath("list.sw"), listSoftware());
        qputenv("FAKE_MAME_LOG", m_fixtures.filePath("log.txt").toUtf8());
    }

    void init()
    {
        QFile::remove(m_fixtures.filePath("log.txt"));
        qputenv("FAKE_MAME_XML", m_fixtures.filePath("list.xml").toUtf8());
        qputenv("FAKE_MAME_SOFT", m_fixtures.filePath("list.sw").toUtf8());
        for (const char *name : {"FAKE_MAME_SLEEP", "FAKE_MAME_PIECES", "FAKE_MAME_XML_FAIL_AT", "FAKE_MAME_SOFT_FAIL_AT",
                                 "FAKE_MAME_KILL", "FAKE_MAME_SOFT_AFTER", "FAKE_MAME_FULL", "FAKE_MAME_XML_HOLD_AT",
                                 "FAKE_MAME_GO"})
            qunsetenv(name);
    }

    void runsBothStepsAndCleansUp()
    {
        QTemporaryDir base;
        QDir(base.path()).mkpath("program folder");
        const QString dir = base.filePath("program folder");
        // No catalogue yet: nothing more is asked of MAME for the bar.
        const ImportRun::Outcome out = ImportRun::run(options(m_mame, dir, true, 0), nullptr);
        QVERIFY2(out.ok, qPrintable(out.messages.join('\n')));
        QCOMPARE(out.machines, 5);
        // Arguments arrive as a list; each step runs in its own working folder.
        // The stand-in names no hash folder, so MAME's own -listsoftware runs.
        QCOMPARE(sortedLogLines(), (QStringList{"-listsoftware\t" + QFileInfo(m_mame).absolutePath(),
                                                "-listxml\t" + QFileInfo(dir).canonicalFilePath(),
                                                "-showconfig\t" + QFileInfo(m_mame).absolutePath()}));
        QVERIFY(!QFileInfo::exists(QDir(dir).filePath("listxml.tmp")));
        QVERIFY(!QFileInfo::exists(QDir(dir).filePath("listsoftware.tmp")));
        QVERIFY(QFileInfo::exists(QDir(dir).filePath("softlists/_softlist.data")));
        QCOMPARE(TestUtil::readFile(QDir(dir).filePath("softlists/_master.csv")),
                 QByteArray("alpha\tlist\r\nbeta\tlist\r\ndelta\tlist\r\ngamma\tlist\r\nomega\tlist\r\n"));
        Catalogue c;
        QCOMPARE(CatalogueFile::load(QDir(dir).filePath("kestrelan.data"), c), 0);
        QCOMPARE(c.size(), 5);
        QCOMPARE(c.versionText, QString("0.251 "));
        // The ROM table of the same list lies beside it.
        const std::optional<RomTable::Table> roms = RomTable::load(QDir(dir).filePath(RomTable::fileName()));
        QVERIFY(roms);
        QCOMPARE(int(roms->sets().size()), 5);
        QCOMPARE(roms->build, QString("0.251"));
    }

    void importMarksChangedVerdictsStale()
    {
        QTemporaryDir dir;
        // Verdicts of an audit against other entries for alpha, and the ones of this list for beta.
        RomTable::Table table;
        RomTable::Set beta;
        beta.name = "beta";
        beta.description = "beta";
        beta.sourceFile = "t.cpp";
        table.add(beta);
        RomTable::Set alpha = beta;
        alpha.name = "alpha";
        RomTable::Rom rom;
        rom.name = "a.bin";
        rom.size = 16;
        rom.crc = 0x12345678;
        alpha.roms.push_back(rom);
        table.add(alpha);
        RomAudit::Options none;
        RomAudit::StoredVerdicts verdicts;
        verdicts.store(RomAudit::run(table, {"alpha", "beta"}, none), table, RomAudit::Depth::Quick);
        const QString path = dir.filePath(RomAudit::StoredVerdicts::fileName());
        QVERIFY(verdicts.save(path));
        const ImportRun::Outcome out = ImportRun::run(options(m_mame, dir.path(), false), nullptr);
        QVERIFY2(out.ok && out.messages.isEmpty(), qPrintable(out.messages.join('\n')));
        RomAudit::StoredVerdicts after;
        QVERIFY(after.load(path));
        QVERIFY(after.find("alpha")->stale);
        QVERIFY(!after.find("beta")->stale);
    }

    // The ROM table is written while the catalogue is built, but it goes in
    // place only after the catalogue: a catalogue that cannot be written
    // leaves the old table, and nothing half-made beside it.
    void romTableStaysWhenTheCatalogueCannotBeWritten()
    {
        QTemporaryDir dir;
        TestUtil::writeFile(dir.filePath(RomTable::fileName()), "the old table");
        QVERIFY(QDir(dir.path()).mkdir("kestrelan.data")); // no file can be written there
        const ImportRun::Outcome out = ImportRun::run(options(m_mame, dir.path(), false), nullptr);
        QVERIFY(!out.ok);
        QVERIFY2(out.messages.contains(QStringLiteral("リソースファイル書き込み失敗。")), qPrintable(out.messages.join('\n')));
        QCOMPARE(TestUtil::readFile(dir.filePath(RomTable::fileName())), QByteArray("the old table"));
        const QStringList left = QDir(dir.path()).entryList({"kestrelan.roms*"}, QDir::Files | QDir::Hidden);
        QCOMPARE(left, QStringList{"kestrelan.roms"});
    }

    void withoutSoftlistsOnlyListXmlRuns()
    {
        QTemporaryDir dir;
        const ImportRun::Outcome out = ImportRun::run(options(m_mame, dir.path(), false), nullptr);
        QVERIFY(out.ok);
        QCOMPARE(logLines().size(), 1);
        QVERIFY(logLines()[0].startsWith("-listxml\t"));
        QVERIFY(!QFileInfo::exists(dir.filePath("softlists/_master.csv")));
    }

    void mameThatPrintsNothingFails()
    {
        QTemporaryDir dir;
        TestUtil::writeFile(dir.filePath("kestrelan.data"), "previous");
        qunsetenv("FAKE_MAME_XML");
        qunsetenv("FAKE_MAME_SOFT");
        const ImportRun::Outcome out = ImportRun::run(options(m_mame, dir.path(), true), nullptr);
        QVERIFY(!out.ok);
        QCOMPARE(out.messages,
                 (QStringList{SoftlistImport::failedMessage(), CatalogueBuilder::listXmlFailedMessage()}));
        QCOMPARE(TestUtil::readFile(dir.filePath("kestrelan.data")), QByteArray("previous"));
        QVERIFY(!QFileInfo::exists(dir.filePath(RomTable::fileName())));
        // The temporary files of a failed run stay for a look.
        QVERIFY(QFileInfo::exists(dir.filePath("listxml.tmp")));
        QVERIFY(QFileInfo::exists(dir.filePath("listsoftware.tmp")));
    }

    // MAME writing onto a full disk leaves an output cut short; the import
    // fails and the catalogue there was stays.
    void fullDiskKeepsThePreviousCatalogue()
    {
        TestUtil::SmallDisk disk(128);
        if (!disk.mounted())
            QSKIP(qPrintable(disk.reason()));
        const QString dir = disk.path();
        TestUtil::writeFile(QDir(dir).filePath("kestrelan.data"), "previous");
        QByteArray machines;
        for (int i = 0; i < 400; ++i)
            machines += "\t<machine name=\"m" + QByteArray::number(i) + "\">\n\t\t<description>M</description>\n\t</machine>\n";
        TestUtil::writeFile(m_fixtures.filePath("long.xml"),
                            padded("<?xml version=\"1.0\"?>\n", "<mame build=\"0.251\">\n" + machines + "</mame>\n", 11));
        qputenv("FAKE_MAME_XML", m_fixtures.filePath("long.xml").toUtf8());
        disk.fill(16 * 1024);
        const ImportRun::Outcome out = ImportRun::run(options(m_mame, dir, false), nullptr);
        QVERIFY(!out.ok);
        QCOMPARE(out.messages, QStringList{CatalogueBuilder::listXmlFailedMessage()});
        QCOMPARE(TestUtil::readFile(QDir(dir).filePath("kestrelan.data")), QByteArray("previous"));
        const qint64 captured = QFileInfo(QDir(dir).filePath("listxml.tmp")).size();
        QVERIFY(captured > 10 * 1024 && captured < QFileInfo(m_fixtures.filePath("long.xml")).size());
    }

    void missingProgramFolderIsCreated()
    {
        QTemporaryDir base;
        const QString dir = base.filePath("not yet");
        const ImportRun::Outcome out = ImportRun::run(options(m_mame, dir, false), nullptr);
        QVERIFY2(out.ok, qPrintable(out.messages.join('\n')));
        Catalogue c;
        QCOMPARE(CatalogueFile::load(QDir(dir).filePath("kestrelan.data"), c), 0);
        QCOMPARE(c.size(), 5);
    }

    void missingMameIsReported()
    {
        QTemporaryDir dir;
        const ImportRun::Outcome out = ImportRun::run(options(dir.filePath("no-mame"), dir.path(), false), nullptr);
        QVERIFY(!out.ok);
        QCOMPARE(out.messages.size(), 1);
        QVERIFY(out.messages[0].contains("no-mame"));
    }

    void stopRequestEndsTheRun()
    {
        QTemporaryDir dir;
        TestUtil::writeFile(dir.filePath("kestrelan.data"), "previous");
        qputenv("FAKE_MAME_SLEEP", "1");
        StopAfter stop(300);
        QElapsedTimer t;
        t.start();
        QDir(dir.path()).mkpath("softlists");
        TestUtil::writeFile(dir.filePath("softlists/_softlist.data"), "previous");
        const ImportRun::Outcome out = ImportRun::run(options(m_mame, dir.path(), true), &stop);
        QVERIFY(t.elapsed() < 20000);
        QVERIFY(!out.ok);
        QVERIFY(out.stopped);
        QVERIFY(out.messages.isEmpty());
        // The machine list and MAME's settings were asked for at once; the
        // stop may come before or after -listsoftware was started.
        QCOMPARE(logLines().filter(QRegularExpression("^-(listxml|showconfig)\t")).size(), 2);
        QCOMPARE(TestUtil::readFile(dir.filePath("kestrelan.data")), QByteArray("previous"));
        QCOMPARE(TestUtil::readFile(dir.filePath("softlists/_softlist.data")), QByteArray("previous"));
    }

    // MAME writes slowly, in uneven pieces that cut lines and machines in
    // two; what is read while it writes equals what the whole files give.
    void followedOutputsEqualTheWholeFiles()
    {
        useRealLists();
        QTemporaryDir followed, whole;
        const ImportRun::Outcome out = ImportRun::run(options(m_mame, followed.path(), true), nullptr);
        QVERIFY2(out.ok, qPrintable(out.messages.join('\n')));
        QVERIFY(out.machines >= 7);
        QVERIFY(SoftlistImport::ParseListSoftware(m_fixtures.filePath("real.sw"), whole.path(), nullptr));
        QVERIFY(CatalogueBuilder::ParseListXml(m_realXml, whole.path(), true, QString(), nullptr).ok);
        for (const char *file : {"kestrelan.data", "softlists/_master.csv", "softlists/_softlist.data"}) {
            const QByteArray expected = TestUtil::readFile(whole.filePath(file));
            QVERIFY2(!expected.isEmpty(), file);
            QVERIFY2(TestUtil::readFile(followed.filePath(file)) == expected, file);
        }
    }

    // The bar counts machines towards the count expected while the machine
    // list is read, then the software lists; each text says which.
    void progressFollowsTheListBeingRead_data()
    {
        QTest::addColumn<int>("previousMachines");
        QTest::newRow("told from the machines' names") << 0;
        QTest::newRow("counted against the previous catalogue") << 9;
    }
    void progressFollowsTheListBeingRead()
    {
        QFETCH(int, previousMachines);
        useRealLists();
        const QByteArray xml = TestUtil::readFile(m_realXml);
        QTemporaryDir dir;
        // The software list comes once the machine list is written, so both phases show.
        qputenv("FAKE_MAME_SOFT_AFTER", dir.filePath("listxml.tmp").toUtf8());
        qputenv("FAKE_MAME_XML_HOLD_AT", QByteArray::number(xml.size() / 2));
        Recorder seen;
        seen.go = dir.filePath("go");
        qputenv("FAKE_MAME_GO", seen.go.toUtf8());
        const ImportRun::Outcome out = ImportRun::run(options(m_mame, dir.path(), true, previousMachines), &seen);
        QVERIFY2(out.ok, qPrintable(out.messages.join('\n')));

        QCOMPARE(seen.texts.value(0), QStringLiteral("listxml出力中..."));
        // The stand-in names no hash folder: the import says it runs -listsoftware, and why.
        const QStringList notes = seen.texts.filter(QStringLiteral("hashフォルダのリストを使えないため"));
        QVERIFY2(!notes.isEmpty() && notes[0].startsWith(QStringLiteral("listsoftware出力中...")) && notes[0].contains("hashpath"),
                 qPrintable(seen.texts.join(" | ")));
        const qsizetype listText = seen.texts.indexOf(QStringLiteral("gamegear: Sega Game Gear cartridges"));
        QVERIFY2(listText > 1, qPrintable(seen.texts.join(" | ")));
        QCOMPARE(seen.texts.last(), QStringLiteral("リソースファイル出力中..."));

        // Without a catalogue the bar goes by thousandths of the list.
        const qint64 expected = previousMachines > 0 ? previousMachines : 1000;
        qint64 last = -1;
        for (const Recorder::Amount &a : seen.amounts) {
            if (!a.text.startsWith(QStringLiteral("listxml出力中...")) || a.total == 0)
                continue;
            QCOMPARE(a.total, expected);
            QVERIFY(a.done < a.total); // never "done" before the list is whole
            QVERIFY(a.done >= last);
            last = a.done;
        }
        // A part of the count showed while MAME was still writing: the
        // stand-in held halfway until the bar had shown it.
        QVERIFY(QFileInfo::exists(seen.go));
        QVERIFY(last > 0);
        for (const Recorder::Amount &a : seen.amounts) {
            if (a.text == QStringLiteral("gamegear: Sega Game Gear cartridges")) {
                QCOMPARE(a.total, qint64(1)); // the lists the machines name
                QCOMPARE(a.done, qint64(0));
            }
        }
    }

    // A MAME that fails halfway through a list leaves what that list makes
    // as it was; the other list's files are written as in a run without it.
    void mameFailingHalfway_data()
    {
        QTest::addColumn<QByteArray>("failVariable");
        QTest::addColumn<bool>("kill");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QStringList>("written");
        const QStringList xmlKept{"kestrelan.data", "softlists/_master.csv"};
        const QStringList softKept{"softlists/_softlist.data"};
        QTest::newRow("machine list, error exit") << QByteArray("FAKE_MAME_XML_FAIL_AT") << false
                                                  << QStringList{CatalogueBuilder::listXmlFailedMessage()} << xmlKept
                                                  << softKept;
        QTest::newRow("machine list, killed") << QByteArray("FAKE_MAME_XML_FAIL_AT") << true
                                              << QStringList{CatalogueBuilder::listXmlFailedMessage()} << xmlKept
                                              << softKept;
        QTest::newRow("software list, error exit") << QByteArray("FAKE_MAME_SOFT_FAIL_AT") << false
                                                   << QStringList{SoftlistImport::failedMessage()} << softKept
                                                   << xmlKept;
        QTest::newRow("software list, killed") << QByteArray("FAKE_MAME_SOFT_FAIL_AT") << true
                                               << QStringList{SoftlistImport::failedMessage()} << softKept << xmlKept;
    }
    void mameFailingHalfway()
    {
        QFETCH(QByteArray, failVariable);
        QFETCH(bool, kill);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, kept);
        QFETCH(QStringList, written);
        useRealLists();
        const QString cutFile = failVariable.contains("XML") ? m_realXml : m_fixtures.filePath("real.sw");
        qputenv(failVariable.constData(), QByteArray::number(QFileInfo(cutFile).size() / 2));
        if (kill)
            qputenv("FAKE_MAME_KILL", "1");
        QTemporaryDir dir;
        QDir(dir.path()).mkpath("softlists");
        for (const QString &file : kept + written)
            TestUtil::writeFile(dir.filePath(file), "previous");
        const ImportRun::Outcome out = ImportRun::run(options(m_mame, dir.path(), true), nullptr);
        QVERIFY(!out.ok);
        QVERIFY(!out.stopped);
        QCOMPARE(out.messages, messages);
        for (const QString &file : kept)
            QVERIFY2(TestUtil::readFile(dir.filePath(file)) == "previous", qPrintable(file));
        for (const QString &file : written)
            QVERIFY2(TestUtil::readFile(dir.filePath(file)).size() > 10, qPrintable(file));
        QVERIFY(QFileInfo(dir.filePath("listxml.tmp")).size() > 0);
    }
};

QTEST_GUILESS_MAIN(TestImportRun)
#include "tst_importrun.moc"
