// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Where the picture sits in the window: the two scroll offsets (pixels of the
// picture shown at the client area's top-left corner) and the scroll-bar ranges,
// by the image program's scrolling rules. No widgets here, so the rules can be
// tested without a window.

#include <cstdint>

namespace vk::image {

struct ClientArea {
    int width = 0;        // client width
    int height = 0;       // client height, status bar included
    int statusHeight = 0; // the status bar's strip at the bottom
};

// One direction's scroll bar: range 0 ... maximum, box at position.
struct ScrollBarState {
    int maximum = 0;
    int position = 0;
};

enum class ScrollStep { LineBack, LineForward, PageBack, PageForward };

class ScrollModel {
public:
    // lastX/lastY are the picture's width and height less one.
    void setPicture(std::int32_t lastX, std::int32_t lastY);
    // A new picture starts at its top-left corner.
    void resetOffsets();

    // Recomputes both ranges for the client area; a direction that needs no
    // scrolling gets range 0 and offset 0.
    void setScrollBars(const ClientArea& client);

    // Relative steps: a line is a tenth of the client extent, a page the whole of it.
    // Both give the number of pixels the view moved (old - new), for scrolling the window.
    int scrollHorizontal(ScrollStep step, const ClientArea& client);
    int scrollVertical(ScrollStep step, const ClientArea& client);
    int moveHorizontalTo(int thumb);
    int moveVerticalTo(int thumb);

    int horizontalOffset() const { return m_offsetX; }
    int verticalOffset() const { return m_offsetY; }
    ScrollBarState horizontal() const { return {m_rangeX, m_offsetX}; }
    ScrollBarState vertical() const { return {m_rangeY, m_offsetY}; }
    bool hasPicture() const { return m_lastX >= 0; }

private:
    static int Divisor(ScrollStep step);
    static int MoveTo(int& offset, int wanted, int range);

    std::int32_t m_lastX = -1;
    std::int32_t m_lastY = -1;
    int m_offsetX = 0;
    int m_offsetY = 0;
    int m_rangeX = 0;
    int m_rangeY = 0;
};

} // namespace vk::image
