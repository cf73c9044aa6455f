// Writes the seed inputs of the harnesses into OUTDIR/<harness>/: files made by
// the program's own writers where it has them, small hand-made ones elsewhere.
#include "Common/CatalogueFile.h"
#include "Common/Favorites.h"
#include "Common/Settings.h"
#include "Common/TextFile.h"
#include "Common/TitleList.h"
#include "FuzzSupport.h"

#include <QCoreApplication>
#include <QStringEncoder>

#include <zip.h>

namespace {

// OUTDIR from the command line; main sets it before the first seed call, and every seed file is
// written beneath it.
QString out;

// Joins with CRLF and ends the last line with one too, so {"a", "b"} becomes "a\r\nb\r\n" and an
// empty string becomes a blank line.
QByteArray lines(const QStringList &l)
{
    return l.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
}

// Writes OUTDIR/harness/name, making the harness folder first; a failed open or a short write
// stops the program through qFatal.
void seed(const char *harness, const char *name, const QByteArray &bytes)
{
    const QString dir = out + u'/' + QLatin1String(harness);
    QDir().mkpath(dir);
    QFile f(dir + u'/' + QLatin1String(name));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s/%s", harness, name);
}

// Reads back, through the program's TextFile::readBytes, the files the writers below leave in the
// scratch folder.
QByteArray file(const QString &path)
{
    return TextFile::readBytes(path);
}

// The byte order mark is put in front by hand, FF FE for little-endian and FE FF for big-endian,
// then the text follows in that byte order.
QByteArray utf16(const QString &text, bool le)
{
    QStringEncoder e(le ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE);
    return QByteArray(le ? "\xFF\xFE" : "\xFE\xFF") + QByteArray(e(text));
}

// Fuzz::catalogue filled out with a version text, maker, year, CPU and sound lists, and Japanese
// titles and readings for records 1 (galaga) and 4 (pacman), so the writers have more than bare
// records to put out.
Catalogue titled()
{
    Catalogue c = Fuzz::catalogue();
    c.versionText = QStringLiteral("0.251 (unknown)");
    c.makers = QStringList{QStringLiteral("Capcom"), QStringLiteral("Namco")};
    c.years = QStringList{QStringLiteral("1981"), QStringLiteral("1984")};
    c.cpus = QStringList{QStringLiteral("Z80")};
    c.sounds = QStringList{QStringLiteral("Namco")};
    c[1].DescJ = QStringLiteral("ギャラガ");
    c[1].Kana = QStringLiteral("ぎゃらが");
    c[4].DescJ = QStringLiteral("パックマン");
    c[4].Kana = QStringLiteral("ぱっくまん-");
    c[4].SampleOf = QStringLiteral("pacman");
    return c;
}

// Twelve zero bytes, then each string in TextFile::encodeAnsi form closed by a zero byte; two
// strings give 12 zeros followed by two zero-terminated runs.
QByteArray mmo(const QStringList &strings)
{
    QByteArray b(12, '\0');
    for (const QString &s : strings)
        b += TextFile::encodeAnsi(s) + '\0';
    return b;
}

// Builds the archive with libzip at scratch/seed.zip and returns its bytes; the old file is
// removed first and ZIP_TRUNCATE starts it empty.
QByteArray zipOf(const QList<QPair<const char *, QByteArray>> &members)
{
    const QString path = QDir(Fuzz::scratch()).filePath(QStringLiteral("seed.zip"));
    QFile::remove(path);
    int code = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za)
        qFatal("zip_open");
    for (const auto &m : members) {
        // With 0 as the last argument libzip leaves the buffer to its owner and reads it only when
        // the archive is closed, so the members' bytes must live until zip_close below.
        zip_source_t *src = zip_source_buffer(za, m.second.constData(), zip_uint64_t(m.second.size()), 0);
        if (zip_file_add(za, m.first, src, ZIP_FL_OVERWRITE) < 0)
            qFatal("zip_file_add");
    }
    // The archive is only written out here, so the file read back next exists only after a
    // successful close.
    if (zip_close(za) != 0)
        qFatal("zip_close");
    return file(path);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        qFatal("usage: make_seeds OUTDIR");
    out = QString::fromLocal8Bit(argv[1]);
    const QString tmp = Fuzz::scratch();
    const Catalogue c = titled();

    CatalogueFile::write(tmp + QStringLiteral("/k.data"), c);
    // The seed comes from the program's own catalogue writer, read back from the scratch folder.
    seed("fuzz_catalogue", "written.data", file(tmp + QStringLiteral("/k.data")));

