/*
 * Converts MAME's -listsoftware XML output into the tab-separated lines of
 * softlists/_softlist.data by matching MAME's fixed line prefixes and indentation, without an XML
 * parser. ParseListSoftware reads a file line by line, possibly while MAME is still writing it,
 * hands each "\t<softwarelist" block to convertList and appends the result to one UTF-8 buffer
 * that starts with a byte order mark. That buffer is written only once the closing
 * "</softwarelists>" line has been seen. convertListText and writeSoftlistData do the same work in
 * two steps: each list is converted from bytes already in memory, and all of them are written
 * together afterwards. The text helpers decode entities, fold full-width ASCII and translate list
 * descriptions into Japanese.
 */
#include "Unit2/SoftlistImport.h"

#include "Common/LineReader.h"
#include "Common/Progress.h"
#include "Common/TextFile.h"
#include "Common/XmlText.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace SoftlistImport {

// Callers show this message on its own, or after a read error's text, when _softlist.data was not
// written.
QString failedMessage()
{
    return QStringLiteral("listsoftwareファイルが正しく出力されていません。");
}

// Folds the full-width forms of ASCII (U+FF01 to U+FF5A) to plain ASCII by subtracting 0xFEE0 from
// each code unit. For example, U+FF21 becomes 0x41, "A". Code units outside that range, including
// U+FF5B and above, stay as they are.
QString ToHalfWidth(QString text)
{
    for (QChar &c : text) {
        const char16_t u = c.unicode();
        if (u >= 0xFF01 && u <= 0xFF5A)
            c = QChar(char16_t(u - 0xFEE0));
    }
    return text;
}

// Turns four entities back into characters, turns the ideographic space U+3000 into a blank, then
// folds full-width ASCII. "&amp;" is undone after "&lt;" and "&gt;", so "&amp;lt;" becomes "&lt;"
// and not "<".
QString DecodeSoftlistText(QString text)
{
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QChar(0x3000), QLatin1Char(' '));
    return ToHalfWidth(std::move(text));
}

