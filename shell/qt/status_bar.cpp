// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shell/qt/status_bar.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace vk {

namespace {

// Lays out and paints the status bar. The constructor works out the height and pane widths once
// from the font and the layout, and the geometry methods place every box from those numbers.
// ShowStatus and UpdateLockIndicators store a new state and then repaint a single text area.
// paintEvent recognises such a request by comparing rectangles and otherwise paints the whole bar,
// so the requested and the tested rectangle must come from the same pane and textArea methods.
const QColor kLightGrey(192, 192, 192);
const QColor kDarkGrey(128, 128, 128);

QFont StatusFont() {
    // 8 points in a sans-serif face; the desktop substitutes when the face is absent.
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    font.setWeight(QFont::Normal);
    font.setStyleHint(QFont::SansSerif, QFont::PreferDefault);
    font.setFixedPitch(false);
    return font;
}

} // namespace

int WidestCharacter(const QFontMetrics& metrics) {
    int widest = 0;
    for (char16_t c = 0x20; c <= 0xFF; ++c) {
        // Leaves out 0x7F to 0x9F, which are control characters and not part of any status text.
        if (c < 0x7F || c >= 0xA0) {
            widest = std::max(widest, metrics.horizontalAdvance(QChar(c)));
        }
    }
    return widest;
}

