// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "image/app/scroll_model.h"

#include <algorithm>

namespace vk::image {

// Keeps the scroll offsets and ranges in picture pixels and turns scroll requests into moves.
// setScrollBars() derives the ranges from the size given to setPicture() and the client area, so
// it has to run again after either changes. The four scroll and move methods then go through
// MoveTo(), which keeps the offset within 0 ... range.
void ScrollModel::setPicture(std::int32_t lastX, std::int32_t lastY) {
    // A negative size becomes 0, not the -1 that hasPicture() takes to mean no picture.
    m_lastX = std::max<std::int32_t>(lastX, 0);
    m_lastY = std::max<std::int32_t>(lastY, 0);
}

void ScrollModel::resetOffsets() {
    m_offsetX = 0;
    m_offsetY = 0;
}

void ScrollModel::setScrollBars(const ClientArea& client) {
    // A picture needs scrolling in a direction when it is wider (taller) than the
    // client area. The range runs to last - 1: at its end the last two columns
    // (rows) stand at the left (top) edge.
    const auto range = [](std::int32_t last, int extent) -> int {
        // A picture 360 wide has last 359: a client 300 wide gives range 358, one 360 wide gives
        // 0. The lower limit of 1 keeps a two-pixel picture from getting the 0 that means no
        // scrolling.
        return extent <= last ? static_cast<int>(std::max<std::int32_t>(last - 1, 1)) : 0;
    };
    if (!hasPicture()) {
        m_rangeX = m_rangeY = 0;
    } else {
        m_rangeX = range(m_lastX, client.width);
        m_rangeY = range(m_lastY, client.height - client.statusHeight);
    }
    if (m_rangeX == 0) {
        m_offsetX = 0;
    }
    if (m_rangeY == 0) {
        m_offsetY = 0;
    }
}

// The sign carries the direction: for a client 300 wide, LineBack gives 300 / -10 = -30 and
// PageForward 300.
int ScrollModel::Divisor(ScrollStep step) {
    switch (step) {
    case ScrollStep::LineBack:
        return -10;
    case ScrollStep::LineForward:
        return 10;
    case ScrollStep::PageBack:
        return -1;
    case ScrollStep::PageForward:
        return 1;
    }
    return 1;
}

int ScrollModel::MoveTo(int& offset, int wanted, int range) {
    const int moved = std::clamp(wanted, 0, range);
    // Old minus new: going from 20 to 50 gives -30, and a step against the end of the range gives
    // 0.
    const int delta = offset - moved;
    offset = moved;
    return delta;
}

int ScrollModel::scrollHorizontal(ScrollStep step, const ClientArea& client) {
    if (!hasPicture() || m_rangeX == 0) {
        return 0;
    }
    return MoveTo(m_offsetX, m_offsetX + client.width / Divisor(step), m_rangeX);
}

int ScrollModel::scrollVertical(ScrollStep step, const ClientArea& client) {
    if (!hasPicture() || m_rangeY == 0) {
        return 0;
    }
    return MoveTo(m_offsetY, m_offsetY + client.height / Divisor(step), m_rangeY);
}

int ScrollModel::moveHorizontalTo(int thumb) {
    if (!hasPicture() || m_rangeX == 0) {
        return 0;
    }
    return MoveTo(m_offsetX, thumb, m_rangeX);
}

int ScrollModel::moveVerticalTo(int thumb) {
    if (!hasPicture() || m_rangeY == 0) {
        return 0;
    }
    return MoveTo(m_offsetY, thumb, m_rangeY);
}

} // namespace vk::image
