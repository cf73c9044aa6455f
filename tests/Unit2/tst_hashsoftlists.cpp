/*
 * Checks that the soft-list import, reading MAME's hash folders itself, writes the same
 * softlists/_softlist.data as parsing a -listsoftware dump with SoftlistImport::ParseListSoftware.
 * Each row writes hash files, zip or 7z archives, a machine list and a dump into a temporary
 * folder, and points the program at FAKE_MAME at them through environment variables. It then runs
 * ImportRun::run and compares the two outputs byte for byte. It also checks whether the import
 * fell back to running -listsoftware, judged from that program's log and the progress texts. A
 * separate test checks how HashSoftlists::hashFolders reads hashpath from settings text, and where
 * a MAME is installed at kMame, its output is compared as well.
 */
#include "Common/Progress.h"
#include "TestUtil.h"
#include "Unit2/HashSoftlists.h"
#include "Unit2/ImportRun.h"
#include "Unit2/SoftlistImport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <archive.h>
#include <archive_entry.h>

#include <mutex>

namespace {

// The real MAME; the checks that use it return early or skip when this file does not exist.
const QString kMame = QStringLiteral("/usr/games/mame");
using Files = QMap<QString, QByteArray>;

// What an import shows, from any thread.
class Texts : public Progress {
public:
    // The import may call this from several threads, so each append is locked; texts keep their
    // arrival order so tests can filter them and look at the first match.
    void setText(const QString &text) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_texts << text;
    }
    QStringList texts() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_texts;
    }

private:
    // Mutable so that the const texts() can lock it too.
    mutable std::mutex m_mutex;
    QStringList m_texts;
};

// Machines, each naming the lists after it.
QByteArray machineList(const QList<QStringList> &machines)
{
    // Whole padding lines are appended until the text is at least 11 * 1024 bytes, so the <mame>
    // element and every machine start past that point.
    QByteArray out = "<?xml version=\"1.0\"?>\n";
    while (out.size() < 11 * 1024)
        out += "\t\t<!ATTLIST padding name CDATA #IMPLIED>\n";
    out += "<mame build=\"0.251 (x)\">\n";
    // m[0] is the machine name and description, and m[1..] are the lists it names, tagged l1, l2
    // and so on; {"both", "sg1000", "gamegear"} gives sg1000 as l1 and gamegear as l2.
    for (const QStringList &m : machines) {
        out += "\t<machine name=\"" + m[0].toUtf8() + "\" sourcefile=\"t.cpp\">\n\t\t<description>" + m[0].toUtf8()
            + "</description>\n";
        for (qsizetype i = 1; i < m.size(); ++i)
            out += "\t\t<softwarelist tag=\"l" + QByteArray::number(i) + "\" name=\"" + m[i].toUtf8()
                + "\" status=\"original\"/>\n";
        out += "\t</machine>\n";
    }
    // Machines enough for a catalogue.
    for (const char *name : {"zz1", "zz2", "zz3", "zz4"})
        out += QByteArray("\t<machine name=\"") + name + "\">\n\t\t<description>x</description>\n\t</machine>\n";
    return out + "</mame>\n";
}

// Items enough that the lists pass the import's size rule, in a hash file
// and as MAME prints them.
QByteArray fillerXml(int n)
{
    QByteArray out;
    for (int i = 0; i < n; ++i) {
        // Numbering starts at 1000, so n = 2 gives fill1000 and fill1001, each with the same year,
        // publisher and a Japanese alt_title.
        const QByteArray k = QByteArray::number(1000 + i);
        out += "\t<software name=\"fill" + k + "\">\n\t\t<description>Filler " + k
            + " (Japan)</description>\n\t\t<year>1990</year>\n\t\t<publisher>Sega</publisher>\n"
              "\t\t<info name=\"alt_title\" value=\"フィラー" + k + "\"/>\n\t</software>\n";
    }
    return out;
}
// The same items as fillerXml(n), one tab deeper, as they sit inside <softwarelists> in a dump;
// the two must stay in step for a row to compare equal.
QByteArray fillerPrinted(int n)
{
    QByteArray out;
    for (int i = 0; i < n; ++i) {
        const QByteArray k = QByteArray::number(1000 + i);
        out += "\t\t<software name=\"fill" + k + "\">\n\t\t\t<description>Filler " + k
            + " (Japan)</description>\n\t\t\t<year>1990</year>\n\t\t\t<publisher>Sega</publisher>\n"
              "\t\t\t<info name=\"alt_title\" value=\"フィラー" + k + "\"/>\n\t\t</software>\n";
    }
    return out;
}

