/*
 * The settings dialog has a profile tab and a folder tab, each editing a working copy that
 * result() hands back for SettingCopies::apply. The profile tab edits a copy of the MAME profiles,
 * and the folder tab edits a copy of the folder settings. FormShow loads both copies from Settings
 * before a showing. ListBox1 row i mirrors MameExeTemp[i], so each add, copy, delete, move and
 * drop changes both in step. The Updating flag stops the field handlers from writing back while
 * the fields are filled in code, and m_fillingFolders does the same for ListView1's itemChanged.
 * Dragging and OldIndex, set from the viewport's mouse events, drive the drag reordering and the
 * delegate's colours.
 */
#include "unitSetting/frmSetting.h"

#include "Common/PictureKinds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace SettingCopies;

namespace {

// Returns the folder of a file with a trailing slash, so /apps/emu/run gives /apps/emu/. A
// relative name is resolved against the current directory first.
QString folderOf(const QString &file)
{
    return QFileInfo(file).absolutePath() + u'/';
}

// Rows of the profile list: the dragged row stands out while a drag is on.
class ProfileRowDelegate : public QStyledItemDelegate {
public:
    ProfileRowDelegate(TfrmSetting *dialog) : QStyledItemDelegate(dialog), m_dialog(dialog) {}

    // While a drag is on, the dragged row takes the highlight and every other row the Light
    // colour. Otherwise a selected row is highlighted only when the list has focus, and without
    // focus it gets the window colour.
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QPalette &pal = option.palette;
        const bool selected = option.state & QStyle::State_Selected;
        const bool focused = option.state & QStyle::State_HasFocus || (option.widget && option.widget->hasFocus());
        QColor back = pal.color(QPalette::Base);
        QColor text = pal.color(QPalette::Text);
        if (m_dialog->Dragging) {
            if (index.row() == m_dialog->OldIndex) {
                back = pal.color(QPalette::Highlight);
                text = pal.color(QPalette::HighlightedText);
            } else {
                back = pal.color(QPalette::Light);
                text = pal.color(QPalette::WindowText);
            }
        } else if (selected && focused) {
            back = pal.color(QPalette::Highlight);
            text = pal.color(QPalette::HighlightedText);
        } else if (selected) {
            back = pal.color(QPalette::Window);
            text = pal.color(QPalette::WindowText);
        }
        p->fillRect(option.rect, back);
        p->setPen(text);
        p->setFont(option.font);
        // A 2-pixel left inset.
        const QRect r = option.rect.adjusted(2, 0, 0, 0);
        // Plain text: a "&" in a title is shown as it is.
        p->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, index.data().toString());
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // 14 pixels, or the font's height where that is taller.
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), qMax(14, option.fontMetrics.height()));
    }

private:
    // Read only for Dragging and OldIndex. The dialog is also the delegate's parent.
    TfrmSetting *m_dialog;
};

// Puts an edit and its browse button on one row, with the edit taking the spare width.
QHBoxLayout *withButton(QLineEdit *edit, QPushButton *button)
{
    auto *row = new QHBoxLayout;
    row->addWidget(edit, 1);
    row->addWidget(button);
    return row;
}

} // namespace

