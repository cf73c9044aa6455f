#pragma once

#include "Unit1/BackgroundRead.h"
#include "unitCommandViewer/CommandDat.h"

#include <QImage>
#include <QStringList>
#include <QWidget>


class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QScrollArea;
struct Settings;

// The command viewer: the move list of the game selected in the main list,
// one section at a time, drawn with button and direction icons. A satellite
// window: created hidden, kept for the life of the program, fed by the main
// window through LoadCommandDat and LoadCommand.
class TfrmCommand : public QWidget {
    Q_OBJECT

public:
    TfrmCommand(const QString &programDir, QWidget *parent = nullptr);
    ~TfrmCommand() override;

    // Reads command.dat from DATDIR, else from the program folder.
    void LoadCommandDat(const QString &datDir);
    // The same reading on a thread of its own, begun once PAINTED has first
    // been painted (at the start: off the main window's way to its first
    // frame). The game chosen meanwhile gets its entry when the file is in;
    // a LoadCommandDat() meanwhile wins over it.
    void LoadCommandDatAfterFirstPaint(const QString &datDir, QWidget *painted);
    bool loadingDat() const { return m_read.busy(); }
    // Shows the entry of the selected game (or its master's); both empty: no game.
    void LoadCommand(const QString &zipName, const QString &zipMaster);
    // Fills the section list from an entry text; an empty text clears the viewer.
    void ShowEntry(const QString &text);

    int initialIndex() const { return m_reader.initialIndex; }
    void setInitialIndex(int index) { m_reader.initialIndex = index; }
    bool datLoaded() const { return m_reader.datLoaded; }
    int currentIndex() const { return m_reader.currentIndex; }
    const QStringList &commands() const { return m_commands; }
    const CommandDat &dat() const { return m_reader.dat(); }
    // The rendered picture of the current section.
    const QImage &picture() const { return m_picture; }

    // The stored place, size and options (after LoadCommandDat at start).
    void applySettings(const Settings &s, int mainWindowTop);
    void gatherSettings(Settings &s) const;
    // The main window's command that opens and closes the viewer.
    void bindAction(QAction *actVCommand);

    QComboBox *cmbCommandType = nullptr;
    QScrollArea *ScrollBox1 = nullptr;
    QLabel *Image1 = nullptr;
    QCheckBox *chkP2 = nullptr;
    QCheckBox *chkZentoHan = nullptr;
    QCheckBox *chkAlwaysOnTop = nullptr;
    QCheckBox *chkAutoResize = nullptr;

signals:
    void visibilityChanged(bool visible);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void cmbCommandTypeChange();
    void redrawKeepingScroll();
    void chkAlwaysOnTopClick(bool on);
    void ResizeToPicture();
    void setPicture(const QImage &image);
    int screenRight() const;

    struct DatRead {
        CommandDat dat;
        bool loaded = false;
    };
    void datRead(DatRead read);

    QString m_programDir;
    CommandReader m_reader;
    // The game chosen while the file is read in the background.
    QString m_pendingZip, m_pendingMaster;
    QStringList m_commands;
    QImage m_picture;
    bool partialUpdate = false;
    // Kept last: gone (and its thread waited for) before the rest.
    BackgroundRead<DatRead> m_read{this};
    // Placed flush with the screen's right edge before the window manager's
    // frame was known: put flush again once it is, the first time it moves.
};
