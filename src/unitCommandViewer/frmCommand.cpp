/*
 * Builds the command viewer window: a section chooser on top, a scroll box holding the rendered
 * picture, and four option boxes below. The move-list file is read either at once or on a worker
 * after the first paint. A game selected while that read runs is remembered and replayed when the
 * read ends. Choosing a game splits its entry into sections, fills the chooser with signals
 * blocked and draws the chosen section once; option toggles redraw it and keep the scroll
 * position. Settings carry the place, options and section index in and out, and an action's
 * caption follows the window's visibility.
 */
#include "unitCommandViewer/frmCommand.h"

#include "Unit1/WindowPlacement.h"

#include "Common/Settings.h"
#include "unitCommandViewer/CommandRenderer.h"
#include "unitCommandViewer/CommandViewerRules.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>
#include <QWheelEvent>


namespace {

QScreen *primary()
{
    return QGuiApplication::primaryScreen();
}

} // namespace

TfrmCommand::TfrmCommand(const QString &programDir, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_programDir(programDir)
{
    setObjectName(QStringLiteral("TfrmCommand"));
    setWindowTitle(QStringLiteral("コマンドビューア"));
    QFont ui(QStringLiteral("メイリオ"));
    ui.setPointSize(9);
    setFont(ui);
    setMaximumWidth(CommandViewerRules::kMaxWidth);
    // Opening beside the main window leaves the keyboard with the game list.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Closing the main window ends the program, whether or not the viewer shows.
    setAttribute(Qt::WA_QuitOnClose, false);

    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("Panel1"));
    top->setFixedHeight(42);
    auto *topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(6, 6, 6, 6);
    cmbCommandType = new QComboBox(top);
    cmbCommandType->setObjectName(QStringLiteral("cmbCommandType"));
    cmbCommandType->setEditable(false);
    cmbCommandType->setMaxVisibleItems(16);
    cmbCommandType->setEnabled(false);
    topLayout->addWidget(cmbCommandType);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setMinimumSize(320, 350);
    // The label keeps the picture's own size, so the scroll box scrolls it instead of stretching
    // it.
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The scroll box and its viewport share the picture's ground colour, so the area around a
    // small picture matches it.
    QPalette ground = ScrollBox1->palette();
    ground.setColor(QPalette::Window, QColor(CommandRenderer::groundColor()));
    ScrollBox1->setPalette(ground);
    ScrollBox1->setBackgroundRole(QPalette::Window);
    ScrollBox1->setAutoFillBackground(true);
    ScrollBox1->viewport()->setPalette(ground);
    ScrollBox1->viewport()->setAutoFillBackground(true);
    ScrollBox1->setFocusPolicy(Qt::StrongFocus);
    // Created without a parent; setWidget then gives the label to the scroll box.
    Image1 = new QLabel;
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->resize(0, 0);
    ScrollBox1->setWidget(Image1);
    Image1->move(0, 0);

    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("Panel2"));
    bottom->setFixedHeight(62);
    auto *grid = new QGridLayout(bottom);
    grid->setContentsMargins(8, 4, 8, 4);
    chkP2 = new QCheckBox(QStringLiteral("左右反転（2P用）"), bottom);
    chkP2->setObjectName(QStringLiteral("chkP2"));
    chkZentoHan = new QCheckBox(QStringLiteral("全角英数を半角に変換"), bottom);
    chkZentoHan->setObjectName(QStringLiteral("chkZentoHan"));
    chkAlwaysOnTop = new QCheckBox(QStringLiteral("常に手前に表示"), bottom);
    chkAlwaysOnTop->setObjectName(QStringLiteral("chkAlwaysOnTop"));
    chkAutoResize = new QCheckBox(QStringLiteral("自動リサイズ"), bottom);
    chkAutoResize->setObjectName(QStringLiteral("chkAutoResize"));
    grid->addWidget(chkP2, 0, 0);
    grid->addWidget(chkZentoHan, 0, 1);
    grid->addWidget(chkAlwaysOnTop, 1, 0);
    grid->addWidget(chkAutoResize, 1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top);
    layout->addWidget(ScrollBox1, 1);
    layout->addWidget(bottom);

    connect(cmbCommandType, qOverload<int>(&QComboBox::currentIndexChanged), this, &TfrmCommand::cmbCommandTypeChange);
    // Both option boxes redraw through redrawKeepingScroll, so toggling them leaves the vertical
    // scroll where it was.
    connect(chkP2, &QCheckBox::toggled, this, &TfrmCommand::redrawKeepingScroll);
    connect(chkZentoHan, &QCheckBox::toggled, this, &TfrmCommand::redrawKeepingScroll);
    connect(chkAlwaysOnTop, &QCheckBox::toggled, this, &TfrmCommand::chkAlwaysOnTopClick);
    // The wheel rule holds over the whole scroll box, its scroll bars included.
    ScrollBox1->viewport()->installEventFilter(this);
    ScrollBox1->verticalScrollBar()->installEventFilter(this);
    ScrollBox1->horizontalScrollBar()->installEventFilter(this);
    Image1->installEventFilter(this);

    // At the screen's right edge until the settings place it.
    setGeometry(screenRight() - 330, 30, 330, 781);
    // Decoded once for the life of the window.
    CommandRenderer::iconStrip();
}