TfrmSetting::TfrmSetting(const QString &programDir, QWidget *parent) : QDialog(parent), m_programDir(programDir)
{
    setObjectName(QStringLiteral("frmSetting"));
    setWindowTitle(QStringLiteral("設定"));
    setFont(QFont(QStringLiteral("メイリオ"), 9));

    // The file, folder and yes/no prompts go through these callables, so every path that asks the
    // user can be driven without a real modal box.
    chooseExecutable = [this](const QString &startDir) {
        return QFileDialog::getOpenFileName(this, QStringLiteral("MAME実行ファイルを選んで下さい"), startDir,
                                            QStringLiteral("MAME実行ファイル (*)"));
    };
    chooseFolder = [this](const QString &caption, const QString &startDir) {
        return QFileDialog::getExistingDirectory(this, caption, startDir);
    };
    askYesNo = [this](const QString &text) {
        return QMessageBox::question(this, QStringLiteral("Kestrelan"), text, QMessageBox::Yes | QMessageBox::No)
            == QMessageBox::Yes;
    };

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // Profiles.
    auto *page1 = new QWidget;
    ListBox1 = new QListWidget(page1);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    // Setting the dialog as parent ties the delegate's lifetime to the dialog.
    ListBox1->setItemDelegate(new ProfileRowDelegate(this));
    ListBox1->setUniformItemSizes(true);
    ListBox1->setMinimumSize(200, 200);
    // The viewport receives the list's mouse events, so the filter for drag reordering is
    // installed there.
    ListBox1->viewport()->installEventFilter(this);
    ListBox1->viewport()->setMouseTracking(true);
    btnAdd = new QPushButton(QStringLiteral("追加(&A)..."), page1);
    btnCopy = new QPushButton(QStringLiteral("複製(&D)"), page1);
    btnDelete = new QPushButton(QStringLiteral("削除(&R)"), page1);
    BitBtn2 = new QToolButton(page1);
    BitBtn2->setArrowType(Qt::UpArrow);
    BitBtn3 = new QToolButton(page1);
    BitBtn3->setArrowType(Qt::DownArrow);
    for (auto [w, name] : {std::pair<QWidget *, const char *>{btnAdd, "btnAdd"}, {btnCopy, "btnCopy"},
                           {btnDelete, "btnDelete"}, {BitBtn2, "BitBtn2"}, {BitBtn3, "BitBtn3"}})
        w->setObjectName(QString::fromLatin1(name));

    GroupBox1 = new QGroupBox(page1);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Edit1 = new QLineEdit;
    // Length caps: 64 characters for the title, 255 for the executable and the work folder, and
    // 1024 for the options.
    Edit1->setMaxLength(64);
    Edit2 = new QLineEdit;
    Edit2->setMaxLength(255);
    Edit3 = new QLineEdit;
    Edit3->setMaxLength(255);
    Edit4 = new QLineEdit;
    Edit4->setMaxLength(1024);
    Button2 = new QPushButton(QStringLiteral("..."));
    Button8 = new QPushButton(QStringLiteral("..."));
    for (QPushButton *b : {Button2, Button8})
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
    CheckBox1 = new QCheckBox(QStringLiteral("オプション有効"));
    for (auto [w, name] : {std::pair<QWidget *, const char *>{Edit1, "Edit1"}, {Edit2, "Edit2"}, {Edit3, "Edit3"},
                           {Edit4, "Edit4"}, {Button2, "Button2"}, {Button8, "Button8"}, {CheckBox1, "CheckBox1"}})
        w->setObjectName(QString::fromLatin1(name));
    auto *form = new QFormLayout(GroupBox1);
    form->addRow(QStringLiteral("プロファイル名:"), Edit1);
    form->addRow(QStringLiteral("本体ファイル:"), withButton(Edit2, Button2));
    form->addRow(QStringLiteral("作業フォルダ:"), withButton(Edit3, Button8));
    form->addRow(QStringLiteral("オプション:"), Edit4);
    form->addRow(QString(), CheckBox1);
    Edit2->setMinimumWidth(300);

    auto *listButtons = new QHBoxLayout;
    listButtons->addWidget(btnAdd);
    listButtons->addWidget(btnCopy);
    listButtons->addWidget(btnDelete);
    listButtons->addStretch();
    listButtons->addWidget(BitBtn2);
    listButtons->addWidget(BitBtn3);
    auto *left = new QVBoxLayout;
    left->addWidget(ListBox1, 1);
    left->addLayout(listButtons);
    auto *p1 = new QHBoxLayout(page1);
    p1->addLayout(left);
    p1->addWidget(GroupBox1, 1, Qt::AlignTop);
    PageControl1->addTab(page1, QStringLiteral("MAME実行ファイル"));

    // Folders.
    auto *page2 = new QWidget;
    auto *group2 = new QGroupBox(QStringLiteral("ディレクトリ設定"), page2);
    ComboBox1 = new QComboBox(group2);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // One drop-down entry per folder kind, so the combo index is the kind number that
    // SettingCopies uses.
    for (int k = 0; k < kKinds; ++k)
        ComboBox1->addItem(kindCaption(k));
    ComboBox1->setMaxVisibleItems(10);
    ListView1 = new QListWidget(group2);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                               | QAbstractItemView::SelectedClicked);
    Button1 = new QPushButton(QStringLiteral("参照(&B)..."), group2);
    btnAddDir = new QPushButton(QStringLiteral("追加(&A)..."), group2);
    btnDelDir = new QPushButton(QStringLiteral("削除(&R)"), group2);
    for (auto [w, name] : {std::pair<QWidget *, const char *>{Button1, "Button1"}, {btnAddDir, "btnAddDir"},
                           {btnDelDir, "btnDelDir"}})
        w->setObjectName(QString::fromLatin1(name));
    auto *dirButtons = new QVBoxLayout;
    dirButtons->addWidget(Button1);
    dirButtons->addWidget(btnAddDir);
    dirButtons->addWidget(btnDelDir);
    dirButtons->addStretch();
    auto *dirRow = new QHBoxLayout;
    dirRow->addWidget(ListView1, 1);
    dirRow->addLayout(dirButtons);
    auto *g2 = new QVBoxLayout(group2);
    g2->addWidget(ComboBox1);
    g2->addLayout(dirRow, 1);
    auto *p2 = new QVBoxLayout(page2);
    p2->addWidget(group2);
    PageControl1->addTab(page2, QStringLiteral("ディレクトリ"));

    auto *buttons = new QDialogButtonBox(this);
    btnOK = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btnCancel = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnOK->setDefault(true);
    auto *main = new QVBoxLayout(this);
    main->addWidget(PageControl1);
    main->addWidget(buttons);
    // A fixed border: the dialog keeps the size its contents give.
    main->setSizeConstraint(QLayout::SetFixedSize);
    // The fixed-size hint keeps the border from offering a resize.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmSetting::btnAddClick);
    connect(btnCopy, &QPushButton::clicked, this, &TfrmSetting::btnCopyClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmSetting::btnDeleteClick);
    // The arrows move by one row; moveSelected rejects moves past either end.
    connect(BitBtn2, &QToolButton::clicked, this, [this] { moveSelected(ListBox1->currentRow() - 1); });
    connect(BitBtn3, &QToolButton::clicked, this, [this] { moveSelected(ListBox1->currentRow() + 1); });
    connect(Button2, &QPushButton::clicked, this, &TfrmSetting::Button2Click);
    connect(Button8, &QPushButton::clicked, this, &TfrmSetting::Button8Click);
    // The title edit also renames the list row at once, but not while LoadProfileFields fills the
    // fields.
    connect(Edit1, &QLineEdit::textChanged, this, [this](const QString &t) {
        editChanged(&TMameExe::Title, t);
        if (!Updating && ListBox1->currentItem())
            ListBox1->currentItem()->setText(t);
    });
    connect(Edit2, &QLineEdit::textChanged, this, [this](const QString &t) { editChanged(&TMameExe::ExePath, t); });
    connect(Edit3, &QLineEdit::textChanged, this, [this](const QString &t) { editChanged(&TMameExe::WorkDir, t); });
    connect(Edit4, &QLineEdit::textChanged, this, [this](const QString &t) { editChanged(&TMameExe::Option, t); });
    // Skipped while the fields are filled in code, so loading a profile never writes its own tick
    // back.
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) {
        if (TMameExe *p = selectedProfile(); p && !Updating)
            p->OptEnbld = on;
    });
    // Row changes made by the user reload the fields through ListBox1Click.
    connect(ListBox1, &QListWidget::currentRowChanged, this, &TfrmSetting::ListBox1Click);
    connect(ComboBox1, qOverload<int>(&QComboBox::currentIndexChanged), this, &TfrmSetting::ComboBox1Change);
    connect(ListView1, &QListWidget::itemChanged, this, &TfrmSetting::ListView1Edited);
    connect(Button1, &QPushButton::clicked, this, &TfrmSetting::Button1Click);
    connect(btnAddDir, &QPushButton::clicked, this, &TfrmSetting::btnAddDirClick);
    connect(btnDelDir, &QPushButton::clicked, this, &TfrmSetting::btnDelDirClick);
}

