/*
 * Widget-free rules behind the settings dialog. They cover naming and reordering the working list
 * of MAME profiles, the arrow buttons' state, and a flat copy of the folder settings that the
 * dialog edits by drop-down kind number. Folders::from and applyTo carry values between Settings
 * and that copy. folders, setFolder, appendFolder and removeFolder map a kind to its member
 * through the list and single helpers. apply writes the dialog's Result back into Settings on OK.
 */
#include "unitSetting/SettingCopies.h"

#include "Common/PictureKinds.h"

#include <algorithm>

namespace SettingCopies {

namespace {

bool taken(const std::vector<TMameExe> &profiles, const QString &title)
{
    // Compares titles exactly, so the match is case-sensitive.
    return std::any_of(profiles.begin(), profiles.end(), [&](const TMameExe &p) { return p.Title == title; });
}

// Zero-pads to two digits: 7 gives 07.
QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

} // namespace

QString newProfileTitle(const std::vector<TMameExe> &profiles)
{
    QString title;
    // Takes the first free number: with mame_01 and mame_03 taken, the loop stops at mame_02.
    for (int i = 1; i <= 99; ++i) {
        title = QStringLiteral("mame_") + twoDigits(i);
        if (!taken(profiles, title))
            break;
    }
    return title;
}

QString copyProfileTitle(const std::vector<TMameExe> &profiles, const QString &name)
{
    // With name X and no title "Xのコピー" present, that plain title wins. Otherwise the suffixes _01
    // onward are tried in order.
    QString title = name + QStringLiteral("のコピー");
    if (!taken(profiles, title))
        return title;
    for (int i = 1; i <= 99; ++i) {
        title = name + QStringLiteral("のコピー_") + twoDigits(i);
        if (!taken(profiles, title))
            break;
    }
    return title;
}

void moveProfile(std::vector<TMameExe> &profiles, int from, int to)
{
    const int n = static_cast<int>(profiles.size());
    // Out-of-range or equal indices leave the list unchanged.
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return;
    const auto f = profiles.begin() + from;
    const auto t = profiles.begin() + to;
    // The rotation keeps the order of the others. A B C D with from 1 and to 3 gives A C D B; from
    // 3 and to 1 gives A D B C.
    if (from < to)
        std::rotate(f, f + 1, t + 1);
    else
        std::rotate(t, f, f + 1);
}

MoveButtons moveButtons(int count, int row)
{
    // With one profile or none, neither arrow is enabled. Otherwise the first row cannot go up and
    // the last cannot go down, so three profiles at row 0 give up false and down true.
    if (count <= 1)
        return {};
    return {row != 0, row != count - 1};
}

// Ties the drop-down's kinds to PictureKinds: the kinds from kFirstPictureKind up to kKinds must
// be exactly the picture kinds after the snapshots.
static_assert(kKinds - kFirstPictureKind == PictureKinds::kCount - 1, "one entry per picture kind after the snapshots");

Folders Folders::from(const Settings &s)
{
    // The brace order follows the member order of Folders. pictureDirs starts empty and is filled
    // below.
    Folders f{s.romPaths,        s.swPaths,           s.samplePath,   s.cfgDirectory,
              s.nvramDirectory,  s.statusDirectory,   s.snapshotDirectory, s.inputDirectory,
              s.datDirectory,    s.langDirectory,     s.versionIniDirectory, {}};
    // pictureDirs[0] holds PictureKinds::Titles, and each later kind follows in order.
    for (int k = PictureKinds::Titles; k < PictureKinds::kCount; ++k)
        f.pictureDirs.append(PictureKinds::folderSetting(s, k));
    return f;
}

void Folders::applyTo(Settings &s) const
{
    s.romPaths = romDirs;
    s.swPaths = softDirs;
    s.samplePath = samplePath;
    s.cfgDirectory = cfgDir;
    s.nvramDirectory = nvramDir;
    s.statusDirectory = staDir;
    s.snapshotDirectory = snapDir;
    s.inputDirectory = inpDir;
    s.datDirectory = datDir;
    s.langDirectory = langDir;
    s.versionIniDirectory = versionDir;
    // The size check stops at the end of a shorter pictureDirs, leaving the remaining picture
    // settings as they were.
    for (int k = PictureKinds::Titles; k < PictureKinds::kCount && k - 1 < pictureDirs.size(); ++k)
        PictureKinds::folderSetting(s, k) = pictureDirs[k - 1];
}

bool Folders::operator==(const Folders &o) const
{
    // Compares every member, pictureDirs included, so an edit on either page counts as a change.
    return romDirs == o.romDirs && softDirs == o.softDirs && samplePath == o.samplePath && cfgDir == o.cfgDir
        && nvramDir == o.nvramDir && staDir == o.staDir && snapDir == o.snapDir && inpDir == o.inpDir
        && datDir == o.datDir && langDir == o.langDir && versionDir == o.versionDir && pictureDirs == o.pictureDirs;
}

QString kindCaption(int kind)
{
    // Kinds 0 to 10 use these fixed captions, picture kinds ask PictureKinds for theirs, and any
    // other kind gives an empty string.
    static const char *const captions[kFirstPictureKind] = {
        "ROMファイル",  "Softwareファイル（未使用）", "サンプル",  "cfgファイル",
        "nvramファイル", "staファイル",               "スナップショット", "inpファイル",
        "datファイル",  "langフォルダ",               "version.iniファイル",
    };
    if (kind >= kFirstPictureKind && kind < kKinds)
        return PictureKinds::caption(kind - kFirstPictureKind + 1);
    return kind >= 0 && kind < kFirstPictureKind ? QString::fromUtf8(captions[kind]) : QString();
}

namespace {

// The member of KIND, for a const or a mutable Folders alike.
template <typename F>
auto single(F &f, int kind) -> decltype(&f.samplePath)
{
    switch (kind) {
    case 2: return &f.samplePath;
    case 3: return &f.cfgDir;
    case 4: return &f.nvramDir;
    case 5: return &f.staDir;
    case 6: return &f.snapDir;
    case 7: return &f.inpDir;
    case 8: return &f.datDir;
    case 9: return &f.langDir;
    case 10: return &f.versionDir;
    default:
        // Picture kinds index pictureDirs counting from kFirstPictureKind. Kinds 0 and 1, and
        // anything past the list, give null; list handles 0 and 1.
        if (kind >= kFirstPictureKind && kind - kFirstPictureKind < f.pictureDirs.size())
            return &f.pictureDirs[kind - kFirstPictureKind];
        return nullptr;
    }
}

template <typename F>
auto list(F &f, int kind) -> decltype(&f.romDirs)
{
    // Only kinds 0 and 1 are lists; every other kind gives null.
    return kind == 0 ? &f.romDirs : kind == 1 ? &f.softDirs : nullptr;
}

} // namespace

QStringList folders(const Folders &f, int kind)
{
    // A list kind returns all its entries, a single kind returns one entry, and an unknown kind
    // returns none.
    if (const QStringList *l = list(f, kind))
        return *l;
    if (const QString *p = single(f, kind))
        return {*p};
    return {};
}

void setFolder(Folders &f, int kind, int row, const QString &path)
{
    // For a list kind an out-of-range row is ignored; for a single kind row is not used.
    if (QStringList *l = list(f, kind)) {
        if (row >= 0 && row < l->size())
            (*l)[row] = path;
    } else if (QString *p = single(f, kind)) {
        *p = path;
    }
}

void appendFolder(Folders &f, int kind, const QString &path)
{
    // Single kinds cannot grow, so for them this does nothing.
    if (QStringList *l = list(f, kind))
        l->append(path);
}

void removeFolder(Folders &f, int kind, int row)
{
    // Single kinds and out-of-range rows are ignored.
    if (QStringList *l = list(f, kind); l && row >= 0 && row < l->size())
        l->removeAt(row);
}

Applied apply(const Result &r, Settings &s)
{
    s.profiles = r.profiles;
    const int n = static_cast<int>(r.profiles.size());
    // Profiles without a selection in the dialog: the first, as the start would choose.
    s.profileNo = n == 0 ? -1 : (r.selectedRow >= 0 && r.selectedRow < n ? r.selectedRow : 0);
    Applied a;
    // Compared before applyTo overwrites the settings; after it, both flags would always be false.
    a.datChanged = r.folders.datDir != s.datDirectory;
    a.langChanged = r.folders.langDir != s.langDirectory;
    r.folders.applyTo(s);
    return a;
}

} // namespace SettingCopies
