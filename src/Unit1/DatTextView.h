#pragma once

#include "Common/Selection.h"

#include <QObject>
#include <QString>

class Catalogue;
class DatTables;
class QAction;
class QPlainTextEdit;
struct Settings;

// The history memo: the selected game's history.dat and mameinfo.dat texts,
// and the memo's font.
class DatTextView : public QObject {
    Q_OBJECT

public:
    DatTextView(const Catalogue &catalogue, const DatTables &dats, Settings &settings, QPlainTextEdit *memo,
                QAction *fontAction, QObject *parent);

    // The selection's subscriber.
    void show(int record, Selection::Source source);
    // The memo's text for INDEX; the same text again leaves the memo (and its scroll position) alone.
    void ShowDatText(int index);
    void applyFont();

private:
    void actHistoryFontExecute();

    const Catalogue &m_c;
    const DatTables &m_dats;
    Settings &m_settings;
    QPlainTextEdit *m_memo;
};
