/*
 * Maps each picture kind to its folder name, caption and settings field, and finds and decodes a
 * game's picture of that kind. sources lists candidate places in try order: plain files in the
 * folder, then members of the folder's .zip and .7z. load reads one of them, from disk or through
 * the shared PictureArchives cache, and decodes it. Snapshots use Screenshot for loading, ratio
 * and scaling, while other kinds keep their own proportions and are accepted as PNG or JPEG by
 * content.
 */
#include "Common/PictureKinds.h"

#include "Common/PictureArchive.h"
#include "Common/Settings.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <numeric>

namespace PictureKinds {

namespace {

struct Info {
    const char *name;
    const char *caption;
    // A pointer to the Settings member holding this kind's folder, reached through folderSetting.
    QString Settings::*folder;
};

// Rows follow the Kind enum's order; a kind's value is its row.
const Info kKinds[kCount] = {
    {"snap", "スナップショット", &Settings::snapshotDirectory},
    {"titles", "タイトル", &Settings::titlesDirectory},
    {"flyers", "フライヤー", &Settings::flyersDirectory},
    {"marquees", "マーキー", &Settings::marqueesDirectory},
    {"cabinets", "筐体", &Settings::cabinetsDirectory},
    {"cpanel", "コントロールパネル", &Settings::cpanelDirectory},
    {"pcb", "基板", &Settings::pcbDirectory},
    {"howto", "遊び方", &Settings::howtoDirectory},
    {"select", "セレクト画面", &Settings::selectDirectory},
    {"ends", "エンディング", &Settings::endsDirectory},
    {"scores", "スコア", &Settings::scoresDirectory},
    {"versus", "対戦画面", &Settings::versusDirectory},
    {"gameover", "ゲームオーバー", &Settings::gameoverDirectory},
    {"logo", "ロゴ", &Settings::logoDirectory},
    {"bosses", "ボス", &Settings::bossesDirectory},
    {"artpreview", "アートワーク", &Settings::artpreviewDirectory},
};

const Info &info(int kind)
{
    // An out-of-range kind falls back to the snapshots, so callers never index past the table.
    return kKinds[kind >= 0 && kind < kCount ? kind : Snap];
}

QImage decode(QIODevice *device, bool pngOnly)
{
    QImageReader reader(device);
    // The format is fixed to PNG and not guessed from the bytes, so other content fails to decode.
    if (pngOnly) {
        reader.setFormat("png");
        reader.setDecideFormatFromContent(false);
    } else {
        // Here the content decides, and only PNG and JPEG pass, so a ".jpg" file that holds a PNG
        // still loads.
        const QByteArray format = QImageReader::imageFormat(device);
        if (format != "png" && format != "jpeg")
            return {};
        reader.setFormat(format);
    }
    QImage image;
    // A picture that does not decode to its end counts as missing.
    if (!reader.read(&image) || image.isNull())
        return {};
    return image;
}

} // namespace

QString name(int kind)
{
    return QString::fromLatin1(info(kind).name);
}

QString caption(int kind)
{
    return QString::fromUtf8(info(kind).caption);
}

int fromName(QStringView name)
{
    // A case-sensitive match against the table's names.
    for (int k = 0; k < kCount; ++k) {
        if (name == QLatin1String(kKinds[k].name))
            return k;
    }
    return -1;
}

QStringList names()
{
    QStringList out;
    for (const Info &i : kKinds)
        out.append(QString::fromLatin1(i.name));
    return out;
}

QString &folderSetting(Settings &s, int kind)
{
    return s.*(info(kind).folder);
}

const QString &folderSetting(const Settings &s, int kind)
{
    return s.*(info(kind).folder);
}

QString folder(const Settings &s, const QString &programDir, int kind)
{
    // A relative setting is resolved from programDir, an absolute one stands, and cleanPath folds
    // "." and ".." parts.
    return QDir::cleanPath(QDir(programDir).absoluteFilePath(folderSetting(s, kind)));
}

bool present(const QString &dir)
{
    return QFileInfo(dir).isDir() || QFileInfo(dir + QStringLiteral(".zip")).isFile()
        || QFileInfo(dir + QStringLiteral(".7z")).isFile();
}

QList<int> offered(const Settings &s, const QString &programDir)
{
    // Snapshots are offered even when no folder or archive for them exists.
    QList<int> out{Snap};
    for (int k = Snap + 1; k < kCount; ++k) {
        if (present(folder(s, programDir, k)))
            out.append(k);
    }
    return out;
}

bool isScreen(int kind)
{
    return kind == Snap || kind == Titles;
}

Screenshot::Ratio ratio(int kind, QSize picture, const TRecordset &screenOf)
{
    if (isScreen(kind))
        return Screenshot::aspectRatio(picture.width(), picture.height(), screenOf.ResX, screenOf.ResY,
                                       screenOf.NumScreens, screenOf.Vertical);
    // Other pictures keep their reduced proportions: 600×800 gives gcd 200 and a 3:4 ratio; a 0×0
    // picture gives gcd 0 and an empty ratio.
    const int g = std::gcd(picture.width(), picture.height());
    if (g <= 0)
        return {};
    return {picture.width() / g, picture.height() / g};
}

QSize targetSize(int kind, QSize view, QSize picture, bool keepAspect, Screenshot::Ratio ratio)
{
    if (isScreen(kind))
        return Screenshot::targetSize(view, picture, keepAspect, ratio);
    // Other kinds are always fitted with their own width and height, whatever keepAspect says.
    return Screenshot::targetSize(view, picture, true, Screenshot::Ratio{picture.width(), picture.height()});
}

int filter(int kind, int chosen)
{
    return isScreen(kind) ? Screenshot::validFilter(chosen) : 1;
}

QStringList memberNames(int kind, const QString &zip)
{
    // For "pacman": "pacman.png" and "pacman/0000.png"; other kinds add the ".jpg" forms, with PNG
    // tried before JPEG.
    if (kind == Snap)
        return {zip + QStringLiteral(".png"), zip + QStringLiteral("/0000.png")};
    return {zip + QStringLiteral(".png"), zip + QStringLiteral(".jpg"), zip + QStringLiteral("/0000.png"),
            zip + QStringLiteral("/0000.jpg")};
}

std::vector<PictureSource> sources(int kind, const QString &dir, const QString &zip)
{
    const QStringList names = memberNames(kind, zip);
    std::vector<PictureSource> out;
    out.reserve(static_cast<size_t>(names.size()) * 3);
    for (const QString &n : names)
        out.push_back({dir + u'/' + n, QString()});
    // For a kind with four names this gives twelve sources: the four files, then the four in
    // DIR.zip, then the four in DIR.7z.
    for (const char *ext : {".zip", ".7z"}) {
        const QString archive = dir + QLatin1String(ext);
        for (const QString &n : names)
            out.push_back({archive, n});
    }
    return out;
}

QImage load(int kind, const PictureSource &source, PictureArchives &archives)
{
    if (source.isEmpty())
        return {};
    if (!source.inArchive()) {
        // Plain snapshot files go through Screenshot::loadPng; other files are checked and decoded
        // here.
        if (kind == Snap)
            return Screenshot::loadPng(source.file);
        if (!QFileInfo(source.file).isFile())
            return {};
        QFile f(source.file);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return decode(&f, false);
    }
    const std::shared_ptr<PictureArchive> archive = archives.archive(source.file);
    // A missing archive or member gives a null image without reading anything.
    if (!archive || !archive->contains(source.member))
        return {};
    QByteArray bytes = archive->read(source.member);
    // Empty bytes mean the archive refused the member as too large or damaged.
    if (bytes.isEmpty())
        return {};
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // Archived snapshots decode as PNG only, as plain snapshot files do.
    return decode(&buffer, kind == Snap);
}

} // namespace PictureKinds
