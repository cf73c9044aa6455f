#pragma once

#include "Common/InfoPanel.h"

#include <QFont>
#include <QStatusBar>

#include <array>

// The main window's status bar: six panels drawn by the program (counts, the
// "changed" and "untranslated" marks, the English title, the status strip).
class MainStatusBar : public QStatusBar {
    Q_OBJECT

public:
    // The panels, left to right; the strip's hint belongs to the strip panel only.
    enum Panel { Count = 0, Changed = 1, Untranslated = 2, Title = 3, Strip = 4, Grip = 5 };

    explicit MainStatusBar(QWidget *parent = nullptr);

    void setPanelText(int panel, const QString &text);
    QString panelText(int panel) const { return m_texts[size_t(panel)]; }
    // The strip of DrawStatusStrip and its hint.
    void setStrip(const std::array<InfoPanel::StripIcon, 12> &icons, const QString &hint);
    QString stripHint() const { return m_hint; }
    const std::array<int, 6> &widths() const { return m_widths; }
    void setDrawingFont(const QFont &font);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    std::array<QString, 4> m_texts;
    std::array<int, 6> m_widths{100, 80, 80, 0, 322, 16};
    std::array<InfoPanel::StripIcon, 12> m_icons{};
    QString m_hint;
    QFont m_font;
};
