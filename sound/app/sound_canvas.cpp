#include "sound/app/sound_canvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QStyle>

#include "sound/sound_program.h"

namespace vk::sound {
namespace {

constexpr int kBorder = 1; // b, the unit of every status-bar measure
const QColor kLightGrey(192, 192, 192);
const QColor kDarkGrey(128, 128, 128);

// One pixel, as the platform's lines paint them.
void Dot(QPainter& p, int x, int y, const QColor& c) {
    p.fillRect(x, y, 1, 1, c);
}

} // namespace

SoundCanvas::SoundCanvas(const SoundProgram& program, QWidget* parent)
    : QWidget(parent), m_program(program), m_scrollBar(new QScrollBar(Qt::Horizontal, this)) {
    setObjectName(QStringLiteral("soundCanvas"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_statusFont = QFont(QStringLiteral("MS Sans Serif"));
    m_statusFont.setStyleHint(QFont::SansSerif);
    m_statusFont.setPointSize(8);
    m_statusFont.setWeight(QFont::Normal);
    const QFontMetrics metrics(m_statusFont);
    m_barHeight = metrics.height() + metrics.leading() + 7 * kBorder;

    const int barExtent = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    m_scrollBar->setObjectName(QString::number(kScrollBarId));
    m_scrollBar->setGeometry(kScrollBarLeft, kScrollBarTop, kScrollBarWidth, barExtent);
    m_scrollBar->setRange(0, kScrollRange);
    m_scrollBar->setFocusPolicy(Qt::NoFocus);
    m_scrollBar->hide();
    setFixedSize(404, kScrollBarTop + barExtent + 4 + m_barHeight);
}

QRect SoundCanvas::messagePane() const {
    const int top = height() - m_barHeight;
    return QRect(8 * kBorder, top, 404 - 16 * kBorder, m_barHeight);
}

QRect SoundCanvas::messageTextArea() const {
    const QRect pane = messagePane();
    const int top = pane.top();
    const int bottom = height();
    return QRect(QPoint(pane.left() + kBorder, top + 4 * kBorder),
                 QPoint(pane.left() + pane.width() - 1, bottom - 3 * kBorder - 1));
}

void SoundCanvas::showStatus(const QString& text) {
    if (text == m_statusText) {
        return;
    }
    m_statusText = text;
    // Drawn now, not at the next paint: long operations do not return to the loop.
    repaint(messageTextArea());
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
    paintStatusBar(painter);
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
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const TraceSegment& s : trace) {
        p.setPen(QPen(s.red ? QColor(255, 0, 0) : QColor(0, 0, 0), 0));
        // The end point belongs to the next segment, which starts there and is drawn after.
        p.drawLine(s.x1, s.y1, s.x2, s.y2);
    }
    p.restore();
}

void SoundCanvas::paintStatusBar(QPainter& p) const {
    const int b = kBorder;
    const int top = height() - m_barHeight;
    const int bottom = height();
    const int right = width();
    p.fillRect(0, top, right, m_barHeight, kLightGrey);
    p.fillRect(0, top, right, b, Qt::black);
    p.fillRect(0, top + b, right, b, Qt::white);
    const QRect pane = messagePane();
    const int x = pane.left();
    const int w = pane.width();
    p.fillRect(x, top + 3 * b, w, b, kDarkGrey);
    p.fillRect(x, top + 3 * b, b, bottom - 2 * b - (top + 3 * b), kDarkGrey);
    p.fillRect(x, bottom - 3 * b, w, b, Qt::white);
    p.fillRect(x + w, top + 3 * b, b, bottom - 2 * b - (top + 3 * b), Qt::white);

    const QRect text = messageTextArea();
    p.save();
    p.setClipRect(text, Qt::IntersectClip);
    p.fillRect(text, kLightGrey);
    p.setFont(m_statusFont);
    p.setPen(Qt::black);
    const QFontMetrics metrics(m_statusFont);
    p.drawText(x + 3 * b, top + 4 * b + metrics.ascent(), m_statusText);
    p.restore();
}

} // namespace vk::sound
