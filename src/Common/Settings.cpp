/*
 * Reads and writes the settings file in three parts: profile and folder lines up to the interface
 * marker, then keyed lines from three tables up to the game-variables marker, then the per-machine
 * "r*" and "s*" flag lines. Each table entry pairs a reader with a writer, so parse() and lines()
 * walk the same tables in the same order. A writer that returns nullopt leaves its key out, and
 * the default then stands on the next read. Per-machine flags wait in romTemp and sampleTemp until
 * applyStoredFlags copies them onto the catalogue's records and empties both lists.
 */
#include "Common/Settings.h"

#include "Common/CursorMatch.h"
#include "Common/TextFile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <functional>

using TextFile::ReadError;
using TextFile::toBool;
using TextFile::toInt;

namespace SettingsFile {

namespace {

// parse() ends a part only at a line equal to the whole marker; a marker with trailing blanks is
// read as an ordinary line.
const QString kInterface = QStringLiteral("### interface ###");
const QString kGameVariables = QStringLiteral("### game variables ###");

// boolM1 writes -1 for true and bool1 writes 1; readBool1 counts only an integer value of 1 as
// true, so each key must be read with the form its writer uses.
QString boolM1(bool b) { return b ? QStringLiteral("-1") : QStringLiteral("0"); }
QString bool1(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }
bool readBool1(QStringView v) { return toInt(v) == 1; }

// Splits on commas and converts every part, throws when fewer than NEEDED parts exist, and drops
// extras: "1,2,3,4,5,6,7" with needed 6 gives the first six, while "400,70" throws.
QList<int> readInts(QStringView v, int needed)
{
    QList<int> out;
    for (QStringView part : v.split(u','))
        out.append(toInt(part));
    if (out.size() < needed)
        throw ReadError(QStringLiteral("'%1' の項目が足りません。").arg(v));
    return out.mid(0, needed);
}

// At least NEEDED values, and those after them up to MOST.
QList<int> readIntsUpTo(QStringView v, int needed, int most)
{
    // For "400,70,150,45,70,70,90" with needed 6 and most 7, readInts gives six values and the
    // loop adds index 6, giving seven; an eighth part would be dropped.
    QList<int> out = readInts(v, needed);
    const QList<QStringView> parts = v.split(u',');
    for (qsizetype i = needed; i < parts.size() && i < most; ++i)
        out.append(toInt(parts[i]));
    return out;
}

QString intsText(const QList<int> &values)
{
    QStringList parts;
    for (int v : values)
        parts.append(QString::number(v));
    return parts.join(u',');
}

// Empty parts are skipped, so "roms\t\tD:/r\t" gives {roms, D:/r}; an empty result keeps FALLBACK,
// which the callers pass as the current list.
QStringList readPaths(QStringView v, const QStringList &fallback)
{
    QStringList out;
    for (QStringView part : v.split(u'\t')) {
        if (!part.isEmpty())
            out.append(part.toString());
    }
    return out.isEmpty() ? fallback : out;
}

// A value as it may stand in the file: TAB, CR, LF, the other control
// characters and DEL become blanks, so that no value can end its line and
// start a line of its own (a key in the wrong place, a value that fails to read).
QString cleanValue(const QString &value)
{
    // Codes below 0x20 and DEL count as control characters; the common case with none returns the
    // value without copying it.
    auto control = [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; };
    if (std::none_of(value.cbegin(), value.cend(), control))
        return value;
    QString out = value;
    for (QChar &c : out) {
        if (control(c))
            c = u' ';
    }
    return out;
}

// The one writer of the file's setting lines: the key, then the PARTS, each
// cleaned, joined by the TAB that separates the values of a list; TRIM takes
// blanks and separators off both ends of the value.
void put(QStringList &out, QLatin1String key, const QStringList &parts, bool trim = false)
{
    // Parts are cleaned before they are joined, so the TABs in the result separate parts and
    // cannot come from inside a value: {"roms","D:/r"} under "rompath " gives "rompath
    // roms\tD:/r".
    QString value;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            value += u'\t';
        value += cleanValue(parts[i]);
    }
    QString line = key;
    line += trim ? TextFile::trimmed(value) : QStringView(value);
    out.append(line);
}

// A key of the interface section: how its value is read and (when written) what it writes.
struct Key {
    // The trailing blank keeps a key from matching a longer one: the line "search_bar_width 155"
    // does not start with "search_bar ", because '_' follows "search_bar".
    const char *name; // with its trailing blank
    std::function<void(QStringView, Settings &)> read;
    // Returns nullopt to leave the key out of the file.
    std::function<std::optional<QStringList>(const Settings &)> write; // the value's parts
};

// Wraps one value as a one-part list, for keys that are written every time.
std::optional<QStringList> always(const QString &v) { return QStringList{v}; }

// STR_KEY keeps the rest of the line as it is; INT_KEY converts it with toInt; BOOLM1_KEY and
// BOOL1_KEY write -1/0 and 1/0; INTS_KEY needs exactly N integers; CHOICE_KEY is written only
// while set, and reading it sets it even to empty text.
#define STR_KEY(k, m) \
    Key{k, [](QStringView v, Settings &s) { s.m = v.toString(); }, [](const Settings &s) { return always(s.m); }}
#define INT_KEY(k, m) \
    Key{k, [](QStringView v, Settings &s) { s.m = toInt(v); }, \
        [](const Settings &s) { return always(QString::number(s.m)); }}
#define BOOLM1_KEY(k, m) \
    Key{k, [](QStringView v, Settings &s) { s.m = toBool(v); }, [](const Settings &s) { return always(boolM1(s.m)); }}
#define BOOL1_KEY(k, m) \
    Key{k, [](QStringView v, Settings &s) { s.m = readBool1(v); }, \
        [](const Settings &s) { return always(bool1(s.m)); }}
#define INTS_KEY(k, m, n) \
    Key{k, [](QStringView v, Settings &s) { s.m = readInts(v, n); }, \
        [](const Settings &s) { return always(intsText(s.m)); }}
#define CHOICE_KEY(k, m) \
    Key{k, [](QStringView v, Settings &s) { s.m = v.toString(); }, \
        [](const Settings &s) { return s.m ? always(*s.m) : std::nullopt; }}

// Built once on first use; its order is the order in which lines() writes the keys, and
// readSection2 uses the first entry whose name starts the line.
const std::vector<Key> &interfaceKeys()
{
    static const std::vector<Key> keys{
        STR_KEY("default_game ", defaultGame),
        Key{"search_word ", [](QStringView v, Settings &s) { s.searchWord = v.toString(); },
            [](const Settings &s) {
                // A word that is blank after trimming is left out, so reading the file keeps the
                // empty default.
                return TextFile::trimmed(s.searchWord).isEmpty() ? std::nullopt : always(s.searchWord);
            }},
        Key{"search_mode ", [](QStringView v, Settings &s) { s.searchMode = toInt(v); },
            [](const Settings &s) {
                // Zero, the default, is left out.
                return s.searchMode == 0 ? std::nullopt : always(QString::number(s.searchMode));
            }},
        BOOL1_KEY("search_kana ", searchKana),
        Key{"search_etc ",
            [](QStringView v, Settings &s) {
                const int e = toInt(v);
                // A value outside 0 to kEtcEntries - 1 falls back to the first entry: 16 reads as
                // 0.
                s.searchEtc = (e >= 0 && e < kEtcEntries) ? e : 0;
            },
            [](const Settings &s) {
                return s.searchEtc == 0 ? std::nullopt : always(QString::number(s.searchEtc));
            }},
        CHOICE_KEY("search_yer ", searchYear),
        CHOICE_KEY("search_mkr ", searchMaker),
        CHOICE_KEY("search_cpu ", searchCpu),
        CHOICE_KEY("search_snd ", searchSound),
        CHOICE_KEY("search_ver ", searchVersion),
        BOOLM1_KEY("detail_bar ", detailBar),
        CHOICE_KEY("detail_players ", detailFilters[0]),
        CHOICE_KEY("detail_buttons ", detailFilters[1]),
        CHOICE_KEY("detail_control ", detailFilters[2]),
        CHOICE_KEY("detail_year_from ", detailFilters[3]),
        CHOICE_KEY("detail_year_to ", detailFilters[4]),
        CHOICE_KEY("detail_category ", detailFilters[5]),
        Key{"sort_history ",
            [](QStringView v, Settings &s) {
                // Six values are required, and each is narrowed to qint8 for the six fixed slots.
                const QList<int> k = readInts(v, 6);
                for (int i = 0; i < 6; ++i)
                    s.sortKeys[static_cast<size_t>(i)] = static_cast<qint8>(k[i]);
            },
            [](const Settings &s) {
                QList<int> k;
                for (qint8 v : s.sortKeys)
                    k.append(v);
                return always(intsText(k));
            }},
        INT_KEY("window_x ", windowX),
        INT_KEY("window_y ", windowY),
        INT_KEY("window_width ", windowWidth),
        INT_KEY("window_height ", windowHeight),
        Key{"window_state ",
            [](QStringView v, Settings &s) {
                s.windowState = toInt(v);
                // This reset holds only because lines() writes window_state after window_x and
                // window_y; a file with those keys after it would overwrite the zeros.
                if (s.windowState == 2) {
                    s.windowX = 0;
                    s.windowY = 0;
                }
            },
            [](const Settings &s) { return always(QString::number(s.windowState)); }},
        BOOLM1_KEY("edit_visible ", editVisible),
        INT_KEY("edit_hight ", editHeight),
        BOOLM1_KEY("info_panel ", infoPanel),
        BOOLM1_KEY("info_visible ", infoVisible),
        BOOLM1_KEY("search_bar ", searchBar),
        Key{"search_bar_width ",
            [](QStringView v, Settings &s) {
                const int w = toInt(v);
                // A width of zero or less is ignored, so the previous value (155 by default)
                // stays.
                if (w > 0)
                    s.searchBarWidth = w;
            },
            [](const Settings &s) { return always(QString::number(s.searchBarWidth)); }},
        BOOLM1_KEY("hide_mechanical ", hideMechanical),
        BOOLM1_KEY("hide_gambling ", hideGambling),
        BOOLM1_KEY("hide_mess ", hideMess),
        BOOLM1_KEY("list_tree ", listTree),
        BOOL1_KEY("joystick_in_interface ", joystickInInterface),
        BOOL1_KEY("use_pov ", usePov),
        Key{"joy_repeat ",
            [](QStringView v, Settings &s) {
                const int r = toInt(v);
                // Zero reads as 45, the default; any other value, negative ones included, is kept.
                s.joyRepeat = r == 0 ? 45 : r;
            },
            [](const Settings &s) { return always(QString::number(s.joyRepeat)); }},
        BOOL1_KEY("keep_aspect ", keepAspect),
        Key{"shot_filter ",
            [](QStringView v, Settings &s) {
                const int f = toInt(v);
                // Only 0, 1, 2 and 5 are accepted; any other value, such as 3, reads as 1.
                s.shotFilter = (f == 0 || f == 1 || f == 2 || f == 5) ? f : 1;
            },
            [](const Settings &s) { return always(QString::number(s.shotFilter)); }},
        INT_KEY("subpane_width ", subpaneWidth),
        INT_KEY("shot_height ", shotHeight),
        STR_KEY("picture_kind ", pictureKind),
        BOOL1_KEY("english_desc ", englishDesc),
        Key{"list_font ", [](QStringView v, Settings &s) { s.listFont = parseFont(v); },
            [](const Settings &s) { return always(fontText(s.listFont)); }},
        Key{"history_font ", [](QStringView v, Settings &s) { s.historyFont = parseFont(v); },
            [](const Settings &s) { return always(fontText(s.historyFont)); }},
        // The columns beyond the first six (a file written before them has six).
        Key{"column_widths ",
            [](QStringView v, Settings &s) { s.columnWidths = readIntsUpTo(v, kGameListColumns, kGameListAllColumns); },
            [](const Settings &s) { return always(intsText(s.columnWidths)); }},
        Key{"column_order ",
            [](QStringView v, Settings &s) { s.columnOrder = readIntsUpTo(v, kGameListColumns, kGameListAllColumns); },
            [](const Settings &s) { return always(intsText(s.columnOrder)); }},
        INTS_KEY("sl_column_widths ", slColumnWidths, kFamilyListColumns),
        INTS_KEY("sl_column_order ", slColumnOrder, kFamilyListColumns),
        STR_KEY("ETag_mame32j ", etagMame32j),
        STR_KEY("ETag_version ", etagVersion),
        STR_KEY("ETag_mameinfo ", etagMameinfo),
        STR_KEY("ETag_history ", etagHistory),
        STR_KEY("ETag_messflt ", etagMessflt),
        // Where the cloud update asks for its files.
        STR_KEY("cloud_repository_url ", cloudRepositoryUrl),
        STR_KEY("cloud_site_url ", cloudSiteUrl),
        STR_KEY("cloud_mame_url ", cloudMameUrl),
        INT_KEY("cloud_deadline ", cloudDeadline),
        BOOLM1_KEY("user_alt_exe ", userAltExe),
    };
    return keys;
}

// Writes the value only while it is set, so an unset position stays unset after the file is read
// back.
std::optional<QStringList> optionalInt(const std::optional<int> &v)
{
    return v ? always(QString::number(*v)) : std::nullopt;
}

// The command viewer keys, written under their own heading but read in the same pass as the
// interface keys.
const std::vector<Key> &commandViewerKeys()
{
    static const std::vector<Key> keys{
        BOOLM1_KEY("cv_visible ", cvVisible),
        INT_KEY("cv_top ", cvTop),
        Key{"cv_left ", [](QStringView v, Settings &s) { s.cvLeft = toInt(v); },
            [](const Settings &s) { return optionalInt(s.cvLeft); }},
        INT_KEY("cv_width ", cvWidth),
        INT_KEY("cv_height ", cvHeight),
        BOOLM1_KEY("cv_p2 ", cvP2),
        BOOLM1_KEY("cv_autoresize ", cvAutoResize),
        BOOLM1_KEY("cv_zentohan ", cvZenToHan),
        BOOLM1_KEY("cv_alwaysontop ", cvAlwaysOnTop),
        INT_KEY("cv_index ", cvIndex),
    };
    return keys;
}

// The software list window keys; like the command viewer table, they are read in the interface
// pass because they come before the game-variables marker.
const std::vector<Key> &softwareListKeys()
{
    static const std::vector<Key> keys{
        BOOLM1_KEY("sw_visible ", swVisible),
        Key{"sw_top ", [](QStringView v, Settings &s) { s.swTop = toInt(v); },
            [](const Settings &s) { return optionalInt(s.swTop); }},
        Key{"sw_left ", [](QStringView v, Settings &s) { s.swLeft = toInt(v); },
            [](const Settings &s) { return optionalInt(s.swLeft); }},
        INT_KEY("sw_width ", swWidth),
        INT_KEY("sw_height ", swHeight),
        BOOLM1_KEY("sw_alwaysontop ", swAlwaysOnTop),
        INTS_KEY("sw_column_widths ", swColumnWidths, kSoftwareListColumns),
        INTS_KEY("sw_column_order ", swColumnOrder, kSoftwareListColumns),
        INT_KEY("sw_column_sort ", swColumnSort),
        Key{"sw_search ", [](QStringView v, Settings &s) { s.swSearch = TextFile::trimmed(v).toString(); },
            [](const Settings &s) { return always(TextFile::trimmed(s.swSearch).toString()); }},
        Key{"sw_history ",
            [](QStringView v, Settings &s) {
                // Cleared first so that a blank value gives an empty history instead of one empty
                // name; trimming removes the leading TAB that the writer puts before the names.
                s.swHistory.clear();
                const QStringView t = TextFile::trimmed(v);
                if (!t.isEmpty()) {
                    for (QStringView name : t.split(u'\t'))
                        s.swHistory.append(name.toString());
                }
            },
            [](const Settings &s) {
                // Each name after a TAB.
                return std::optional<QStringList>(QStringList{QString()} + s.swHistory);
            }},
        // The web services the look-ups open.
        STR_KEY("testers_url ", testersUrl),
        STR_KEY("arcadedb_url ", arcadeDbUrl),
        STR_KEY("github_url ", githubUrl),
    };
    return keys;
}

// Section 1: the key as it is matched (without its blank, but for "dat_directory ").
struct DirKey {
    // Matched by prefix in table order, so the first entry whose MATCH starts the line takes it;
    // WRITTEN is the key as lines() writes it, and MEMBER points at the string it fills.
    const char *match;
    const char *written;
    QString Settings::*member;
};

const std::vector<DirKey> &directoryKeys()
{
    static const std::vector<DirKey> keys{
        {"samplepath", "samplepath ", &Settings::samplePath},
        {"cfg_directory", "cfg_directory ", &Settings::cfgDirectory},
        {"nvram_directory", "nvram_directory ", &Settings::nvramDirectory},
        {"input_directory", "input_directory ", &Settings::inputDirectory},
        {"status_directory", "status_directory ", &Settings::statusDirectory},
        {"snapshot_directory", "snapshot_directory ", &Settings::snapshotDirectory},
        {"dat_directory ", "dat_directory ", &Settings::datDirectory},
        {"lang_directory", "lang_directory ", &Settings::langDirectory},
        {"last_path", "last_path ", &Settings::lastPath},
        {"last_exe_path", "last_exe_path ", &Settings::lastExePath},
        {"version_ini_directory", "version_ini_directory ", &Settings::versionIniDirectory},
        {"category_directory ", "category_directory ", &Settings::categoryDirectory},
        // The picture kinds beside the snapshots, under the names MAME's own interface gives them.
        {"titles_directory ", "titles_directory ", &Settings::titlesDirectory},
        {"flyers_directory ", "flyers_directory ", &Settings::flyersDirectory},
        {"marquees_directory ", "marquees_directory ", &Settings::marqueesDirectory},
        {"cabinets_directory ", "cabinets_directory ", &Settings::cabinetsDirectory},
        {"cpanels_directory ", "cpanels_directory ", &Settings::cpanelDirectory},
        {"pcbs_directory ", "pcbs_directory ", &Settings::pcbDirectory},
        {"howto_directory ", "howto_directory ", &Settings::howtoDirectory},
        {"select_directory ", "select_directory ", &Settings::selectDirectory},
        {"ends_directory ", "ends_directory ", &Settings::endsDirectory},
        {"scores_directory ", "scores_directory ", &Settings::scoresDirectory},
        {"versus_directory ", "versus_directory ", &Settings::versusDirectory},
        {"gameover_directory ", "gameover_directory ", &Settings::gameoverDirectory},
        {"logos_directory ", "logos_directory ", &Settings::logoDirectory},
        {"bosses_directory ", "bosses_directory ", &Settings::bossesDirectory},
        {"artwork_preview_directory ", "artwork_preview_directory ", &Settings::artpreviewDirectory},
    };
    return keys;
}

// Returns the text after the first blank, so "last_path C:/My Games" gives "C:/My Games"; a line
// with no blank gives an empty value.
QStringView valueOf(QStringView line)
{
    const qsizetype blank = line.indexOf(u' ');
    return blank < 0 ? QStringView() : line.mid(blank + 1);
}

// Fields are separated by TABs, and missing ones read as empty; OptEnbld is true unless a fifth
// field exists.
TMameExe readProfile(QStringView value)
{
    const QList<QStringView> f = value.split(u'\t');
    auto field = [&](int i) { return i < f.size() ? f[i].toString() : QString(); };
    TMameExe p;
    p.Title = field(0);
    p.ExePath = field(1);
    p.WorkDir = field(2);
    p.Option = field(3);
    p.OptEnbld = f.size() >= 5 ? toBool(f[4]) : true;
    return p;
}

void readSection1(QStringView line, Settings &s)
{
    // "profile " with its blank is tested first so that "profile_no" lines are not taken as
    // profiles; 8 is the length of "profile ". Each line appends, so the file's order gives the
    // index that profileNo refers to.
    if (line.startsWith(QLatin1String("profile "))) {
        s.profiles.push_back(readProfile(line.mid(8)));
        return;
    }
    const QStringView v = valueOf(line);
    // rompath and swpath are tested before the folder table; lines that match nothing, such as
    // headings and blank lines, are ignored.
    if (line.startsWith(QLatin1String("profile_no"))) {
        s.profileNo = toInt(v);
    } else if (line.startsWith(QLatin1String("rompath"))) {
        s.romPaths = readPaths(v, s.romPaths);
    } else if (line.startsWith(QLatin1String("swpath"))) {
        s.swPaths = readPaths(v, s.swPaths);
    } else {
        for (const DirKey &k : directoryKeys()) {
            if (line.startsWith(QLatin1String(k.match))) {
                s.*(k.member) = v.toString();
                return;
            }
        }
    }
}

bool readSection2(QStringView line, Settings &s)
{
    // The three tables are searched in order and the first prefix match reads the line; false
    // means no key matched, and parse() does not check it.
    for (const auto *table : {&interfaceKeys(), &commandViewerKeys(), &softwareListKeys()}) {
        for (const Key &k : *table) {
            const QLatin1String name(k.name);
            if (line.startsWith(name)) {
                k.read(line.mid(name.size()), s);
                return true;
            }
        }
    }
    return false;
}

// "r*zip -1": the zip name up to the first blank, the flag from at most two characters after it.
bool readGameVariable(QStringView line, QString &zip, bool &flag)
{
    // For "r*pacman -1" the blank is at 8, so the name is mid(2, 6) = "pacman" and the flag comes
    // from "-1". The "r*" or "s*" prefix keeps the blank at index 2 or later, so the length is
    // never negative. A line without a blank is skipped.
    const qsizetype blank = line.indexOf(u' ');
    if (blank < 0)
        return false;
    zip = line.mid(2, blank - 2).toString();
    flag = toBool(line.mid(blank + 1, 2));
    return true;
}

// Only keys whose writer returns a value produce a line.
void writeKeys(QStringList &out, const std::vector<Key> &keys, const Settings &s)
{
    for (const Key &k : keys) {
        if (const auto v = k.write(s))
            put(out, QLatin1String(k.name), *v);
    }
}

} // namespace

