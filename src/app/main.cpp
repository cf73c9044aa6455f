#include "Common/ProgramFolder.h"
#include "Common/TextFile.h"
#include "Unit1/Form1.h"

#include <QApplication>
#include <QFont>
#include <QMessageBox>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrelan"));
    // The Japanese faces the interface names, mapped to the fonts installed here.
    QFont::insertSubstitutions(QStringLiteral("メイリオ"), {QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAGothic")});
    QFont::insertSubstitutions(QStringLiteral("ＭＳ ゴシック"), {QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans Mono CJK JP")});
    QFont::insertSubstitutions(QStringLiteral("Tahoma"), {QStringLiteral("Noto Sans CJK JP")});
    app.setFont(QFont(QStringLiteral("メイリオ"), 9));

    TForm1 form(ProgramFolder::current());
    form.show();
    bool started = false;
    try {
        started = form.FormShow();
    } catch (const TextFile::ReadError &e) {
        QMessageBox::critical(&form, QStringLiteral("Kestrelan"), e.message());
    }
    if (!started)
        return 1;
    return app.exec();
}
