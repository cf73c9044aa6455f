/*
 * Sets up a table view for the game list: single whole-row selection, no editing, no grid, a
 * hidden vertical header with fixed-height rows, and movable, clickable column headers. Type-ahead
 * replaces the base class search with a finder callback supplied by the owner. Keys typed within
 * the application's keyboard input interval extend the typed text; a later key starts a new text.
 */
#include "Unit1/GameTableView.h"

#include <QApplication>
#include <QDateTime>
#include <QHeaderView>

GameTableView::GameTableView(QWidget *parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setShowGrid(false);
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Every row has the same height (font height plus 4), so the view need not measure each row of
    // a large list.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
}

void GameTableView::keyboardSearch(const QString &search)
{
    // Without a finder, an empty key text or no model, typing does nothing.
    if (!m_finder || search.isEmpty() || !model())
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const bool more = now - m_lastKey < QApplication::keyboardInputInterval();
    m_lastKey = now;
    // Fresh keys replace the text and keys within the interval are appended.
    m_typed = more ? m_typed + search : search;
    // A longer text is searched from the current row; a new one from the next.
    const int current = currentIndex().isValid() ? currentIndex().row() : 0;
    // A fresh "a" typed on row 5 searches from row 6, so repeating a letter steps to the next
    // match. If "ab" follows quickly, the search starts at row 5, so the current row can still
    // match. A fresh search that finds nothing from the next row retries from the current row.
    int row = m_finder(m_typed, more ? current : current + 1, true);
    if (row < 0 && !more)
        row = m_finder(m_typed, current, true);
    if (row < 0)
        return;
    const QModelIndex index = model()->index(row, 0);
    // The found row becomes both current and the only selection, then it is scrolled into view.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}
