#pragma once

#include "Common/DatFiles.h"
#include "Common/Selection.h"
#include "Unit1/BackgroundRead.h"

#include <QObject>
#include <QString>

class Catalogue;
class Library;
class QAction;
class QPlainTextEdit;
class QWidget;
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
    // At the start: the dat files of the folders in SETTINGS read on a thread
    // of their own once PAINTED has first been painted, then taken into
    // LIBRARY (unless it read them itself meanwhile) and the memo redrawn.
    void readAfterFirstPaint(QWidget *painted, Library &library, const Settings &settings);
    bool reading() const { return m_read.busy(); }
    // The memo's text for INDEX; the same text again leaves the memo (and its scroll position) alone.
    void ShowDatText(int index);
    void applyFont();

private:
    void actHistoryFontExecute();

    const Catalogue &m_c;
    const DatTables &m_dats;
    Settings &m_settings;
    QPlainTextEdit *m_memo;
    // The record shown, for the redraw once the files are in.
    int m_record = -1;
    // Kept last: gone (and its thread waited for) before the rest.
    BackgroundRead<DatTables> m_read{this};
};