StatusBar::StatusBar(const StatusBarLayout& layout, QWidget* parent)
    : QWidget(parent), m_layout(layout), m_font(StatusFont()) {
    const QFontMetrics metrics(m_font);
    // The 7b are the rows outside the text: 4b above it (two lines, a gap, the pane's dark edge)
    // and 3b below (the white edge and a 2b margin). With a font height of 13, no leading and b =
    // 1 the bar is 20 high and the text gets rows 4 to 16.
    m_height = metrics.height() + metrics.leading() + 7 * m_b;
    const int widest = WidestCharacter(metrics);
    // With a widest character of 10 the image layout gives 21 × 10 = 210. The sound layout gives
    // 404 − 16 = 388, and sizeHint adds the 16 back as margins.
    m_messageWidth =
        m_layout.messageWidestChars > 0 ? m_layout.messageWidestChars * widest : m_layout.messagePixels - 16 * m_b;
    m_indicatorWidth = m_layout.lockPanes ? 3 * widest : 0;
    setFixedHeight(m_height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Qt no longer clears the background, so every paint must cover all the pixels it was asked
    // for.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize StatusBar::sizeHint() const {
    int width = 8 * m_b + m_messageWidth + 8 * m_b;
    if (m_layout.lockPanes) {
        // With a message width of 210 and indicators of 30, the panes start at 8, 227 and 266 with
        // gaps of 8 between them, and the hint is 26 + 210 + 60 + 8 = 304.
        width = 26 * m_b + m_messageWidth + 2 * m_indicatorWidth + 8 * m_b;
    }
    return {width, m_height};
}

QRect StatusBar::pane(int x, int w) const {
    // The sunken box from top + 3b to bottom − 2b, including its right edge line.
    const int top = 0;
    const int bottom = m_height;
    // A QRect built from two points includes both, hence the − 1. The box is w + b wide, and
    // textArea and paintPane subtract b to get w back.
    return QRect(QPoint(x, top + 3 * m_b), QPoint(x + w + m_b - 1, bottom - 2 * m_b - 1));
}

QRect StatusBar::messagePane() const {
    return pane(8 * m_b, m_messageWidth);
}
QRect StatusBar::capsPane() const {
    return pane(17 * m_b + m_messageWidth, m_indicatorWidth);
}
QRect StatusBar::numPane() const {
    return pane(26 * m_b + m_messageWidth + m_indicatorWidth, m_indicatorWidth);
}

QRect StatusBar::textArea(const QRect& paneBox) const {
    // [x + b, x + w) × [top + 4b, bottom − 3b)
    const int x = paneBox.left();
    const int w = paneBox.width() - m_b;
    return QRect(QPoint(x + m_b, 4 * m_b), QPoint(x + w - 1, m_height - 3 * m_b - 1));
}

void StatusBar::paintPane(QPainter& painter, const QRect& box, const QString& text) {
    const int x = box.left();
    const int w = box.width() - m_b;
    const int top = 0;
    const int bottom = m_height;
    const int b = m_b;
    // Sunken: dark grey along the top and left, white along the bottom and right.
    painter.fillRect(QRect(x, top + 3 * b, w, b), kDarkGrey);
    painter.fillRect(QRect(x, top + 3 * b, b, bottom - 2 * b - (top + 3 * b)), kDarkGrey);
    // Drawn after the dark left line, so the bottom left corner ends up white.
    painter.fillRect(QRect(x, bottom - 3 * b, w, b), Qt::white);
    painter.fillRect(QRect(x + w, top + 3 * b, b, bottom - 2 * b - (top + 3 * b)), Qt::white);
    const QRect area = textArea(box);
    painter.save();
    painter.setClipRect(area);
    // Also removes the previous text, since a repaint of the text area alone fills no other
    // background.
    painter.fillRect(area, kLightGrey); // opaque text
    painter.setFont(m_font);
    painter.setPen(Qt::black);
    const QFontMetrics metrics(m_font);
    // drawText takes the baseline, so the ascent is added to the top of the text area.
    painter.drawText(QPoint(x + 3 * b, top + 4 * b + metrics.ascent()), text);
    painter.restore();
}

void StatusBar::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const int R = width();
    const QRect message = messagePane();
    // ShowStatus and the lock panes redraw just one text area, with what is on display.
    if (event->rect() == textArea(message)) {
        ++m_textPaints;
        paintPane(painter, message, m_text);
        return;
    }
    if (m_layout.lockPanes && event->rect() == textArea(capsPane())) {
        paintPane(painter, capsPane(), m_capsShown ? QStringLiteral("CAPS") : QString());
        return;
    }
    if (m_layout.lockPanes && event->rect() == textArea(numPane())) {
        paintPane(painter, numPane(), m_numShown ? QStringLiteral("NUM") : QString());
        return;
    }
    painter.fillRect(rect(), kLightGrey);
    painter.fillRect(QRect(0, 0, R, m_b), Qt::black);
    painter.fillRect(QRect(0, m_b, R, m_b), Qt::white);
    ++m_textPaints;
    paintPane(painter, message, m_text);
    if (m_layout.lockPanes) {
        // A whole paint reads the lock states as the keyboard has them now.
        if (m_readLock) {
            m_capsShown = m_readLock(LockKey::CapsLock);
            m_numShown = m_readLock(LockKey::NumLock);
        }
        paintPane(painter, capsPane(), m_capsShown ? QStringLiteral("CAPS") : QString());
        paintPane(painter, numPane(), m_numShown ? QStringLiteral("NUM") : QString());
    }
}

void StatusBar::ShowStatus(const QString& text) {
    if (text == m_text) {
        return;
    }
    m_text = text;
    // A hidden bar only keeps the text; the whole paint when it is shown draws it.
    if (isVisible()) {
        repaint(textArea(messagePane()));
    }
}

void StatusBar::setLockShown(bool& shown, bool on, const QRect& paneBox) {
    if (shown == on) {
        return;
    }
    // Must be set before repaint, which runs paintEvent at once, and that reads the flag through
    // the member `shown` refers to.
    shown = on;
    if (m_height != 0 && isVisible()) {
        repaint(textArea(paneBox));
    }
}

void StatusBar::UpdateLockIndicators() {
    if (!m_layout.lockPanes || !m_readLock) {
        return;
    }
    setLockShown(m_capsShown, m_readLock(LockKey::CapsLock), capsPane());
    setLockShown(m_numShown, m_readLock(LockKey::NumLock), numPane());
}

} // namespace vk
