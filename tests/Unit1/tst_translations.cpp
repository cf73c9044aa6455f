/*
 * Checks that installing Qt's translations through KestrelanApplication turns Qt's own built-in
 * texts Japanese. It compares a message box built before the install with one built after, then
 * reads the entries of a line edit's standard context menu.
 */
#include "Unit1/KestrelanApplication.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

#include <memory>

class TestTranslations : public QObject {
    Q_OBJECT

private slots:
    // Qt's own texts are Japanese like the program's: the buttons of a
    // message box and the context menu of an edit box.
    void qtsOwnTextsAreJapanese()
    {
        // A box made before the install still shows "&Yes", so the Japanese texts checked later
        // can only come from the translator.
        QMessageBox before(QMessageBox::Question, "Kestrelan", "?", QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(before.button(QMessageBox::Yes)->text(), QString("&Yes"));
        // The unique_ptr owns the translator; a null one fails with the package hint.
        std::unique_ptr<QTranslator> qt(KestrelanApplication::installQtTranslations(qApp));
        QVERIFY2(qt, "Qt's Japanese translations (qt6-translations-l10n) are not installed");
        QMessageBox box(QMessageBox::Question, "Kestrelan", "?", QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // The check uses startsWith, so a mnemonic after the word does not fail it.
        QVERIFY2(box.button(QMessageBox::Yes)->text().startsWith(QStringLiteral("はい")),
                 qPrintable(box.button(QMessageBox::Yes)->text()));
        QVERIFY(box.button(QMessageBox::No)->text().startsWith(QStringLiteral("いいえ")));
        QVERIFY(box.button(QMessageBox::Cancel)->text().startsWith(QStringLiteral("キャンセル")));
        QLineEdit edit;
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList lines;
        for (QAction *a : menu->actions())
            lines << a->text().section(u'\t', 0, 0); // the shortcut follows a tab
        QVERIFY2(lines.contains(QStringLiteral("元に戻す(&U)")), qPrintable(lines.join('|')));
        // Uninstalls the translator before it is deleted.
        QCoreApplication::removeTranslator(qt.get());
    }
};

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