// head is the opening <softwarelist> tag and body must end its own lines; the DOCTYPE names an
// external DTD, which decides how an unknown entity is handled in the row that tests it.
QByteArray hashFile(const QByteArray &head, const QByteArray &body)
{
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE softwarelist SYSTEM \"softwarelist.dtd\">\n"
           "<!-- license:CC0-1.0 -->\n" + head + "\n" + body + "</softwarelist>\n";
}

// The game gear list with what MAME's list files hold: entities and
// character references, comments, CDATA, notes, attributes in any order and
// either quote, shared features, parts, repeated and value-less infos.
const QByteArray kRichXml = hashFile(
    "<softwarelist name=\"gamegear\" description=\"Sega Game Gear &amp; &quot;x&quot; 'y' cartridges\">",
    "\t<notes><![CDATA[\n\tlist notes <description>not an item</description>\n]]></notes>\n"
    "\t<software supported=\"partial\" cloneof=\"zeta\" name=\"beta\">\n"
    "\t\t<description>  Beta &amp; &lt;Co&gt; &quot;q&quot; &apos;a&apos; &#233; &#x2019; (Japan)  </description>\n"
    "\t\t<year>1991</year>\n\t\t<publisher>Sega</publisher>\n"
    "\t\t<notes>some notes\n\t\t<![CDATA[\t<info name=\"alt_title\" value=\"no\"/>]]>\n\t\t</notes>\n"
    "\t\t<info name=\"alt_title\" value=\"ベータ\"/>\n"
    "\t\t<info name=\"serial\" value=\"G-1&#10;234&#9;x\ty\"/>\n"
    "\t\t<info name='alt_title' value='second \"one\"'/>\n"
    "\t\t<sharedfeat name=\"compatibility\" value=\"NTSC\"/>\n"
    "\t\t<part name=\"cart\" interface=\"gamegear_cart\">\n"
    "\t\t\t<dataarea name=\"rom\" size=\"131072\">\n"
    "\t\t\t\t<rom name=\"beta.bin\" size=\"131072\" crc=\"00000000\" sha1=\"0000000000000000000000000000000000000000\"/>\n"
    "\t\t\t</dataarea>\n\t\t</part>\n\t</software>\n"
    "\t<software name=\"alpha\" supported=\"no\">\n"
    "\t\t<description>Al<!-- c -->pha\nsecond line (ＦＵＬＬ　ｗｉｄｔｈ)</description>\n"
    "\t\t<year><![CDATA[19<9>2]]></year>\n\t\t<publisher></publisher>\n"
    "\t\t<info name=\"alt_title\"/>\n"
    "\t\t<part name=\"cart\" interface=\"gamegear_cart\">\n\t\t\t<feature name=\"pcb\" value=\"x y\"/>\n\t\t</part>\n"
    "\t</software>\n"
    "\t<software name=\"gamma\" supported=\"bogus\">\n\t\t<description>Gamma</description>\n"
    "\t\t<part name=\"cart\" interface=\"gamegear_cart\"/>\n\t</software>\n"
    "\t<software name=\"Alpha\">\n\t\t<description>Twice (first)</description>\n"
    "\t\t<description>Dup &amp; more (Euro)</description>\n\t\t<year>1</year>\n\t\t<publisher>P</publisher>\n"
    "\t\t<info name=\"alt_title\" value=\"アルファ\"/>\n\t</software>\n"
        + fillerXml(120));