void TfrmSetting::FormShow(const Settings &settings, int page)
{
    // Clears any drag left over from the last showing.
    Dragging = false;
    MameExeTemp = settings.profiles;
    {
        // Blocked so that filling the list does not run ListBox1Click against a half-built list.
        const QSignalBlocker block(ListBox1);
        ListBox1->clear();
        for (const TMameExe &p : MameExeTemp)
            ListBox1->addItem(p.Title);
    }
    EnableProfileFields(!MameExeTemp.empty());
    // Nothing of the last showing stays in the fields when no profile is current.
    Updating = true;
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4})
        e->clear();
    CheckBox1->setChecked(false);
    Updating = false;
    // An out-of-range profileNo leaves no row current and the fields empty.
    if (settings.profileNo >= 0 && settings.profileNo < static_cast<int>(MameExeTemp.size()))
        selectProfile(settings.profileNo);
    UpdateMoveButtons();
    m_folders = Folders::from(settings);
    // setCurrentIndex(0) emits nothing when 0 is already current, so in that case the folder list
    // is refilled directly.
    if (ComboBox1->currentIndex() == 0)
        ComboBox1Change();
    else
        ComboBox1->setCurrentIndex(0);
    PageControl1->setCurrentIndex(page);
}

Result TfrmSetting::result() const
{
    // selectedRow is -1 when no row is current.
    return {MameExeTemp, ListBox1->currentRow(), m_folders};
}

