/*
 * Reads history.dat, history.xml and mameinfo.dat into tables of entries and answers lookups by
 * zip name. The Load methods pick a file with chooseFile, read its bytes and parse them.
 * setHistory and setMameInfo store the result and rebuild a lower-case index from each zip to the
 * first entry naming it. FindHistory and FindMameInfo use that index, and memoText combines both
 * for a catalogue record. The text parsers walk lines that may end in any line end.
 */
#include "Common/DatFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <cstring>

namespace {

// Appended after each mameinfo line, so joinSeparators can tell from a run's length how many empty
// lines were in a row.
const char kSep = '\x11';

// The lines of BYTES (CR LF, LF or CR ends), after a UTF-8 mark; F gets each line's bytes.
template <typename F>
void forEachLine(const QByteArray &bytes, F f)
{
    const char *p = bytes.constData();
    const char *end = p + bytes.size();
    // A UTF-8 byte order mark is skipped, so it does not end up in the first line.
    if (end - p >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0)
        p += 3;
    while (p < end) {
        const char *q = p;
        while (q < end && *q != '\n' && *q != '\r')
            ++q;
        // A last line with no line end is still passed on. A line end at the very end of the bytes
        // gives no extra empty line.
        f(p, q - p);
        // CR LF counts as one line end. A lone CR or LF also ends a line, so "a\r\rb" gives the
        // lines "a", "" and "b".
        if (q < end && *q == '\r' && q + 1 < end && q[1] == '\n')
            q += 2;
        else if (q < end)
            ++q;
        p = q;
    }
}

bool directive(const char *line, qsizetype n, const char *name)
{
    // Only the first four bytes are compared, so "$info", "$bio", "$end" and "$mame" match by
    // prefix, along with anything after them on the line.
    return n >= 4 && std::memcmp(line, name, 4) == 0;
}

bool trimmable(char c)
{
    // The unsigned cast keeps UTF-8 bytes of 0x80 and above from counting as blanks.
    return static_cast<unsigned char>(c) <= 0x20;
}

// "$info=a,b,c": the names after the first "=", each trimmed of spaces and control characters.
QStringList zipList(const char *line, qsizetype n)
{
    QStringList out;
    const char *eq = static_cast<const char *>(std::memchr(line, '=', static_cast<size_t>(n)));
    // With no "=", p starts at the end, the loop sees one empty name, and the list comes back
    // empty.
    const char *p = eq ? eq + 1 : line + n;
    const char *end = line + n;
    // p may equal end, so the empty name after a trailing comma is visited and dropped. "$info=a,
    // b ,,c" gives a, b and c.
    while (p <= end) {
        const char *comma = static_cast<const char *>(std::memchr(p, ',', static_cast<size_t>(end - p)));
        const char *stop = comma ? comma : end;
        const char *a = p, *b = stop;
        while (a < b && trimmable(*a))
            ++a;
        while (b > a && trimmable(b[-1]))
            --b;
        if (b > a)
            out.append(QString::fromUtf8(a, b - a));
        if (!comma)
            break;
        p = comma + 1;
    }
    return out;
}

// mameinfo's joining: runs of four separators give three line breaks, then
// runs of three two, runs of two one, and a single separator nothing.
QByteArray joinSeparators(const QByteArray &t)
{
    QByteArray out;
    out.reserve(t.size() + t.size() / 8);
    const char *p = t.constData();
    const char *end = p + t.size();
    while (p < end) {
        if (*p != kSep) {
            const char *q = static_cast<const char *>(std::memchr(p, kSep, static_cast<size_t>(end - p)));
            if (!q)
                q = end;
            out.append(p, q - p);
            p = q;
            continue;
        }
        qsizetype run = 0;
        while (p < end && *p == kSep) {
            ++run;
            ++p;
        }
        const qsizetype rest = run % 4;
        // Example: a run of 5 gives 5/4*3 = 3 breaks plus 0 for the remainder 1; a run of 7 gives
        // 3 + 2 = 5. Lines "A","","B" give "A\x11\x11B\x11": the run of 2 becomes one break and
        // the final single separator becomes nothing, so the text is "A\r\nB".
        const qsizetype breaks = run / 4 * 3 + (rest == 3 ? 2 : rest == 2 ? 1 : 0);
        for (qsizetype i = 0; i < breaks; ++i)
            out.append("\r\n", 2);
    }
    return out;
}

template <typename Entry>
void buildIndex(const std::vector<Entry> &entries, QHash<QString, int> &index)
{
    // Keys are stored in lower case, and only the first entry naming a zip is kept; later entries
    // naming it are never found by lookup.
    index.clear();
    index.reserve(static_cast<qsizetype>(entries.size()) * 2);
    for (size_t i = 0; i < entries.size(); ++i) {
        for (const QString &z : entries[i].Zips) {
            const QString key = z.toLower();
            if (!index.contains(key))
                index.insert(key, static_cast<int>(i));
        }
    }
}

QString trimBreaks(const QString &text)
{
    // Only spaces, CR and LF are stripped, and only at the two ends.
    auto blank = [](QChar c) { return c == u' ' || c == u'\r' || c == u'\n'; };
    qsizetype a = 0, b = text.size();
    while (a < b && blank(text[a]))
        ++a;
    while (b > a && blank(text[b - 1]))
        --b;
    return text.mid(a, b - a);
}

// The index key of a zip name; most are lower case already and are used as they are.
QString lookupKey(const QString &zip)
{
    // Returns the name as it is when it has no upper-case letter, which avoids a copy.
    for (QChar c : zip) {
        if (c.isUpper())
            return zip.toLower();
    }
    return zip;
}

// The text of the element just started, with the text of the elements inside
// it, up to its end. A loop with a depth count rather than the reader's own
// readElementText, which recurses once per nested element: a file nested a
// hundred thousand deep would overflow the stack.
QString elementText(QXmlStreamReader &xml)
{
    QString text;
    qint64 depth = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            text += xml.text();
            break;
        case QXmlStreamReader::StartElement:
            // The depth counts elements opened inside the one just started, so the end tag met at
            // depth 0 is that element's own.
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            if (depth-- == 0)
                return text;
            break;
        default:
            break;
        }
    }
    // Reached when the document ends or fails to parse; the caller checks hasError.
    return text;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // An empty path and a file that cannot be opened both give empty bytes, which each parser
    // turns into an empty table.
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace

namespace DatFile {

std::vector<THistoryDat> parseHistory(const QByteArray &bytes)
{
    std::vector<THistoryDat> out;
    out.reserve(25000);
    bool inside = false;
    QStringList zips;
    QByteArray t;
    // Outside an entry, only a "$inf" line matters; it starts the entry and records its zip names.
    forEachLine(bytes, [&](const char *line, qsizetype n) {
        if (!inside) {
            if (directive(line, n, "$inf")) {
                zips = zipList(line, n);
                // An entry without "$bio" keeps only its own lines, never the previous entry's.
                t.clear();
                inside = true;
            }
            return;
        }
        // "$bio" drops any lines collected between "$info" and it.
        if (directive(line, n, "$bio")) {
            t.clear();
        } else if (directive(line, n, "$end")) {
            // Each line already ends in CR LF, so this adds an empty last line: "$info=x", "$bio",
            // "Hi", "$end" give Desc "Hi\r\n\r\n".
            t.append("\r\n", 2);
            out.push_back({zips, QString::fromUtf8(t)});
            t.clear();
            inside = false;
        } else {
            t.append(line, n);
            t.append("\r\n", 2);
        }
    });
    out.shrink_to_fit();
    return out;
}

std::vector<TMameInfoDat> parseMameInfo(const QByteArray &bytes)
{
    std::vector<TMameInfoDat> out;
    out.reserve(15000);
    bool inside = false;
    QStringList zips;
    QByteArray t;
    forEachLine(bytes, [&](const char *line, qsizetype n) {
        if (!inside) {
            // "$info" only records the zip names. Collecting starts at "$mam", which uses the
            // names most recently recorded.
            if (directive(line, n, "$inf")) {
                zips = zipList(line, n);
            } else if (directive(line, n, "$mam")) {
                t.clear();
                inside = true;
            }
            return;
        }
        if (directive(line, n, "$end")) {
            // The text is cleared when the next "$mam" starts, not here.
            out.push_back({zips, QString::fromUtf8(joinSeparators(t))});
            inside = false;
        } else {
            t.append(line, n);
            t.append(kSep);
        }
    });
    out.shrink_to_fit();
    return out;
}

std::vector<THistoryDat> parseHistoryXml(const QByteArray &bytes)
{
    std::vector<THistoryDat> out;
    QXmlStreamReader xml(bytes);
    THistoryDat entry;
    bool inEntry = false;
    bool inSystems = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.name();
            if (name == u"entry") {
                entry = THistoryDat();
                inEntry = true;
            } else if (inEntry && name == u"systems") {
                inSystems = true;
            } else if (inSystems && name == u"system") {
                // The name attribute is trimmed, and an empty name is skipped.
                const QString zip = xml.attributes().value(QLatin1String("name")).trimmed().toString();
                if (!zip.isEmpty())
                    entry.Zips.append(zip);
            } else if (inEntry && name == u"text") {
                QString text = elementText(xml);
                // On a parse error, reading stops. The entry in progress is dropped, since entries
                // are only added at their end tag, but entries already added are kept.
                if (xml.hasError())
                    break;
                // Line ends are made uniform: CR LF and lone CR become LF, a final LF is ensured,
                // then every LF becomes CR LF. "a\rb" becomes "a\r\nb\r\n".
                text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
                text.replace(u'\r', u'\n');
                if (!text.endsWith(u'\n'))
                    text += u'\n';
                text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
                entry.Desc = text;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            const QStringView name = xml.name();
            if (name == u"systems") {
                inSystems = false;
            } else if (name == u"entry") {
                // An entry naming no system is dropped.
                if (!entry.Zips.isEmpty())
                    out.push_back(std::move(entry));
                entry = THistoryDat();
                inEntry = false;
            }
        }
    }
    out.shrink_to_fit();
    return out;
}

