/*
 * Finds, loads and sizes the picture a selected game shows. The Screenshot functions are stateless
 * helpers: aspectRatio picks a display ratio from the picture and screen sizes, targetSize fits a
 * picture or a ratio into a view, scaled resamples with libswscale when that library loads and
 * with Qt otherwise, and takeOut moves a folder's 0000.png to the flat file name. ScreenshotFinder
 * keeps the shown source, path, kind, picture and ratio from one selection to the next.
 * ShowPicture tries the game and then its master, and every change of source goes through
 * setSource.
 */
#include "Common/Screenshot.h"

#include "Common/PictureKinds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

#include <QLibrary>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace {

// libswscale is loaded with the first picture that needs it, not with the
// program: it and the libraries it brings cost a start more than they give
// before a screenshot shows. Without it pictures are scaled by Qt.
struct SwScale {
    decltype(&sws_getCachedContext) getCachedContext = nullptr;
    decltype(&sws_scale) scale = nullptr;
};

// Loaded once, on the first call, by the static's one-time initialisation. If either symbol is
// missing, both pointers are cleared, so callers need only test getCachedContext.
const SwScale &swscale()
{
    static const SwScale api = [] {
        SwScale a;
#if defined(Q_OS_WIN)
        // On Windows the major version is part of the library's file name; elsewhere QLibrary
        // takes it as the shared-object version.
        QLibrary lib(QStringLiteral("swscale-%1").arg(LIBSWSCALE_VERSION_MAJOR));
#else
        QLibrary lib(QStringLiteral("swscale"), LIBSWSCALE_VERSION_MAJOR);
#endif
        if (!lib.load())
            return a;
        a.getCachedContext = reinterpret_cast<decltype(&sws_getCachedContext)>(lib.resolve("sws_getCachedContext"));
        a.scale = reinterpret_cast<decltype(&sws_scale)>(lib.resolve("sws_scale"));
        if (!a.getCachedContext || !a.scale)
            a = SwScale();
        // Kept loaded for the program's life.
        return a;
    }();
    return api;
}

} // namespace