void TfrmSetting::EnableProfileFields(bool on)
{
    GroupBox1->setEnabled(on);
    for (QWidget *w : std::initializer_list<QWidget *>{btnDelete, btnCopy, CheckBox1, BitBtn2, BitBtn3})
        w->setEnabled(on);
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4}) {
        QPalette pal = e->palette();
        // Disabled edits take the button colour as their background.
        pal.setColor(QPalette::Base, palette().color(on ? QPalette::Base : QPalette::Button));
        e->setPalette(pal);
    }
    // Clearing under Updating keeps the handlers from writing blanks into a profile.
    if (!on) {
        Updating = true;
        for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4})
            e->clear();
        CheckBox1->setChecked(false);
        Updating = false;
    }
}

TMameExe *TfrmSetting::selectedProfile()
{
    const int row = ListBox1->currentRow();
    // Null when no row is current or the row has no profile behind it.
    return row >= 0 && row < static_cast<int>(MameExeTemp.size()) ? &MameExeTemp[static_cast<size_t>(row)] : nullptr;
}

void TfrmSetting::LoadProfileFields()
{
    const TMameExe *p = selectedProfile();
    if (!p)
        return;
    // Updating stops the textChanged and toggled handlers from writing these values back into the
    // profile and renaming the row.
    Updating = true;
    Edit1->setText(p->Title);
    Edit2->setText(p->ExePath);
    Edit3->setText(p->WorkDir);
    Edit4->setText(p->Option);
    CheckBox1->setChecked(p->OptEnbld);
    Updating = false;
}

void TfrmSetting::UpdateMoveButtons()
{
    const MoveButtons b = moveButtons(ListBox1->count(), ListBox1->currentRow());
    BitBtn2->setEnabled(b.up);
    BitBtn3->setEnabled(b.down);
}

