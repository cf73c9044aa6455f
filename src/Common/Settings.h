#pragma once

#include "Common/Catalogue.h"
#include "Common/Records.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

// A font as the settings file stores it.
struct FontValue {
    int charset = 1;
    qint32 color = -16777208; // the system's window-text colour
    int size = 9;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    QString face = QStringLiteral("メイリオ");

    bool operator==(const FontValue &o) const
    {
        return charset == o.charset && color == o.color && size == o.size && bold == o.bold && italic == o.italic
            && underline == o.underline && strikeOut == o.strikeOut && face == o.face;
    }
};

// Column counts of the lists whose columns the file keeps.
constexpr int kGameListColumns = 6;
// With the category's column after them.
constexpr int kGameListAllColumns = 7;
constexpr int kFamilyListColumns = 7;
constexpr int kSoftwareListColumns = 5;
// Entries of the property filter (its first entry included).
constexpr int kEtcEntries = 16;

// Every value of "kestrelan.ini", each with its default.
struct Settings {
    // Profiles and directories.
    std::vector<TMameExe> profiles;
    int profileNo = -1;
    QStringList romPaths{QStringLiteral("roms")};
    QStringList swPaths{QStringLiteral("software")};
    QString samplePath = QStringLiteral("samples");
    QString cfgDirectory = QStringLiteral("cfg");
    QString nvramDirectory = QStringLiteral("nvram");
    QString inputDirectory = QStringLiteral("inp");
    QString statusDirectory = QStringLiteral("sta");
    QString snapshotDirectory = QStringLiteral("snap");
    QString datDirectory = QStringLiteral("dats");
    QString langDirectory = QStringLiteral("lang");
    QString lastPath;
    QString lastExePath;
    QString versionIniDirectory = QStringLiteral("folders");
    // Where catver.ini and category.ini are read from.
    QString categoryDirectory = QStringLiteral("folders");
    // The other picture kinds, in the folders MAME's interface names them.
    QString titlesDirectory = QStringLiteral("titles");
    QString flyersDirectory = QStringLiteral("flyers");
    QString marqueesDirectory = QStringLiteral("marquees");
    QString cabinetsDirectory = QStringLiteral("cabinets");
    QString cpanelDirectory = QStringLiteral("cpanel");
    QString pcbDirectory = QStringLiteral("pcb");
    QString howtoDirectory = QStringLiteral("howto");
    QString selectDirectory = QStringLiteral("select");
    QString endsDirectory = QStringLiteral("ends");
    QString scoresDirectory = QStringLiteral("scores");
    QString versusDirectory = QStringLiteral("versus");
    QString gameoverDirectory = QStringLiteral("gameover");
    QString logoDirectory = QStringLiteral("logo");
    QString bossesDirectory = QStringLiteral("bosses");
    QString artpreviewDirectory = QStringLiteral("artpreview");