    Settings s;
    s.profiles.push_back({QStringLiteral("MAME"), QStringLiteral("/usr/games/mame"), QStringLiteral("."),
                          QStringLiteral("-window"), true});
    s.profileNo = 0;
    s.searchYear = QStringLiteral("1981");
    s.cvLeft = 100;
    s.swHistory = QStringList{QStringLiteral("mario"), QStringLiteral("zelda")};
    SettingsFile::SaveSettings(tmp, s, c);
    seed("fuzz_settings", "written.ini", file(tmp + u'/' + SettingsFile::fileName()));

    // Tab-separated lines; the last names a machine that Fuzz::catalogue does not hold.
    Favorites::write(tmp, {QStringLiteral("f\tShooting"), QStringLiteral("0\tgalaga"), QStringLiteral("0\txevious"),
                           QStringLiteral("-1\tpacman"), QStringLiteral("-1\tnothere")});
    seed("fuzz_favorites", "written.ini", file(tmp + u'/' + Favorites::fileName()));

    TitleList::WriteTitleListUtf8(c, tmp + QStringLiteral("/u.lst"));
    TitleList::WriteTitleListAnsi(c, tmp + QStringLiteral("/a.lst"));
    const QByteArray utf8 = file(tmp + QStringLiteral("/u.lst"));
    seed("fuzz_titlelist", "utf8-bom.lst", utf8);
    // mid(3) drops the three-byte UTF-8 mark the written file is taken to start with; the UTF-16
    // seeds are made from that text, so only the mark utf16 adds appears.
    seed("fuzz_titlelist", "utf8.lst", utf8.mid(3));
    seed("fuzz_titlelist", "sjis.lst", file(tmp + QStringLiteral("/a.lst")));
    seed("fuzz_titlelist", "utf16le.lst", utf16(QString::fromUtf8(utf8.mid(3)), true));
    seed("fuzz_titlelist", "utf16be.lst", utf16(QString::fromUtf8(utf8.mid(3)), false));

    const QByteArray lst = mmo({QStringLiteral("Pac-Man"), QStringLiteral("パックマン"), QStringLiteral("Galaga"),
                                QStringLiteral("ギャラガ")});
    const QByteArray readings = mmo({QStringLiteral("Galaga"), QStringLiteral("ぎゃらが"), QStringLiteral("Pac-Man"),
                                     QStringLiteral("ぱっくまん")});
    // Joined with "\n--\n", the separator at which fuzz_mmo cuts its input into the lst and
    // readings pools.
    seed("fuzz_mmo", "pools.mmo", lst + "\n--\n" + readings);

    seed("fuzz_versionini", "version.ini",
         lines({QStringLiteral("[FOLDER_SETTINGS]"), QStringLiteral("RootFolderIcon custom"), QString(),
                QStringLiteral("[ROOT_FOLDER]"), QString(), QStringLiteral("[.37b1]"), QStringLiteral("pacman"),
                QStringLiteral("galaga"), QString(), QStringLiteral("[0.251]"), QStringLiteral("sf2")}));
    seed("fuzz_messflt", "mess.flt",
         lines({QStringLiteral("// MESS drivers"), QStringLiteral("apple/apple2.cpp"), QStringLiteral("nintendo/nes.cpp"),
                QStringLiteral("sega/megadriv.cpp"), QStringLiteral("capcom/cps1.cpp")}));

