#pragma once

#include "Common/PictureArchive.h"
#include "Common/Screenshot.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

struct Settings;

// The kinds of pictures a player collects beside the snapshots (title
// screens, flyers, marquees…), each in a folder named as MAME's interface
// names it, or in an archive of the same name beside that folder.
namespace PictureKinds {

enum Kind {
    Snap,
    Titles,
    Flyers,
    Marquees,
    Cabinets,
    CPanel,
    Pcb,
    HowTo,
    Select,
    Ends,
    Scores,
    Versus,
    GameOver,
    Logo,
    Bosses,
    ArtPreview,
};
constexpr int kCount = 16;

// The folder name MAME uses, which is also the kind's name in the settings and for kestrelan-tool.
QString name(int kind);
// As the chooser and the settings dialog show it.
QString caption(int kind);
// -1 for a name that is no kind.
int fromName(QStringView name);
QStringList names();

// The setting that holds KIND's folder.
QString &folderSetting(Settings &s, int kind);
const QString &folderSetting(const Settings &s, int kind);
// KIND's folder, absolute (relative settings are taken from PROGRAMDIR).
QString folder(const Settings &s, const QString &programDir, int kind);

// Whether the folder DIR or an archive DIR.zip / DIR.7z beside it exists.
bool present(const QString &dir);
// The kinds to choose from: the snapshots always, the others when present.
QList<int> offered(const Settings &s, const QString &programDir);

// Snapshots and title screens are screens of the game: they take the
// snapshot's display ratio and the chosen filter. The others (flyers,
// cabinets…) keep their own proportions.
bool isScreen(int kind);
// The ratio a picture is drawn at.
Screenshot::Ratio ratio(int kind, QSize picture, const TRecordset &screenOf);
// Its size in a view of VIEW: the snapshot's rule for screens, else fitted with its own proportions.
QSize targetSize(int kind, QSize view, QSize picture, bool keepAspect, Screenshot::Ratio ratio);
// The resampling filter: the chosen one for screens, bicubic for the others.
int filter(int kind, int chosen);

// The names a game's picture may have: ZIP.png and ZIP/0000.png (snapshots
// are PNG only, as MAME writes them and the screenshot cleaner keeps them;
// the other kinds also take ZIP.jpg and ZIP/0000.jpg).
QStringList memberNames(int kind, const QString &zip);
// Every place ZIP's picture may be, in the order they are tried: the folder DIR, then DIR.zip, then DIR.7z.
std::vector<PictureSource> sources(int kind, const QString &dir, const QString &zip);

// The decoded picture at SOURCE; a null image when it is missing, does not
// decode (PNG, or PNG and JPEG by their content), or its archive refuses it.
QImage load(int kind, const PictureSource &source, PictureArchives &archives);

} // namespace PictureKinds
