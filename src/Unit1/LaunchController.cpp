/*
 * Binds the main window's launch actions, looked up by name in the action table, to Launcher's
 * rules: each handler asks Launcher for a plan, and execute then does nothing, shows the plan's
 * failure, or starts the process, through the recorder when one is set. The current zip, whether
 * the list has rows and the settings decide, through updateActions, which actions are enabled, and
 * playEnabled runs that rule again before every start. The profile selector, the start step and
 * the settings dialog all end in profileSelected, which writes profileNo and emits captionChanged
 * and profileChanged. The selector's own signals are kept out while it is refilled, so a refill
 * never counts as a choice.
 */
#include "Unit1/LaunchController.h"

#include "Common/CurrentProfile.h"
#include "Common/PlayRecorder.h"
#include "unitSetting/SettingCopies.h"
#include "unitSetting/frmSetting.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QMenu>
#include <QSignalBlocker>

LaunchController::LaunchController(QWidget *window, Settings &settings, const QString &programDir,
                                   const QHash<QString, QAction *> &actions, QComboBox *profileSelector,
                                   QObject *parent)
    : QObject(parent), m_window(window), m_settings(settings), m_programDir(programDir), m_actions(actions),
      m_selector(profileSelector)
{
    chooseRecordFile = [this](const QString &proposed) {
        // The save dialog asks before it overwrites a file.
        return QFileDialog::getSaveFileName(m_window, QStringLiteral("記録するinpファイル名"), proposed,
                                            QStringLiteral("リプレイファイル (*.inp *.zip)"));
    };
    chooseReplayFile = [this](const QString &startDir) {
        return QFileDialog::getOpenFileName(m_window, QStringLiteral("再生するinpファイルを選択"), startDir,
                                            QStringLiteral("リプレイファイル (*.inp)"));
    };
    showMessage = [this](QMessageBox::Icon icon, const QString &caption, const QString &text) {
        QMessageBox box(icon, caption, text, QMessageBox::Ok, m_window);
        box.exec();
    };

    // Made once with the window as parent and reused by every openSettings call.
    m_dialog = new TfrmSetting(programDir, window);

    if (QAction *a = action("actPlay"))
        connect(a, &QAction::triggered, this, &LaunchController::actPlayExecute);
    if (QAction *a = action("actFRec"))
        connect(a, &QAction::triggered, this, &LaunchController::actFRecExecute);
    if (QAction *a = action("actFReplay"))
        connect(a, &QAction::triggered, this, &LaunchController::actFReplayExecute);
    if (QAction *a = action("actOUseAltExe")) {
        a->setCheckable(true);
        // The handler flips userAltExe itself and updateActions then sets the check mark from the
        // setting, so the mark always shows the stored value.
        connect(a, &QAction::triggered, this, [this] {
            m_settings.userAltExe = !m_settings.userAltExe;
            updateActions();
        });
    }
    if (QAction *a = action("actOSelMAME"))
        connect(a, &QAction::triggered, this, [this] { openSettings(0); });
    if (QAction *a = action("actORomDir"))
        connect(a, &QAction::triggered, this, [this] { openSettings(1); });
    // These three stay enabled from here on; the enabled state of the play group is left to
    // updateActions.
    for (const char *name : {"actOUseAltExe", "actOSelMAME", "actORomDir"}) {
        if (QAction *a = action(name)) {
            a->setEnabled(true);
            a->setProperty("built", true);
        }
    }
    for (const char *name : {"actPlay", "actFRec", "actFReplay", "actRCPlayEx"}) {
        if (QAction *a = action(name))
            a->setProperty("built", true);
    }
    if (m_selector) {
        // m_fillingSelector is a second guard beside the QSignalBlocker that refillSelector holds.
        connect(m_selector, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int i) {
            if (!m_fillingSelector)
                profileSelected(i);
        });
    }
    updateActions();
}

QAction *LaunchController::action(const char *name) const
{
    return m_actions.value(QString::fromLatin1(name));
}

void LaunchController::setVersionText(const QString &text)
{
    m_version = text;
    UpdateCaption();
}

void LaunchController::setCurrentZip(const QString &zip, bool listHasRows)
{
    m_zip = zip;
    m_listHasRows = listHasRows;
    updateActions();
}