void TfrmSetting::selectProfile(int row)
{
    {
        // Blocked so that ListBox1Click does not run; the fields are loaded just below instead.
        // Callers refresh the arrows themselves.
        const QSignalBlocker block(ListBox1);
        ListBox1->setCurrentRow(row);
    }
    LoadProfileFields();
}

// One handler serves the four text fields, chosen by member pointer; Edit2, for example, writes
// ExePath.
void TfrmSetting::editChanged(QString TMameExe::*field, const QString &text)
{
    if (Updating)
        return;
    if (TMameExe *p = selectedProfile())
        p->*field = text;
}

void TfrmSetting::ListBox1Click()
{
    // A press has already loaded the fields, and they are not reloaded while a drag is on.
    if (!Dragging)
        LoadProfileFields();
    UpdateMoveButtons();
}

void TfrmSetting::btnAddClick()
{
    // An empty name means the user cancelled, and nothing is added.
    const QString file = chooseExecutable(QString());
    if (file.isEmpty())
        return;
    TMameExe p;
    // A new profile is named mame_NN, works in the executable's folder and has its options
    // enabled.
    p.Title = newProfileTitle(MameExeTemp);
    p.ExePath = file;
    p.WorkDir = folderOf(file);
    p.OptEnbld = true;
    MameExeTemp.push_back(p);
    ListBox1->addItem(p.Title);
    // The first profile re-enables the fields that an empty list had greyed out.
    if (MameExeTemp.size() == 1)
        EnableProfileFields(true);
    // The new profile is selected with its fields loaded, and the title gets focus for renaming.
    selectProfile(ListBox1->count() - 1);
    UpdateMoveButtons();
    Edit1->setFocus();
}

void TfrmSetting::btnCopyClick()
{
    const TMameExe *from = selectedProfile();
    if (!from)
        return;
    TMameExe p = *from;
    // Named from the title field, which mirrors the selected profile's title, so copying X gives
    // "Xのコピー" or the first free "Xのコピー_NN".
    p.Title = copyProfileTitle(MameExeTemp, Edit1->text());
    // The copy goes right under its source, so copying row 2 inserts at row 3.
    const int row = ListBox1->currentRow() + 1;
    MameExeTemp.insert(MameExeTemp.begin() + row, p);
    ListBox1->insertItem(row, p.Title);
    selectProfile(row);
    UpdateMoveButtons();
    Edit1->setFocus();
}

void TfrmSetting::btnDeleteClick()
{
    const int row = ListBox1->currentRow();
    if (row < 0)
        return;
    if (!askYesNo(QStringLiteral("「") + Edit1->text() + QStringLiteral("」を削除しますか?   ")))
        return;
    // Removed from both the copy and the list in step. Signals are blocked so the brief state with
    // no current row loads nothing.
    MameExeTemp.erase(MameExeTemp.begin() + row);
    {
        const QSignalBlocker block(ListBox1);
        delete ListBox1->takeItem(row);
        ListBox1->setCurrentRow(-1);
    }
    // The selection returns to the first profile, not to the deleted one's neighbour. With no
    // profile left, the fields are greyed out and cleared.
    if (!MameExeTemp.empty()) {
        selectProfile(0);
        Edit1->setFocus();
    } else {
        EnableProfileFields(false);
    }
    UpdateMoveButtons();
}

void TfrmSetting::moveSelected(int to)
{
    const int from = ListBox1->currentRow();
    // A refused move still refreshes the arrows.
    if (from < 0 || to < 0 || to >= ListBox1->count() || to == from) {
        UpdateMoveButtons();
        return;
    }
    moveProfile(MameExeTemp, from, to);
    {
        const QSignalBlocker block(ListBox1);
        // takeItem and insertItem mirror moveProfile's rotation, so row i stays on profile i.
        ListBox1->insertItem(to, ListBox1->takeItem(from));
        ListBox1->setCurrentRow(to);
    }
    UpdateMoveButtons();
}

