// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "image/app/quantize/quantize_bar.h"

#include <QPainter>

namespace vk::image {

// Maps colour counts to pixels and paints them as coloured stretches of one strip. SetState()
// stores the bounds and asks for a repaint; paintEvent() draws later from the stored values, and
// draws nothing until a first state has arrived.
int BarX(int width, int value) {
    const long long product = static_cast<long long>(width) * value;
    // Adding 127 before dividing by 255 rounds to the nearest pixel: width 250 and value 128 give
    // 32000, and 32127 / 255 is 125.
    return static_cast<int>((product + 127) / 255);
}

QuantizeBar::QuantizeBar(QWidget* parent) : QWidget(parent) {
    setObjectName("static105");
    setMinimumHeight(12);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize QuantizeBar::sizeHint() const {
    return {250, 16};
}

void QuantizeBar::SetState(int lo, int hi, std::optional<int> q, int p) {
    m_lo = lo;
    m_hi = hi;
    m_q = q;
    m_p = p;
    m_drawn = true;
    update();
}

void QuantizeBar::paintEvent(QPaintEvent*) {
    if (!m_drawn) {
        return;
    }
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    const int w = width();
    const int h = height();
    if (m_lo != 0) {
        // A QRect built from two points includes both, hence the - 1: green stops just before
        // BarX(w, m_lo).
        painter.fillRect(QRect(QPoint(0, 0), QPoint(BarX(w, m_lo) - 1, h - 1)), QColor(0, 255, 0));
    }
    if (m_hi != 256) {
        painter.fillRect(QRect(QPoint(BarX(w, m_hi), 0), QPoint(BarX(w, m_p) - 1, h - 1)), QColor(255, 0, 0));
    }
    painter.fillRect(QRect(QPoint(BarX(w, m_p), 0), QPoint(w - 1, h - 1)), Qt::black);
    if (m_q) {
        painter.setPen(Qt::black);
        const int x = BarX(w, *m_q);
        // drawLine() includes its end point, so ending at h - 2 leaves the bottom row free.
        painter.drawLine(x, 0, x, h - 2);
    }
}

} // namespace vk::image
