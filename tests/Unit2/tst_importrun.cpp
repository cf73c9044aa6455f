#include "Common/CatalogueFile.h"
#include "Common/Progress.h"
#include "TestUtil.h"
#include "Unit2/CatalogueBuilder.h"
#include "Unit2/ImportRun.h"
#include "Unit2/SoftlistImport.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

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

private slots:
    void initTestCase()
    {
        // The stand-in lives in a folder with a blank in its name, like many MAME folders.
        QDir(m_fixtures.path()).mkpath("MAME 0.251");
        m_mame = m_fixtures.filePath("MAME 0.251/mame");
        QVERIFY(QFile::copy(QStringLiteral(FAKE_MAME), m_mame));
        TestUtil::writeFile(m_fixtures.filePath("list.xml"), listXml());
        TestUtil::writeFile(m_fixtures.filePath("list.sw"), listSoftware());
        qputenv("FAKE_MAME_LOG", m_fixtures.filePath("log.txt").toUtf8());
    }

    void init()
    {
        QFile::remove(m_fixtures.filePath("log.txt"));
        qputenv("FAKE_MAME_XML", m_fixtures.filePath("list.xml").toUtf8());
        qputenv("FAKE_MAME_SOFT", m_fixtures.filePath("list.sw").toUtf8());
        qunsetenv("FAKE_MAME_SLEEP");
    }

    void runsBothStepsAndCleansUp()
    {
        QTemporaryDir base;
        QDir(base.path()).mkpath("program folder");
        const QString dir = base.filePath("program folder");
        const ImportRun::Outcome out = ImportRun::run({m_mame, dir, true, QString()}, nullptr);
        QVERIFY2(out.ok, qPrintable(out.messages.join('\n')));
        QCOMPARE(out.machines, 5);
        // Arguments arrive as a list; each step runs in its own working folder.
        QCOMPARE(logLines(), (QStringList{"-listsoftware\t" + QFileInfo(m_mame).absolutePath(),
                                          "-listxml\t" + QFileInfo(dir).canonicalFilePath()}));
        QVERIFY(!QFileInfo::exists(QDir(dir).filePath("listxml.tmp")));
        QVERIFY(!QFileInfo::exists(QDir(dir).filePath("listsoftware.tmp")));
        QVERIFY(QFileInfo::exists(QDir(dir).filePath("softlists/_softlist.data")));
        QCOMPARE(TestUtil::readFile(QDir(dir).filePath("softlists/_master.csv")),
                 QByteArray("alpha\tlist\r\nbeta\tlist\r\ndelta\tlist\r\ngamma\tlist\r\nomega\tlist\r\n"));
        Catalogue c;
        QCOMPARE(CatalogueFile::load(QDir(dir).filePath("kestrelan.data"), c), 0);
        QCOMPARE(c.size(), 5);
        QCOMPARE(c.versionText, QString("0.251 "));
    }

    void withoutSoftlistsOnlyListXmlRuns()
    {
        QTemporaryDir dir;
        const ImportRun::Outcome out = ImportRun::run({m_mame, dir.path(), false, QString()}, nullptr);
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
        const ImportRun::Outcome out = ImportRun::run({m_mame, dir.path(), true, QString()}, nullptr);
        QVERIFY(!out.ok);
        QCOMPARE(out.messages,
                 (QStringList{SoftlistImport::failedMessage(), CatalogueBuilder::listXmlFailedMessage()}));
        QCOMPARE(TestUtil::readFile(dir.filePath("kestrelan.data")), QByteArray("previous"));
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
        const ImportRun::Outcome out = ImportRun::run({m_mame, dir, false, QString()}, nullptr);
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
        const ImportRun::Outcome out = ImportRun::run({m_mame, dir, false, QString()}, nullptr);
        QVERIFY2(out.ok, qPrintable(out.messages.join('\n')));
        Catalogue c;
        QCOMPARE(CatalogueFile::load(QDir(dir).filePath("kestrelan.data"), c), 0);
        QCOMPARE(c.size(), 5);
    }

    void missingMameIsReported()
    {
        QTemporaryDir dir;
        const ImportRun::Outcome out = ImportRun::run({dir.filePath("no-mame"), dir.path(), false, QString()}, nullptr);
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
        const ImportRun::Outcome out = ImportRun::run({m_mame, dir.path(), true, QString()}, &stop);
        QVERIFY(t.elapsed() < 20000);
        QVERIFY(!out.ok);
        QVERIFY(out.stopped);
        QVERIFY(out.messages.isEmpty());
        QCOMPARE(logLines().size(), 1); // the list step never started
        QCOMPARE(TestUtil::readFile(dir.filePath("kestrelan.data")), QByteArray("previous"));
    }
};

QTEST_GUILESS_MAIN(TestImportRun)
#include "tst_importrun.moc"
