#pragma once

#include "Common/Catalogue.h"
#include "Common/RomScan.h"
#include "Common/Settings.h"

#include <QHash>
#include <QObject>

class QAction;
class QProgressDialog;
class QThread;
class QWidget;
class SignalProgress;

// The main window's side of the ROM and sample scans: the three actions, a
// worker running the scan and a modal progress dialog that can cancel it.
// The flags change only when a scan ran to its end.
class ScanController : public QObject {
    Q_OBJECT

public:
    ScanController(QWidget *window, Catalogue &catalogue, const Settings &settings, const QString &programDir,
                   const QHash<QString, QAction *> &actions, QObject *parent = nullptr);
    ~ScanController() override;

    // Runs a scan of MODE (then the samples), or the sample scan alone; returns when it has ended.
    void scan(RomScan::Mode mode);
    void scanSamples();
    bool running() const { return m_thread != nullptr; }
    QProgressDialog *dialog() const { return m_dialog; }

signals:
    // A scan changed the flags: the lists repaint.
    void scanned();
    // A scan is about to start; tests and the window may look at the dialog.
    void started();

private:
    void runJob(std::function<RomScan::Result(Progress *)> job);

    QWidget *m_window;
    Catalogue &m_catalogue;
    const Settings &m_settings;
    QString m_programDir;
    SignalProgress *m_progress = nullptr;
    QProgressDialog *m_dialog = nullptr;
    QThread *m_thread = nullptr;
};
