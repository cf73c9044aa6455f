#pragma once

#include "Common/Selection.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class GameInfoView;
class Library;
class MainStatusBar;
class QAbstractItemView;
class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
struct Settings;

// The edit panel's widgets.
struct TitleEditorWidgets {
    QLineEdit *Edit1 = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *edtDescJ = nullptr;
    QLineEdit *edtKana = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    QPushButton *Button3 = nullptr;
    QAbstractItemView *ListView1 = nullptr;
    QAbstractItemView *ListView2 = nullptr;
    MainStatusBar *StatusBar1 = nullptr;
};

// The title editor: the Japanese title and reading of the game in the edit
// panel, the family's reading and titles, the three exports and the
// question about unsaved edits at close.
class TitleEditor : public QObject {
    Q_OBJECT

public:
    TitleEditor(Library &library, Settings &settings, const Selection &selection, GameInfoView *info,
                const TitleEditorWidgets &widgets, const QHash<QString, QAction *> &actions,
                std::function<void()> rebuildList, QObject *parent);

    // The selection's subscriber, after the panel's fields were written.
    void show(int record, Selection::Source source);

    bool TitlesEdited() const { return m_edited; }
    const QString &OldDescJ() const { return m_oldDescJ; }
    const QString &OldKana() const { return m_oldKana; }

    // The exports; true when a file was written.
    bool WriteTitleListUtf8();
    bool WriteTitleListAnsi();
    void WriteEnglishList();
    // At close: false keeps the window open.
    bool confirmClose();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void gameLoaded();
    void descJChanged();
    void kanaChanged();
    void markEdited();
    void showUntranslated();
    void showLabel();
    void undo();
    void copyKana();
    void resetFamily();
    QString saveFileName(const QString &title, const QString &name, const QString &filter);
    bool exportTitles(bool utf8, const QString &title);
    bool writeFailed(const QString &path);

    Library &m_library;
    Settings &m_settings;
    const Selection &m_selection;
    GameInfoView *m_info;
    TitleEditorWidgets m_w;
    std::function<void()> m_rebuildList;
    QString m_oldDescJ;
    QString m_oldKana;
    bool m_edited = false;
};
