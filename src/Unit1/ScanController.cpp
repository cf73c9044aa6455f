/*
 * Runs the ROM and sample scans on a worker thread while an application-modal progress dialog
 * shows their progress and can cancel them. The constructor ties the available scan actions to
 * scan() and scanSamples(), which resolve the folders and hand a job to runJob(). runJob() waits
 * in a local event loop until the worker ends, and applies the result to the catalogue only when
 * no stop was asked for and the result is complete. The SignalProgress is shared by the worker,
 * which reports through it, and the dialog, which asks it to stop.
 */
#include "Unit1/ScanController.h"

#include "Common/SignalProgress.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>

ScanController::ScanController(QWidget *window, Catalogue &catalogue, const Settings &settings,
                               const QString &programDir, const QHash<QString, QAction *> &actions, QObject *parent)
    : QObject(parent), m_window(window), m_catalogue(catalogue), m_settings(settings), m_programDir(programDir)
{
    m_progress = new SignalProgress(this);
    // An action missing from the hash is skipped; each one found is enabled here and bound once.
    const auto bind = [&](const char *name, auto handler) {
        QAction *a = actions.value(QString::fromLatin1(name));
        if (!a)
            return;
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, handler);
    };
    bind("actFRSplit", [this] { scan(RomScan::Mode::Split); });
    bind("actFRMarge", [this] { scan(RomScan::Mode::Merged); });
    bind("actFSearchSample", [this] { scanSamples(); });
}

ScanController::~ScanController()
{
    if (m_thread) {
        m_progress->requestStop();
        m_thread->wait();
    }
}

void ScanController::scan(RomScan::Mode mode)
{
    // The folders are resolved here on the window's thread and copied into the job, so the worker
    // never reads the settings.
    const QStringList roms = RomScan::resolvedFolders(m_settings.romPaths, m_programDir);
    const QString samples = RomScan::resolvedFolders({m_settings.samplePath}, m_programDir).value(0);
    const Catalogue *catalogue = &m_catalogue;
    runJob([=](Progress *p) { return RomScan::run(*catalogue, mode, roms, samples, true, p); });
}

void ScanController::scanSamples()
{
    const QString samples = RomScan::resolvedFolders({m_settings.samplePath}, m_programDir).value(0);
    const Catalogue *catalogue = &m_catalogue;
    runJob([=](Progress *p) { return RomScan::runSamples(*catalogue, samples, p); });
}

void ScanController::runJob(std::function<RomScan::Result(Progress *)> job)
{
    // The local event loop below keeps handling events, so an action can fire again during a scan;
    // that call, or one on an empty catalogue, returns without doing anything.
    if (m_thread || m_catalogue.isEmpty())
        return;
    QDir::setCurrent(m_programDir);
    // Clears the stop asked for in an earlier run; without this the check after the run would
    // discard the new result.
    m_progress->clearStop();
    // The dialog and its connections are made once and reused, so later runs do not connect the
    // signals twice.
    if (!m_dialog) {
        m_dialog = new QProgressDialog(m_window);
        m_dialog->setObjectName(QStringLiteral("ScanProgress"));
        m_dialog->setWindowTitle(QStringLiteral("Kestrelan"));
        m_dialog->setCancelButtonText(QStringLiteral("キャンセル"));
        m_dialog->setWindowModality(Qt::ApplicationModal);
        m_dialog->setMinimumDuration(0);
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        m_dialog->setMinimumWidth(360);
        connect(m_progress, &SignalProgress::textChanged, m_dialog, &QProgressDialog::setLabelText);
        connect(m_progress, &SignalProgress::amountChanged, m_dialog, [this](qint64 done, qint64 total) {
            // A total of zero gives the range 0 to 0, Qt's busy indicator; otherwise progress is
            // in thousandths, e.g. 3 done of 8 gives 375.
            m_dialog->setRange(0, total > 0 ? 1000 : 0);
            if (total > 0)
                m_dialog->setValue(static_cast<int>(done * 1000 / total));
        });
        // Both the Cancel button and closing the dialog (rejected) ask the worker to stop.
        connect(m_dialog, &QProgressDialog::canceled, m_progress, &SignalProgress::requestStop);
        connect(m_dialog, &QDialog::rejected, m_progress, &SignalProgress::requestStop);
    }
    m_dialog->setRange(0, 1000);
    m_dialog->setValue(0);
    m_dialog->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);

    RomScan::Result result;
    SignalProgress *progress = m_progress;
    // The result is captured by reference to this stack frame; that holds because the wait below
    // comes before the function returns.
    m_thread = QThread::create([job, progress, &result] { result = job(progress); });
    QEventLoop loop;
    // Connected before start, so the finished signal cannot come before anything listens for it.
    connect(m_thread, &QThread::finished, &loop, &QEventLoop::quit);
    m_thread->start();
    emit started();
    // The dialog stays responsive while the worker reads the folders.
    loop.exec();
    // finished is emitted from the worker while it is still ending; waiting makes sure it is done
    // before it is deleted.
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    QApplication::restoreOverrideCursor();
    m_dialog->hide();
    // A cancelled or incomplete run leaves the catalogue unchanged and emits no scanned().
    if (m_progress->stopRequested() || !result.complete)
        return;
    RomScan::apply(m_catalogue, result);
    emit scanned();
}
