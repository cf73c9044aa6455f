#pragma once

#include <QApplication>
#include <QPointer>

class QTranslator;
class TForm1;

// The application of the window program: errors that escape a handler end up
// in the main window's handler of unhandled errors instead of ending the program.
class KestrelanApplication : public QApplication {
public:
    using QApplication::QApplication;
    QPointer<TForm1> mainWindow;

    bool notify(QObject *receiver, QEvent *event) override;
    // Shows MESSAGE through the main window's handler (or a plain box without one).
    void report(const QString &message);

    // Qt's own texts (message box buttons, the standard dialogs, the edit
    // boxes' context menus) in Japanese, whatever the desktop's language:
    // the program's own texts are Japanese. False when Debian's
    // qt6-translations-l10n is not installed (nullptr); Qt's texts then stay English.
    static QTranslator *installQtTranslations(QCoreApplication *app);
};
