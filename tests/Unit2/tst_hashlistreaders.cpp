/*
 * Compares HashSoftlists' three software-list readers on the same bytes. parseListExpat is the
 * reference; parseListPlain may decline a file, but any result it gives must print the same item
 * count and MAME form; parseList must match expat exactly, failure reason included. show() turns
 * each result into comparable text. A table of hand-written files fixes which inputs the plain
 * reader takes, seeded random mutations of real and built-in lists probe the rest, and every list
 * in Debian's hash folder must be read plainly.
 */
#include "Unit2/HashSoftlists.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <iterator>
#include <random>

using HashSoftlists::Parsed;

namespace {

// The folder where Debian's MAME keeps its list files; the tests that read it fall back or skip
// when it is absent.
const QString kHash = QStringLiteral("/usr/share/games/mame/hash");

// A list file around BODY, with the head MAME's files have unless HEAD is given.
QByteArray listFile(const QByteArray &body, const QByteArray &head = QByteArray())
{
    // A null HEAD picks the default head, while an empty non-null one, as in listFile(x, ""),
    // gives a file that starts directly with the root element.
    return (head.isNull() ? QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE softwarelist SYSTEM \"softwarelist.dtd\">\n"
                                       "<!--\nlicense:CC0-1.0\n-->\n")
                          : head)
        + "<softwarelist name=\"t\" description=\"Test list\">\n" + body + "</softwarelist>\n";
}

// One item whose printed lines show DESCRIPTION's text and an info's VALUE attribute.
QByteArray item(const QByteArray &description, const QByteArray &value = "v")
{
    // Every item is named "a", so a list of several items repeats that name.
    return "\t<software name=\"a\">\n\t\t<description>" + description + "</description>\n\t\t<year>1990</year>\n"
           "\t\t<info name=\"serial\" value=\"" + value + "\"/>\n\t</software>\n";
}

// Success gives the item count and the MAME form, failure gives "failure: " and the reason, so two
// results print the same only when both succeed alike or both fail with the same reason.
QString show(const std::optional<Parsed> &p, const QString &reason)
{
    if (!p)
        return QStringLiteral("failure: ") + reason;
    // The count line comes first, so results that differ only in item count still compare unequal.
    return QStringLiteral("%1 items:\n").arg(p->items) + QString::fromUtf8(p->mameForm);
}

// The bytes of a file printable in a failure message.
QByteArray printable(const QByteArray &bytes)
{
    QByteArray out;
    for (const char c : bytes) {
        // The unsigned copy makes bytes from 0x80 up compare as 128 to 255 rather than as negative
        // chars.
        const auto u = static_cast<unsigned char>(c);
        // Line feeds and printable ASCII other than the backslash pass through; anything else
        // becomes \x and two lowercase hex digits, so 0xE9 prints as \xe9 and a backslash as \x5c.
        if (c == '\n' || (u >= 0x20 && u < 0x7F && c != '\\'))
            out += c;
        else
            out += "\\x" + QByteArray::number(u, 16).rightJustified(2, '0');
    }
    return out;
}

// What the readers give for XML: empty when the plain reader's result (when
// it reads the file) and parseList's are expat's, else what differs.
QString differences(const QByteArray &xml, bool *plainRead)
{
    QString whyExpat, whyList;
    // Expat's output, success or failure, is what the other two are held to.
    const std::optional<Parsed> expat = HashSoftlists::parseListExpat(xml, "t", &whyExpat);
    const std::optional<Parsed> plain = HashSoftlists::parseListPlain(xml, "t");
    const std::optional<Parsed> list = HashSoftlists::parseList(xml, "t", &whyList);
    *plainRead = plain.has_value();
    const QString wanted = show(expat, whyExpat);
    // The plain reader has no reason to report, so it is compared only when it returns a result;
    // declining is never a difference.
    if (plain && show(plain, QString()) != wanted)
        return QStringLiteral("the plain reader gives\n%1\nexpat gives\n%2").arg(show(plain, QString()), wanted);
    // parseList is compared with its failure text too, so its reasons must match expat's word for
    // word.
    if (show(list, whyList) != wanted)
        return QStringLiteral("parseList gives\n%1\nexpat gives\n%2").arg(show(list, whyList), wanted);
    return QString();
}

