/*
 * Lets the user edit the selected game's Japanese title and kana, which are written straight into
 * the catalogue's records, and exports the title lists. The selection calls show(), and
 * gameLoaded() takes the field texts as undo's baseline; each edit updates the record, tells the
 * game list and sets m_edited. m_edited is cleared by a successful export and checked by
 * confirmClose(). The event filter adds title selection, the filling of a field left empty, and
 * Enter keys that move between the fields and down the list.
 */
#include "Unit1/TitleEditor.h"

#include "Common/Library.h"
#include "Common/Settings.h"
#include "Common/TitleEditing.h"
#include "Common/TitleList.h"
#include "Unit1/GameInfoView.h"
#include "Unit1/MainStatusBar.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

TitleEditor::TitleEditor(Library &library, Settings &settings, const Selection &selection, GameInfoView *info,
                         const TitleEditorWidgets &widgets, const QHash<QString, QAction *> &actions,
                         std::function<void()> rebuildList, QObject *parent)
    : QObject(parent), m_library(library), m_settings(settings), m_selection(selection), m_info(info),
      m_w(widgets), m_rebuildList(std::move(rebuildList))
{
    m_w.edtDescJ->setReadOnly(false);
    m_w.edtKana->setReadOnly(false);
    // Only the user's typing is an edit; the panel's own writes are not.
    connect(m_w.edtDescJ, &QLineEdit::textEdited, this, &TitleEditor::descJChanged);
    connect(m_w.edtKana, &QLineEdit::textEdited, this, &TitleEditor::kanaChanged);
    connect(m_w.Button1, &QPushButton::clicked, this, &TitleEditor::undo);
    connect(m_w.Button2, &QPushButton::clicked, this, &TitleEditor::copyKana);
    connect(m_w.Button3, &QPushButton::clicked, this, &TitleEditor::resetFamily);
    // The three fields get extra mouse, focus and key handling in eventFilter().
    for (QObject *o : {static_cast<QObject *>(m_w.Edit1), static_cast<QObject *>(m_w.edtDescJ),
                       static_cast<QObject *>(m_w.edtKana)})
        o->installEventFilter(this);

    auto bind = [&](const char *name, auto handler) {
        QAction *a = actions.value(QString::fromLatin1(name));
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, handler);
    };
    // The shortcut copies the kana only when the button is enabled, that is, while a game is
    // shown.
    bind("Action4", [this] {
        if (m_w.Button2->isEnabled())
            copyKana();
    });
    bind("actFWSaveMame32j", [this] { WriteTitleListUtf8(); });
    bind("actFSaveMame32j", [this] { WriteTitleListAnsi(); });
    bind("Action2", [this] { WriteEnglishList(); });
}

void TitleEditor::show(int record, Selection::Source source)
{
    // A game is shown only when a source is set and the record exists; the three buttons follow
    // that.
    const bool game = source != Selection::None && m_library.catalogue.hasRecord(record);
    for (QPushButton *b : {m_w.Button1, m_w.Button2, m_w.Button3})
        b->setEnabled(game);
    if (game)
        gameLoaded();
}

void TitleEditor::gameLoaded()
{
    // Undo's baseline is taken only when Edit1 has text; otherwise the earlier baseline stays.
    if (!m_w.Edit1->text().isEmpty()) {
        showUntranslated();
        m_oldDescJ = m_w.edtDescJ->text();
        m_oldKana = m_w.edtKana->text();
    }
    showLabel();
}

void TitleEditor::showLabel()
{
    // Label1 shows "*" while Edit1's text differs from the Japanese title.
    m_w.Label1->setText(m_w.Edit1->text() != m_w.edtDescJ->text() ? QStringLiteral("*") : QString());
}

void TitleEditor::showUntranslated()
{
    const int index = m_selection.record();
    if (!m_library.catalogue.hasRecord(index))
        return;
    m_w.StatusBar1->setPanelText(MainStatusBar::Untranslated, TitleEditing::untranslatedMark(m_library.catalogue[index]));
}

void TitleEditor::markEdited()
{
    m_edited = true;
    m_w.StatusBar1->setPanelText(MainStatusBar::Changed, QStringLiteral("変更あり"));
}

void TitleEditor::descJChanged()
{
    const int index = m_selection.record();
    // Without a text in Edit1 or a valid record, an edit is not written anywhere.
    if (m_w.Edit1->text().isEmpty() || !m_library.catalogue.hasRecord(index))
        return;
    m_library.catalogue[index].DescJ = m_w.edtDescJ->text();
    // The list is told the record's titles changed, and both list views repaint to show them.
    m_library.list.recordTitlesChanged(index);
    m_w.ListView1->viewport()->update();
    m_w.ListView2->viewport()->update();
    showUntranslated();
    markEdited();
    showLabel();
}