bool TfrmSetting::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ListBox1->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
                ListBox1MouseDown(static_cast<QMouseEvent *>(event)->position().toPoint());
            break;
        case QEvent::MouseMove:
            ListBox1MouseMove(static_cast<QMouseEvent *>(event)->position().toPoint());
            break;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
                ListBox1MouseUp(static_cast<QMouseEvent *>(event)->position().toPoint());
            break;
        default:
            break;
        }
    }
    // Events are only watched, never consumed, so the list still handles its own selection and
    // scrolling.
    return QDialog::eventFilter(watched, event);
}

void TfrmSetting::ListBox1MouseDown(const QPoint &pos)
{
    QListWidgetItem *item = ListBox1->itemAt(pos);
    // A press below the last row starts no drag.
    if (!item)
        return;
    const int row = ListBox1->row(item);
    // The press selects the row and loads its fields before the drag begins.
    selectProfile(row);
    // The cursor is saved to be restored on release. The forbidden cursor shows that dropping here
    // would do nothing.
    Save_Cursor = ListBox1->viewport()->cursor();
    ListBox1->viewport()->setCursor(Qt::ForbiddenCursor);
    TempStr = item->text();
    OldIndex = row;
    Dragging = true;
    // Repaints so the delegate shows the drag colours.
    ListBox1->viewport()->update();
}