TfrmCommand::~TfrmCommand() = default;

void TfrmCommand::LoadCommandDat(const QString &datDir)
{
    // Any read started by LoadCommandDatAfterFirstPaint is cancelled before the file is read here
    // on the calling thread.
    m_read.cancel();
    // When no file is found the view is emptied; after a successful load, what shows stays until
    // the next LoadCommand.
    if (!m_reader.LoadCommandDat(datDir, m_programDir))
        ShowEntry(QString());
}

void TfrmCommand::LoadCommandDatAfterFirstPaint(const QString &datDir, QWidget *painted)
{
    // The reader holds an empty, unloaded file until datRead adopts the result, and names left
    // pending by an earlier read are dropped.
    m_reader.adopt(CommandDat(), false);
    m_pendingZip.clear();
    m_pendingMaster.clear();
    const QString path = CommandDat::locate(datDir, m_programDir);
    m_read.startAfterFirstPaint(
        painted,
        [path] {
            // The worker uses only its own copy of the path and its own DatRead, never the window.
            DatRead read;
            read.loaded = !path.isEmpty() && read.dat.load(path);
            return read;
        },
        [this](DatRead read) { datRead(std::move(read)); });
}

void TfrmCommand::datRead(DatRead read)
{
    m_reader.adopt(std::move(read.dat), read.loaded);
    // The pending selection is replayed only after a successful read. Either way it is cleared
    // afterwards, so a later read does not replay it.
    if (!read.loaded)
        ShowEntry(QString());
    else if (!m_pendingZip.isEmpty())
        LoadCommand(m_pendingZip, m_pendingMaster);
    m_pendingZip.clear();
    m_pendingMaster.clear();
}

void TfrmCommand::LoadCommand(const QString &zipName, const QString &zipMaster)
{
    // While the read runs, the names are kept for datRead to replay; the reader is still asked,
    // with whatever file it holds now.
    if (m_read.busy()) {
        m_pendingZip = zipName;
        m_pendingMaster = zipMaster;
    }
    QString entry;
    switch (m_reader.LoadCommand(zipName, zipMaster, entry)) {
    case CommandReader::Step::Nothing:
        return;
    case CommandReader::Step::Clear:
        ShowEntry(QString());
        return;
    case CommandReader::Step::Show:
        ShowEntry(entry);
        return;
    }
}

void TfrmCommand::setPicture(const QImage &image)
{
    m_picture = image;
    // A null or empty image clears the label and shrinks it to 0 x 0, so no scroll range is left.
    if (image.isNull() || image.width() == 0 || image.height() == 0) {
        Image1->clear();
        Image1->resize(0, 0);
        return;
    }
    Image1->setPixmap(QPixmap::fromImage(image));
    Image1->resize(image.size());
}

void TfrmCommand::ShowEntry(const QString &text)
{
    // Signals stay blocked while the chooser is cleared, filled and set. cmbCommandTypeChange
    // therefore runs once, through the explicit call below, rather than for each change.
    const QSignalBlocker block(cmbCommandType);
    cmbCommandType->clear();
    cmbCommandType->setEnabled(false);
    m_commands.clear();
    if (text.isEmpty()) {
        setPicture(QImage());
        return;
    }
    const CommandDat::Sections sections = CommandDat::splitSections(text);
    m_commands = sections.texts;
    cmbCommandType->addItems(sections.titles);
    if (m_commands.isEmpty()) {
        setPicture(QImage());
        return;
    }
    cmbCommandType->setEnabled(true);
    // The reader picks the index, using the stored one when it applies.
    cmbCommandType->setCurrentIndex(m_reader.chooseSection(int(m_commands.size())));
    cmbCommandTypeChange();
}

void TfrmCommand::cmbCommandTypeChange()
{
    const int row = cmbCommandType->currentIndex();
    // The chooser can be empty or out of step with m_commands; then nothing is drawn and the
    // current picture stays.
    if (cmbCommandType->count() == 0 || row < 0 || row >= m_commands.size())
        return;
    CommandRenderer::Options o;
    o.mirror = chkP2->isChecked();
    o.zenToHan = chkZentoHan->isChecked();
    // A logical DPI of 0 or less falls back to 96, which is scale 1.
    o.dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    QImage bitmap;
    CommandRenderer::RenderCommandText(bitmap, m_commands[row], o);
    setPicture(bitmap);
    // partialUpdate is set only around a redraw from redrawKeepingScroll, so any other draw starts
    // at the top of the section.
    if (partialUpdate)
        partialUpdate = false;
    else
        ScrollBox1->verticalScrollBar()->setValue(0);
    if (chkAutoResize->isChecked())
        ResizeToPicture();
}

void TfrmCommand::redrawKeepingScroll()
{
    partialUpdate = true;
    cmbCommandTypeChange();
    // Nothing drawn (no section): the flag must not hold over to the next entry.
    partialUpdate = false;
}

