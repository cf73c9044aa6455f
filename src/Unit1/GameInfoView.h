#pragma once

#include "Common/Selection.h"

#include <QObject>

class Catalogue;
class DetailIndex;
class FamilyListModel;
class MainStatusBar;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableView;
class QWidget;

// The widgets the information area, the edit panel's fields and the family list are made of.
struct GameInfoWidgets {
    QLineEdit *Edit1 = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *edtDescJ = nullptr;
    QLineEdit *edtKana = nullptr;
    QTableView *ListView2 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QWidget *Panel9 = nullptr;
    QLineEdit *edtZipName = nullptr;
    QPlainTextEdit *memCPU = nullptr;
    QPlainTextEdit *memSound = nullptr;
    QPlainTextEdit *memDisp = nullptr;
    QLineEdit *edtSource = nullptr;
    QPlainTextEdit *memInput = nullptr; // players, buttons and controls
    MainStatusBar *StatusBar1 = nullptr;
};

// What the window shows of the selected game: titles, the information
// fields, the family list, the status strip and the status bar's texts.
class GameInfoView : public QObject {
    Q_OBJECT

public:
    GameInfoView(const Catalogue &catalogue, const GameInfoWidgets &widgets, QObject *parent);

    FamilyListModel *familyModel() const { return m_family; }
    // Where the players, buttons and controls come from.
    void setDetails(const DetailIndex *details) { m_details = details; }
    // The family shown (its master's position), -1 for none.
    int SubListID() const { return m_subListId; }
    // True while the view itself moves the family list's selection.
    bool selectingFamily() const { return m_selectingFamily; }

    // The selection's subscriber.
    void show(int record, Selection::Source source);
    // The texts again after a change of language.
    void setEnglish(bool english);
    // The family list is cleared when the catalogue goes.
    void forgetFamily();
    // The titles and the information fields of a record.
    void ShowGameInfo(int index);

private:
    void ShowInfoFields(int index);
    void EnableGamePanels(bool enabled);
    void DrawStatusStrip(int index);
    void syncFamily(int index);

    const Catalogue &m_c;
    GameInfoWidgets m_w;
    FamilyListModel *m_family;
    const DetailIndex *m_details = nullptr;
    int m_subListId = -1;
    bool m_selectingFamily = false;
};
