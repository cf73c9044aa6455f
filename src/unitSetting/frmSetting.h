#pragma once

#include "Common/Settings.h"
#include "unitSetting/SettingCopies.h"

#include <QCursor>
#include <QDialog>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;
class QToolButton;

// The settings dialog: the MAME profiles and the folders. It edits copies and
// hands them back through result(); the caller applies them after OK.
class TfrmSetting : public QDialog {
    Q_OBJECT

public:
    explicit TfrmSetting(const QString &programDir, QWidget *parent = nullptr);

    // Fresh copies of the shared settings, shown on PAGE (0 profiles, 1 folders).
    void FormShow(const Settings &settings, int page);
    SettingCopies::Result result() const;

    // The pickers and the question box; replaceable so that tests answer them.
    std::function<QString(const QString &startDir)> chooseExecutable;
    std::function<QString(const QString &caption, const QString &startDir)> chooseFolder;
    std::function<bool(const QString &text)> askYesNo;

    QTabWidget *PageControl1 = nullptr;
    QListWidget *ListBox1 = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnCopy = nullptr;
    QPushButton *btnDelete = nullptr;
    QToolButton *BitBtn2 = nullptr;
    QToolButton *BitBtn3 = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QLineEdit *Edit3 = nullptr;
    QLineEdit *Edit4 = nullptr;
    QPushButton *Button2 = nullptr;
    QPushButton *Button8 = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QListWidget *ListView1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *btnAddDir = nullptr;
    QPushButton *btnDelDir = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    // Drag state of the profile list, read by its row painter.
    bool Dragging = false;
    int OldIndex = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void EnableProfileFields(bool on);
    void LoadProfileFields();
    void UpdateMoveButtons();
    void selectProfile(int row);
    TMameExe *selectedProfile();
    void editChanged(QString TMameExe::*field, const QString &text);
    void btnAddClick();
    void btnCopyClick();
    void btnDeleteClick();
    void moveSelected(int to);
    void Button2Click();
    void Button8Click();
    void ListBox1Click();
    void ListBox1MouseDown(const QPoint &pos);
    void ListBox1MouseMove(const QPoint &pos);
    void ListBox1MouseUp(const QPoint &pos);
    void ComboBox1Change();
    void ListView1Edited(QListWidgetItem *item);
    void Button1Click();
    void btnAddDirClick();
    void btnDelDirClick();
    QString absolute(const QString &path) const;

    QString m_programDir;
    std::vector<TMameExe> MameExeTemp;
    SettingCopies::Folders m_folders;
    bool Updating = false;
    bool m_fillingFolders = false;
    QString TempStr;
    QCursor Save_Cursor;
};
