#include "unitAbout/Form5.h"

#include "Common/Build.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

TForm5::TForm5(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm5"));
    setWindowTitle(QStringLiteral("このソフトについて"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    setFixedSize(400, 389);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    setFont(QFont(QStringLiteral("Tahoma")));

    auto label = [this](const char *name, const QString &text, const QFont &font) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setFont(font);
        l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        l->setWordWrap(true);
        l->setTextFormat(Qt::PlainText);
        l->installEventFilter(this);
        return l;
    };
    QFont nameFont(QStringLiteral("Tahoma"));
    nameFont.setPixelSize(37);
    nameFont.setBold(true);
    QFont buildFont(QStringLiteral("Segoe UI"));
    buildFont.setPixelSize(13);
    QFont creditFont(QStringLiteral("Segoe UI"));
    creditFont.setPixelSize(12);

    Label2 = label("Label2", QString::fromLatin1(programName()), nameFont);
    QPalette highlight = Label2->palette();
    highlight.setColor(QPalette::WindowText, palette().color(QPalette::Highlight));
    Label2->setPalette(highlight);
    Label1 = label("Label1", QStringLiteral("Build No. %1").arg(kBuildNumber), buildFont);
    Label4 = label("Label4", QStringLiteral("Kestrelan — MAME のための日本語フロントエンド\nMade by the Kestrelan developers"),
                   creditFont);
    Label7 = label("Label7",
                   QStringLiteral("This program uses:\n"
                                  "Qt 6 (LGPL 3), libzip (BSD 3-clause), PCRE2 (BSD),\n"
                                  "SDL2 (zlib licence), FFmpeg's libswscale (LGPL 2.1),\n"
                                  "zlib (zlib licence);\n"
                                  "fonts: Noto Sans CJK (OFL), IPAGothic (IPA).\n"
                                  "Thanks to their authors and contributors."),
                   creditFont);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 40, 24, 24);
    layout->setSpacing(12);
    layout->addWidget(Label2);
    layout->addWidget(Label1);
    layout->addSpacing(24);
    layout->addWidget(Label4);
    layout->addWidget(Label7);
    layout->addStretch(1);
}

QPoint TForm5::centredOver(const QRect &main, const QSize &own)
{
    // Integer division rounds towards zero, as the box's placement wants.
    return {main.left() + (main.width() - own.width()) / 2, main.top() + (main.height() - own.height()) / 2};
}

void TForm5::showEvent(QShowEvent *event)
{
    if (QWidget *main = parentWidget())
        move(centredOver(main->frameGeometry(), frameGeometry().size()));
    QDialog::showEvent(event);
}

void TForm5::mouseReleaseEvent(QMouseEvent *event)
{
    QDialog::mouseReleaseEvent(event);
    accept();
}

bool TForm5::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease && (watched == Label1 || watched == Label2 || watched == Label4 || watched == Label7)) {
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