QString fontText(const FontValue &f)
{
    // The default font gives "1,-16777208,9,0,0,0,0,メイリオ" inside double quotes.
    return QStringLiteral("\"%1,%2,%3,%4,%5,%6,%7,%8\"")
        .arg(f.charset)
        .arg(f.color)
        .arg(f.size)
        .arg(bool1(f.bold), bool1(f.italic), bool1(f.underline), bool1(f.strikeOut), f.face);
}

FontValue parseFont(QStringView value)
{
    // Only the text between the first two quotes is read, and fewer than eight fields throws. The
    // first field (charset) is not read back, so font.charset keeps its default. Any style field
    // other than "0" counts as true.
    const qsizetype q1 = value.indexOf(u'"');
    const qsizetype q2 = q1 < 0 ? -1 : value.indexOf(u'"', q1 + 1);
    if (q2 < 0)
        throw ReadError(QStringLiteral("'%1' はフォントの値ではありません。").arg(value));
    const QList<QStringView> f = value.mid(q1 + 1, q2 - q1 - 1).split(u',');
    if (f.size() < 8)
        throw ReadError(QStringLiteral("'%1' はフォントの値ではありません。").arg(value));
    FontValue font;
    font.color = toInt(f[1]);
    font.size = toInt(f[2]);
    font.bold = f[3] != QLatin1String("0");
    font.italic = f[4] != QLatin1String("0");
    font.underline = f[5] != QLatin1String("0");
    font.strikeOut = f[6] != QLatin1String("0");
    font.face = f[7].toString();
    return font;
}