// What a dump shows for kRichXml: attributes in name, cloneof, supported order; character
// references as UTF-8 while &amp;, &lt;, &gt; and &quot; stay escaped; notes, comments and
// value-less infos dropped; a tab inside an attribute turned to a space; the sharedfeat repeated
// as a feature in the part; a bogus supported value left out; missing year and publisher printed
// empty; and only the last of two descriptions kept.
const QByteArray kRichPrinted =
    "\t<softwarelist name=\"gamegear\" description=\"Sega Game Gear &amp; &quot;x&quot; 'y' cartridges\">\n"
    "\t\t<software name=\"beta\" cloneof=\"zeta\" supported=\"partial\">\n"
    "\t\t\t<description>  Beta &amp; &lt;Co&gt; &quot;q&quot; 'a' \xC3\xA9 \xE2\x80\x99 (Japan)  </description>\n"
    "\t\t\t<year>1991</year>\n\t\t\t<publisher>Sega</publisher>\n"
    "\t\t\t<info name=\"alt_title\" value=\"ベータ\"/>\n"
    "\t\t\t<info name=\"serial\" value=\"G-1\n234\tx y\"/>\n"
    "\t\t\t<info name=\"alt_title\" value=\"second &quot;one&quot;\"/>\n"
    "\t\t\t<sharedfeat name=\"compatibility\" value=\"NTSC\"/>\n"
    "\t\t\t<part name=\"cart\" interface=\"gamegear_cart\">\n"
    "\t\t\t\t<feature name=\"compatibility\" value=\"NTSC\" />\n"
    "\t\t\t\t<dataarea name=\"rom\" size=\"131072\">\n"
    "\t\t\t\t\t<rom name=\"beta.bin\" size=\"131072\" crc=\"00000000\" sha1=\"0000000000000000000000000000000000000000\"/>\n"
    "\t\t\t\t</dataarea>\n\t\t\t</part>\n\t\t</software>\n"
    "\t\t<software name=\"alpha\" supported=\"no\">\n"
    "\t\t\t<description>Alpha\nsecond line (ＦＵＬＬ　ｗｉｄｔｈ)</description>\n"
    "\t\t\t<year>19&lt;9&gt;2</year>\n\t\t\t<publisher></publisher>\n"
    "\t\t\t<part name=\"cart\" interface=\"gamegear_cart\">\n\t\t\t\t<feature name=\"pcb\" value=\"x y\" />\n\t\t\t</part>\n"
    "\t\t</software>\n"
    "\t\t<software name=\"gamma\">\n\t\t\t<description>Gamma</description>\n\t\t\t<year></year>\n"
    "\t\t\t<publisher></publisher>\n\t\t\t<part name=\"cart\" interface=\"gamegear_cart\">\n\t\t\t</part>\n"
    "\t\t</software>\n"
    "\t\t<software name=\"Alpha\">\n\t\t\t<description>Dup &amp; more (Euro)</description>\n"
    "\t\t\t<year>1</year>\n\t\t\t<publisher>P</publisher>\n"
    "\t\t\t<info name=\"alt_title\" value=\"アルファ\"/>\n\t\t</software>\n"
        + fillerPrinted(120) + "\t</softwarelist>\n";

// A list without a description and with another name inside than its file's.
const QByteArray kPlainXml = hashFile("<softwarelist name=\"othername\">", fillerXml(40));
// Printed under its file's name sg1000, not the name inside the file, and with an empty
// description.
const QByteArray kPlainPrinted =
    "\t<softwarelist name=\"sg1000\" description=\"\">\n" + fillerPrinted(40) + "\t</softwarelist>\n";

// Sections are joined with nothing between them, so each must end in its own newline.
QByteArray listSoftware(const QByteArrayList &sections)
{
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE softwarelists [\n]>\n\n<softwarelists>\n" + sections.join()
        + "</softwarelists>\n";
}

