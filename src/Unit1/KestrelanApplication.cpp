/*
 * Sends exceptions that escape event delivery to the main window's error handler, or to a plain
 * message box before that window is set, and installs Qt's Japanese catalogue when it loads.
 */
#include "Unit1/KestrelanApplication.h"

#include "Common/TextFile.h"
#include "Unit1/Form1.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

#include <exception>

bool KestrelanApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const TextFile::ReadError &e) {
        report(e.message());
    } catch (const std::exception &e) {
        report(QString::fromLocal8Bit(e.what()));
    }
    // A caught exception ends as false, so the event counts as unhandled and the program keeps
    // running.
    return false;
}

void KestrelanApplication::report(const QString &message)
{
    if (mainWindow)
        mainWindow->unhandledError(message);
    else
        QMessageBox::critical(nullptr, QStringLiteral("Kestrelan"), message);
}

QTranslator *KestrelanApplication::installQtTranslations(QCoreApplication *app)
{
    auto *qt = new QTranslator(app);
    // qt_ja gathers qtbase_ja and the other modules' catalogues.
    if (!qt->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qt"), QStringLiteral("_"),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // The translator that failed to load is dropped; the caller gets nullptr and Qt's texts
        // stay English.
        delete qt;
        return nullptr;
    }
    QCoreApplication::installTranslator(qt);
    return qt;
}