void TfrmSetting::ListBox1MouseMove(const QPoint &pos)
{
    if (!Dragging)
        return;
    QListWidgetItem *item = ListBox1->itemAt(pos);
    // The move cursor shows only over another row; over the dragged row or empty space a drop
    // would do nothing.
    const bool elsewhere = item && ListBox1->row(item) != OldIndex;
    ListBox1->viewport()->setCursor(elsewhere ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
}

void TfrmSetting::ListBox1MouseUp(const QPoint &pos)
{
    if (!Dragging)
        return;
    QListWidgetItem *item = ListBox1->itemAt(pos);
    const int to = item ? ListBox1->row(item) : -1;
    // Dropping on another row moves the profile there, so dragging row 0 of A B C onto row 2 gives
    // B C A. Releasing on the same row or on empty space only ends the drag.
    if (to >= 0 && to != OldIndex) {
        moveProfile(MameExeTemp, OldIndex, to);
        // The fields still show the same profile, now at its new row, so no reload is needed.
        const QSignalBlocker block(ListBox1);
        ListBox1->insertItem(to, ListBox1->takeItem(OldIndex));
        ListBox1->setCurrentRow(to);
    }
    // Restores the cursor saved at the press, whether or not anything moved.
    ListBox1->viewport()->setCursor(Save_Cursor);
    Dragging = false;
    ListBox1->viewport()->update();
    UpdateMoveButtons();
}

void TfrmSetting::Button2Click()
{
    // A relative executable path is resolved against the program folder, and the browser starts in
    // its folder only when that file exists.
    const QFileInfo current(absolute(Edit2->text()));
    const QString file = chooseExecutable(current.isFile() ? current.absolutePath() : QString());
    if (file.isEmpty())
        return;
    Edit2->setText(file);
    // Picking an executable also resets the work folder to the executable's folder.
    Edit3->setText(folderOf(file));
}

void TfrmSetting::Button8Click()
{
    // The folder browser starts at the text as typed. An empty pick keeps the old value.
    const QString folder = chooseFolder(QStringLiteral("作業フォルダを選択"), Edit3->text());
    if (!folder.isEmpty())
        Edit3->setText(folder);
}

QString TfrmSetting::absolute(const QString &path) const
{
    // An empty path stays empty instead of becoming the program folder. Absolute paths come back
    // unchanged, and relative ones are joined to m_programDir.
    return path.isEmpty() ? QString() : QDir(m_programDir).absoluteFilePath(path);
}

void TfrmSetting::ComboBox1Change()
{
    const int kind = ComboBox1->currentIndex();
    // Filling the list under m_fillingFolders keeps ListView1Edited from treating each new item as
    // an edit.
    m_fillingFolders = true;
    ListView1->clear();
    // Only ROM and Software, kinds 0 and 1, take added or removed entries.
    btnAddDir->setEnabled(isListKind(kind));
    btnDelDir->setEnabled(isListKind(kind));
    for (const QString &f : folders(m_folders, kind)) {
        auto *item = new QListWidgetItem(f, ListView1);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    // The first entry is made current so that Browse has an item to work on.
    if (ListView1->count() > 0)
        ListView1->setCurrentRow(0);
    m_fillingFolders = false;
}

void TfrmSetting::ListView1Edited(QListWidgetItem *item)
{
    // Skips changes made by code, including the restoring setText below.
    if (m_fillingFolders)
        return;
    const int kind = ComboBox1->currentIndex();
    const int row = ListView1->row(item);
    const QString text = item->text();
    bool keep = true;
    // A picture folder may be only its archive (flyers.zip beside where flyers/ would be).
    const bool pictures = kind == 6 || kind >= kFirstPictureKind;
    // Kind 6 is the snapshot folder, so it and the picture kinds are checked with
    // PictureKinds::present; every other kind must be an existing directory.
    const bool found = pictures ? PictureKinds::present(QDir::cleanPath(absolute(text))) : QFileInfo(absolute(text)).isDir();
    if (!found)
        keep = askYesNo(QStringLiteral("ディレクトリがありません。続けますか?   "));
    m_fillingFolders = true;
    // A refused or emptied edit puts back the stored value; value(row) gives an empty string past
    // the end of the list.
    if (!keep || text.isEmpty())
        item->setText(folders(m_folders, kind).value(row));
    else
        setFolder(m_folders, kind, row, text);
    m_fillingFolders = false;
}

void TfrmSetting::Button1Click()
{
    QListWidgetItem *item = ListView1->currentItem();
    if (!item)
        return;
    const int kind = ComboBox1->currentIndex();
    const QString current = absolute(item->text());
    // The browser starts in the entry's folder if that exists, and otherwise in the program
    // folder.
    const QString start = QFileInfo(current).isDir() ? current : m_programDir;
    const QString folder = chooseFolder(QStringLiteral("フォルダを選択 (") + kindCaption(kind) + u')', start);
    if (folder.isEmpty())
        return;
    m_fillingFolders = true;
    // Set under m_fillingFolders so that ListView1Edited does not ask again about a folder the
    // user has just picked.
    item->setText(folder);
    m_fillingFolders = false;
    setFolder(m_folders, kind, ListView1->row(item), folder);
}

void TfrmSetting::btnAddDirClick()
{
    const int kind = ComboBox1->currentIndex();
    if (!isListKind(kind))
        return;
    // Changes the process's current directory to the program folder, and that change stays in
    // effect after the dialog.
    QDir::setCurrent(m_programDir);
    const QString folder = chooseFolder(kind == 0 ? QStringLiteral("追加するROMフォルダを選択")
                                                  : QStringLiteral("追加するSoftwareフォルダを選択"),
                                        m_programDir);
    if (folder.isEmpty())
        return;
    // Stored first, and the item is then added under m_fillingFolders so the add is not treated as
    // an edit.
    appendFolder(m_folders, kind, folder);
    m_fillingFolders = true;
    auto *item = new QListWidgetItem(folder, ListView1);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    m_fillingFolders = false;
    // Making the new entry current lets Browse or Delete act on it at once.
    ListView1->setCurrentItem(item);
}

void TfrmSetting::btnDelDirClick()
{
    const int kind = ComboBox1->currentIndex();
    QListWidgetItem *item = ListView1->currentItem();
    if (!isListKind(kind) || !item)
        return;
    if (!askYesNo(QStringLiteral("以下のディレクトリ設定を削除しますか?   \r\n\r\n") + item->text()
                  + QStringLiteral("  ")))
        return;
    // After the removal, the list is refilled from m_folders and its first entry made current.
    removeFolder(m_folders, kind, ListView1->row(item));
    ComboBox1Change();
}
