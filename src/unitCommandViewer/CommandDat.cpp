#include "unitCommandViewer/CommandDat.h"

#include "Common/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

bool startsWith(QStringView line, const char *directive)
{
    return line.startsWith(QLatin1String(directive));
}

// White space and control characters off both ends.
QStringView trimControl(QStringView text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && text[b].unicode() <= 0x20)
        ++b;
    while (e > b && text[e - 1].unicode() <= 0x20)
        --e;
    return text.mid(b, e - b);
}

const QLatin1String kCrLf("\r\n");

bool isDirective(QStringView line)
{
    return startsWith(line, "$info") || startsWith(line, "$cmd") || startsWith(line, "$end");
}

} // namespace

QString CommandDat::locate(const QString &datDir, const QString &programDir)
{
    const QString inDat = QDir(datDir).filePath(fileName());
    if (!datDir.isEmpty() && QFileInfo(inDat).isFile())
        return inDat;
    const QString inProgram = QDir(programDir).filePath(fileName());
    if (QFileInfo(inProgram).isFile())
        return inProgram;
    return {};
}

void CommandDat::clear()
{
    m_text.clear();
    m_lines.clear();
    m_entries.clear();
    m_index.clear();
    m_first.clear();
}

bool CommandDat::load(const QString &path)
{
    clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    parse(QString::fromUtf8(view));
    return true;
}

void CommandDat::parse(QString text)
{
    clear();
    // The entries point into the file's text; they are joined only when shown.
    m_text = std::move(text);
    m_lines = TextFile::lineViews(m_text);
    int n = -1;
    // The section buffer: the lines since the last $cmd. It is not emptied at
    // $end, so a second $end appends it again with the lines since.
    int sectionFrom = 0;
    bool sectionOpened = false;
    QStringList items;
    std::vector<Piece> entry;
    qsizetype entrySize = 0;
    auto closeEntry = [&] {
        if (n != -1)
            m_entries.push_back(std::move(entry));
        entry.clear();
        entrySize = 0;
    };
    const int count = int(m_lines.size());
    // The characters a section's lines add to an entry, as a running sum, so
    // that a piece's size is known without walking its lines again.
    std::vector<qsizetype> before(size_t(count) + 1, 0);
    for (int i = 0; i < count; ++i) {
        const QStringView line = m_lines[size_t(i)];
        const bool skipped = line.startsWith(u'$') && isDirective(line);
        before[size_t(i) + 1] = before[size_t(i)] + (skipped ? 0 : line.size() + 2);
    }
    for (int i = 0; i < count; ++i) {
        const QStringView line = m_lines[size_t(i)];
        if (line.isEmpty() || line[0] != u'$')
            continue;
        if (startsWith(line, "$info")) {
            closeEntry();
            const qsizetype eq = line.indexOf(u'=');
            SplitZipList((eq < 0 ? line : line.mid(eq + 1)).toString(), items);
            ++n;
            for (const QString &zip : std::as_const(items)) {
                if (trimControl(zip).isEmpty())
                    continue;
                m_index.push_back({zip, n});
                // The first row of a name, in file order, wins.
                if (!m_first.contains(zip))
                    m_first.insert(zip, n);
            }
        } else if (startsWith(line, "$cmd")) {
            sectionFrom = i + 1;
            sectionOpened = true;
        } else if (startsWith(line, "$end")) {
            // Once an entry is full, further repetitions are dropped.
            if (entrySize < kMaxEntryText) {
                entry.push_back({sectionFrom, i, sectionOpened});
                entrySize += before[size_t(i)] - before[size_t(sectionFrom)] + 12;
            }
        }
    }
    closeEntry();
}

