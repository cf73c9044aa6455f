/*
 * Shows a bar, hidden at first, when the game list's catalogue does not match the current
 * profile's MAME. check asks MameOrigin::plan what to compare. When MAME itself must be asked,
 * m_query runs in the background and its answer goes through MameOrigin::finish; otherwise the
 * plan is decided at once. decided sets the label, shows or hides the bar, and emits notice and
 * then checked. The later button records the put-off and clears the notice.
 */
#include "Unit1/MameOriginBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

MameOriginBar::MameOriginBar(const QString &programDir, QWidget *parent)
    : QFrame(parent), m_programDir(programDir)
{
    setObjectName(QStringLiteral("MameOriginBar"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xff, 0xf4, 0xc8));
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 3, 4, 3);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("lblMameOrigin"));
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_import = new QPushButton(QStringLiteral("ゲームリスト更新"), this);
    m_import->setObjectName(QStringLiteral("btnMameOriginImport"));
    m_later = new QPushButton(QStringLiteral("後で"), this);
    m_later->setObjectName(QStringLiteral("btnMameOriginLater"));
    for (QPushButton *b : {m_import, m_later}) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::TabFocus); // the list keeps the keyboard
    }
    row->addWidget(m_label, 1);
    row->addWidget(m_import);
    row->addWidget(m_later);
    hide();
    connect(m_import, &QPushButton::clicked, this, &MameOriginBar::importRequested);
    connect(m_later, &QPushButton::clicked, this, &MameOriginBar::later);
    // A failed query passes nullopt to finish. The handler has this as its context, so it goes
    // away with the bar.
    connect(&m_query, &MameVersionQuery::answered, this, [this](bool ok, const QString &version) {
        decided(MameOrigin::finish(m_check, ok ? std::optional<QString>(version) : std::nullopt));
    });
}

void MameOriginBar::check(const QString &exePath, const QString &catalogueVersion)
{
    m_query.cancel();
    m_check = MameOrigin::plan(m_programDir, exePath, catalogueVersion);
    // timeoutMs is read at each start, so a change to it applies from the next check on.
    if (m_check.askMame)
        m_query.start(m_check.stamp.path, timeoutMs);
    else
        decided(m_check);
}

void MameOriginBar::decided(const MameOrigin::Check &check)
{
    m_check = check;
    // A check that was put off says nothing. The same status is what notice emits below.
    QString status = check.putOff ? QString() : MameOrigin::statusText(check);
    // A catalogue made before its MAME was recorded is said once, not at every change of profile.
    if (check.verdict == MameOrigin::Verdict::Unknown) {
        if (m_unknownSaid)
            status.clear();
        // The flag is set at the first Unknown verdict, so every later Unknown during this bar's
        // life yields an empty status.
        m_unknownSaid = true;
    }
    if (MameOrigin::offersImport(check)) {
        // For a stale catalogue, catalogueBuild fills %1 and mameBuild fills %2. Other verdicts
        // that offer the import show the status text as it is.
        m_label->setText(check.verdict == MameOrigin::Verdict::Stale
                             ? QStringLiteral("ゲームリストは MAME %1 のものです。現在のプロファイルの MAME は %2 です。")
                                   .arg(check.catalogueBuild, check.mameBuild)
                             : status);
        show();
    } else {
        hide();
    }
    emit notice(status);
    emit checked();
}

void MameOriginBar::later()
{
    MameOrigin::putOff(m_programDir, m_check.stamp);
    // m_check is marked as put off to match what was recorded. The empty notice clears the status
    // bar's text.
    m_check.putOff = true;
    hide();
    emit notice(QString());
}