    // Interface.
    QString defaultGame;
    QString searchWord;
    int searchMode = 0;
    bool searchKana = true; // the search also looks in the reading
    int searchEtc = 0;
    // A filter selection is kept only while a value (not the first entry) is chosen.
    std::optional<QString> searchYear;
    std::optional<QString> searchMaker;
    std::optional<QString> searchCpu;
    std::optional<QString> searchSound;
    std::optional<QString> searchVersion;
    // The second filter row: shown or not, and each of its six choices by its
    // word (players, buttons, control, year from, year to, category).
    bool detailBar = false;
    std::array<std::optional<QString>, 6> detailFilters;
    std::array<qint8, 6> sortKeys{1, 2, 3, 4, 5, 6};
    int windowX = 20;
    int windowY = 20;
    int windowWidth = 1171;
    int windowHeight = 886;
    int windowState = 1; // 0 minimised, 1 normal, 2 maximised
    bool editVisible = false;
    int editHeight = 247;
    bool infoPanel = true;
    bool infoVisible = true;
    bool searchBar = false;
    int searchBarWidth = 155;
    bool hideMechanical = false;
    bool hideGambling = false;
    bool hideMess = false;
    bool listTree = false;
    bool joystickInInterface = true;
    bool usePov = false;
    int joyRepeat = 45;
    bool keepAspect = true;
    int shotFilter = 1;
    int subpaneWidth = 331;
    int shotHeight = 244;
    QString pictureKind = QStringLiteral("snap"); // the kind of picture the view shows, by its folder name
    bool englishDesc = false;
    FontValue listFont;
    FontValue historyFont;
    QList<int> columnWidths{400, 70, 150, 45, 70, 70};
    QList<int> columnOrder{0, 1, 2, 3, 4, 5};
    QList<int> slColumnWidths{250, 70, 120, 45, 70, 70, 30};
    QList<int> slColumnOrder{0, 1, 2, 3, 4, 5, 6};
    QString etagMame32j;
    QString etagVersion;
    QString etagMameinfo;
    QString etagHistory;
    QString etagMessflt;
    QString cloudRepositoryUrl;  // the project's repository on the raw-file service
    QString cloudSiteUrl;        // the program's site
    QString cloudMameUrl = QStringLiteral("https://raw.githubusercontent.com");
    int cloudDeadline = 100000; // ms one request of the cloud update may take in all
    bool userAltExe = false;

    // Command viewer.
    bool cvVisible = true;
    int cvTop = 30;
    std::optional<int> cvLeft; // default: the screen width minus the viewer's width
    int cvWidth = 366;
    int cvHeight = 600;
    bool cvP2 = false;
    bool cvAutoResize = false;
    bool cvZenToHan = false;
    bool cvAlwaysOnTop = true;
    int cvIndex = -1;

    // Software list window.
    bool swVisible = false;
    std::optional<int> swTop;  // default: the main window's top
    std::optional<int> swLeft; // default: the main window's right edge
    int swWidth = 600;
    int swHeight = 800;
    bool swAlwaysOnTop = true;
    QList<int> swColumnWidths{250, 75, 155, 45, 70};
    QList<int> swColumnOrder{0, 1, 2, 3, 4};
    int swColumnSort = 1;
    QString swSearch;
    QStringList swHistory;
    QString testersUrl = QStringLiteral("https://mametesters.org");
    QString arcadeDbUrl = QStringLiteral("http://adb.arcadeitalia.net");
    QString githubUrl = QStringLiteral("https://github.com");

    // Per-machine flags read from the file, waiting to be carried onto the records.
    std::vector<TROMTemp> romTemp;
    std::vector<TSampleTemp> sampleTemp;

    void SetDefaults() { *this = Settings(); }
};

namespace SettingsFile {

inline QString fileName() { return QStringLiteral("kestrelan.ini"); }

// Reads the lines of the file into the settings over their defaults. Throws
// TextFile::ReadError for a value that is not of its key's form.
void parse(const QStringList &lines, Settings &s);

// Reads PROGRAMDIR/kestrelan.ini; false (defaults kept) when it does not exist.
bool LoadSettings(const QString &programDir, Settings &s);
// The same without the per-machine lines (scan flags stay empty): for what
// is needed before the catalogue, such as the window's place.
bool LoadSettingsHead(const QString &programDir, Settings &s);

// The lines of the file; the per-machine lines come from the catalogue's flags.
QStringList lines(const Settings &s, const Catalogue &catalogue);

// Writes PROGRAMDIR/kestrelan.ini, replacing it atomically. False when it could not be written.
bool SaveSettings(const QString &programDir, const Settings &s, const Catalogue &catalogue);

// Font values as the file writes and reads them.
QString fontText(const FontValue &f);
FontValue parseFont(QStringView value);

// Carries the stored ROM and sample flags onto the records, then empties the arrays.
void applyStoredFlags(Catalogue &catalogue, std::vector<TROMTemp> &roms, std::vector<TSampleTemp> &samples);

} // namespace SettingsFile