QString CommandDat::entry(int idx) const
{
    if (idx < 0 || idx >= entryCount())
        return {};
    QString text;
    auto add = [&text](QStringView part) {
        const qsizetype room = kMaxEntryText - text.size();
        text += part.left(room);
        return part.size() <= room;
    };
    for (const Piece &piece : m_entries[size_t(idx)]) {
        bool full = !add(u"\r\n") || (piece.cmd && !add(u"$cmd"));
        for (int i = piece.from; i < piece.to && !full; ++i) {
            const QStringView line = m_lines[size_t(i)];
            if (!line.startsWith(u'$') || !isDirective(line))
                full = !add(u"\r\n") || !add(line);
        }
        if (full || !add(u"\r\n") || !add(u"$end"))
            break;
    }
    return trimControl(text).toString();
}

QStringList CommandDat::commandList() const
{
    QStringList list;
    for (int i = 0; i < entryCount(); ++i)
        list.append(entry(i));
    return list;
}

int CommandDat::find(const QString &zip) const
{
    return m_first.value(zip, -1);
}

int CommandDat::lookup(const QString &zipName, const QString &zipMaster) const
{
    int idx = find(zipName);
    if (idx < 0 && zipMaster != zipName)
        idx = find(zipMaster);
    return idx;
}

int CommandDat::SplitZipList(const QString &text, QStringList &list)
{
    list.clear();
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        if (text[i] == u'"') {
            QString item;
            ++i;
            while (i < size) {
                if (text[i] == u'"') {
                    if (i + 1 < size && text[i + 1] == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    break;
                }
                item += text[i++];
            }
            list.append(item);
            // Past the closing quote and the character after it (normally the comma).
            if (i < size)
                ++i;
            if (i < size)
                ++i;
            continue;
        }
        const qsizetype comma = text.indexOf(u',', i);
        if (comma < 0)
            break;
        list.append(text.mid(i, comma - i));
        i = comma + 1;
    }
    list.append(text.mid(i));
    return int(list.size());
}

CommandDat::Sections CommandDat::splitSections(const QString &entry)
{
    Sections out;
    if (entry.isEmpty())
        return out;
    QString s;
    const qsizetype size = entry.size();
    qsizetype pos = 0;
    while (pos < size) {
        qsizetype end = pos;
        while (end < size && entry[end] != u'\n' && entry[end] != u'\r')
            ++end;
        const QStringView line = QStringView(entry).mid(pos, end - pos);
        if (end < size && entry[end] == u'\r' && end + 1 < size && entry[end + 1] == u'\n')
            pos = end + 2;
        else
            pos = end + 1;
        if (line.startsWith(QLatin1String("$cmd"))) {
            s.clear();
        } else if (line.startsWith(QLatin1String("$end"))) {
            const qsizetype eol = s.indexOf(kCrLf);
            out.titles.append(eol < 0 ? s : s.left(eol));
            out.texts.append(trimControl(s).toString());
        } else {
            s += line;
            s += kCrLf;
        }
    }
    return out;
}

bool CommandReader::LoadCommandDat(const QString &datDir, const QString &programDir)
{
    datLoaded = false;
    currentIndex = -1;
    m_dat.clear();
    const QString path = CommandDat::locate(datDir, programDir);
    if (path.isEmpty() || !m_dat.load(path))
        return false;
    datLoaded = true;
    return true;
}

void CommandReader::adopt(CommandDat dat, bool loaded)
{
    currentIndex = -1;
    m_dat = std::move(dat);
    datLoaded = loaded;
}

CommandReader::Step CommandReader::LoadCommand(const QString &zipName, const QString &zipMaster, QString &entry)
{
    if (zipName.isEmpty()) {
        currentIndex = -1;
        return Step::Clear;
    }
    if (!datLoaded)
        return Step::Nothing;
    const int idx = m_dat.lookup(zipName, zipMaster);
    if (idx < 0) {
        currentIndex = -1;
        return Step::Clear;
    }
    // Clones that share the entry keep the section and the scroll position.
    if (idx == currentIndex)
        return Step::Nothing;
    currentIndex = idx;
    entry = m_dat.entry(idx);
    return Step::Show;
}

int CommandReader::chooseSection(int count)
{
    if (count <= 0)
        return -1;
    if (initialIndex != -1 && initialIndex < count) {
        const int chosen = initialIndex;
        initialIndex = -1;
        return chosen;
    }
    return 0;
}