// An archive as MAME finds one beside a folder: zip or 7z, with these members.
bool writeArchive(const QString &path, bool sevenZip, const QList<std::pair<QString, QByteArray>> &members)
{
    struct archive *a = archive_write_new();
    if (sevenZip)
        archive_write_set_format_7zip(a);
    else
        archive_write_set_format_zip(a);
    // ok starts from the open; once it is false, the && skips writing further headers and data,
    // but each entry is still created and freed.
    bool ok = archive_write_open_filename(a, QFile::encodeName(path).constData()) == ARCHIVE_OK;
    for (const auto &[name, bytes] : members) {
        struct archive_entry *e = archive_entry_new();
        archive_entry_set_pathname(e, name.toUtf8().constData());
        archive_entry_set_size(e, bytes.size());
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        // archive_write_data returns the bytes written, so a short write counts as a failure.
        ok = ok && archive_write_header(a, e) == ARCHIVE_OK
            && archive_write_data(a, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
        archive_entry_free(e);
    }
    // The close is evaluated before ok so it always runs, even after a failed member.
    ok = archive_write_close(a) == ARCHIVE_OK && ok;
    archive_write_free(a);
    return ok;
}

// Standard error is discarded; with out given, standard output goes to that file and the returned
// bytes are empty.
QByteArray run(const QString &program, const QStringList &args, const QString &out = QString())
{
    QProcess p;
    p.setStandardErrorFile(QProcess::nullDevice());
    if (!out.isEmpty())
        p.setStandardOutputFile(out);
    p.start(program, args);
    // Waits up to 300000 ms, five minutes; a timeout or crash gives empty bytes, while a nonzero
    // exit code still returns the output.
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit)
        return QByteArray();
    return p.readAllStandardOutput();
}

// The lists section of a -listsoftware output.
QByteArray sections(const QByteArray &printed)
{
    const qsizetype from = printed.indexOf("<softwarelists>\n");
    const qsizetype to = printed.lastIndexOf("</softwarelists>\n");
    // 16 is the length of "<softwarelists>\n"; with the opening tag at 50, the slice starts at 66
    // and ends just before the closing tag. If either tag is missing, the result is empty.
    return from < 0 || to < from ? QByteArray() : printed.mid(from + 16, to - from - 16);
}

} // namespace

// Each row builds its fixtures in fresh temporary folders; only the copied program lives for the
// whole run.
class TestHashSoftlists : public QObject {
    Q_OBJECT

    QTemporaryDir m_fixtures;
    QString m_mame;

private slots:
    void initTestCase()
    {
        // The program at FAKE_MAME is copied into this run's temporary folder, and the import rows
        // run it from there.
        m_mame = m_fixtures.filePath("mame");
        QVERIFY(QFile::copy(FAKE_MAME, m_mame));
    }