namespace Screenshot {

// The multi-screen cases come before the default. For example, three 256x224 screens side by side
// in a 768x224 picture (w == 3 * x, h == y) give 12:3, which is 4:3 per screen; two stacked
// screens give 2:3. A size that matches no case gets 3:4 for a vertical game and 4:3 otherwise.
Ratio aspectRatio(int w, int h, int x, int y, int screens, bool vertical)
{
    if (screens == 3 && h == y && (w == 3 * x || w == 3 * x + 4))
        return {12, 3};
    if (screens == 2 && h == y && (w == 2 * x || w == 2 * x + 2 || w == 2 * x + 3))
        return {8, 3};
    if (screens == 2 && w == x && (h == 2 * y || h == 2 * y + 2))
        return {2, 3};
    if (screens == 3 && w == 512 && (h == 704 || h == 368))
        return {28, 33};
    if (screens == 2 && w >= 620 && w <= 1156 && h >= 220 && h <= 256)
        return {8, 3};
    if (screens == 3 && w == 1544 && h == 384)
        return {12, 3};
    if (w == 512 && h == 128)
        return {4, 1};
    if (w == 950 && h == 1243)
        return {950, 1243};
    if (w == 906 && h == 1197)
        return {906, 1197};
    if (screens == 2 && w == 320 && h == 416)
        return {4, 6};
    return vertical ? Ratio{3, 4} : Ratio{4, 3};
}

// For n = 5, d = 2: q = 2 and r2 = 2 == d with q even, so the result stays 2. For n = 7: q = 3 is
// odd, so it becomes 4.
qint64 roundHalfEven(qint64 n, qint64 d)
{
    qint64 q = n / d;
    const qint64 r2 = 2 * (n % d);
    if (r2 > d || (r2 == d && (q & 1)))
        ++q;
    return q;
}

// Returns an empty size for an empty view, an empty picture or a non-positive ratio. With
// keepAspect the picture's size is ignored and the largest a:b box in the view is used. For a
// 1000x600 view at 4:3, 3000 >= 2400, so the result is round(2400 / 3) = 800 x 600. The products
// are qint64, so they cannot overflow int.
QSize targetSize(QSize view, QSize picture, bool keepAspect, Ratio ratio)
{
    const qint64 vw = view.width(), vh = view.height();
    if (vw <= 0 || vh <= 0 || picture.isEmpty() || ratio.a <= 0 || ratio.b <= 0)
        return {};
    if (keepAspect) {
        // VW >= VH * a / b, in integers.
        if (vw * ratio.b >= vh * ratio.a)
            return QSize(int(roundHalfEven(ratio.a * vh, ratio.b)), int(vh));
        return QSize(int(vw), int(roundHalfEven(vw * ratio.b, ratio.a)));
    }
    const qint64 pw = picture.width(), ph = picture.height();
    // Without keepAspect a picture that fits is never enlarged.
    if (pw <= vw && ph <= vh)
        return picture;
    // VW / VH < PW / PH
    if (vw * ph < pw * vh)
        return QSize(int(vw), int(roundHalfEven(vw * ph, pw)));
    return QSize(int(roundHalfEven(vh * pw, ph)), int(vh));
}

int validFilter(int filter)
{
    return (filter == 0 || filter == 1 || filter == 2 || filter == 5) ? filter : 1;
}

QImage scaled(const QImage &image, QSize size, int filter)
{
    if (image.isNull() || size.isEmpty())
        return {};
    const bool opaque = !image.hasAlphaChannel();
    // Both 32-bit formats match the AV_PIX_FMT_RGB32 buffers below. An image already at SIZE is
    // returned converted but not resampled.
    const QImage src = image.convertToFormat(opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    if (size == src.size())
        return src;
    int flags = SWS_BICUBIC;
    switch (validFilter(filter)) {
    case 0: flags = SWS_POINT; break;
    case 2: flags = SWS_BILINEAR; break;
    case 5: flags = SWS_LANCZOS; break;
    default: break;
    }
    // The filter's coefficients are made once per pair of sizes: the same
    // context serves every game of the same picture size.
    thread_local SwsContext *ctx = nullptr;
    // (A)RGB32 in native byte order is libswscale's RGB32.
    const SwScale &sws = swscale();
    // The cached context is reused while the sizes, formats and flags stay the same, and remade
    // otherwise. It is per thread, so threads never share one.
    if (sws.getCachedContext)
        ctx = sws.getCachedContext(ctx, src.width(), src.height(), AV_PIX_FMT_RGB32, size.width(), size.height(),
                                   AV_PIX_FMT_RGB32, flags, nullptr, nullptr, nullptr);
    // Without libswscale, Qt scales: the nearest filter maps to FastTransformation and every other
    // filter to SmoothTransformation.
    if (!ctx)
        return src.scaled(size, Qt::IgnoreAspectRatio,
                          validFilter(filter) == 0 ? Qt::FastTransformation : Qt::SmoothTransformation);
    QImage out(size, src.format());
    const uint8_t *srcData[4] = {src.constBits(), nullptr, nullptr, nullptr};
    const int srcStride[4] = {int(src.bytesPerLine()), 0, 0, 0};
    uint8_t *dstData[4] = {out.bits(), nullptr, nullptr, nullptr};
    const int dstStride[4] = {int(out.bytesPerLine()), 0, 0, 0};
    // RGB32 is packed, so only plane 0 is passed, and all rows are converted as one slice from row
    // 0.
    sws.scale(ctx, srcData, srcStride, 0, src.height(), dstData, dstStride);
    return out;
}

QString ownPath(const QString &snapDir, const QString &zip)
{
    return snapDir + u'/' + zip + QStringLiteral(".png");
}

QString folderPath(const QString &snapDir, const QString &zip)
{
    return snapDir + u'/' + zip + QStringLiteral("/0000.png");
}

QImage loadPng(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return {};
    // The file is decoded only as PNG, whatever its content looks like.
    QImageReader reader(path, "png");
    reader.setDecideFormatFromContent(false);
    QImage image;
    // A picture that does not decode to its end counts as missing.
    if (!reader.read(&image) || image.isNull())
        return {};
    return image;
}

// Acts only on a path under SNAPDIR/NAME/ that contains 0000.png, so snap/pacman/0000.png becomes
// snap/pacman.png. It never overwrites an existing target. rmdir removes the folder only if it is
// now empty.
QString takeOut(const QString &snapDir, const QString &path)
{
    if (!path.contains(QLatin1String("0000.png")) || !path.startsWith(snapDir + u'/'))
        return {};
    const QString rest = path.mid(snapDir.size() + 1);
    const QString name = rest.section(u'/', 0, 0);
    if (name.isEmpty() || rest == name)
        return {};
    const QString from = folderPath(snapDir, name);
    const QString to = ownPath(snapDir, name);
    if (QFileInfo::exists(to) || !QFile::rename(from, to))
        return {};
    QDir(snapDir).rmdir(name);
    return to;
}

} // namespace Screenshot

bool ScreenshotFinder::ShowScreenshot(const Catalogue &catalogue, int index, const QString &snapDir)
{
    return ShowPicture(catalogue, index, PictureKinds::Snap, snapDir);
}

// The source is cleared first, so it stays empty when no candidate has a picture. For an invalid
// index this returns true only if something was shown before.
bool ScreenshotFinder::ShowPicture(const Catalogue &catalogue, int index, int kind, const QString &dir)
{
    const PictureSource old = m_source;
    setSource({});
    if (!catalogue.hasRecord(index)) {
        m_picture = QImage();
        return !old.isEmpty();
    }
    // A clone that is not the master and has a valid MasterID other than itself falls back to its
    // master's picture.
    int candidates[2] = {index, -1};
    const TRecordset &r = catalogue[index];
    if (!r.Master && catalogue.hasRecord(r.MasterID) && r.MasterID != index)
        candidates[1] = r.MasterID;
    for (int c : candidates) {
        if (c < 0)
            break;
        const TRecordset &cr = catalogue[c];
        const std::vector<PictureSource> places = PictureKinds::sources(kind, dir, cr.ZipName);
        // The source already shown, of the same kind, is kept without being loaded again, and no
        // change is reported.
        if (!old.isEmpty() && kind == m_kind && std::find(places.begin(), places.end(), old) != places.end()) {
            setSource(old);
            return false;
        }
        bool found = false;
        for (const PictureSource &p : places) {
            QImage image = PictureKinds::load(kind, p, m_archives);
            if (image.isNull())
                continue;
            setSource(p);
            m_picture = std::move(image);
            m_ratio = PictureKinds::ratio(kind, m_picture.size(), cr);
            found = true;
            break;
        }
        if (found)
            break;
    }
    // A new kind with the same source still reports a change, because the other kind may draw it
    // at another ratio.
    const bool sameKind = kind == m_kind;
    m_kind = kind;
    // Another kind draws the same picture by other rules; no picture is no picture.
    if (m_source == old && (sameKind || m_source.isEmpty()))
        return false;
    if (m_source.isEmpty())
        m_picture = QImage();
    return true;
}

// Keeps m_path equal to source.path(), which currentPath() returns.
void ScreenshotFinder::setSource(const PictureSource &source)
{
    m_source = source;
    m_path = source.path();
}

void ScreenshotFinder::forget()
{
    setSource({});
    m_picture = QImage();
}

void ScreenshotFinder::setCurrentPath(const QString &path)
{
    // The picture is kept unless the path is empty, so after a take-out the same image shows from
    // its new file.
    setSource({path, QString()});
    if (path.isEmpty())
        m_picture = QImage();
}
