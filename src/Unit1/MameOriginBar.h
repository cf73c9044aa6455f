#pragma once

#include "Common/MameOrigin.h"

#include <QFrame>

class QLabel;
class QPushButton;

// The bar above the game list that says the catalogue is not the current
// MAME's (or that the profile's MAME is missing) and offers the import. It
// never blocks: MAME is asked for its version in the background.
class MameOriginBar : public QFrame {
    Q_OBJECT

public:
    explicit MameOriginBar(const QString &programDir, QWidget *parent = nullptr);

    // Compares EXEPATH (resolved; empty without a profile) with the catalogue's
    // MAME; a check still running is dropped.
    void check(const QString &exePath, const QString &catalogueVersion);
    const MameOrigin::Check &lastCheck() const { return m_check; }
    bool checking() const { return m_query.running(); }

    QLabel *label() const { return m_label; }
    QPushButton *importButton() const { return m_import; }
    QPushButton *laterButton() const { return m_later; }

    int timeoutMs = MameOrigin::kVersionTimeoutMs;

signals:
    void importRequested();
    // What the status bar says of it; empty when there is nothing to say.
    void notice(const QString &text);
    // A check has come to its verdict.
    void checked();

private:
    void decided(const MameOrigin::Check &check);
    void later();

    QString m_programDir;
    MameOrigin::Check m_check;
    MameVersionQuery m_query;
    QLabel *m_label = nullptr;
    QPushButton *m_import = nullptr;
    QPushButton *m_later = nullptr;
    bool m_unknownSaid = false;
};