// The three loops share i, so each part starts at the marker where the one before it stopped; the
// marker line itself matches nothing. A file without the interface marker is read entirely as the
// first part.
void parse(const QStringList &lines, Settings &s)
{
    const qsizetype n = lines.size();
    qsizetype i = 0;
    for (; i < n && lines[i] != kInterface; ++i)
        readSection1(lines[i], s);
    for (; i < n && lines[i] != kGameVariables; ++i)
        readSection2(lines[i], s);
    // Clearing these means a load cut before the game variables, as LoadSettingsHead does, leaves
    // no stale flags.
    s.romTemp.clear();
    s.sampleTemp.clear();
    for (; i < n; ++i) {
        const QString &line = lines[i];
        QString zip;
        bool flag = false;
        if (line.startsWith(QLatin1String("r*"))) {
            if (readGameVariable(line, zip, flag))
                s.romTemp.push_back({zip, flag});
        } else if (line.startsWith(QLatin1String("s*"))) {
            if (readGameVariable(line, zip, flag))
                s.sampleTemp.push_back({zip, flag});
        }
    }
    // An index past the profiles read resets to -1: with two profiles, profile_no 2 becomes -1.
    // Negative values are kept.
    if (s.profileNo >= static_cast<int>(s.profiles.size()))
        s.profileNo = -1;
}

