/*
 * Fills the window's game-information widgets from a catalogue record whenever the selection
 * changes, and keeps the edit panel's family list in step with it. show is the entry point: with
 * no selection or a position outside the catalogue it clears and disables the panels, which also
 * forgets the family. Otherwise ShowGameInfo fills the titles, ShowInfoFields fills the hardware
 * fields, the status bar gets the English title and the status strip is redrawn. m_subListId
 * caches the family on display so the family model is reset only when the family changes.
 * m_selectingFamily is true only while this view moves the family list's own selection.
 */
#include "Unit1/GameInfoView.h"

#include "Common/DetailFilter.h"
#include "Common/InfoPanel.h"
#include "Common/MachineInputs.h"
#include "Common/TitleEditing.h"
#include "Unit1/GameListModel.h"
#include "Unit1/MainStatusBar.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>

#include <algorithm>

GameInfoView::GameInfoView(const Catalogue &catalogue, const GameInfoWidgets &widgets, QObject *parent)
    : QObject(parent), m_c(catalogue), m_w(widgets), m_family(new FamilyListModel(catalogue, this))
{
    // The family model is parented to this object and set on ListView2 once; later changes only
    // reset its rows.
    m_w.ListView2->setModel(m_family);
}

void GameInfoView::show(int index, Selection::Source source)
{
    // A None source and a position the catalogue lacks are treated alike: the memo and panels are
    // cleared, and the strip is drawn with -1, which stands for no game.
    if (source == Selection::None || !m_c.hasRecord(index)) {
        m_w.Memo1->clear();
        EnableGamePanels(false);
        DrawStatusStrip(-1);
        return;
    }
    ShowGameInfo(index);
    m_w.StatusBar1->setPanelText(MainStatusBar::Title, m_c[index].DescE);
    // Only selections from the game list move the family list, so a pick made in the family list
    // keeps that list's rows and scroll position.
    if (source == Selection::GameList)
        syncFamily(index);
    DrawStatusStrip(index);
}

void GameInfoView::syncFamily(int index)
{
    const int family = InfoPanel::familyId(m_c, index);
    // The model is reset only when the family id differs, so stepping between members of one
    // family keeps the same rows.
    if (family != m_subListId) {
        m_subListId = family;
        m_family->setRecords(InfoPanel::family(m_c, index));
    }
    const auto &members = m_family->records();
    const auto at = std::find(members.begin(), members.end(), index);
    // When the record is not among the members, the family list's selection is left as it is.
    if (at == members.end())
        return;
    // Selection-model signals fire synchronously inside setCurrentIndex, so the flag is set for
    // exactly that span and cleared right after.
    m_selectingFamily = true;
    const QModelIndex fi = m_family->index(static_cast<int>(at - members.begin()), 0);
    m_w.ListView2->selectionModel()->setCurrentIndex(fi, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_w.ListView2->scrollTo(fi);
    m_selectingFamily = false;
}

void GameInfoView::setEnglish(bool english)
{
    m_family->setEnglish(english);
    // Rows stay the same; refresh only signals that every cell changed, so column 0 is redrawn in
    // the new language.
    m_family->refresh();
}

void GameInfoView::forgetFamily()
{
    // Clearing the cached id makes a later syncFamily reload the model for any family id other
    // than -1.
    m_subListId = -1;
    m_family->setRecords({});
}

void GameInfoView::ShowGameInfo(int index)
{
    EnableGamePanels(true);
    const TRecordset &r = m_c[index];
    m_w.edtDescJ->setText(r.DescJ);
    m_w.edtKana->setText(r.Kana);
    m_w.Edit1->setText(r.DescE);
    // The asterisk appears whenever the English and Japanese titles differ.
    m_w.Label1->setText(r.DescE != r.DescJ ? QStringLiteral("*") : QString());
    m_w.StatusBar1->setPanelText(MainStatusBar::Untranslated, TitleEditing::untranslatedMark(r));
    ShowInfoFields(index);
}

void GameInfoView::ShowInfoFields(int index)
{
    const TRecordset &r = m_c[index];
    m_w.edtZipName->setText(r.ZipName);
    m_w.memCPU->setPlainText(InfoPanel::memoText(r.CPUs));
    m_w.memSound->setPlainText(InfoPanel::memoText(r.Sounds));
    m_w.memDisp->setPlainText(InfoPanel::memoText(r.Screens));
    m_w.edtSource->setText(r.Source);
    // memInput is optional. When the index has a machine for this record, its inputs are
    // described. When the index has inputs but none for this record, a fixed text is shown. With
    // no index, or an index without inputs, a third text is shown instead.
    if (m_w.memInput) {
        const MachineInputs::Machine *m = m_details ? m_details->inputsOf(index) : nullptr;
        if (m)
            m_w.memInput->setPlainText(MachineInputs::describe(*m));
        else if (m_details && m_details->hasInputs())
            m_w.memInput->setPlainText(QStringLiteral("なし"));
        else
            m_w.memInput->setPlainText(QStringLiteral("（ゲームリスト更新で表示されます）"));
    }
    // Nine lines or more of CPUs get a scroll bar.
    m_w.memCPU->setVerticalScrollBarPolicy(m_w.memCPU->document()->blockCount() >= 9 ? Qt::ScrollBarAlwaysOn
                                                                                      : Qt::ScrollBarAlwaysOff);
    m_w.Panel9->update();
}

void GameInfoView::EnableGamePanels(bool enabled)
{
    // Only these five widgets change their enabled state. The source field and the memos are
    // cleared below but keep their enabled state.
    for (QWidget *w : std::initializer_list<QWidget *>{m_w.Edit1, m_w.edtDescJ, m_w.edtKana, m_w.ListView2, m_w.edtZipName})
        w->setEnabled(enabled);
    if (!enabled) {
        m_w.StatusBar1->setPanelText(MainStatusBar::Untranslated, QString());
        for (QLineEdit *e : {m_w.edtDescJ, m_w.edtKana, m_w.Edit1, m_w.edtSource, m_w.edtZipName})
            e->clear();
        // memInput may be null, so each memo is checked before it is cleared.
        for (QPlainTextEdit *m : {m_w.memCPU, m_w.memSound, m_w.memDisp, m_w.memInput})
            if (m)
                m->clear();
        m_w.Label1->clear();
        // Disabling also empties the family list and resets its cached id.
        forgetFamily();
    }
}

void GameInfoView::DrawStatusStrip(int index)
{
    // For an invalid index, stripIcons gets -1 and the hint is empty, so callers can pass -1 to
    // draw the strip for no game.
    const bool game = m_c.hasRecord(index);
    m_w.StatusBar1->setStrip(InfoPanel::stripIcons(m_c, game ? index : -1),
                             game ? InfoPanel::stripHint(m_c[index]) : QString());
}
