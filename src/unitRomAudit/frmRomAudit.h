#pragma once

#include "unitRomAudit/RomAuditJob.h"
#include "unitRomAudit/RomAuditReport.h"

#include <QHash>
#include <QWidget>

#include <functional>

class Library;
class QAction;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;
class RomAuditRomModel;
class RomAuditSetModel;
class Selection;
struct Settings;

// The ROM audit window: the depth, which sets, a progress bar with its
// cancel button, the result list filtered by verdict, the ROMs of the set
// chosen there with their reasons, and the report saved as text. The audit
// runs on the job's worker; the window stays usable meanwhile.
class TfrmRomAudit : public QWidget {
    Q_OBJECT

public:
    TfrmRomAudit(const Library &library, const Settings &settings, const QString &programDir, const Selection &selection,
                 RomAuditJob *job, QWidget *parent = nullptr);

    // The window's command and the game list's audit of the selected game.
    void bindActions(QAction *open, QAction *auditSelected);

    // Starts an audit of the chosen sets; false when there is nothing to audit or one runs.
    bool startAudit();
    // Audits the selected game at once, at the chosen depth, without showing the window.
    bool auditSelected();
    // Saves the shown results to PATH; false (after the message) when it cannot be written.
    bool saveReport(const QString &path);

    RomAuditJob *job() const { return m_job; }
    // The result rows shown, as positions in the last outcome's results.
    const std::vector<int> &shownRows() const { return m_shown; }
    QString title(const QString &zip) const;
    // What the panel beside the information panel shows of ZIP: the stored
    // verdict (read again when an import marked verdicts stale in the file).
    RomAuditReport::PanelState panelState(const QString &zip);
    const RomAudit::StoredVerdicts &verdicts() const { return m_verdicts; }
    // The message of a stored-verdicts file that could not be read, or empty.
    const QString &verdictsError() const { return m_verdictsError; }

    // The save dialog and the message boxes, replaced by the tests.
    std::function<QString()> askSavePath;
    std::function<void(const QString &)> fail;

    QComboBox *cmbDepth = nullptr;
    QComboBox *cmbScope = nullptr;
    QComboBox *cmbFilter = nullptr;
    QPushButton *btnStart = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnSave = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QLabel *lblStatus = nullptr;
    QTableView *lvSets = nullptr;
    QTableView *lvRoms = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void updateScopeTexts();
    void updateControls();
    void jobStarted();
    void jobFinished();
    void refilter();
    void showRoms();
    RomAudit::Options options() const;

    const Library &m_library;
    const Settings &m_settings;
    QString m_programDir;
    const Selection &m_selection;
    RomAuditJob *m_job;
    void readVerdicts();
    void storeVerdicts();

    std::vector<int> m_shown;
    QString m_currentSet;           // the set whose ROMs are shown
    bool m_placed = false;
    RomAudit::StoredVerdicts m_verdicts;
    QString m_verdictsPath;
    QDateTime m_verdictsTime;       // the file's state when it was read
    qint64 m_verdictsSize = -2;
    QString m_verdictsError;
    RomAuditSetModel *m_sets = nullptr;
    RomAuditRomModel *m_roms = nullptr;
    QAction *m_auditSelected = nullptr;
};