    void hashpathFromMameSettings_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QStringList>("folders"); // empty: not followed
        // Set here so the "environment" row's variables expand when the test body runs.
        qputenv("KESTRELAN_TEST_HASH", "/opt/lists");
        // Runs of spaces between key and value are allowed, and other keys are ignored.
        QTest::newRow("Debian's") << QByteArray("rompath   $HOME/mame/roms\nhashpath                  /usr/share/games/mame/hash\n")
                                  << QStringList{"/usr/share/games/mame/hash"};
        // A relative entry is resolved against the MAME folder passed in, here /mame/dir.
        QTest::newRow("several, relative to MAME's folder")
            << QByteArray("hashpath hash;/b/hash2\n") << QStringList{"/mame/dir/hash", "/b/hash2"};
        QTest::newRow("quoted, with a blank") << QByteArray("hashpath \"/my lists/hash\"\n") << QStringList{"/my lists/hash"};
        // Both $NAME and ${NAME} expand; text after the braces joins the value directly, giving
        // /opt/listsy.
        QTest::newRow("environment") << QByteArray("hashpath $KESTRELAN_TEST_HASH/x;${KESTRELAN_TEST_HASH}y\n")
                                     << QStringList{"/opt/lists/x", "/opt/listsy"};
        // From here, an empty expectation means hashFolders returns nothing and must give a
        // reason: an unset variable, an empty entry between semicolons, a leading ~, or a key that
        // only begins with hashpath.
        QTest::newRow("unset variable") << QByteArray("hashpath $KESTRELAN_NOT_SET/x\n") << QStringList();
        QTest::newRow("empty entry") << QByteArray("hashpath a;;b\n") << QStringList();
        QTest::newRow("home") << QByteArray("hashpath ~/hash\n") << QStringList();
        QTest::newRow("none") << QByteArray("hashpathx /a\nrompath roms\n") << QStringList();
    }
    void hashpathFromMameSettings()
    {
        QFETCH(QByteArray, config);
        QFETCH(QStringList, folders);
        QString reason;
        // The third argument receives why the folders could not be worked out.
        const std::optional<QStringList> got = HashSoftlists::hashFolders(config, "/mame/dir", &reason);
        if (folders.isEmpty()) {
            QVERIFY(!got);
            QVERIFY(!reason.isEmpty());
        } else {
            QVERIFY2(got, qPrintable(reason));
            QCOMPARE(*got, folders);
        }
    }

    // A hash folder the test writes, read by the import and, for the same
    // lists, printed by -listsoftware: both give the same _softlist.data.
    // Where this reader cannot be sure, the import runs -listsoftware and says why.
    void importEqualsListSoftware_data()
    {
        QTest::addColumn<QList<QStringList>>("machines");
        QTest::addColumn<Files>("files"); // under the test's folder
        QTest::addColumn<QString>("hashpath");                // relative to it
        QTest::addColumn<QByteArrayList>("printed");          // -listsoftware's lists
        QTest::addColumn<QString>("fallback");                // a part of the reason, or empty
        // nosuch names a list with no file anywhere, and both names two lists; a missing list adds
        // no section and, with no archive to search, no fallback.
        const QList<QStringList> machines{{"gamegear", "gamegear"}, {"nosuch", "nosuchlist"}, {"sg1000", "sg1000"},
                                          {"both", "sg1000", "gamegear"}};
        const QMap<QString, QByteArray> both{{"hash/gamegear.xml", kRichXml}, {"hash/sg1000.xml", kPlainXml}};
        QTest::newRow("entities, comments, notes, attribute orders, a named list missing")
            << machines << both << "hash" << QByteArrayList{kRichPrinted, kPlainPrinted} << QString();
        QMap<QString, QByteArray> extra = both;
        // A list no machine names and a DTD file in the folder change nothing in the output.
        extra["hash/unnamed.xml"] = hashFile("<softwarelist name=\"unnamed\">", fillerXml(3));
        extra["hash/softwarelist.dtd"] = "<!ELEMENT softwarelist (software+)>\n";
        QTest::newRow("a list named by no machine")
            << machines << extra << "hash" << QByteArrayList{kRichPrinted, kPlainPrinted} << QString();
        // A list with no items adds no section, so only the gamegear section is expected.
        QMap<QString, QByteArray> empty{{"hash/gamegear.xml", kRichXml},
                                        {"hash/sg1000.xml", hashFile("<softwarelist name=\"sg1000\">", "")}};
        QTest::newRow("a list without items") << machines << empty << "hash" << QByteArrayList{kRichPrinted} << QString();
        // Sections follow the order in which machines first name their lists: both names sg1000
        // before gamegear.
        QTest::newRow("the machine list's order")
            << QList<QStringList>{{"both", "sg1000", "gamegear"}, {"gamegear", "gamegear"}} << both << "hash"
            << QByteArrayList{kPlainPrinted, kRichPrinted} << QString();
        // Lists are taken from the first folder holding them: gamegear from first, sg1000 from
        // second.
        QMap<QString, QByteArray> second{{"first/gamegear.xml", kRichXml}, {"second/gamegear.xml", kPlainXml},
                                         {"second/sg1000.xml", kPlainXml}};
        QTest::newRow("the first folder of several") << machines << second << "first;second"
                                                     << QByteArrayList{kRichPrinted, kPlainPrinted} << QString();
        // A key starting with zip: or 7z: names an archive beside the folder and a member inside
        // it, and is written by the test body.
        QMap<QString, QByteArray> zipped{{"hash/sg1000.xml", kPlainXml}, {"zip:hash.zip/gamegear.xml", kRichXml}};
        QTest::newRow("a list in the zip beside the folder")
            << machines << zipped << "hash" << QByteArrayList{kRichPrinted, kPlainPrinted} << QString();
        QMap<QString, QByteArray> sevenZipped{{"hash/sg1000.xml", kPlainXml}, {"7z:hash.7z/gamegear.xml", kRichXml}};
        QTest::newRow("a list in the 7z beside the folder")
            << machines << sevenZipped << "hash" << QByteArrayList{kRichPrinted, kPlainPrinted} << QString();
        QMap<QString, QByteArray> shadowed = both;
        // When the folder and the zip both hold gamegear.xml, the folder's file is the one read.
        shadowed["zip:hash.zip/gamegear.xml"] = kPlainXml;
        QTest::newRow("the folder's file before the zip's")
            << machines << shadowed << "hash" << QByteArrayList{kRichPrinted, kPlainPrinted} << QString();

        // Under a document type whose declarations are not read, expat (and so MAME) skips an unknown entity.
        QMap<QString, QByteArray> skipped = both;
        // &bogus; is dropped, leaving the two spaces around it in "A  B".
        skipped["hash/sg1000.xml"] = hashFile("<softwarelist name=\"sg1000\">",
                                              "\t<software name=\"a\">\n\t\t<description>A &bogus; B</description>\n\t</software>\n"
                                                  + fillerXml(40));
        QTest::newRow("an unknown entity under a document type")
            << machines << skipped << "hash"
            << QByteArrayList{kRichPrinted, "\t<softwarelist name=\"sg1000\" description=\"\">\n\t\t<software name=\"a\">\n"
                                            "\t\t\t<description>A  B</description>\n\t\t\t<year></year>\n"
                                            "\t\t\t<publisher></publisher>\n\t\t</software>\n"
                                                + fillerPrinted(40) + "\t</softwarelist>\n"}
            << QString();
        QMap<QString, QByteArray> broken = both;
        // An unclosed description makes the file fail to parse, so the import falls back and its
        // reason names sg1000.xml.
        broken["hash/sg1000.xml"] = hashFile("<softwarelist name=\"sg1000\">", "<software name=\"a\"><description>A</software>");
        QTest::newRow("a named list that does not parse")
            << machines << broken << "hash" << QByteArrayList{kRichPrinted} << QString("sg1000.xml");
        // lists.zip sits beside the folder lists, one level above the hash folder; it is not a
        // real archive.
        const QMap<QString, QByteArray> above{{"lists/hash/gamegear.xml", kRichXml}, {"lists/hash/sg1000.xml", kPlainXml},
                                              {"lists.zip", "not looked into"}};
        QTest::newRow("an archive above the folder, every list found")
            << QList<QStringList>{{"gamegear", "gamegear"}, {"sg1000", "sg1000"}} << above << "lists/hash"
            << QByteArrayList{kRichPrinted, kPlainPrinted} << QString();
        // With nosuchlist missing, the archive above cannot be ruled out, so the import falls back
        // and names lists.zip.
        QTest::newRow("a named list missing, an archive above the folder")
            << machines << above << "lists/hash" << QByteArrayList{kRichPrinted, kPlainPrinted} << QString("lists.zip");
        QMap<QString, QByteArray> cased{{"hash/sg1000.xml", kPlainXml}, {"zip:hash.zip/GameGear.xml", kRichXml}};
        // A member whose name differs only in letter case leads to a fallback whose reason
        // contains this text; the sections then come in the dump's order.
        QTest::newRow("a member named in other letter case")
            << machines << cased << "hash" << QByteArrayList{kPlainPrinted, kRichPrinted} << QString("大文字小文字");
        // A hashpath entry that is a file, not a folder, leads to a fallback naming hash.
        QTest::newRow("a hashpath that is a file") << machines << QMap<QString, QByteArray>{{"hash", "x"}} << "hash"
                                                   << QByteArrayList{kRichPrinted} << QString("hash");
        // An empty hashpath leaves FAKE_MAME_HASHPATH unset, and the reason must mention hashpath.
        QTest::newRow("MAME names no hashpath") << machines << both << QString() << QByteArrayList{kRichPrinted}
                                                << QString("hashpath");
        // Two filler items fall short of the import's size rule, so it falls back; the dump's
        // section is followed by 22000 spaces and a newline, which both sides parse from the same
        // file.
        QTest::newRow("too little to judge")
            << machines << QMap<QString, QByteArray>{{"hash/sg1000.xml", hashFile("<softwarelist name=\"sg1000\">", fillerXml(2))}}
            << "hash" << QByteArrayList{"\t<softwarelist name=\"sg1000\" description=\"\">\n" + fillerPrinted(2) + "\t</softwarelist>\n" + QByteArray(22000, ' ') + "\n"}
            << QString("小さ");
    }
    void importEqualsListSoftware()
    {
        QFETCH(QList<QStringList>, machines);
        QFETCH(Files, files);
        QFETCH(QString, hashpath);
        QFETCH(QByteArrayList, printed);
        QFETCH(QString, fallback);
        // base holds the fixtures, program receives the import's output, and whole receives the
        // reference parse of the dump.
        QTemporaryDir base, program, whole;
        QMap<QString, QList<std::pair<QString, QByteArray>>> archives;
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            if (it.key().startsWith("zip:") || it.key().startsWith("7z:")) {
                const QString path = it.key().section(':', 1);
                // For "zip:hash.zip/gamegear.xml", the archive is hash.zip and the member
                // gamegear.xml; members are grouped so that each archive is written once with all
                // its members.
                archives[path.section('/', 0, 0)].append(std::make_pair(path.section('/', 1), it.value()));
                continue;
            }
            // Creates the parent folders, such as hash or lists/hash, before writing the file.
            QDir(base.path()).mkpath(QFileInfo(base.filePath(it.key())).path());
            TestUtil::writeFile(base.filePath(it.key()), it.value());
        }
        for (auto it = archives.cbegin(); it != archives.cend(); ++it)
            QVERIFY(writeArchive(base.filePath(it.key()), it.key().endsWith(".7z"), it.value()));

        const QString listXml = base.filePath("machines.xml");
        const QString listSw = base.filePath("software.xml");
        const QString log = base.filePath("log.txt");
        TestUtil::writeFile(listXml, machineList(machines));
        TestUtil::writeFile(listSw, listSoftware(printed));
        // The program at FAKE_MAME reads these: the machine list to print, the dump to print for
        // -listsoftware, and a log file; the test later searches the log for -listsoftware.
        qputenv("FAKE_MAME_XML", listXml.toUtf8());
        qputenv("FAKE_MAME_SOFT", listSw.toUtf8());
        qputenv("FAKE_MAME_LOG", log.toUtf8());
        QStringList folders;
        // Folders become absolute under base; an empty hashpath unsets the variable so no hashpath
        // is given.
        for (const QString &f : hashpath.split(';', Qt::SkipEmptyParts))
            folders << base.filePath(f);
        if (hashpath.isEmpty())
            qunsetenv("FAKE_MAME_HASHPATH");
        else
            qputenv("FAKE_MAME_HASHPATH", folders.join(';').toUtf8());

        ImportRun::Options o;
        o.mameExe = m_mame;
        o.programDir = program.path();
        o.softlist = true;
        o.previousMachines = 4;
        Texts shown;
        const ImportRun::Outcome out = ImportRun::run(o, &shown);
        QVERIFY2(out.ok, qPrintable(out.messages.join('\n')));
        // The reference is built from the same dump the program prints, so a fallback run and a
        // hash-folder run are judged against the same bytes.
        QVERIFY(SoftlistImport::ParseListSoftware(listSw, whole.path(), nullptr));
        const QByteArray expected = TestUtil::readFile(whole.filePath("softlists/_softlist.data"));
        const QByteArray got = TestUtil::readFile(program.filePath("softlists/_softlist.data"));
        // With KESTRELAN_TEST_KEEP set to a folder, a mismatch writes both outputs there as got
        // and expected for comparing by hand.
        if (got != expected && qEnvironmentVariableIsSet("KESTRELAN_TEST_KEEP")) {
            TestUtil::writeFile(qEnvironmentVariable("KESTRELAN_TEST_KEEP") + "/got", got);
            TestUtil::writeFile(qEnvironmentVariable("KESTRELAN_TEST_KEEP") + "/expected", expected);
        }
        QCOMPARE(got, expected);

        // A fallback is detected from the log, and it must happen exactly when the row expects a
        // reason.
        const bool ranListSoftware = TestUtil::readFile(log).contains("-listsoftware");
        QCOMPARE(ranListSoftware, !fallback.isEmpty());
        const QStringList texts = shown.texts();
        const QStringList notes = texts.filter(QStringLiteral("hashフォルダのリストを使えないため"));
        if (fallback.isEmpty()) {
            QVERIFY2(notes.isEmpty(), qPrintable(notes.join('\n')));
        } else {
            // The first note must contain the row's part of the reason and start with the
            // -listsoftware progress text.
            QVERIFY2(!notes.isEmpty() && notes[0].contains(fallback), qPrintable(texts.join('\n')));
            QVERIFY(notes[0].startsWith(QStringLiteral("listsoftware出力中...")));
        }

        // The stand-in prints what MAME prints for that folder.
        if (!fallback.isEmpty() || !QFileInfo::exists(kMame))
            return;
        for (const QByteArray &list : printed) {
            // Takes the first name attribute of the section, which is the softwarelist name, such
            // as gamegear.
            const QByteArray name = list.mid(list.indexOf("name=\"") + 6).split('"').value(0);
            const QByteArray real = run(kMame, {"-hashpath", folders.join(';'), "-listsoftware", QString::fromUtf8(name)});
            // Real MAME, given the same folders, must print exactly this section, which keeps the
            // fixtures matched to MAME's behaviour.
            QCOMPARE(sections(real), list);
        }
    }

    // Debian's MAME with every list its machines name: the import that reads
    // the hash folder writes what its -listsoftware gives.
    void debianMameListsEqualListSoftware()
    {
        if (!QFileInfo::exists(kMame))
            QSKIP("Debian's MAME is not installed");
        QTemporaryDir program, whole;
        const QString dump = whole.filePath("listsoftware.xml");
        // -listsoftware runs alongside the import, and its output is waited for only after the
        // import has finished.
        QProcess listSoftware;
        listSoftware.setStandardOutputFile(dump);
        listSoftware.setStandardErrorFile(QProcess::nullDevice());
        listSoftware.start(kMame, {"-listsoftware"});
        QVERIFY(listSoftware.waitForStarted());

        ImportRun::Options o;
        o.mameExe = kMame;
        o.programDir = program.path();
        o.softlist = true;
        o.previousMachines = 39372;
        Texts shown;
        const ImportRun::Outcome out = ImportRun::run(o, &shown);
        QVERIFY2(out.ok, qPrintable(out.messages.join('\n')));
        // No progress text may mention the hash folder, so the import must have read the installed
        // lists without a fallback.
        QVERIFY2(shown.texts().filter(QStringLiteral("hashフォルダ")).isEmpty(), qPrintable(shown.texts().join('\n')));
        QVERIFY(listSoftware.waitForFinished(300000));
        QCOMPARE(listSoftware.exitCode(), 0);
        QVERIFY(SoftlistImport::ParseListSoftware(dump, whole.path(), nullptr));
        const QByteArray expected = TestUtil::readFile(whole.filePath("softlists/_softlist.data"));
        // A dump under a million bytes would mean -listsoftware gave almost nothing, and the
        // comparison below would prove little.
        QVERIFY(expected.size() > 1000000);
        QVERIFY(TestUtil::readFile(program.filePath("softlists/_softlist.data")) == expected);
    }
};

// Runs the test object without a GUI application; the moc include supplies the Q_OBJECT code for a
// class declared in this .cpp file.
QTEST_GUILESS_MAIN(TestHashSoftlists)
#include "tst_hashsoftlists.moc"
