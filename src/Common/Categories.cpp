/*
 * Reads the three category files a user may put in a folder (catver.ini, a category ini and
 * nplayers.ini) into two name-keyed tables: each machine's category and how many can play at once.
 * read clears both tables, then hands each file that exists to its reader in a fixed order. Each
 * reader walks the lines, switching state at every "[section]" line, and tallies unreadable lines
 * in a CategoryBadLines so the report is one warning per file. The order matters: the category ini
 * only fills names that catver.ini left without a category.
 */
#include "Common/Categories.h"

#include "Common/TextFile.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Lines that are no entries: the first one and how many, reported once per file.
struct CategoryBadLines {
    // A zero-based line index; report adds one. Bad lines at indices 4 and 9 give "5 行目ほか、2 行".
    qsizetype first = -1;
    int count = 0;
    void add(qsizetype line)
    {
        if (first < 0)
            first = line;
        ++count;
    }
    void report(const QString &name, QStringList &warnings) const
    {
        if (count == 1)
            warnings << QStringLiteral("%1: %2 行目を読めません。").arg(name).arg(first + 1);
        else if (count > 1)
            warnings << QStringLiteral("%1: %2 行目ほか、%3 行を読めません。").arg(name).arg(first + 1).arg(count);
    }
};

bool isCategoryComment(QStringView line)
{
    return line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#');
}

// "[Name]", or nothing.
bool categorySection(QStringView line, QString &name)
{
    if (!line.startsWith(u'[') || !line.endsWith(u']'))
        return false;
    // Blanks inside the brackets are dropped: "[ Category ]" names "Category".
    name = TextFile::trimmed(line.mid(1, line.size() - 2)).toString();
    return true;
}

// A machine's name as MAME gives them.
bool isCategoryZip(QStringView s)
{
    if (s.isEmpty() || s.size() > 64)
        return false;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (!((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-'))
            return false;
    }
    return true;
}

// catver.ini marks adult games with " * Mature *" after the genre: the genre
// alone is the category, so that "Fighter / Versus" finds them too.
QString withoutMark(QStringView category)
{
    QString c = category.toString();
    c.remove(QLatin1String("* Mature *"));
    return TextFile::fieldText(TextFile::trimmed(c).toString());
}

} // namespace

void Categories::clear()
{
    m_byZip.clear();
    m_simultaneous.clear();
}

void Categories::addNPlayers(const QStringList &lines, QStringList &warnings, const QString &name)
{
    CategoryBadLines bad;
    bool inSection = false;
    bool sawSection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringView line = TextFile::trimmed(lines[i]);
        QString section;
        if (categorySection(line, section)) {
            // Every section header switches state, so only lines under an NPlayers section are
            // read. A later section of another name ends it.
            inSection = section.compare(QLatin1String("NPlayers"), Qt::CaseInsensitive) == 0;
            sawSection = sawSection || inSection;
            continue;
        }
        if (!inSection || isCategoryComment(line))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // A line without '=' gets an empty name, which isCategoryZip refuses, so it counts as bad.
        const QStringView zip = eq < 0 ? QStringView() : TextFile::trimmed(line.left(eq));
        if (!isCategoryZip(zip)) {
            bad.add(i);
            continue;
        }
        // "NP sim" anywhere in the value ("4P alt / 2P sim"): the largest N.
        const QStringView value = line.mid(eq + 1);
        int most = 0;
        for (qsizetype at = value.indexOf(QLatin1String("P sim")); at >= 0;
             at = value.indexOf(QLatin1String("P sim"), at + 1)) {
            // Only the single ASCII digit just before "P sim" is taken: "4P alt / 2P sim" gives 2.
            if (at > 0 && value[at - 1].isDigit() && value[at - 1].unicode() < 128)
                most = qMax(most, value[at - 1].unicode() - '0');
        }
        // A machine with no simultaneous play gets no entry.
        if (most > 0)
            m_simultaneous.insert(zip.toString(), most);
    }
    if (!sawSection)
        warnings << QStringLiteral("%1: [NPlayers] の区分がありません。").arg(name);
    bad.report(name, warnings);
}

