#pragma once

#include "Common/Screenshot.h"
#include "Common/Selection.h"

#include <QHash>
#include <QObject>

#include <functional>

class QAction;
class ScreenshotView;
struct Settings;

// The screenshot of the selected game and the commands on it: keep aspect,
// filters, size presets, delete and take out of its folder.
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
    // The check marks from the settings.
    void applySettings();
    void updateActions();

    const ScreenshotFinder &finder() const { return m_finder; }
    QString snapDir() const;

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
};
