/*
 * Shows the selected record's dat text in the memo and lets the user choose its font. Selection
 * changes arrive in show(). readAfterFirstPaint() loads the dat tables on a thread of their own
 * after the first paint and, if the library takes them, redraws the record remembered in m_record.
 */
#include "Unit1/DatTextView.h"

#include "Common/DatFiles.h"
#include "Common/Library.h"
#include "Common/Settings.h"
#include "Unit1/FontValues.h"

#include <QAction>
#include <QFontDialog>
#include <QPlainTextEdit>


DatTextView::DatTextView(const Catalogue &catalogue, const DatTables &dats, Settings &settings,
                         QPlainTextEdit *memo, QAction *fontAction, QObject *parent)
    : QObject(parent), m_c(catalogue), m_dats(dats), m_settings(settings), m_memo(memo)
{
    fontAction->setEnabled(true);
    connect(fontAction, &QAction::triggered, this, &DatTextView::actHistoryFontExecute);
}

void DatTextView::readAfterFirstPaint(QWidget *painted, Library &library, const Settings &settings)
{
    // The ticket is taken now and handed back to adoptDats, so a result the library has since
    // superseded is refused. The folder paths are copied into the read lambda because it runs on
    // another thread. The done callback runs on the window's thread and uses LIBRARY by reference.
    const int ticket = library.datTicket();
    const QString dir = library.programDir(), datDir = settings.datDirectory, langDir = settings.langDirectory;
    m_read.startAfterFirstPaint(
        painted, [dir, datDir, langDir] { return Library::readDats(dir, datDir, langDir); },
        [this, &library, ticket](DatTables read) {
            if (library.adoptDats(std::move(read), ticket))
                ShowDatText(m_record);
        });
}

void DatTextView::show(int record, Selection::Source source)
{
    // The record is remembered as -1 when the selection is empty, so a late dat load redraws
    // nothing.
    m_record = source == Selection::None ? -1 : record;
    if (source == Selection::None)
        m_memo->clear();
    else
        ShowDatText(record);
}

void DatTextView::ShowDatText(int index)
{
    if (index == -1 || !m_c.hasRecord(index))
        return;
    QString text = m_dats.memoText(m_c, index);
    // Line ends are normalised before the comparison, so text identical to the memo's leaves it,
    // and its scroll position, untouched.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (m_memo->toPlainText() != text)
        m_memo->setPlainText(text);
}

void DatTextView::applyFont()
{
    m_memo->setFont(toQFont(m_settings.historyFont));
}

void DatTextView::actHistoryFontExecute()
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, m_memo->font(), m_memo->window(), QString());
    if (!ok)
        return;
    // toFontValue keeps the other stored fields from the old value and resets the character set.
    m_settings.historyFont = toFontValue(font, m_settings.historyFont);
    applyFont();
}
