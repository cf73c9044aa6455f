/*
 * Lists the picture kinds PictureKinds::offered finds. It selects the stored kind, or the
 * snapshots when that kind is not offered, and emits kindChanged only when the shown kind changes.
 * A user's choice is written to the settings.
 */
#include "Unit1/PictureKindChooser.h"

#include "Common/PictureKinds.h"
#include "Common/Settings.h"

PictureKindChooser::PictureKindChooser(Settings &settings, const QString &programDir, QWidget *parent)
    : QComboBox(parent), m_settings(settings), m_programDir(programDir)
{
    setObjectName(QStringLiteral("cmbPictureKind"));
    // Chosen by mouse; the keys stay with the game list.
    setFocusPolicy(Qt::TabFocus);
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int row) {
        const int k = itemData(row).toInt();
        m_settings.pictureKind = PictureKinds::name(k);
        setKind(k);
    });
    refresh();
}

void PictureKindChooser::refresh()
{
    const QList<int> offered = PictureKinds::offered(m_settings, m_programDir);
    const int stored = PictureKinds::fromName(m_settings.pictureKind);
    // The fallback to Snap is never written back, so the stored kind is shown again once it is
    // offered.
    const int shown = offered.contains(stored) ? stored : int(PictureKinds::Snap);
    {
        const QSignalBlocker block(this);
        // Items are rebuilt only when the offered list differs, with signals blocked during the
        // rebuild.
        if (offered != m_offered) {
            m_offered = offered;
            clear();
            for (int k : offered)
                addItem(PictureKinds::caption(k), k);
        }
        setCurrentIndex(findData(shown));
    }
    setKind(shown);
}

void PictureKindChooser::showPopup()
{
    refresh();
    QComboBox::showPopup();
}

void PictureKindChooser::setKind(int kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    emit kindChanged(kind);
}