// The start of a real list file up to an item's end, closed as a list.
QByteArray excerpt(const QByteArray &file, qsizetype atLeast)
{
    // Finds the first item end at or past ATLEAST; the 11 added below is the length of
    // "</software>".
    const qsizetype end = file.indexOf("</software>", atLeast);
    if (end < 0)
        return file;
    // Closing the root after a complete item keeps a cut of a valid list well-formed; with no item
    // end past ATLEAST the whole file is returned.
    return file.left(end + 11) + "\n</softwarelist>\n";
}

// A list with every construct the plain reader follows, as the mutations' start.
const QByteArray kStandIn = "\xEF\xBB\xBF<?xml version='1.0' encoding=\"UTF-8\" standalone='no' ?>\r\n"
                            "<!DOCTYPE softwarelist SYSTEM 'softwarelist.dtd' >\r\n<!-- a comment - with a dash -->\n"
                            "<softwarelist name='x' description=\"Q &amp; A &#x27;list&#39;\">\r\n"
                            "\t<notes><![CDATA[<description>not one</description>]]></notes>\n"
                            "\t<software cloneof='b' supported = \"partial\"\tname=\"a&lt;1&gt;\">\r\n"
                            "\t\t<description>Ti&#x74;le \xE3\x82\xBF\xE3\x82\xA4 &quot;x&quot; ]>\r\nnext\rline</description >\n"
                            "\t\t<year><![CDATA[19\r\n<9>]]>0</year>\n"
                            "\t\t<publisher>P<!-- c -->ub &#x1F600; \xF0\x9F\x98\x80</publisher>\n"
                            "\t\t<info name=\"alt\" value='a\tb\r\nc&#9;d&#10;e \"q\"'/>\n"
                            "\t\t<info name=\"no value\"/>\n"
                            "\t\t<part name=\"cart\" interface=\"x_cart\">\n"
                            "\t\t\t<dataarea name=\"rom\" size=\"4\"><rom name=\"a.bin\" size=\"4\" crc=\"0\"/></dataarea>\n"
                            "\t\t</part>\n\t</software>\n"
                            "\t<software name=\"b\" supported=\"no\"><description>B</description>"
                            "<description>B2 &#233;</description><year/><publisher></publisher></software>\n"
                            "</softwarelist>\n<!-- after -->\r\n";

} // namespace

