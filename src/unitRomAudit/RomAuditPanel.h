#pragma once

#include "Common/Selection.h"
#include "unitRomAudit/RomAuditReport.h"

#include <QLabel>

#include <functional>

class Catalogue;

// The selected game's audit verdict and its bad ROMs, beside the information
// panel. It follows the selection and redraws when an audit ends.
class RomAuditPanel : public QLabel {
    Q_OBJECT

public:
    // LOOKUP gives what is known of a zip name.
    RomAuditPanel(const Catalogue &catalogue, std::function<RomAuditReport::PanelState(const QString &)> lookup,
                  QWidget *parent = nullptr);

    // The selection's subscriber.
    void show(int record, Selection::Source source);
    // After an audit, or after the verdicts were read again.
    void refresh();

private:
    const Catalogue &m_c;
    std::function<RomAuditReport::PanelState(const QString &)> m_lookup;
    QString m_zip;
};
