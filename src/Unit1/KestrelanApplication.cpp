#include "Unit1/KestrelanApplication.h"

#include "Common/TextFile.h"
#include "Unit1/Form1.h"

#include <QMessageBox>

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
    return false;
}

void KestrelanApplication::report(const QString &message)
{
    if (mainWindow)
        mainWindow->unhandledError(message);
    else
        QMessageBox::critical(nullptr, QStringLiteral("Kestrelan"), message);
}
