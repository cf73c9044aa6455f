/*
 * Shows in a plain-text label the audit state of the selected record's zip name. The state comes
 * from the lookup callback and is formatted by the RomAuditReport panel functions. show records
 * the zip and refresh redraws the label; with no zip, the text and the tip are empty.
 */
#include "unitRomAudit/RomAuditPanel.h"

#include "Common/Catalogue.h"

RomAuditPanel::RomAuditPanel(const Catalogue &catalogue,
                             std::function<RomAuditReport::PanelState(const QString &)> lookup, QWidget *parent)
    : QLabel(parent), m_c(catalogue), m_lookup(std::move(lookup))
{
    setObjectName(QStringLiteral("lblRomAudit"));
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setContentsMargins(4, 2, 4, 2);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    refresh();
}

void RomAuditPanel::show(int record, Selection::Source)
{
    // An unknown record clears the zip, so refresh empties the panel.
    m_zip = m_c.hasRecord(record) ? m_c[record].ZipName : QString();
    refresh();
}

void RomAuditPanel::refresh()
{
    if (m_zip.isEmpty()) {
        setText(QString());
        setToolTip(QString());
        return;
    }
    // An empty lookup gives a default-constructed PanelState.
    const RomAuditReport::PanelState state = m_lookup ? m_lookup(m_zip) : RomAuditReport::PanelState();
    // The information panel's height leaves room for the verdict and one bad ROM; the tip has them all.
    setText(RomAuditReport::panelLines(state).join(QLatin1Char('\n')));
    setToolTip(RomAuditReport::panelToolTip(state));
}
