#pragma once

#include <QComboBox>
#include <QList>

struct Settings;

// The kind of picture the screenshot view shows: the snapshots, and each
// other kind whose folder or archive is in place. The choice is kept in the
// settings; a kind whose folder has gone is shown as the snapshots until it is back.
class PictureKindChooser : public QComboBox {
    Q_OBJECT

public:
    PictureKindChooser(Settings &settings, const QString &programDir, QWidget *parent = nullptr);

    // The entries from the folders as they are now.
    void refresh();
    int kind() const { return m_kind; }

    // A folder put in place since the last look is offered when the list opens.
    void showPopup() override;

signals:
    void kindChanged(int kind);

private:
    void setKind(int kind);

    Settings &m_settings;
    QString m_programDir;
    QList<int> m_offered;
    int m_kind = 0;
};