bool LoadSettings(const QString &programDir, Settings &s)
{
    // Returns false only when the file is missing; a ReadError from parse() reaches the caller.
    const QString path = QDir(programDir).filePath(fileName());
    if (!QFileInfo::exists(path))
        return false;
    parse(TextFile::readLines(path, TextFile::Fallback::Utf8), s);
    return true;
}

bool LoadSettingsHead(const QString &programDir, Settings &s)
{
    const QString path = QDir(programDir).filePath(fileName());
    if (!QFileInfo::exists(path))
        return false;
    // The per-machine lines are most of the file: the text ends before them.
    QByteArray bytes = TextFile::readBytes(path);
    // The marker is ASCII and is searched for in the raw bytes, so the per-machine lines are never
    // decoded; without the marker the whole file is parsed.
    const qsizetype at = bytes.indexOf(kGameVariables.toUtf8());
    if (at >= 0)
        bytes.truncate(at);
    parse(TextFile::splitLines(TextFile::decode(bytes, TextFile::Fallback::Utf8)), s);
    return true;
}

QStringList lines(const Settings &s, const Catalogue &catalogue)
{
    QStringList out;
    // Up to two lines per record (r* and s*), plus room for the rest.
    out.reserve(catalogue.size() * 2 + 160);
    out << QStringLiteral("### profiles and directories ###") << QString();
    for (const TMameExe &p : s.profiles)
        put(out, QLatin1String("profile "), {p.Title, p.ExePath, p.WorkDir, p.Option, boolM1(p.OptEnbld)});
    put(out, QLatin1String("profile_no "), {QString::number(s.profileNo)});
    // Every folder followed by a TAB, then trimmed.
    put(out, QLatin1String("rompath "), s.romPaths, true);
    put(out, QLatin1String("swpath "), s.swPaths, true);
    for (const DirKey &k : directoryKeys())
        put(out, QLatin1String(k.written), {s.*(k.member)});
    // The command viewer and software list headings that follow are for readers of the file only;
    // parse() skips them as unmatched lines.
    out << QString() << kInterface << QString();
    writeKeys(out, interfaceKeys(), s);
    out << QString() << QStringLiteral("### command.dat viewer ###") << QString();
    writeKeys(out, commandViewerKeys(), s);
    out << QString() << QStringLiteral("### Software List ###") << QString();
    writeKeys(out, softwareListKeys(), s);
    out << QString() << kGameVariables << QString();
    for (const TRecordset &r : catalogue.records) {
        // Every record gets an r* line; an s* line is added only when SampleOf is not empty, and
        // the zip name and flag are joined by the blank that readGameVariable splits on.
        put(out, QLatin1String("r*"), {r.ZipName + u' ' + boolM1(r.ROM)});
        if (!r.SampleOf.isEmpty())
            put(out, QLatin1String("s*"), {r.ZipName + u' ' + boolM1(r.Sample)});
    }
    return out;
}