QString chooseFile(const QString &programDir, const QString &datDir, const QString &langDir, const QString &name,
                   const QString &alternative)
{
    const QDir program(programDir);
    // Within each folder, NAME is tried before ALTERNATIVE.
    auto in = [&](const QString &folder) -> QString {
        const QDir d(program.filePath(folder));
        if (QFileInfo::exists(d.filePath(name)))
            return d.filePath(name);
        if (!alternative.isEmpty() && QFileInfo::exists(d.filePath(alternative)))
            return d.filePath(alternative);
        return {};
    };
    QString path;
    // An empty dat folder setting means the program folder. Otherwise only the dat folder is
    // tried, resolved against the program folder when it is relative.
    if (datDir.isEmpty())
        path = in(QStringLiteral("."));
    if (path.isEmpty() && !datDir.isEmpty())
        path = in(datDir);
    if (path.isEmpty()) {
        // Both spellings of the language folder, as the message catalogues use "ja_JP".
        path = in(QDir(langDir).filePath(QStringLiteral("ja_jp")));
        if (path.isEmpty())
            path = in(QDir(langDir).filePath(QStringLiteral("ja_JP")));
    }
    // cleanPath removes the "./" left by the program-folder case.
    return path.isEmpty() ? QString() : QDir::cleanPath(path);
}

} // namespace DatFile

void DatTables::LoadHistoryDat(const QString &programDir, const QString &datDir, const QString &langDir)
{
    historyPath = DatFile::chooseFile(programDir, datDir, langDir, QStringLiteral("history.dat"),
                                      QStringLiteral("history.xml"));
    const QByteArray bytes = readAll(historyPath);
    // The format follows the extension of the file found, so history.xml is parsed as XML and
    // anything else as the text format.
    if (historyPath.endsWith(QLatin1String(".xml")))
        setHistory(DatFile::parseHistoryXml(bytes));
    else
        setHistory(DatFile::parseHistory(bytes));
}

void DatTables::LoadMameInfoDat(const QString &programDir, const QString &datDir, const QString &langDir)
{
    mameInfoPath = DatFile::chooseFile(programDir, datDir, langDir, QStringLiteral("mameinfo.dat"));
    setMameInfo(DatFile::parseMameInfo(readAll(mameInfoPath)));
}

void DatTables::setHistory(std::vector<THistoryDat> entries)
{
    history = std::move(entries);
    // Each table's index is rebuilt right after the table is replaced, because the index holds
    // positions into it.
    buildIndex(history, m_historyIndex);
}

void DatTables::setMameInfo(std::vector<TMameInfoDat> entries)
{
    mameInfo = std::move(entries);
    buildIndex(mameInfo, m_infoIndex);
}

QString DatTables::FindHistory(const QString &zip) const
{
    // The index keys are lower case, so the zip is lowered before the lookup.
    const auto it = m_historyIndex.constFind(lookupKey(zip));
    return it == m_historyIndex.cend() ? QString() : history[size_t(*it)].Desc;
}

QString DatTables::FindMameInfo(const QString &zip) const
{
    const auto it = m_infoIndex.constFind(lookupKey(zip));
    return it == m_infoIndex.cend() ? QString() : mameInfo[size_t(*it)].Desc;
}

QString DatTables::memoText(const Catalogue &catalogue, int index) const
{
    if (!catalogue.hasRecord(index))
        return {};
    const TRecordset &r = catalogue[index];
    QString h = FindHistory(r.ZipName);
    QString i = FindMameInfo(r.ZipName);
    // A clone falls back to its master for each table on its own, so it may show its own history
    // next to its master's notes.
    if (!r.Master) {
        if (h.isEmpty())
            h = FindHistory(r.CloneOf);
        if (i.isEmpty())
            i = FindMameInfo(r.CloneOf);
    }
    // Only the history is trimmed. The three line breaks are there even when both texts are empty.
    return trimBreaks(h) + QStringLiteral("\r\n\r\n\r\n") + i;
}