QString TranslateSoftlistDesc(QString text)
{
    // The replacements run in table order, each over the text as the earlier ones left it, and
    // each matches case-sensitively. So every phrase must sit before any shorter key it contains.
    // "Nintendo SNES cartridges" is replaced whole before "cartridges" could turn it into
    // "Nintendo SNES カセット", and "CD-ROMs" comes before "ROMs".
    static const std::pair<const char *, const char *> table[] = {
        {"Nintendo Entertainment System cartridges", "任天堂ファミリーコンピュータカセット"},
        {"Nintendo Entertainment System - Datach Joint ROM System mini-cartridges",
         "任天堂ファミリーコンピュータ - データックジョイントROMシステムミニカセット"},
        {"Nintendo Entertainment System", "任天堂ファミリーコンピュータ"},
        {"Nintendo SNES cartridges", "任天堂スーパーファミコンカセット"},
        {"Nintendo SNES - Sufami Turbo cartridges", "任天堂スーパーファミコン - スーファミターボカセット"},
        {"Nintendo SNES Satellaview Memory Packs", "任天堂スーパーファミコンサテラビューメモリパック"},
        {"Nintendo Virtual Boy cartridges", "任天堂バーチャルボーイカセット"},
        {"Nantettatte!! Baseball mini-cartridges", "なんてったってベースボール ミニカセット"},
        {"Karaoke Studio expansion cartridges", "カラオケスタジオ拡張カセット"},
        {"Nintendo Famicom Family BASIC cassettes", "任天堂ファミリーベーシックテープ"},
        {"Nintendo Famicom Disk images", "任天堂ファミコンディスクシステムイメージ"},
        {"Nintendo Game Boy cartridges", "任天堂ゲームボーイカセット"},
        {"Nintendo Game Boy Color cartridges", "任天堂ゲームボーイカラーカセット"},
        {"Nintendo Game Boy Advance cartridges", "任天堂ゲームボーイアドバンスカセット"},
        {"Sega Dreamcast GD-ROMs", "セガドリームキャストGD-ROM"},
        {"Sega Game Gear cartridges", "セガゲームギアカセット"},
        {"Sega Saturn cartridges", "セガサターンカセット"},
        {"Sega Saturn CD-ROM", "セガサターンCD-ROM"},
        {"Sega Mega CD (Euro) CD-ROMs", "セガメガCD (Euro版) CD-ROM"},
        {"Sega Mega CD (Jpn) CD-ROMs", "セガメガCD (日本版) CD-ROM"},
        {"Sega MegaDrive/Genesis cartridges", "セガメガドライブ/Genesisカセット"},
        {"Sega Master System cartridges", "セガマスターシステムカセット"},
        {"Sega SG-1000 and SG-1000 Mark II cartridges", "セガSG-1000/SG-1000 Mark IIカセット"},
        {"Sony Playstation CD-ROMs", "ソニープレイステーションCD-ROM"},
        {"Fujitsu FM-7 cassettes", "富士通FM-7カセットテープ"},
        {"Fujitsu FM-7 disk images", "富士通FM-7ディスク"},
        {"Fujitsu FM-77AV disk images", "富士通FM-77AVディスク"},
        {"Fujitsu FM Towns CD-ROMs", "富士通FM TOWNS CD-ROM"},
        {"Fujitsu FM Towns cracked floppy disk images", "富士通FM TOWNSフロッピーディスク(クラック済み)"},
        {"Fujitsu FM Towns miscellaneous floppy disk images", "富士通FM TOWNSフロッピーディスク(その他)"},
        {"Fujitsu FM Towns original floppy disk images", "富士通FM TOWNSフロッピーディスク(オリジナル)"},
        {"SNK NeoGeo CD CD-ROMs", "SNKネオジオCD CD-ROM"},
        {"SNK Neo-Geo cartridges", "SNKネオジオカセット"},
        {"SNK Neo Geo Pocket cartridges", "SNKネオジオポケットカセット"},
        {"SNK Neo Geo Pocket Color cartridges", "SNKネオジオポケットカラーカセット"},
        {"Sharp X68k disk images", "シャープX68000ディスク"},
        {"Sharp MZ-2200 cassettes", "シャープMZ-2200カセットテープ"},
        {"Sharp MZ-700 cassettes", "シャープMZ-700カセットテープ"},
        {"Sharp MZ-800 cassettes", "シャープMZ-800カセットテープ"},
        {"Sharp X1 cassettes", "シャープX1カセットテープ"},
        {"Sharp X1 disk images", "シャープX1ディスク"},
        {"NEC PC-Engine / Turbografx 16 CD-ROMs", "NEC PCエンジン / Turbografx 16 CD-ROM"},
        {"NEC PC-Engine cartridges", "NEC PCエンジン Huカード"},
        {"CD-ROMs", "CD-ROM"},
        {"ROMs", "ROM"},
        {"tapes/cartridges", "テープ/カセット"},
        {"cassettes", "カセットテープ"},
        {"floppy disk images", "フロッピー"},
        {"disk images", "ディスク"},
        {"hard disks", "ハードディスク"},
        {"floppy disks", "フロッピー"},
        {"floppy images", "フロッピー"},
        {"ROM images", "ROMイメージ"},
        {"diskettes", "ディスク"},
        {"cartridges", "カセット"},
        {"discs", "ディスク"},
        {"disks", "ディスク"},
        {"floppies", "フロッピー"},
    };
    for (const auto &[key, value] : table)
        text.replace(QString::fromUtf8(key), QString::fromUtf8(value));
    return text;
}

namespace {

// The regular expression "(\(.*\))$" over a description.
class BracketSuffix {
public:
    // A failed compile leaves both pointers null, and find then returns nothing for every text.
    // The match data is sized from the pattern, so it has room for group 1.
    BracketSuffix()
    {
        int error = 0;
        PCRE2_SIZE offset = 0;
        m_code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>("(\\(.*\\))$"), PCRE2_ZERO_TERMINATED, PCRE2_UTF,
                               &error, &offset, nullptr);
        if (m_code)
            m_match = pcre2_match_data_create_from_pattern(m_code, nullptr);
    }
    ~BracketSuffix()
    {
        pcre2_match_data_free(m_match);
        pcre2_code_free(m_code);
    }
    BracketSuffix(const BracketSuffix &) = delete;
    BracketSuffix &operator=(const BracketSuffix &) = delete;

    // Matches on the UTF-8 bytes, so the ovector holds byte offsets, and group 1 is sliced from
    // those same bytes. With ".*" greedy, the leftmost "(" that can reach a ")" at the end wins.
    // For "Foo (Japan) (Rev 1)" the result is "(Japan) (Rev 1)".
    QString find(const QString &text)
    {
        if (!m_code || !m_match)
            return QString();
        const QByteArray utf8 = text.toUtf8();
        const int rc = pcre2_match(m_code, reinterpret_cast<PCRE2_SPTR>(utf8.constData()), utf8.size(), 0, 0,
                                   m_match, nullptr);
        // A negative code means no match or an error, and 1 would mean group 1 took no part;
        // either way there is no suffix.
        if (rc < 2)
            return QString();
        const PCRE2_SIZE *ov = pcre2_get_ovector_pointer(m_match);
        return QString::fromUtf8(utf8.constData() + ov[2], static_cast<qsizetype>(ov[3] - ov[2]));
    }

private:
    pcre2_code *m_code = nullptr;
    pcre2_match_data *m_match = nullptr;
};