    seed("fuzz_historydat", "history.dat",
         lines({QStringLiteral("## comment"), QStringLiteral("$info=pacman,puckman,"), QStringLiteral("$<a href>"),
                QStringLiteral("$bio"), QStringLiteral("Pac-Man (c) 1980 Namco."), QString(), QStringLiteral("- TRIVIA -"),
                QStringLiteral("$end"), QStringLiteral("$info=galaga"), QStringLiteral("$bio"),
                QStringLiteral("ギャラガ"), QStringLiteral("$end")}));
    seed("fuzz_historyxml", "history.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<history version=\"2.60\">\n"
         "<entry><systems><system name=\"pacman\"/><system name=\"puckman\"/></systems>"
         "<text>Pac &amp; Man\nsecond &lt;line&gt;</text></entry>\n"
         "<entry><software><item list=\"nes\" name=\"smb\"/></software><text>soft</text></entry>\n"
         "<entry><systems><system name=\"galaga\"/></systems><text>Galaga</text></entry>\n</history>\n");
    seed("fuzz_mameinfo", "mameinfo.dat",
         lines({QStringLiteral("$info=pacman,puckman"), QStringLiteral("$mame"), QStringLiteral("WIP:"), QString(),
                QString(), QStringLiteral("- 0.251: fixed"), QStringLiteral("$end"), QStringLiteral("$info=pacman.cpp"),
                QStringLiteral("$drv"), QStringLiteral("driver notes"), QStringLiteral("$end")}));
    // Besides two $cmd blocks under the sf2 entry, it holds a line and an $end outside any $cmd
    // block, then a separate entry for pacman.
    seed("fuzz_commanddat", "command.dat",
         lines({QStringLiteral("# head"), QStringLiteral("$info=sf2,sf2ce,sf2j"), QStringLiteral("$cmd"),
                QStringLiteral("[Ryu]"), QStringLiteral("_2_3_6_P 波動拳"), QStringLiteral("^s ^E _A+_B"),
                QStringLiteral("$end"), QStringLiteral("$cmd"), QStringLiteral("[Ken]"), QStringLiteral("_6_2_3_P"),
                QStringLiteral("$end"), QStringLiteral("stray"), QStringLiteral("$end"), QStringLiteral("$info=pacman"),
                QStringLiteral("$cmd"), QStringLiteral("_@ move"), QStringLiteral("$end")}));
    // The leading byte sets the harness options: 0x05 is binary 0101, so mirroring on, full-width
    // folding off and density index (5 >> 2) & 3 = 1, which is 120 dpi.
    seed("fuzz_commandrenderer", "section.txt",
         QByteArray("\x05") + lines({QStringLiteral("[Ryu]"), QStringLiteral("_2_3_6_P 波動拳  _(_)_[_]"),
                                     QStringLiteral("^s ^E ^1 _A+_B _N _S _H _f _F"),
                                     QStringLiteral("＿ ＡＢＣ１２３ _@ @BALL-BUTTON")}));
    // 0x0B is binary 1011: mirroring and folding both on, density index (11 >> 2) & 3 = 2, which
    // is 144 dpi.
    seed("fuzz_commandrenderer", "mirror.txt", QByteArray("\x0B") + lines({QStringLiteral("_4_1_2_K _7 _9 _1 _3")}));

    // 64 bytes in all: the 8-byte tag with its zero, 12 zero bytes, "pacman" padded with zeros to
    // 12 bytes, and "0.251" padded to 32.
    QByteArray inp("MAMEINP\0", 8);
    inp += QByteArray(12, '\0');
    inp += QByteArray("pacman\0\0\0\0\0\0", 12);
    inp += QByteArray("0.251", 5) + QByteArray(27, '\0');
    seed("fuzz_inp", "pacman.inp", inp);

    // Besides history.dat the archive holds a member in a subfolder, which the harness's single
    // unpackMember call for history.dat does not ask for.
    seed("fuzz_zip", "history.zip",
         zipOf({{"history.dat", lines({QStringLiteral("$info=pacman"), QStringLiteral("$bio"), QStringLiteral("x"),
                                       QStringLiteral("$end")})},
                {"sub/readme.txt", QByteArray("hello\n")}}));
    // An archive whose only member is named with a leading "../" and which holds no history.dat.
    seed("fuzz_zip", "escape.zip", zipOf({{"../outside.txt", QByteArray("no")}}));

    // The block ends with an empty line, where headerPairs stops; the status line is skipped as
    // the block's first line.
    seed("fuzz_httpheaders", "head.txt",
         "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 123456\r\nETag: W/\"5e1a-6a\"\r\n"
         "Accept-Ranges: bytes\r\n\r\n");
    // Lower-case names, a length of -5 between extra spaces, and a line starting with a space that
    // headerPairs joins onto the etag value, giving "\"abc\" x"; the harness aborts if
    // readFileHeaders leaves the length below zero.
    seed("fuzz_httpheaders", "http2.txt", "HTTP/2 200\r\ncontent-length:  -5 \r\netag: \"abc\"\r\n x\r\n\r\n");
    // The list name "t" matches the one fuzz_hashlist passes to its readers; the text mixes entity
    // and character references, CDATA, comments, a single-quoted attribute and a CRLF inside a
    // description.
    seed("fuzz_hashlist", "list.xml",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE softwarelist SYSTEM \"softwarelist.dtd\">\n<!-- license:CC0-1.0 -->\n"
         "<softwarelist name=\"t\" description=\"T &amp; U\">\n\t<software name=\"a\" cloneof='b' supported=\"no\">\n"
         "\t\t<description>A &#x27;x&#39; \xE3\x82\xA2\r\n</description>\n\t\t<year><![CDATA[19<9>0]]></year>\n"
         "\t\t<publisher>P<!-- c --></publisher>\n\t\t<info name=\"serial\" value=\"a\tb&#10;c\"/>\n"
         "\t\t<part name=\"cart\" interface=\"x\"><dataarea name=\"rom\" size=\"1\"><rom name=\"a.bin\" size=\"1\"/>"
         "</dataarea></part>\n\t</software>\n</softwarelist>\n");
    return 0;
}