class TestHashListReaders : public QObject {
    Q_OBJECT

private slots:
    // Hand-written lists: the plain reader reads those written the plain way
    // and gives what expat gives; on every other it gives up, and parseList
    // gives expat's result, its failures included.
    void readersAgree_data()
    {
        // Each row is a whole file and whether parseListPlain must return a result for it; every
        // row must also agree with expat.
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<bool>("plain"); // whether the plain reader reads it

        // Read by the plain reader.
        QTest::newRow("MAME's head") << listFile(item("A")) << true;
        // The empty head makes the list element the very first bytes of the file.
        QTest::newRow("no declaration, no document type") << listFile(item("A"), "") << true;
        QTest::newRow("declaration with encoding and standalone, single quotes")
            << listFile(item("A"), "<?xml version='1.0' encoding='utf-8' standalone='yes' ?>\n") << true;
        QTest::newRow("US-ASCII, ASCII only") << listFile(item("A"), "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>") << true;
        QTest::newRow("byte-order mark") << listFile(item("A"), "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n") << true;
        QTest::newRow("document type without an external identifier") << listFile(item("A"), "<!DOCTYPE softwarelist>") << true;
        QTest::newRow("attributes in any order, either quote, blanks around =")
            << listFile("<software  supported = 'partial'\n\tcloneof=\"c\"\r\nname='q\"u&apos;'><description>A</description></software>\n")
            << true;
        QTest::newRow("self-closing and empty elements")
            << listFile("<software name=\"a\"/><software name=\"b\"><description/><year></year><publisher/>"
                        "<info name=\"x\" value=\"\"/><part name=\"p\"/></software>")
            << true;
        QTest::newRow("predefined entities") << listFile(item("&lt;&gt;&amp;&quot;&apos; a&amp;b", "&lt;&gt;&amp;&quot;&apos;")) << true;
        QTest::newRow("character references")
            << listFile(item("&#233;&#x2019;&#x10FFFF;&#0065;&#x00041;&#xfFfD;&#1114111;&#x1F600;", "&#233;&#x41;&#65;")) << true;
        QTest::newRow("references to tab, line feed, carriage return stay as characters")
            << listFile(item("a&#9;b&#10;c&#13;d&#xD;&#xA;e", "a&#9;b&#10;c&#13;d&#xD;&#xA;e")) << true;
        QTest::newRow("tab, CR, LF, CR LF in attribute values become blanks")
            << listFile(item("A", "a\tb\nc\rd\r\ne\n\rf  g")) << true;
        QTest::newRow("CR LF and lone CR in text become LF") << listFile(item("a\r\nb\rc\n\rd\r\r\ne\r")) << true;
        // The first replace gives every line CR LF; the second collapses the doubled CR where the
        // item already ended a line with CR LF.
        QTest::newRow("CR LF line ends throughout")
            << QByteArray(listFile(item("A\r\nB"))).replace("\n", "\r\n").replace("\r\r\n", "\r\n") << true;
        QTest::newRow("CDATA in text") << listFile(item("x<![CDATA[a<b&c>]]]>d\r\ne<![CDATA[]]>y<![CDATA[\r\n\r]]>")) << true;
        QTest::newRow("CDATA elsewhere") << listFile("<notes><![CDATA[<software name=\"no\">]]></notes>" + item("A")) << true;
        QTest::newRow("comments in text and around")
            << listFile("<!-- x -->" + item("a<!-- <b> - & -->b<!---->c") + "<!-- y -->") + "<!-- after -->\n \t\r\n" << true;
        QTest::newRow("brackets and greater-than in text") << listFile(item("a]b]]c>d]")) << true;
        QTest::newRow("UTF-8 of every length")
            << listFile(item("\xC3\xA9 \xE3\x82\xA2 \xF0\x9F\x98\x80 \xEF\xBF\xBD \xF4\x8F\xBF\xBF \xC2\x80 \x7F \xEF\xB7\x90",
                             "\xE3\x82\xA2\xE3\x83\xAB"))
            << true;
        QTest::newRow("end tags with blanks") << listFile("<software name=\"a\"><description>A</description \n></software\t>") << true;
        QTest::newRow("names of every kind")
            << listFile("<software name=\"a\"><x-y.z_1:2 a.b-c_d:e=\"1\"/><_u/><:v/><description>A</description></software>") << true;
        QTest::newRow("the last description wins, unknown elements, infos without a value")
            << listFile("<software name=\"a\" cloneof=\"\" supported=\"yes\"><description>1</description><notes>n<b>x</b></notes>"
                        "<description>2</description><info name=\"i\"/><info value=\"v\"/><year>1</year><year>2</year></software>")
            << true;
        // A plain result must equal expat's, so a list without items counts as read by both.
        QTest::newRow("a list without items") << listFile("") << true;
        QTest::newRow("line breaks by reference in the values of other elements")
            << listFile("<software name=\"a\"><description>A</description><info name=\"x\" value=\"1&#10;2\"/></software>") << true;

        // Left to expat, which reads them.
        QTest::newRow("internal subset") << listFile(item("&e;"), "<!DOCTYPE softwarelist [ <!ENTITY e \"E\"> ]>") << false;
        QTest::newRow("empty internal subset") << listFile(item("A"), "<!DOCTYPE softwarelist SYSTEM \"x\" []>") << false;
        QTest::newRow("public identifier") << listFile(item("A"), "<!DOCTYPE softwarelist PUBLIC \"-//x//y\" \"x.dtd\">") << false;
        QTest::newRow("unknown entity under a document type") << listFile(item("a&minus;b", "&minus;")) << false;
        QTest::newRow("processing instruction in content") << listFile("<?pi x?>" + item("A")) << false;
        QTest::newRow("processing instruction before the list") << listFile(item("A"), "<?pi x?>") << false;
        QTest::newRow("Latin-1") << listFile(item("caf\xE9"), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>") << false;
        QTest::newRow("version 1.1") << listFile(item("A"), "<?xml version=\"1.1\"?>") << false;
        QTest::newRow("non-ASCII element name") << listFile("<software name=\"a\"><n\xC3\xA9/></software>") << false;
        QTest::newRow("non-ASCII attribute name") << listFile("<software name=\"a\" \xC3\xA9=\"1\"/>") << false;
        QTest::newRow("document type with a non-ASCII system literal")
            << listFile(item("A"), "<!DOCTYPE softwarelist SYSTEM \"\xC3\xA9.dtd\">") << false;

        // Left to expat, which fails.
        QTest::newRow("undefined entity") << listFile(item("a&minus;b"), "") << false;
        QTest::newRow("UTF-16 declared") << listFile(item("A"), "<?xml version=\"1.0\" encoding=\"UTF-16\"?>") << false;
        QTest::newRow("unknown encoding") << listFile(item("A"), "<?xml version=\"1.0\" encoding=\"UTF8\"?>") << false;
        QTest::newRow("US-ASCII with another byte") << listFile(item("\xC3\xA9"), "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>") << false;
        QTest::newRow("declaration not at the start") << listFile(item("A"), " <?xml version=\"1.0\"?>") << false;
        QTest::newRow("declaration without blanks") << listFile(item("A"), "<?xml version=\"1.0\"encoding=\"UTF-8\"?>") << false;
        QTest::newRow("lone continuation byte") << listFile(item("a\x80z")) << false;
        QTest::newRow("overlong") << listFile(item("a\xC0\x80z")) << false;
        QTest::newRow("overlong of three") << listFile(item("a\xE0\x80\x80z")) << false;
        QTest::newRow("surrogate") << listFile(item("a\xED\xA0\x80z")) << false;
        QTest::newRow("U+FFFE") << listFile(item("a\xEF\xBF\xBEz")) << false;
        QTest::newRow("past U+10FFFF") << listFile(item("a\xF4\x90\x80\x80z")) << false;
        QTest::newRow("cut sequence") << listFile(item("a\xE3\x82z")) << false;
        QTest::newRow("invalid byte in a value") << listFile(item("A", "\xFF")) << false;
        QTest::newRow("invalid byte in a comment") << listFile("<!-- \xC3 -->" + item("A")) << false;
        QTest::newRow("control character") << listFile(item("a\x01z")) << false;
        QTest::newRow("control character in a value") << listFile(item("A", "a\x1Fz")) << false;
        QTest::newRow("control characters in text") << listFile(item("a text with a vertical tab \x0B, a form feed \x0C")) << false;
        QTest::newRow("control character in a comment") << listFile("<!-- a comment \x1F of some length -->" + item("A")) << false;
        QTest::newRow("control character in CDATA") << listFile(item("<![CDATA[a section \x0E of some length]]>")) << false;
        QTest::newRow("]]> in text") << listFile(item("a]]>b")) << false;
        QTest::newRow("-- in a comment") << listFile("<!-- a--b -->" + item("A")) << false;
        QTest::newRow("comment ending --->") << listFile("<!-- a --->" + item("A")) << false;
        QTest::newRow("duplicate attribute") << listFile("<software name=\"a\" name=\"b\"/>") << false;
        QTest::newRow("attributes without a blank between") << listFile("<software name=\"a\"cloneof=\"b\"/>") << false;
        QTest::newRow("< in a value") << listFile(item("A", "a<b")) << false;
        QTest::newRow("attribute without a value") << listFile("<software name/>") << false;
        QTest::newRow("mismatched end tag") << listFile("<software name=\"a\"><description>A</descriptio></software>") << false;
        QTest::newRow("longer end tag") << listFile("<software name=\"a\"><year>1</yearx></software>") << false;
        QTest::newRow("list not closed") << QByteArray("<softwarelist name=\"t\">") + item("A") << false;
        QTest::newRow("text after the list") << listFile(item("A")) + "x" << false;
        QTest::newRow("a second root") << listFile(item("A")) + "<softwarelist/>" << false;
        QTest::newRow("text before the list") << "x" + listFile(item("A"), "") << false;
        QTest::newRow("document type after the list") << listFile(item("A"), "") + "<!DOCTYPE softwarelist>" << false;
        QTest::newRow("two document types") << listFile(item("A"), "<!DOCTYPE a><!DOCTYPE a>") << false;
        QTest::newRow("CDATA outside the list") << listFile(item("A"), "<![CDATA[x]]>") << false;
        QTest::newRow("CDATA not closed") << listFile(item("<![CDATA[x")) << false;
        QTest::newRow("reference to NUL") << listFile(item("&#0;")) << false;
        QTest::newRow("reference to a surrogate") << listFile(item("&#xD800;")) << false;
        QTest::newRow("reference to U+FFFE") << listFile(item("A", "&#xFFFE;")) << false;
        QTest::newRow("reference past U+10FFFF") << listFile(item("&#x110000;")) << false;
        QTest::newRow("reference of many digits") << listFile(item("&#99999999999999999999;")) << false;
        QTest::newRow("reference with capital X") << listFile(item("&#X41;")) << false;
        QTest::newRow("reference without a semicolon") << listFile(item("&#65 ")) << false;
        QTest::newRow("reference without digits") << listFile(item("&#x;")) << false;
        QTest::newRow("entity without a semicolon") << listFile(item("&amp ")) << false;
        QTest::newRow("bare ampersand in a value") << listFile(item("A", "a & b")) << false;
        // An empty file is left to expat as well.
        QTest::newRow("empty file") << QByteArray() << false;
        QTest::newRow("only a head") << QByteArray("<?xml version=\"1.0\"?>\n<!-- x -->\n") << false;
        QTest::newRow("space after <") << listFile("< software name=\"a\"/>") << false;
        QTest::newRow("space after /") << listFile("<software name=\"a\"/ >") << false;

        // Left to expat, where the list form fails.
        QTest::newRow("root of another name") << QByteArray("<?xml version=\"1.0\"?>\n<softwarelists/>\n") << false;
        QTest::newRow("software without a name") << listFile("<software><description>A</description></software>") << false;
        QTest::newRow("software with an empty name") << listFile("\n\n<software name=\"\"/>") << false;
        QTest::newRow("line break in an info's name") << listFile("\n<software name=\"a\"><info name=\"a&#10;b\" value=\"v\"/></software>") << false;
        QTest::newRow("element inside a description") << listFile(item("a<b>x</b>c")) << false;
        QTest::newRow("line break in a ROM's name")
            << listFile("<software name=\"a\"><part name=\"p\"><dataarea name=\"d\">\n<rom size=\"1\" name=\"x&#xA;y\"/>"
                        "</dataarea></part></software>")
            << false;
    }
    // Fails with the differing outputs when any reader disagrees, then checks the plain reader
    // took the file exactly when the row says so.
    void readersAgree()
    {
        QFETCH(QByteArray, xml);
        QFETCH(bool, plain);
        bool plainRead = false;
        const QString diff = differences(xml, &plainRead);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        QCOMPARE(plainRead, plain);
    }

    // Real list files and the stand-in, changed a few thousand times each by
    // a seeded generator: the plain reader either gives up or gives expat's
    // result, and parseList gives expat's result, failures included.
    void mutatedListsAgree()
    {
        QList<std::pair<QString, QByteArray>> sources{{QStringLiteral("stand-in"), kStandIn}};
        for (const char *name : {"pokemini.xml", "bungo_flop.xml", "gamegear.xml", "abc80_flop.xml"}) {
            QFile f(QDir(kHash).filePath(QLatin1String(name)));
            if (f.open(QIODevice::ReadOnly))
                sources.append({QLatin1String(name), excerpt(f.readAll(), 6000)});
        }
        if (sources.size() == 1)
            qInfo("Debian's hash folder is absent: the stand-in alone");

        // Bytes that start or end markup, references, quotes and blanks, so single-byte changes
        // often land on syntax.
        static const char kAlphabet[] = "<>&;\"'=/!?\r\n\t#xXaAbz0919 -[]";
        // Whole constructs, valid and invalid, including bad UTF-8 bytes and control characters,
        // for inserting at once.
        static const char *const kPieces[] = {"&amp;", "&#10;", "&#x;", "&#65;", "<![CDATA[", "]]>", "<!--", "-->",
                                              "&#xD800;", "<?pi?>", "<x/>", "</software>", "<software name=\"n\">",
                                              "\xC3\xA9", "\x80", "\xFF", "\xE3\x82", "&quot;", "&minus;", "<!DOCTYPE x>", "\x0B", "\x1F", "\r\n"};
        // A fixed seed makes every run apply the same mutations, so a reported round can be
        // replayed.
        std::mt19937 random(20261216);
        // below(n) gives 0 to n - 1 and 0 for n of zero or less; below(size + 1) can therefore
        // also pick the end of the file.
        auto below = [&random](qsizetype n) { return n <= 0 ? qsizetype(0) : qsizetype(random() % quint32(n)); };
        for (const auto &[name, original] : sources) {
            bool plainRead = false;
            // Each source must agree and be read plainly before it is changed, so mutations start
            // from the plain reader's path.
            QVERIFY2(differences(original, &plainRead).isEmpty(), qPrintable(name));
            QVERIFY2(plainRead, qPrintable(name));
            int read = 0, failed = 0;
            // 3000 rounds per source, each on a fresh copy of the unchanged source.
            const int rounds = 3000;
            for (int round = 0; round < rounds; ++round) {
                QByteArray xml = original;
                // One to three changes a round, since below(3) gives 0, 1 or 2.
                const int changes = 1 + int(below(3));
                for (int c = 0; c < changes; ++c) {
                    const qsizetype at = below(xml.size() + 1);
                    // Seven kinds of change, one drawn per change with below(7).
                    switch (below(7)) {
                    case 0:
                        // Deletes one to three bytes starting at at.
                        xml.remove(at, 1 + below(3));
                        break;
                    case 1:
                        // sizeof kAlphabet - 1 leaves out the terminating NUL, so it is never
                        // drawn.
                        xml.insert(at, kAlphabet[below(sizeof kAlphabet - 1)]);
                        break;
                    case 2:
                        // Overwriting needs a byte at at, which at == size lacks.
                        if (at < xml.size())
                            xml[at] = kAlphabet[below(sizeof kAlphabet - 1)];
                        break;
                    case 3:
                        xml.insert(at, kPieces[below(std::size(kPieces))]);
                        break;
                    case 4:
                        // Truncation happens on one draw in four.
                        if (below(4) == 0)
                            xml.truncate(at);
                        break;
                    case 5: {
                        // A tag, repeated here or elsewhere.
                        const qsizetype open = xml.indexOf('<', at);
                        const qsizetype close = open < 0 ? -1 : xml.indexOf('>', open);
                        if (close > open)
                            xml.insert(below(2) ? close + 1 : below(xml.size() + 1), xml.mid(open, close - open + 1));
                        break;
                    }
                    default: {
                        // A quoted value or a text run swapped for a piece of another place.
                        const qsizetype from = below(xml.size());
                        // Replaces up to seven bytes at at with up to eleven bytes copied from
                        // elsewhere in the same file.
                        xml.replace(at, below(8), xml.mid(from, below(12)));
                        break;
                    }
                    }
                }
                const QString diff = differences(xml, &plainRead);
                // A failure names the source, the round and the mutated file made printable.
                QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("%1, round %2:\n%3\nfile:\n%4")
                                                         .arg(name)
                                                         .arg(round)
                                                         .arg(diff, QString::fromLatin1(printable(xml)))));
                QString why;
                // Counts plain reads and expat failures; both must exceed rounds / 10 = 300 below,
                // so the mutations reach both outcomes.
                read += plainRead;
                failed += !HashSoftlists::parseListExpat(xml, "t", &why).has_value();
            }
            // The changes reach both sides: read files and failing ones.
            QVERIFY2(read > rounds / 10 && failed > rounds / 10,
                     qPrintable(QStringLiteral("%1: %2 read, %3 failed").arg(name).arg(read).arg(failed)));
        }
    }

    // Every list file of Debian's MAME: the plain reader reads each, as expat does.
    void debianListsReadPlainly()
    {
        // Every .xml file in the folder, sorted by name; chopped(4) strips ".xml" to give the list
        // name passed to the readers.
        const QStringList names = QDir(kHash).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
        if (names.isEmpty())
            QSKIP("Debian's hash folder is absent");
        QStringList leftToExpat;
        for (const QString &name : names) {
            QFile f(QDir(kHash).filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray xml = f.readAll();
            QString why;
            const std::optional<Parsed> expat = HashSoftlists::parseListExpat(xml, name.chopped(4), &why);
            const std::optional<Parsed> plain = HashSoftlists::parseListPlain(xml, name.chopped(4));
            // Each file must be read by expat; a file the plain reader declines is only collected,
            // so one failure names them all.
            QVERIFY2(expat, qPrintable(name + ": " + why));
            if (!plain) {
                leftToExpat << name;
                continue;
            }
            // Compares the printed MAME form, then the item count.
            QVERIFY2(plain->mameForm == expat->mameForm, qPrintable(name));
            QCOMPARE(plain->items, expat->items);
        }
        // Fails listing every file the plain reader left to expat.
        QVERIFY2(leftToExpat.isEmpty(), qPrintable(leftToExpat.join(' ')));
    }
};

QTEST_GUILESS_MAIN(TestHashListReaders)
#include "tst_hashlistreaders.moc"