bool SaveSettings(const QString &programDir, const Settings &s, const Catalogue &catalogue)
{
    // The whole file is built in memory before writing, so an exception while building the lines
    // leaves the existing file untouched.
    return TextFile::writeLines(QDir(programDir).filePath(fileName()), lines(s, catalogue),
                                TextFile::Encoding::Utf8Bom);
}

void applyStoredFlags(Catalogue &catalogue, std::vector<TROMTemp> &roms, std::vector<TSampleTemp> &samples)
{
    {
        // Each record's zip name is passed to the match object; a negative result leaves that
        // record's ROM flag as it is, so records missing from the file keep their current value.
        ForwardCursorMatch<> match(static_cast<int>(roms.size()), [&](int i) { return roms[static_cast<size_t>(i)].Zip; });
        for (TRecordset &r : catalogue.records) {
            const int e = match.take(r.ZipName);
            if (e >= 0)
                r.ROM = roms[static_cast<size_t>(e)].ROM;
        }
    }
    {
        // The same pass for the sample flags, with its own match object over the stored sample
        // entries.
        ForwardCursorMatch<> match(static_cast<int>(samples.size()),
                                 [&](int i) { return samples[static_cast<size_t>(i)].Zip; });
        for (TRecordset &r : catalogue.records) {
            const int e = match.take(r.ZipName);
            if (e >= 0)
                r.Sample = samples[static_cast<size_t>(e)].Sample;
        }
    }
    // Emptied so the stored flags are applied once; a second call changes no record.
    roms.clear();
    samples.clear();
}

} // namespace SettingsFile
