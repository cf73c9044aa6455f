#pragma once

#include "Common/Catalogue.h"
#include "Common/PictureArchive.h"

#include <QImage>
#include <QSize>
#include <QString>

// Snapshots of the snap folder: which file a game shows, at which display
// ratio, and how large it is drawn into a view.
namespace Screenshot {

struct Ratio {
    int a = 4;
    int b = 3;
    bool operator==(const Ratio &o) const { return a == o.a && b == o.b; }
};

// The display ratio of a W x H picture of a game whose screen is X x Y.
Ratio aspectRatio(int w, int h, int x, int y, int screens, bool vertical);

// N / D rounded to the nearest integer, halves to even (D > 0).
qint64 roundHalfEven(qint64 n, qint64 d);

// The size the picture is drawn at in a view of VIEW.
QSize targetSize(QSize view, QSize picture, bool keepAspect, Ratio ratio);

// The filters: 0 nearest, 1 bicubic, 2 bilinear, 5 Lanczos; other values read as 1.
int validFilter(int filter);
// IMAGE resampled to SIZE with FILTER (libswscale).
QImage scaled(const QImage &image, QSize size, int filter);

// The two files a zip name may have: ZIP.png and ZIP/0000.png in the snap folder.
QString ownPath(const QString &snapDir, const QString &zip);
QString folderPath(const QString &snapDir, const QString &zip);

// A decoded PNG; a null image for a missing or corrupt file.
QImage loadPng(const QString &path);

// Moves SNAPDIR/NAME/0000.png (PATH) to SNAPDIR/NAME.png and removes the
// emptied folder. The new path, or empty when nothing was moved.
QString takeOut(const QString &snapDir, const QString &path);

} // namespace Screenshot

// The picture a selection shows: the picture, where it came from and its
// ratio, kept from one selection to the next. Snapshots by default; any
// picture kind of PictureKinds, each from its folder or the archives beside it.
class ScreenshotFinder {
public:
    // SNAPDIR is absolute. True when the path changed (the picture must be drawn again).
    bool ShowScreenshot(const Catalogue &catalogue, int index, const QString &snapDir);
    // The same for a picture KIND in its absolute folder DIR.
    bool ShowPicture(const Catalogue &catalogue, int index, int kind, const QString &dir);
    void forget();
    // After a delete or a take-out (a file).
    void setCurrentPath(const QString &path);

    // The file shown, or ARCHIVE/MEMBER; empty when none is shown.
    const QString &currentPath() const { return m_path; }
    const PictureSource &source() const { return m_source; }
    int kind() const { return m_kind; }
    const QImage &picture() const { return m_picture; }
    Screenshot::Ratio ratio() const { return m_ratio; }

private:
    void setSource(const PictureSource &source);

    PictureSource m_source;
    QString m_path;
    int m_kind = 0;
    QImage m_picture;
    Screenshot::Ratio m_ratio;
    PictureArchives m_archives;
};
