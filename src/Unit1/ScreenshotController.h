#pragma once

#include "Common/Screenshot.h"
#include "Common/Selection.h"

#include <QHash>
#include <QObject>

#include <functional>

class QAction;
class ScreenshotView;
struct Settings;

// The picture of the selected game (a snapshot, or another kind of picture)
// and the commands on it: keep aspect, filters, size presets, delete and
// take out of its folder.
class ScreenshotController : public QObject {
    Q_OBJECT

public:
    // RESIZEAREA sets the right-hand column's width and the screenshot area's height.
    ScreenshotController(const Catalogue &catalogue, Settings &settings, const QString &programDir,
                         const QHash<QString, QAction *> &actions, ScreenshotView *view,
                         std::function<void(int, int)> resizeArea, QObject *parent);

    // The selection's subscriber.
    void show(int record, Selection::Source source);
    void ShowScreenshot(int index);
    void DrawScreenshot();
    // The kind of picture shown (PictureKinds); the current game's is looked up at once.
    void setKind(int kind);
    int kind() const { return m_kind; }
    // After the folders changed: the current game's picture is looked up again.
    void foldersChanged();
    // The check marks from the settings.
    void applySettings();
    void updateActions();

    const ScreenshotFinder &finder() const { return m_finder; }
    QString snapDir() const;
    // The shown kind's folder.
    QString pictureDir() const;

private:
    void setFilter(int filter);
    void preset(int width, int height);
    void actDelScreenShotExecute();
    void actVTakeOutExecute();
    QAction *action(const char *name) const;

    const Catalogue &m_c;
    Settings &m_settings;
    QString m_programDir;
    QHash<QString, QAction *> m_actions;
    ScreenshotView *m_view;
    std::function<void(int, int)> m_resizeArea;
    ScreenshotFinder m_finder;
    int m_kind = 0;
    int m_record = -1;
};