void TfrmCommand::chkAlwaysOnTopClick(bool on)
{
    WindowPlacement::setStaysOnTop(this, on);
}

int TfrmCommand::screenRight() const
{
    QScreen *s = primary();
    return s ? s->geometry().x() + s->geometry().width() : 0;
}

void TfrmCommand::ResizeToPicture()
{
    // The rules work on the framed window, so the frame's extra width is added back to the new
    // client width.
    const int extra = frameGeometry().width() - width();
    const int oldLeft = frameGeometry().x();
    const int oldWidth = frameGeometry().width();
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ScrollBox1);
    resize(CommandViewerRules::resizeWidth(Image1->width(), scrollBar), height());
    const int left = CommandViewerRules::leftAfterResize(oldLeft, oldWidth, width() + extra, screenRight());
    if (left != oldLeft)
        move(left, pos().y());
    // WindowPlacement::keepInside runs last, after both the size and the place have changed.
    WindowPlacement::keepInside(this);
}

bool TfrmCommand::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ScrollBox1->viewport() || watched == Image1 || watched == ScrollBox1->verticalScrollBar()
        || watched == ScrollBox1->horizontalScrollBar()) {
        if (event->type() == QEvent::Wheel) {
            // Every wheel event moves exactly kWheelStep pixels whatever its size, and a positive
            // delta scrolls up. An event with no vertical part is passed on unhandled.
            const int delta = static_cast<QWheelEvent *>(event)->angleDelta().y();
            if (delta != 0) {
                QScrollBar *bar = ScrollBox1->verticalScrollBar();
                bar->setValue(bar->value() + (delta > 0 ? -CommandViewerRules::kWheelStep : CommandViewerRules::kWheelStep));
                // The event is consumed, so the scroll area's own wheel handling does not scroll a
                // second time.
                return true;
            }
        } else if (watched == Image1 && event->type() == QEvent::MouseButtonPress) {
            // A click on the picture gives the scroll box focus so the keyboard can scroll it; the
            // click itself is still passed on.
            ScrollBox1->setFocus(Qt::MouseFocusReason);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmCommand::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // visibilityChanged feeds the action caption that bindAction sets up.
    emit visibilityChanged(true);
}

void TfrmCommand::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    emit visibilityChanged(false);
}

void TfrmCommand::applySettings(const Settings &s, int mainWindowTop)
{
    QScreen *screen = primary();
    const int screenWidth = screenRight();
    // With no primary screen, both the screen width and the work-area bottom are 0.
    const int workBottom = screen ? screen->availableGeometry().y() + screen->availableGeometry().height() : 0;
    const QPoint at = CommandViewerRules::startPosition(CommandViewerRules::storedLeft(s, screenWidth), s.cvTop,
                                                        s.cvWidth, screenWidth, workBottom, mainWindowTop);
    // The default place (none stored) ends at the screen's right edge; the
    // frame around it is brought inside with the rest.
    WindowPlacement::place(this, QRect(at, QSize(s.cvWidth, s.cvHeight)));
    chkP2->setChecked(s.cvP2);
    chkZentoHan->setChecked(s.cvZenToHan);
    chkAlwaysOnTop->setChecked(s.cvAlwaysOnTop);
    // The window is created with the box clear: the flag follows the box even unchanged.
    chkAlwaysOnTopClick(s.cvAlwaysOnTop);
    chkAutoResize->setChecked(s.cvAutoResize);
    // The stored section index goes to setInitialIndex, to be applied when an entry first shows.
    setInitialIndex(s.cvIndex);
}

void TfrmCommand::gatherSettings(Settings &s) const
{
    s.cvVisible = isVisible();
    const QRect g = WindowPlacement::stored(this);
    s.cvTop = g.y();
    s.cvLeft = g.x();
    s.cvWidth = g.width();
    s.cvHeight = g.height();
    s.cvP2 = chkP2->isChecked();
    s.cvAutoResize = chkAutoResize->isChecked();
    s.cvZenToHan = chkZentoHan->isChecked();
    s.cvAlwaysOnTop = chkAlwaysOnTop->isChecked();
    // Closed before the file was in: the stored section stays for the next start.
    if (cmbCommandType->count() > 0)
        s.cvIndex = cmbCommandType->currentIndex();
    else
        s.cvIndex = m_read.busy() ? m_reader.initialIndex : -1;
}

void TfrmCommand::bindAction(QAction *actVCommand)
{
    // A null action is ignored.
    if (!actVCommand)
        return;
    actVCommand->setEnabled(true);
    actVCommand->setProperty("built", true);
    // The caption picks between two texts by whether the window is visible, and it is set at once
    // for the current state.
    auto caption = [actVCommand](bool visible) {
        actVCommand->setText(visible ? QStringLiteral("コマンドビューアを閉じる") : QStringLiteral("コマンドビューアを開く"));
    };
    caption(isVisible());
    connect(this, &TfrmCommand::visibilityChanged, actVCommand, caption);
    // Triggering the action toggles the window, and the caption then follows through
    // visibilityChanged.
    connect(actVCommand, &QAction::triggered, this, [this] { setVisible(!isVisible()); });
}
