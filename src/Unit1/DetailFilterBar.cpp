/*
 * Builds the detail filter row: one combo per filter kind, a note label and a clear button, kept
 * in step with a DetailFilterState. User picks go into the state and raise changed(). fill(),
 * clear() and applySettings() change the state first, then showState() sets the combos with their
 * signals blocked. The panel's visibility follows the toggle action and is stored with the
 * settings.
 */
#include "Unit1/DetailFilterBar.h"

#include "Common/Catalogue.h"
#include "Common/Settings.h"
#include "Unit1/Icons.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>

DetailFilterBar::DetailFilterBar(QWidget *panel, QAction *toggle, QObject *parent)
    : QObject(parent), m_panel(panel), m_toggle(toggle)
{
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(2, 0, 2, 2);
    // Both arrays are indexed by Kind and must have KindCount entries. A width of 0 leaves the
    // combo unfixed; the category combo also gets the layout's stretch below.
    static const char *const names[] = {"cmbPlayers", "cmbButtons", "cmbControl", "cmbYearFrom", "cmbYearTo", "cmbCategory"};
    static const int widths[] = {80, 100, 170, 70, 70, 0};
    for (int k = 0; k < DetailFilterState::KindCount; ++k) {
        auto *c = new QComboBox(panel);
        c->setObjectName(QString::fromLatin1(names[k]));
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(4);
        if (widths[k] > 0)
            c->setFixedWidth(widths[k]);
        c->setMaxVisibleItems(24);
        m_combos[size_t(k)] = c;
        // activated comes only from user picks. Picking the entry already current changes nothing
        // and emits nothing.
        connect(c, qOverload<int>(&QComboBox::activated), this, [this, k](int index) {
            if (m_state.current(DetailFilterState::Kind(k)) == index)
                return;
            m_state.setCurrent(DetailFilterState::Kind(k), index);
            emit changed();
        });
        layout->addWidget(c, k == DetailFilterState::Category ? 1 : 0);
        // A separator label sits between the year-from and year-to combos.
        if (k == DetailFilterState::YearFrom)
            layout->addWidget(new QLabel(QStringLiteral("〜"), panel));
    }
    m_note = new QLabel(QStringLiteral("操作の情報なし（ゲームリスト更新で作成）"), panel);
    m_note->setObjectName(QStringLiteral("lblDetailNote"));
    m_note->hide();
    layout->addWidget(m_note);
    m_clear = new QToolButton(panel);
    m_clear->setObjectName(QStringLiteral("SpeedButton5"));
    m_clear->setIcon(Icons::main(Icons::Clear));
    m_clear->setToolTip(QStringLiteral("絞り込みを解除"));
    m_clear->setFixedWidth(24);
    m_clear->setAutoRaise(true);
    connect(m_clear, &QToolButton::clicked, this, [this] {
        if (clear())
            emit changed();
    });
    layout->addWidget(m_clear);
    // Each trigger flips the panel from its present hidden state, and the toggle's caption
    // follows.
    connect(m_toggle, &QAction::triggered, this, [this] { setVisible(m_panel->isHidden()); });
    panel->hide();
    updateToggle();
}

void DetailFilterBar::fill(const Catalogue &catalogue, const DetailIndex &index)
{
    // The current choices are kept in a scratch Settings across the entry change, so each choice
    // whose entry still exists survives the refill.
    Settings chosen;
    m_state.store(chosen);
    m_state.setEntries(catalogue, index);
    m_state.restore(chosen);
    for (int k = 0; k < DetailFilterState::KindCount; ++k) {
        QComboBox *c = m_combos[size_t(k)];
        const QSignalBlocker block(c);
        c->clear();
        c->addItems(m_state.entries(DetailFilterState::Kind(k)));
    }
    // The note shows only when there is a catalogue but the index has no input data.
    m_note->setVisible(!catalogue.isEmpty() && !index.hasInputs());
    showState();
}

void DetailFilterBar::showState()
{
    for (int k = 0; k < DetailFilterState::KindCount; ++k) {
        const QSignalBlocker block(m_combos[size_t(k)]);
        m_combos[size_t(k)]->setCurrentIndex(m_state.current(DetailFilterState::Kind(k)));
    }
}

bool DetailFilterBar::clear()
{
    // Returns whether anything was set before the reset, so the clear button emits changed() only
    // when the list was actually narrowed.
    const bool was = m_state.isSet();
    m_state.reset();
    showState();
    return was;
}

void DetailFilterBar::setVisible(bool visible)
{
    m_panel->setVisible(visible);
    updateToggle();
}

void DetailFilterBar::updateToggle()
{
    m_toggle->setText(m_panel->isHidden() ? QStringLiteral("絞り込みパネルを表示") : QStringLiteral("絞り込みパネルを隠す"));
}

void DetailFilterBar::applySettings(const Settings &s)
{
    m_state.restore(s);
    showState();
    setVisible(s.detailBar);
}

void DetailFilterBar::gatherSettings(Settings &s) const
{
    m_state.store(s);
    // The panel's visibility is saved alongside the choices and restored by applySettings.
    s.detailBar = !m_panel->isHidden();
}
