/*
 * Shows the selected game's picture in a ScreenshotView and carries out the picture commands. A
 * ScreenshotFinder looks up the picture for a record and a kind; DrawScreenshot() scales that
 * picture to the view's size with the filter and aspect setting; updateActions() enables delete
 * and take-out only for a picture that is a loose file. The usual order is lookup, then draw, then
 * updateActions. The toggles, filters and size presets write straight into the shared Settings.
 */
#include "Unit1/ScreenshotController.h"

#include "Common/PictureKinds.h"
#include "Common/Settings.h"
#include "Common/Trash.h"
#include "Unit1/ScreenshotView.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

namespace {

// Maps each filter action to the number stored in Settings::shotFilter; the constructor,
// applySettings() and setFilter() all read this table, so the check marks follow the stored value.
const std::pair<const char *, int> kFilters[] = {
    {"actVFNearest", 0}, {"actVFCubic", 1}, {"actVFLinear", 2}, {"actVFLanczos", 5}};

} // namespace

ScreenshotController::ScreenshotController(const Catalogue &catalogue, Settings &settings,
                                           const QString &programDir, const QHash<QString, QAction *> &actions,
                                           ScreenshotView *view, std::function<void(int, int)> resizeArea,
                                           QObject *parent)
    : QObject(parent), m_c(catalogue), m_settings(settings), m_programDir(programDir), m_actions(actions),
      m_view(view), m_resizeArea(std::move(resizeArea))
{
    // Delete and take-out are not in this list: updateActions() decides whether they are enabled.
    for (const char *name : {"actKeepAspect", "actVFNearest", "actVFLinear", "actVFCubic", "actVFLanczos",
                             "actShotSizeNormal", "actShotSizeVertical", "actShotSizeLarge"})
        action(name)->setEnabled(true);
    connect(action("actKeepAspect"), &QAction::triggered, this, [this] {
        m_settings.keepAspect = !m_settings.keepAspect;
        action("actKeepAspect")->setChecked(m_settings.keepAspect);
        DrawScreenshot();
    });
    // A click on the picture triggers the keep-aspect action, so it runs the same handler as the
    // menu item.
    connect(m_view, &ScreenshotView::clicked, action("actKeepAspect"), &QAction::trigger);
    for (const auto &[name, filter] : kFilters)
        connect(action(name), &QAction::triggered, this, [this, f = filter] { setFilter(f); });
    connect(action("actShotSizeNormal"), &QAction::triggered, this, [this] { preset(331, 244); });
    connect(action("actShotSizeVertical"), &QAction::triggered, this, [this] { preset(251, 324); });
    connect(action("actShotSizeLarge"), &QAction::triggered, this, [this] { preset(411, 304); });
    connect(action("actDelScreenShot"), &QAction::triggered, this, &ScreenshotController::actDelScreenShotExecute);
    connect(action("actVTakeOut"), &QAction::triggered, this, &ScreenshotController::actVTakeOutExecute);
    // Splitters and presets resize the view; the picture follows.
    connect(m_view, &ScreenshotView::resized, this, &ScreenshotController::DrawScreenshot);
    updateActions();
}

QAction *ScreenshotController::action(const char *name) const
{
    // Looks the action up by its Latin-1 name in the hash given to the constructor.
    return m_actions.value(QString::fromLatin1(name));
}

QString ScreenshotController::snapDir() const
{
    return PictureKinds::folder(m_settings, m_programDir, PictureKinds::Snap);
}

QString ScreenshotController::pictureDir() const
{
    return PictureKinds::folder(m_settings, m_programDir, m_kind);
}

void ScreenshotController::show(int record, Selection::Source source)
{
    // With no selection the record and the finder are cleared; drawing then finds an empty path
    // and blanks the view.
    if (source == Selection::None) {
        m_record = -1;
        m_finder.forget();
        DrawScreenshot();
        updateActions();
        return;
    }
    ShowScreenshot(record);
}

void ScreenshotController::ShowScreenshot(int index)
{
    m_record = index;
    // The picture is redrawn only when ShowPicture() returns true, but the actions are updated in
    // either case.
    if (m_finder.ShowPicture(m_c, index, m_kind, pictureDir()))
        DrawScreenshot();
    updateActions();
}

