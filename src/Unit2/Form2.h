#pragma once

#include "Common/Settings.h"
#include "Unit2/ImportRun.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QThread;
class QTimer;
class SignalProgress;

// "m:ss" for the elapsed-time label.
QString elapsedText(int seconds);

// The catalogue import dialog: asks for the MAME executable, runs the import
// on a worker thread and closes with OK (the catalogue was rebuilt) or cancel.
class TForm2 : public QDialog {
    Q_OBJECT

public:
    TForm2(Settings &settings, const QString &programDir, QWidget *parent = nullptr);
    ~TForm2() override;

    // The catalogue's current MAME version, kept when MAME names no build.
    void setPreviousVersion(const QString &version) { m_previousVersion = version; }
    // The catalogue's machine count, which the progress bar counts towards.
    void setPreviousMachines(int machines) { m_previousMachines = machines; }
    const ImportRun::Outcome &lastOutcome() const { return m_outcome; }
    bool running() const { return m_thread != nullptr; }

    QLineEdit *Edit2 = nullptr;
    QPushButton *Button3 = nullptr;
    QCheckBox *chkSoftlist = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label1 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void Edit2Change();
    void Button3Click();
    void Timer1Timer();
    void btnOKClick();
    void runFinished();
    void setControlsEnabled(bool enabled);

    Settings &m_settings;
    QString m_programDir;
    QString m_previousVersion;
    int m_previousMachines = 0;
    QString m_pickedFolder;
    QString m_chooserFolder;
    int m_seconds = 0;
    QTimer *m_timer = nullptr;
    QThread *m_thread = nullptr;
    SignalProgress *m_progress = nullptr;
    ImportRun::Outcome m_outcome;
};
