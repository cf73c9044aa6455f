#pragma once

#include "Common/Launcher.h"
#include "Common/Settings.h"

#include <QHash>
#include <QMessageBox>
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QComboBox;
class QMenu;
class QWidget;
class PlayRecorder;
struct PlayRun;
class TfrmSetting;

// The main window's side of launching MAME: the play, record, playback and
// keep-console actions, the profile selector, the other-profile submenus, the
// caption and the settings dialog. The rules live in Launcher; this binds them
// to the actions it finds by name.
class LaunchController : public QObject {
    Q_OBJECT

public:
    LaunchController(QWidget *window, Settings &settings, const QString &programDir,
                     const QHash<QString, QAction *> &actions, QComboBox *profileSelector, QObject *parent = nullptr);

    // The catalogue a recording's machine must belong to; none refuses every recording.
    void setCatalogue(const Catalogue *catalogue) { m_catalogue = catalogue; }
    // Every start goes through RECORDER, which keeps the play history.
    void setRecorder(PlayRecorder *recorder) { m_recorder = recorder; }
    // The catalogue's MAME version text, shown at the end of the caption.
    void setVersionText(const QString &text);
    // The selection changed: the zip name of the selected game (empty for none).
    void setCurrentZip(const QString &zip, bool listHasRows);
    const QString &currentZip() const { return m_zip; }

    // The start step: the selector gets the profile titles and the stored profile.
    void fillProfileSelector();
    // One item per profile, for a list context menu that is about to show.
    void populateOtherProfileMenu(QMenu *submenu);

    void RunGame(const QString &zip);
    void RunSoft(const QString &softName);
    void UpdateCaption();
    // actPlay's rule, which also decides actFRec, actFReplay and actRCPlayEx.
    void updateActions();

    // The settings dialog on page 0 (profiles) or 1 (folders); applies it after OK.
    void openSettings(int page);
    TfrmSetting *settingsDialog() const { return m_dialog; }

    // The dialogs and message boxes; replaceable so that tests answer them.
    std::function<QString(const QString &proposedPath)> chooseRecordFile;
    std::function<QString(const QString &startDir)> chooseReplayFile;
    std::function<void(QMessageBox::Icon icon, const QString &caption, const QString &text)> showMessage;

signals:
    void captionChanged(const QString &caption);
    // After the settings dialog's OK: the profiles and folders are the dialog's;
    // the main window reloads what depends on the folders.
    void foldersChanged(bool datChanged, bool langChanged);
    // Another profile is current, or the settings dialog may have changed its executable.
    void profileChanged();

private:
    QAction *action(const char *name) const;
    void profileSelected(int index);
    void refillSelector();
    void execute(const Launcher::Plan &plan, const PlayRun &run);
    // The run of ZIP (and SOFT) with profile INDEX (the current one when -1).
    PlayRun run(const QString &zip, const QString &soft = QString(), int index = -1) const;
    // Runs the update rule; whether actPlay (and with it record and playback) may run.
    bool playEnabled();
    void actPlayExecute();
    void actFRecExecute();
    void actFReplayExecute();

    QWidget *m_window;
    Settings &m_settings;
    QString m_programDir;
    QHash<QString, QAction *> m_actions;
    QComboBox *m_selector;
    const Catalogue *m_catalogue = nullptr;
    QString m_version;
    QString m_zip;
    bool m_listHasRows = false;
    bool m_fillingSelector = false;
    TfrmSetting *m_dialog = nullptr;
    PlayRecorder *m_recorder = nullptr;
};
