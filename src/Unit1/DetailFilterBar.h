#pragma once

#include "Common/DetailFilter.h"

#include <QObject>

#include <array>

class QAction;
class QComboBox;
class QLabel;
class QToolButton;
class QWidget;
class Catalogue;
struct Settings;

// The second filter row: players, buttons, control, years from and to, and
// category over the row's state. It is shown and hidden like the other
// panels, keeps its choices in the settings, and narrows the list together
// with the search and the six filters; its own button clears it.
class DetailFilterBar : public QObject {
    Q_OBJECT

public:
    // Makes the row's widgets in PANEL; TOGGLE shows and hides it.
    DetailFilterBar(QWidget *panel, QAction *toggle, QObject *parent);

    DetailFilterState &state() { return m_state; }
    const DetailFilterState &state() const { return m_state; }
    QComboBox *combo(DetailFilterState::Kind kind) const { return m_combos[kind]; }
    QWidget *panel() const { return m_panel; }

    // The entries from the catalogue and the index, each choice kept where its entry still is.
    void fill(const Catalogue &catalogue, const DetailIndex &index);
    void setVisible(bool visible);
    // Every combo back on its first entry; true when something was chosen.
    bool clear();

    void applySettings(const Settings &settings);
    void gatherSettings(Settings &settings) const;

signals:
    // A choice changed, or the row was cleared: the list follows.
    void changed();

private:
    void showState();
    void updateToggle();

    QWidget *m_panel;
    QAction *m_toggle;
    std::array<QComboBox *, DetailFilterState::KindCount> m_combos{};
    QLabel *m_note = nullptr;
    QToolButton *m_clear = nullptr;
    DetailFilterState m_state;
};