void LaunchController::profileSelected(int index)
{
    // A cleared combo box reports -1, which must not become profileNo.
    if (index < 0)
        return;
    m_settings.profileNo = index;
    UpdateCaption();
    updateActions();
    emit profileChanged();
}

void LaunchController::refillSelector()
{
    if (!m_selector)
        return;
    // Clearing and adding items would emit currentIndexChanged; taken as a choice, each would
    // overwrite profileNo with a row of a half-filled list.
    const QSignalBlocker block(m_selector);
    m_fillingSelector = true;
    m_selector->clear();
    for (const TMameExe &p : m_settings.profiles)
        m_selector->addItem(p.Title);
    m_fillingSelector = false;
}

void LaunchController::fillProfileSelector()
{
    refillSelector();
    const int n = static_cast<int>(m_settings.profiles.size());
    // With no profiles, profileNo becomes -1 and profileChanged is not emitted.
    if (n == 0) {
        m_settings.profileNo = -1;
        UpdateCaption();
        updateActions();
        return;
    }
    // The blocked setCurrentIndex emits nothing, so profileSelected is called by hand for the
    // stored row.
    const int row = CurrentProfile::index(m_settings);
    if (m_selector) {
        const QSignalBlocker block(m_selector);
        m_selector->setCurrentIndex(row);
    }
    profileSelected(row);
}

void LaunchController::populateOtherProfileMenu(QMenu *submenu)
{
    submenu->clear();
    for (size_t i = 0; i < m_settings.profiles.size(); ++i) {
        const TMameExe &p = m_settings.profiles[i];
        QString text = p.Title;
        // A single & marks a menu mnemonic; doubled, a title such as "A&B" shows as written
        // instead of as "AB" with B underlined.
        text.replace(u'&', QLatin1String("&&"));
        QAction *item = submenu->addAction(text);
        item->setCheckable(true);
        item->setChecked(static_cast<int>(i) == m_settings.profileNo);
        item->setEnabled(Launcher::usable(p, m_programDir));
        const int index = static_cast<int>(i);
        // The index is captured by value for each item; a trigger while the list is empty does
        // nothing.
        connect(item, &QAction::triggered, this, [this, index] {
            if (m_listHasRows)
                execute(Launcher::otherProfilePlan(m_settings, index, m_zip, m_programDir), run(m_zip, QString(), index));
        });
    }
    // The submenu follows actRCPlayEx, whose state updateActions set from playExEnabled.
    if (QAction *holder = action("actRCPlayEx"))
        submenu->setEnabled(holder->isEnabled());
}

// The catalogue's name of the machine a recording plays.
static QString playbackMachine(const Catalogue *catalogue, const QString &file)
{
    const QString name = Launcher::ReadInpGameName(file);
    // Without a catalogue, or when it has no such zip, the name read from the recording is used as
    // it stands.
    const int id = catalogue ? catalogue->FindZip(name) : -1;
    return id >= 0 ? (*catalogue)[id].ZipName : name;
}

PlayRun LaunchController::run(const QString &zip, const QString &soft, int index) const
{
    // Index -1 takes the current profile; an index past the end gives no profile and an empty
    // title.
    const TMameExe *p = index < 0 ? Launcher::currentProfile(m_settings)
        : index < static_cast<int>(m_settings.profiles.size()) ? &m_settings.profiles[size_t(index)]
                                                               : nullptr;
    return {zip, soft, p ? p->Title : QString()};
}

void LaunchController::execute(const Launcher::Plan &plan, const PlayRun &run)
{
    if (plan.kind == Launcher::Plan::Nothing)
        return;
    // Two known messages choose their own box: the bad-inp message gets its own caption, the
    // console failure no icon; every other failure is a critical box.
    if (plan.kind == Launcher::Plan::Fail) {
        if (plan.message == Launcher::badInpMessage())
            showMessage(QMessageBox::Critical, Launcher::badInpCaption(), plan.message);
        else if (plan.message == Launcher::consoleFailedMessage())
            showMessage(QMessageBox::NoIcon, QStringLiteral("Kestrelan"), plan.message);
        else
            showMessage(QMessageBox::Critical, QStringLiteral("Kestrelan"), plan.message);
        return;
    }
    // MAME in a terminal that stays open: its end cannot be seen.
    const QString error = m_recorder ? m_recorder->start(plan.process, run, !m_settings.userAltExe)
                                     : Launcher::start(plan.process);
    // An empty text means the start succeeded; with a recorder, the start goes through it with the
    // negation of userAltExe as its third argument.
    if (!error.isEmpty())
        showMessage(QMessageBox::Critical, QStringLiteral("Kestrelan"), error);
}