void TitleEditor::kanaChanged()
{
    const int index = m_selection.record();
    if (m_w.Edit1->text().isEmpty() || !m_library.catalogue.hasRecord(index))
        return;
    // A kana edit repaints only ListView2 and leaves Label1 as it is.
    m_library.catalogue[index].Kana = m_w.edtKana->text();
    m_library.list.recordTitlesChanged(index);
    markEdited();
    m_w.ListView2->viewport()->update();
    showUntranslated();
}

void TitleEditor::undo()
{
    // A field's change handler runs only when its text changes, so an undo
    // with nothing edited leaves the titles unmarked.
    if (m_w.edtDescJ->text() != m_oldDescJ) {
        // setText() does not emit textEdited, so the change handler is called here to write the
        // old text back into the record.
        m_w.edtDescJ->setText(m_oldDescJ);
        descJChanged();
    }
    if (m_w.edtKana->text() != m_oldKana) {
        m_w.edtKana->setText(m_oldKana);
        kanaChanged();
    }
}

void TitleEditor::copyKana()
{
    Catalogue &c = m_library.catalogue;
    const int current = m_selection.record();
    if (!c.hasRecord(current))
        return;
    // The master's kana is worked out before the question, which shows it to the user.
    const QString k = TitleEditing::masterKana(c, current);
    if (QMessageBox::question(m_w.Edit1->window(), QStringLiteral("Kestrelan"), TitleEditing::kanaQuestion(k),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes) {
        const int family = m_info->SubListID();
        TitleEditing::copyKanaToClones(c, family, k);
        for (int i = 0; i < c.size(); ++i) {
            // A clone of the family is any record whose MasterID is the family and which is not
            // itself a master.
            if (c[i].MasterID == family && !c[i].Master)
                m_library.list.recordTitlesChanged(i);
        }
    }
    // Whatever the answer, the information panel is reloaded and gameLoaded() takes a new undo
    // baseline.
    m_info->ShowGameInfo(current);
    gameLoaded();
}

void TitleEditor::resetFamily()
{
    Catalogue &c = m_library.catalogue;
    const int current = m_selection.record();
    if (!c.hasRecord(current))
        return;
    if (QMessageBox::question(m_w.Edit1->window(), QStringLiteral("Kestrelan"),
                              QStringLiteral("このセットファミリのゲーム名をリセットします。"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // The family's titles are reset, then the whole list is told its titles changed and rebuilt.
    TitleEditing::resetFamilyTitles(c, m_info->SubListID(), current);
    m_library.list.titlesChanged();
    m_rebuildList();
}

QString TitleEditor::saveFileName(const QString &title, const QString &name, const QString &filter)
{
    QFileDialog dialog(m_w.Edit1->window(), title);
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(filter);
    // The last folder is used only when it still exists as a directory.
    const QString last = QDir::fromNativeSeparators(m_settings.lastPath);
    if (!last.isEmpty() && QFileInfo(last).isDir())
        dialog.setDirectory(last);
    dialog.selectFile(name);
    // A cancelled dialog, or one with no file chosen, gives an empty path, which the callers treat
    // as no save.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

bool TitleEditor::writeFailed(const QString &path)
{
    // Restores the wait cursor set by the caller before the error box opens; returns false so
    // exportTitles() can pass it on.
    QApplication::restoreOverrideCursor();
    QMessageBox::critical(m_w.Edit1->window(), QStringLiteral("Kestrelan"),
                          QStringLiteral("「%1」に書き込めませんでした。").arg(QDir::toNativeSeparators(path)));
    return false;
}

bool TitleEditor::exportTitles(bool utf8, const QString &title)
{
    const QString path = saveFileName(
        title, QStringLiteral("mame32j.lst"),
        QStringLiteral("日本語ゲーム名ファイル(mame32j.lst, mame32jp.lst) (mame32j.lst mame32jp.lst)"));
    if (path.isEmpty())
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = utf8 ? TitleList::WriteTitleListUtf8(m_library.catalogue, path)
                         : TitleList::WriteTitleListAnsi(m_library.catalogue, path);
    if (!ok)
        return writeFailed(path);
    // A successful write clears the changed mark and m_edited, so confirmClose() no longer asks.
    m_w.StatusBar1->setPanelText(MainStatusBar::Changed, QString());
    m_edited = false;
    // Keeps the folder with a trailing separator, for example "/home/u/mame32j.lst" gives
    // "/home/u/" where the separator is "/".
    m_settings.lastPath = QDir::toNativeSeparators(QFileInfo(path).absolutePath()) + QDir::separator();
    QApplication::restoreOverrideCursor();
    return true;
}

bool TitleEditor::WriteTitleListUtf8()
{
    return exportTitles(true, QStringLiteral("mame32j.lst出力 (UTF-8)"));
}

bool TitleEditor::WriteTitleListAnsi()
{
    return exportTitles(false, QStringLiteral("mame32j.lst出力 (Shift_JIS)"));
}

void TitleEditor::WriteEnglishList()
{
    const QString path = saveFileName(QStringLiteral("mame.lst出力"), QStringLiteral("mame.lst"),
                                      QStringLiteral("英語ゲーム名ファイル(mame.lst) (mame.lst)"));
    if (path.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The English list does not touch m_edited or the changed mark.
    if (!TitleList::WriteEnglishList(m_library.catalogue, path)) {
        writeFailed(path);
        return;
    }
    QApplication::restoreOverrideCursor();
}

// True lets the window close: nothing edited, No, or a successful UTF-8 save after Yes; Cancel,
// closing the box, or a failed or cancelled save returns false.
bool TitleEditor::confirmClose()
{
    if (!m_edited)
        return true;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("確認"),
                    QStringLiteral("ゲーム名が編集されています。\r\n\r\n変更をmame32j.lstに保存しますか?      "),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, m_w.Edit1->window());
    box.setObjectName(QStringLiteral("closePrompt"));
    switch (box.exec()) {
    case QMessageBox::Yes:
        return WriteTitleListUtf8();
    case QMessageBox::No:
        return true;
    default:
        return false;
    }
}

bool TitleEditor::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type t = event->type();
    // A double click selects the whole of Edit1 and is consumed.
    if (watched == m_w.Edit1 && t == QEvent::MouseButtonDblClick) {
        m_w.Edit1->selectAll();
        return true;
    }
    if (watched == m_w.edtDescJ) {
        auto selectTitle = [this] {
            m_w.edtDescJ->setCursorPosition(0);
            // Selects from the start only as many characters as descJSelectionLength() gives for
            // the text.
            m_w.edtDescJ->setSelection(0, TitleEditing::descJSelectionLength(m_w.edtDescJ->text()));
        };
        if (t == QEvent::FocusIn) {
            // After the line edit's own selection on entry.
            QTimer::singleShot(0, m_w.edtDescJ, selectTitle);
        } else if (t == QEvent::MouseButtonDblClick) {
            selectTitle();
            return true;
        } else if (t == QEvent::FocusOut && m_w.edtDescJ->isEnabled() && m_w.edtDescJ->text().isEmpty()
                   && m_library.catalogue.hasRecord(m_selection.record())) {
            m_w.edtDescJ->setText(m_library.catalogue[m_selection.record()].DescE);
            descJChanged();
        }
    }
    if (watched == m_w.edtKana) {
        if (t == QEvent::MouseButtonDblClick) {
            m_w.edtKana->selectAll();
            return true;
        }
        // Leaving an empty kana field fills it with the English title in the same way.
        if (t == QEvent::FocusOut && m_w.edtKana->text().isEmpty()
            && m_library.catalogue.hasRecord(m_selection.record())) {
            m_w.edtKana->setText(m_library.catalogue[m_selection.record()].DescE);
            kanaChanged();
        }
        if (t == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(event);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                // Shift+Enter moves ListView1 to the next row and brings focus back to the kana
                // field with its text selected; on the last row nothing moves.
                if (k->modifiers() & Qt::ShiftModifier) {
                    QAbstractItemView *list = m_w.ListView1;
                    const int row = list->currentIndex().row();
                    const int rows = list->model()->rowCount();
                    if (row + 1 < rows) {
                        const QModelIndex next = list->model()->index(row + 1, 0);
                        list->setFocus();
                        list->selectionModel()->setCurrentIndex(
                            next, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                        list->scrollTo(next, QAbstractItemView::EnsureVisible);
                        m_w.edtKana->setFocus();
                        m_w.edtKana->selectAll();
                    }
                } else {
                    // A plain Enter moves from the kana field to the Japanese title; both Enter
                    // cases are consumed.
                    m_w.edtDescJ->setFocus();
                }
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