QString Categories::mainOf(const QString &category)
{
    // Only the main genre before " / " is kept: "Fighter / Versus * Mature *" gives "Fighter".
    const qsizetype slash = category.indexOf(QLatin1String(" / "));
    return withoutMark(slash < 0 ? QStringView(category) : QStringView(category).left(slash));
}

void Categories::addCatver(const QStringList &lines, QStringList &warnings, const QString &name)
{
    CategoryBadLines bad;
    bool inCategory = false;
    bool sawSection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringView line = TextFile::trimmed(lines[i]);
        QString section;
        if (categorySection(line, section)) {
            inCategory = section.compare(QLatin1String("Category"), Qt::CaseInsensitive) == 0;
            sawSection = sawSection || inCategory;
            continue;
        }
        if (!inCategory || isCategoryComment(line))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        const QStringView zip = eq < 0 ? QStringView() : TextFile::trimmed(line.left(eq));
        const QStringView value = eq < 0 ? QStringView() : TextFile::trimmed(line.mid(eq + 1));
        if (!isCategoryZip(zip) || value.isEmpty()) {
            bad.add(i);
            continue;
        }
        // A name listed twice keeps the later line's category.
        m_byZip.insert(zip.toString(), withoutMark(value));
    }
    if (!sawSection)
        warnings << QStringLiteral("%1: [Category] の区分がありません。").arg(name);
    bad.report(name, warnings);
}

void Categories::addCategoryIni(const QStringList &lines, QStringList &warnings, const QString &name)
{
    CategoryBadLines bad;
    QString current;
    bool inSettings = false;
    bool sawCategory = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringView line = TextFile::trimmed(lines[i]);
        QString section;
        if (categorySection(line, section)) {
            // These two names are compared with case, and their lines are skipped. Any other
            // section is the category of the names listed under it.
            inSettings = section == QLatin1String("FOLDER_SETTINGS") || section == QLatin1String("ROOT_FOLDER");
            current = inSettings ? QString() : TextFile::fieldText(section);
            sawCategory = sawCategory || !current.isEmpty();
            continue;
        }
        if (inSettings || isCategoryComment(line))
            continue;
        // A name before the first category section counts as bad, as does any line that is no
        // machine name.
        if (current.isEmpty() || !isCategoryZip(line)) {
            bad.add(i);
            continue;
        }
        const QString zip = line.toString();
        // An existing entry is kept. Because read runs addCatver first, catver.ini wins over this
        // file, and within this file the first section that lists a name wins.
        if (!m_byZip.contains(zip))
            m_byZip.insert(zip, withoutMark(current));
    }
    // The missing-section warning is given only when no bad line was reported either.
    if (!sawCategory && bad.count == 0)
        warnings << QStringLiteral("%1: カテゴリの区分がありません。").arg(name);
    bad.report(name, warnings);
}

void Categories::read(const QString &dir, QStringList &warnings)
{
    clear();
    const QDir d(dir);
    // The order of this table is the order of precedence described for addCategoryIni.
    const std::pair<QString, void (Categories::*)(const QStringList &, QStringList &, const QString &)> files[] = {
        {catverName(), &Categories::addCatver},
        {categoryIniName(), &Categories::addCategoryIni},
        {nplayersName(), &Categories::addNPlayers}};
    for (const auto &[name, add] : files) {
        const QString path = d.filePath(name);
        // A file that is not there is skipped without a warning.
        if (!QFileInfo::exists(path))
            continue;
        try {
            (this->*add)(TextFile::readLines(path, TextFile::Fallback::Utf8), warnings, name);
        } catch (const TextFile::ReadError &e) {
            // A file that cannot be read becomes a warning, and the remaining files are still
            // read.
            warnings << name + QStringLiteral(": ") + e.message();
        }
    }
}