void LaunchController::RunGame(const QString &zip)
{
    execute(Launcher::playPlan(m_settings, zip, m_programDir), run(zip));
}

void LaunchController::RunSoft(const QString &softName)
{
    execute(Launcher::softPlan(m_settings, m_zip, softName, m_programDir), run(m_zip, softName));
}

void LaunchController::UpdateCaption()
{
    emit captionChanged(Launcher::caption(m_settings, m_version));
}

void LaunchController::updateActions()
{
    // One PlayState decides everything: actPlay's text and enabled state, record and playback
    // follow playEnabled, actRCPlayEx follows playExEnabled.
    const Launcher::PlayState st = Launcher::playState(m_settings, m_zip, m_programDir);
    if (QAction *a = action("actPlay")) {
        a->setText(st.caption);
        a->setEnabled(st.playEnabled);
    }
    for (const char *name : {"actFRec", "actFReplay"}) {
        if (QAction *a = action(name))
            a->setEnabled(st.playEnabled);
    }
    if (QAction *a = action("actRCPlayEx"))
        a->setEnabled(st.playExEnabled);
    if (QAction *a = action("actOUseAltExe"))
        a->setChecked(m_settings.userAltExe);
}

bool LaunchController::playEnabled()
{
    // The actions are refreshed first, so a trigger that came while they were stale leaves them
    // showing the current rule; the state is then computed again for the answer.
    updateActions();
    return Launcher::playState(m_settings, m_zip, m_programDir).playEnabled;
}

void LaunchController::actPlayExecute()
{
    if (playEnabled())
        RunGame(m_zip);
}

void LaunchController::actFRecExecute()
{
    if (!playEnabled())
        return;
    const QString file = chooseRecordFile(Launcher::proposedRecordName(m_settings, m_zip, m_programDir).path);
    // An empty name means the dialog was cancelled.
    if (file.isEmpty())
        return;
    execute(Launcher::recordPlan(m_settings, m_zip, file, m_programDir), run(m_zip));
}

void LaunchController::actFReplayExecute()
{
    if (!playEnabled())
        return;
    const QString file = chooseReplayFile(Launcher::playbackStartFolder(m_settings, m_programDir));
    if (file.isEmpty())
        return;
    // The run is credited to the catalogue's name of the recorded machine and to the profile
    // Launcher picks for the file, not to the selected game or the current profile.
    execute(Launcher::playbackPlan(m_settings, m_catalogue ? *m_catalogue : Catalogue(), file, m_programDir),
            run(playbackMachine(m_catalogue, file), QString(), Launcher::playbackProfile(m_settings, file)));
}

void LaunchController::openSettings(int page)
{
    m_dialog->FormShow(m_settings, page);
    // Anything but OK leaves the settings as they were.
    if (m_dialog->exec() != QDialog::Accepted)
        return;
    const SettingCopies::Applied applied = SettingCopies::apply(m_dialog->result(), m_settings);
    // The dialog may have added, removed or renamed profiles, so the selector is rebuilt before
    // the current one is shown.
    refillSelector();
    if (!m_settings.profiles.empty()) {
        if (m_selector) {
            const QSignalBlocker block(m_selector);
            m_selector->setCurrentIndex(m_settings.profileNo);
        }
        profileSelected(m_settings.profileNo);
    } else {
        // With no profiles left, the caption is the bare program name and profileChanged is still
        // emitted, unlike the empty case of fillProfileSelector.
        m_settings.profileNo = -1;
        emit captionChanged(QStringLiteral("Kestrelan"));
        updateActions();
        emit profileChanged();
    }
    // Emitted after every OK; the two flags tell whether the dat and language settings changed.
    emit foldersChanged(applied.datChanged, applied.langChanged);
}