void ScreenshotController::setKind(int kind)
{
    // Choosing the kind already shown does nothing, so the picture is not looked up again.
    if (kind == m_kind)
        return;
    m_kind = kind;
    foldersChanged();
}

void ScreenshotController::foldersChanged()
{
    // The view shows what was forgotten until it is drawn again, picture or none.
    m_finder.forget();
    // With no valid record (for example -1) nothing is looked up, and the draw below blanks the
    // view.
    if (m_c.hasRecord(m_record))
        m_finder.ShowPicture(m_c, m_record, m_kind, pictureDir());
    DrawScreenshot();
    updateActions();
}

void ScreenshotController::DrawScreenshot()
{
    // With no current path the view gets a null image and paints only its face.
    if (m_finder.currentPath().isEmpty()) {
        m_view->setPicture(QImage());
        return;
    }
    const QImage &picture = m_finder.picture();
    const int kind = m_finder.kind();
    // The target size comes from the picture's own kind, the view's size, the picture's size, the
    // keep-aspect setting and the finder's ratio.
    const QSize target =
        PictureKinds::targetSize(kind, m_view->size(), picture.size(), m_settings.keepAspect, m_finder.ratio());
    m_view->setPicture(Screenshot::scaled(picture, target, PictureKinds::filter(kind, m_settings.shotFilter)));
}

void ScreenshotController::applySettings()
{
    // The stored filter is checked by Screenshot::validFilter() before the check marks are
    // compared with it.
    m_settings.shotFilter = Screenshot::validFilter(m_settings.shotFilter);
    action("actKeepAspect")->setChecked(m_settings.keepAspect);
    for (const auto &[name, filter] : kFilters)
        action(name)->setChecked(filter == m_settings.shotFilter);
    DrawScreenshot();
}

void ScreenshotController::updateActions()
{
    // A member of an archive is neither deleted nor moved: the archive is the collection's own.
    const PictureSource &shown = m_finder.source();
    const bool file = !shown.isEmpty() && !shown.inArchive();
    action("actDelScreenShot")->setEnabled(file);
    // Take-out is offered only for a loose file whose name contains "0000.png".
    action("actVTakeOut")->setEnabled(file && shown.file.contains(QLatin1String("0000.png")));
}

void ScreenshotController::setFilter(int filter)
{
    m_settings.shotFilter = filter;
    for (const auto &[name, f] : kFilters)
        action(name)->setChecked(f == filter);
    DrawScreenshot();
}

void ScreenshotController::preset(int width, int height)
{
    // The sizes are stored in the settings first, then RESIZEAREA resizes the panes, and the
    // picture is scaled to the new size.
    m_settings.subpaneWidth = width;
    m_settings.shotHeight = height;
    m_resizeArea(width, height);
    DrawScreenshot();
}

void ScreenshotController::actDelScreenShotExecute()
{
    // The picture's path may be relative; absoluteFilePath() below resolves it against this
    // current directory.
    QDir::setCurrent(m_programDir);
    const QString path = m_finder.source().file;
    // This repeats updateActions()' rule, so a trigger that bypasses the disabled state cannot
    // delete an archive member.
    if (path.isEmpty() || m_finder.source().inArchive())
        return;
    // No is the default button, so pressing Enter keeps the file.
    if (QMessageBox::question(m_view->window(), QStringLiteral("Kestrelan"),
                              QStringLiteral("このスクリーンショットを削除しますか？"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // When the move to the trash fails, the finder keeps its path and the picture stays shown.
    if (!Trash::move(QFileInfo(path).absoluteFilePath())) {
        QMessageBox::warning(m_view->window(), QStringLiteral("Kestrelan"), QStringLiteral("エラーが起きました。"));
        return;
    }
    // Clearing the path makes the draw blank the view and updateActions() disable both commands.
    m_finder.setCurrentPath(QString());
    DrawScreenshot();
    updateActions();
}

void ScreenshotController::actVTakeOutExecute()
{
    if (m_finder.source().inArchive())
        return;
    // Uses the folder of the shown picture's kind, taken from the finder and not from m_kind; an
    // empty result means nothing was moved.
    const QString moved = Screenshot::takeOut(PictureKinds::folder(m_settings, m_programDir, m_finder.kind()),
                                              m_finder.source().file);
    if (moved.isEmpty())
        return;
    // The same picture: no redraw.
    m_finder.setCurrentPath(moved);
    updateActions();
}
