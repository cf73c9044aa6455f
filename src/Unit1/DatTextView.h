#pragma once

#include "Common/Selection.h"

#include <QObject>
#include <QString>

#include <thread>

class Catalogue;
class DatTables;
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

    ~DatTextView() override;

    // The selection's subscriber.
    void show(int record, Selection::Source source);
    // At the start: the dat files of the folders in SETTINGS read on a thread
    // of their own once PAINTED has first been painted, then taken into
    // LIBRARY (unless it read them itself meanwhile) and the memo redrawn.
    void readAfterFirstPaint(QWidget *painted, Library &library, const Settings &settings);
    bool reading() const { return m_reading; }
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
    std::thread m_reader;
    bool m_reading = false;
};
