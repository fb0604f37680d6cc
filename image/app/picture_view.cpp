// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "image/app/picture_view.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

namespace vk::image {
namespace {
// The window class's background brush: the stock light grey.
constexpr QColor kBackground(192, 192, 192);
} // namespace

PictureView::PictureView(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName("pictureView");
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);

    // Qt sends actionTriggered after it has set the slider position but before the bar's value
    // follows, so onAction can still put another position in its place.
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this,
            [this](int action) { onAction(Qt::Horizontal, action); });
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
            [this](int action) { onAction(Qt::Vertical, action); });
}

// An empty function is allowed: paintEvent then falls back to a default Shown and paints only the
// background.
void PictureView::setPictureSource(std::function<Shown()> source) {
    m_source = std::move(source);
    viewport()->update();
}

void PictureView::invalidate() {
    viewport()->update();
}

// The model must know the new picture and have its offsets reset before the bars are recomputed,
// otherwise syncBars would copy the scroll state of the old picture.
void PictureView::setPictureGeometry(std::int32_t lastX, std::int32_t lastY) {
    m_model.setPicture(lastX, lastY);
    m_model.resetOffsets();
    updateScrollBars();
}

void PictureView::setStatusBarHeight(int height) {
    m_statusHeight = height;
    updateScrollBars();
}

ClientArea PictureView::client() const {
    // The status bar lies outside this widget, so the picture's own area is the
    // whole viewport and the client height of page steps adds the bar back.
    const QSize area = viewport()->size();
    // A viewport of 400 by 300 above a status bar of 20 gives a client height of 320, with 20
    // handed on as the bar's share.
    return {area.width(), area.height() + m_statusHeight, m_statusHeight};
}

// The model works out the ranges first; syncBars only copies them to the Qt bars.
void PictureView::updateScrollBars() {
    m_model.setScrollBars(client());
    syncBars();
}

void PictureView::syncBars() {
    // Changing ranges and values can make Qt call scrollContentsBy. The flag holds back the
    // repaints asked for there, and the single update at the end stands for them.
    m_syncing = true;
    const ClientArea area = client();
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    h->setRange(0, m_model.horizontal().maximum);
    v->setRange(0, m_model.vertical().maximum);
    h->setPageStep(std::max(area.width, 1));
    v->setPageStep(std::max(area.height, 1));
    // A tenth of the client area is one line: 640 wide gives 64. Below 10 pixels the division
    // gives 0, so the step is held at 1. How far a click on the bar really scrolls is decided by
    // the model in onAction.
    h->setSingleStep(std::max(area.width / 10, 1));
    v->setSingleStep(std::max(area.height / 10, 1));
    // The values come after the ranges because Qt clamps a value to the range in force: an offset
    // of 500 set while the maximum was still 200 would end up as 200.
    h->setValue(m_model.horizontalOffset());
    v->setValue(m_model.verticalOffset());
    m_syncing = false;
    viewport()->update();
}

// Lets the model, not Qt, decide where a scroll action leads. The step goes to the model, its
// offset is written back as the slider position, and Qt then takes that position as the bar's
// value, which brings the repaint through scrollContentsBy.
void PictureView::onAction(Qt::Orientation orientation, int action) {
    const bool horizontal = orientation == Qt::Horizontal;
    QScrollBar* bar = horizontal ? horizontalScrollBar() : verticalScrollBar();
    const ClientArea area = client();
    const auto step = [&](ScrollStep s) {
        horizontal ? m_model.scrollHorizontal(s, area) : m_model.scrollVertical(s, area);
    };
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        step(ScrollStep::LineBack);
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        step(ScrollStep::LineForward);
        break;
    case QAbstractSlider::SliderPageStepSub:
        step(ScrollStep::PageBack);
        break;
    case QAbstractSlider::SliderPageStepAdd:
        step(ScrollStep::PageForward);
        break;
    case QAbstractSlider::SliderMove:
        // Here the position Qt has already set is the input. The model's offset is still read back
        // below, so the model has the last word on it.
        horizontal ? m_model.moveHorizontalTo(bar->sliderPosition()) : m_model.moveVerticalTo(bar->sliderPosition());
        break;
    default:
        return; // Home, End and the rest change nothing
    }
    // The bar applies this position instead of its own arithmetic.
    bar->setSliderPosition(horizontal ? m_model.horizontalOffset() : m_model.verticalOffset());
}

// The distances are not used: no pixels are shifted, the whole viewport is painted again at the
// model's offsets.
void PictureView::scrollContentsBy(int, int) {
    if (!m_syncing) {
        viewport()->update();
    }
}

void PictureView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // Ranges, page steps and line steps all depend on the client size, so they are worked out
    // again at each resize.
    updateScrollBars();
}

void PictureView::keyPressEvent(QKeyEvent* event) {
    // The arrow keys scroll by a line; every other key (page keys included) goes
    // on to the main window's lock-indicator handling and scrolls nothing.
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // The base class turns an arrow key into a single-step action on the matching bar, which
        // comes back through onAction like a click on the bar's arrow.
        QAbstractScrollArea::keyPressEvent(event);
        return;
    default:
        event->ignore();
    }
}

void PictureView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.setClipRect(event->rect());
    // The background is painted before the checks below, so it fills the view when there is no
    // picture and surrounds one smaller than the viewport.
    painter.fillRect(event->rect(), kBackground);
    const Shown shown = m_source ? m_source() : Shown{};
    if (shown.image == nullptr || !m_model.hasPicture()) {
        return;
    }
    // The offsets are negated to move the picture up and left: with a horizontal offset of 30, its
    // column 30 lands on the viewport's column 0.
    painter.drawImage(QPoint(-m_model.horizontalOffset(), -m_model.verticalOffset()), *shown.image);
    if (PaletteWarningNeeded(m_display, shown.colourTableSize)) {
        painter.setPen(Qt::black);
        // drawText takes the baseline of the text, not its top, so the ascent is added to keep the
        // line below the upper edge.
        painter.drawText(QPoint(0, painter.fontMetrics().ascent()), kPaletteWarningText);
    }
}

} // namespace vk::image
