// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "sound/app/sound_canvas.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPolygon>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cstdlib>

#include "sound/sound_program.h"

namespace vk::sound {
namespace {

const QColor kLightGrey(192, 192, 192);
const QColor kDarkGrey(128, 128, 128);

// One pixel, as the platform's lines paint them.
void Dot(QPainter& p, int x, int y, const QColor& c) {
    p.fillRect(x, y, 1, 1, c);
}

// n / d rounded to the nearest integer, halves away from zero.
int RoundedDiv(int n, int d) {
    return n >= 0 ? (2 * n + d) / (2 * d) : -((-2 * n + d) / (2 * d));
}

// A line without its end point, stepped along its longer axis. Qt's own lines paint the
// end point too, which would leave a stray pixel after a sound's last frame.
void Line(QPainter& p, const TraceSegment& s, const QColor& c) {
    const int dx = s.x2 - s.x1;
    const int dy = s.y2 - s.y1;
    const int steps = std::max(std::abs(dx), std::abs(dy));
    QPolygon pixels(steps);
    for (int i = 0; i < steps; ++i) {
        pixels[i] = QPoint(s.x1 + RoundedDiv(dx * i, steps), s.y1 + RoundedDiv(dy * i, steps));
    }
    p.setPen(QPen(c, 0));
    p.drawPoints(pixels);
}

} // namespace

SoundCanvas::SoundCanvas(const SoundProgram& program, QWidget* parent)
    : QWidget(parent), m_program(program), m_scrollBar(new QScrollBar(Qt::Horizontal, this)) {
    setObjectName(QStringLiteral("soundCanvas"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    const int barExtent = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    m_scrollBar->setObjectName(QString::number(kScrollBarId));
    m_scrollBar->setGeometry(kScrollBarLeft, kScrollBarTop, kScrollBarWidth, barExtent);
    m_scrollBar->setRange(0, kScrollRange);
    m_scrollBar->setFocusPolicy(Qt::NoFocus);
    m_scrollBar->hide();
    setFixedSize(404, kScrollBarTop + barExtent + 4);
}

void SoundCanvas::syncScrollBar() {
    const WaveView& view = m_program.view();
    m_scrollBar->setVisible(view.scrollBarVisible);
    const QSignalBlocker block(m_scrollBar);
    m_scrollBar->setSliderPosition(ScrollBarPosition(view));
}

void SoundCanvas::applyScroll(const ScrollEffect& effect) {
    if (!effect.moved) {
        return;
    }
    const QRect area(QPoint(kTraceScrollArea.left, kTraceScrollArea.top),
                     QPoint(kTraceScrollArea.right - 1, kTraceScrollArea.bottom - 1));
    if (effect.repaintTrace) {
        update(area);
    } else if (effect.shiftPixels != 0) {
        scroll(effect.shiftPixels, 0, area);
    }
    if (effect.eraseStrip) {
        const auto& s = *effect.eraseStrip;
        update(QRect(QPoint(s.left, s.top), QPoint(s.right - 1, s.bottom - 1)).intersected(area));
    }
    syncScrollBar();
}

void SoundCanvas::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.fillRect(rect(), kLightGrey);
    paintWaveform(painter);
}

void SoundCanvas::paintWaveform(QPainter& p) const {
    // Sunk into the background: grey along the top and left, white along the bottom and right.
    for (int y = 2; y <= 201; ++y) {
        Dot(p, 2, y, kDarkGrey);
    }
    for (int x = 2; x <= 400; ++x) {
        Dot(p, x, 2, kDarkGrey);
    }
    for (int x = 2; x <= 401; ++x) {
        Dot(p, x, 201, Qt::white);
    }
    for (int y = 3; y <= 201; ++y) {
        Dot(p, 401, y, Qt::white);
    }

    const auto trace = WaveTrace(m_program.view(), m_program.store());
    if (trace.empty()) {
        return;
    }
    p.save();
    p.setClipRect(QRect(QPoint(3, 3), QPoint(399, 201)), Qt::IntersectClip);
    // The second channel in paler colours under the first, which stays on top.
    for (const TraceSegment& s : SecondChannelTrace(m_program.view(), m_program.store())) {
        Line(p, s, s.red ? QColor(255, 160, 160) : kDarkGrey);
    }
    for (const TraceSegment& s : trace) {
        Line(p, s, s.red ? QColor(255, 0, 0) : QColor(0, 0, 0));
    }
    p.restore();
}

} // namespace vk::sound