// Compares raw bytes, so a prefix must match MAME's tab indentation exactly.
inline bool starts(QByteArrayView line, const char *prefix)
{
    const size_t n = std::strlen(prefix);
    return line.size() >= qsizetype(n) && std::memcmp(line.data(), prefix, n) == 0;
}

// Every value ends up in a TAB-separated line of _softlist.data.
inline QString text(QByteArrayView b)
{
    return TextFile::fieldText(QString::fromUtf8(b));
}

} // namespace

QString altWithDescSuffix(const QString &alt, const QString &desc)
{
    if (alt.isEmpty())
        return alt;
    // There is one object per thread because every match writes into its match data; each thread
    // compiles the pattern once, on first use.
    static thread_local BracketSuffix suffix;
    const QString m = suffix.find(desc);
    return m.isEmpty() ? alt : alt + u' ' + m;
}

namespace {

// One list, from its "\t<softwarelist" line in LINE up to its end line, read
// with NEXT; its lines of _softlist.data go to OUT. LINE and HAVELINE are then
// the line after the list's end line.
template <typename Next>
void convertList(QByteArrayView &line, bool &haveLine, Next &next, Progress *progress, QByteArray &out)
{
    // Every line of _softlist.data ends in CR LF.
    auto emitLine = [&out](const QString &l) {
        out += l.toUtf8();
        out += "\r\n";
    };
    const QString name = text(XmlText::attr(line, "name"));
    const QString rawDescription = text(XmlText::attr(line, "description"));
    if (progress)
        progress->setText(name + QStringLiteral(": ") + rawDescription);
    // The description is decoded before it is translated, so the table's English phrases meet text
    // whose entities are already turned back.
    const QString description = TranslateSoftlistDesc(DecodeSoftlistText(rawDescription));

    std::vector<TSoftware> items;
    TSoftware item;
    // Field lines fill the current item. Only a closing "\t\t</software>" line seen inside an item
    // stores it, so a software element cut off by the list's end is dropped.
    bool inItem = false;
    haveLine = next();
    // The list ends at its own end line (or the end of the file).
    while (haveLine && !starts(line, "\t</softwarelist")) {
        if (starts(line, "\t\t<software ")) {
            item = TSoftware();
            item.name = text(XmlText::attr(line, "name"));
            item.cloneof = text(XmlText::attr(line, "cloneof"));
            item.supported = text(XmlText::attr(line, "supported"));
            // A software element without a supported attribute counts as "yes".
            if (item.supported.isEmpty())
                item.supported = QStringLiteral("yes");
            inItem = true;
        } else if (starts(line, "\t\t\t<description")) {
            item.desc = text(XmlText::elementText(line));
        } else if (starts(line, "\t\t\t<year")) {
            item.year = text(XmlText::elementText(line));
        } else if (starts(line, "\t\t\t<publisher")) {
            item.publisher = text(XmlText::elementText(line));
        } else if (starts(line, "\t\t\t<info name=\"alt_title\"")) {
            item.alt = text(XmlText::attr(line, "value"));
        } else if (inItem && line == QByteArrayView("\t\t</software>")) {
            // For example, alt "X" with desc "Y (Japan)" gives "X (Japan)"; an empty alt stays
            // empty.
            item.alt = altWithDescSuffix(item.alt, item.desc);
            items.push_back(std::move(item));
            inItem = false;
        }
        haveLine = next();
    }
    // Sorted by name, ignoring ASCII case. The sort is stable, so names that differ only in case
    // keep MAME's order.
    std::stable_sort(items.begin(), items.end(), [](const TSoftware &a, const TSoftware &b) {
        return TextFile::compareAsciiCI(a.name, b.name) < 0;
    });
    // The header line holds the list name, the translated description and the number of item lines
    // that follow it.
    emitLine(name + u'\t' + description + u'\t' + QString::number(items.size()));
    for (const TSoftware &s : items) {
        // Decoding runs on the joined line, so entities and full-width letters in every field, the
        // name included, are turned back. Values came through text(), so the only tabs left are
        // the separators.
        emitLine(DecodeSoftlistText(s.name + u'\t' + s.cloneof + u'\t' + s.desc + u'\t' + s.alt + u'\t' + s.year
                                      + u'\t' + s.publisher + u'\t' + s.supported));
    }
    // Steps past the list's end line, so the caller resumes on the line after it.
    if (haveLine)
        haveLine = next();
}

} // namespace

QByteArray convertListText(QByteArrayView mameForm, Progress *progress)
{
    QByteArray out;
    // A guess at the output size, not a limit.
    out.reserve(mameForm.size() / 3);
    qsizetype at = 0;
    QByteArrayView line;
    // Lines as the file reader hands them out: up to each LF, without a CR before it.
    auto next = [&]() {
        if (at >= mameForm.size())
            return false;
        qsizetype end = mameForm.indexOf('\n', at);
        // A last line without an LF runs to the end of the text. A final LF yields no empty line
        // after it, because at then equals the size. For example, "a\r\nb" yields "a" and then
        // "b".
        const qsizetype after = end < 0 ? mameForm.size() : end + 1;
        if (end < 0)
            end = mameForm.size();
        line = mameForm.sliced(at, end - at);
        // The end > at test keeps back() off an empty line.
        if (end > at && line.back() == '\r')
            line.chop(1);
        at = after;
        return true;
    };
    bool haveLine = next();
    // Lines before the first list are skipped, and only that one list is converted.
    while (haveLine && !starts(line, "\t<softwarelist"))
        haveLine = next();
    if (haveLine)
        convertList(line, haveLine, next, progress, out);
    return out;
}

bool writeSoftlistData(const QString &programDir, const std::vector<QByteArray> &lists)
{
    const QDir dir(programDir);
    dir.mkpath(QStringLiteral("softlists"));
    // The lists go out as they are, one after the other, never joined in memory first.
    QList<QByteArray> parts;
    parts.reserve(qsizetype(lists.size()) + 1);
    // The UTF-8 byte order mark comes first, once, just as ParseListSoftware's output begins with
    // it.
    parts << QByteArray("\xEF\xBB\xBF");
    for (const QByteArray &l : lists)
        parts << l;
    return TextFile::writeBytes(dir.filePath(QStringLiteral("softlists/_softlist.data")), parts);
}

bool ParseListSoftware(const QString &fileName, const QString &programDir, Progress *progress,
                       const GrowingFile *growing, std::atomic<int> *listsRead)
{
    const QDir dir(programDir);
    dir.mkpath(QStringLiteral("softlists"));
    // MAME's output when it printed next to nothing; a followed file is judged once it is whole.
    auto tooSmall = [&fileName] {
        // The size is counted in whole KiB with integer division. A file of 21,503 bytes gives 20
        // and counts as too small; one of 21,504 bytes gives 21 and passes.
        return !TextFile::isReadableFile(fileName) || QFileInfo(fileName).size() / 1024 <= 20;
    };
    if (!growing && tooSmall())
        return false;
    // The reader is built in place by one of two constructors, depending on whether the file is
    // followed while it grows.
    std::optional<LineReader> opened;
    if (growing)
        opened.emplace(fileName, *growing);
    else
        opened.emplace(fileName);
    LineReader &reader = *opened;
    if (!reader.isOpen())
        return false;

    // The output goes straight into its UTF-8 bytes: no list of lines, no
    // second copy of the whole text.
    QByteArray out("\xEF\xBB\xBF");
    // A followed file has no final size yet, so 16 MiB is reserved; otherwise an eighth of the
    // input size is.
    out.reserve(static_cast<qsizetype>(growing ? 16 << 20 : reader.size() / 8));
    QByteArrayView line;
    qint64 lines = 0;
    auto next = [&]() {
        if (!reader.next(line))
            return false;
        // Every 16,384 lines, when the low 14 bits of the count come back to zero, the progress
        // gets the read position and the stop request is checked. The throw leaves through
        // convertList, so nothing gets written.
        if ((++lines & 0x3FFF) == 0 && progress) {
            progress->setAmount(reader.position(), reader.size());
            if (progress->stopRequested())
                throw TextFile::ReadError(QStringLiteral("中止しました。"));
        }
        return true;
    };
    // Its result is not needed: the next call tells whether any line follows.
    next(); // the XML declaration
    bool haveLine = next();
    // Only an output that reaches MAME's closing line holds every list.
    bool complete = false;
    while (haveLine) {
        // The loop goes on reading to the end of the file after the closing line.
        if (starts(line, "</softwarelists>")) {
            complete = true;
            haveLine = next();
            continue;
        }
        if (!starts(line, "\t<softwarelist")) {
            haveLine = next();
            continue;
        }
        // convertList leaves line on the line after the list's end, and the loop examines it
        // without reading another.
        convertList(line, haveLine, next, progress, out);
        if (listsRead)
            listsRead->fetch_add(1, std::memory_order_relaxed);
    }
    // A stop noticed by the reader is reported before a read failure, with the same text as a stop
    // from the progress.
    if (reader.stopped())
        throw TextFile::ReadError(QStringLiteral("中止しました。"));
    if (reader.failed())
        throw TextFile::ReadError(QStringLiteral("ファイル「%1」を読めません。").arg(fileName));
    // An output cut off before its closing line, or a followed file that ended too small, leaves
    // the previous _softlist.data as it was.
    if (!complete || (growing && tooSmall()))
        return false;
    return TextFile::writeBytes(dir.filePath(QStringLiteral("softlists/_softlist.data")), out);
}

} // namespace SoftlistImport
