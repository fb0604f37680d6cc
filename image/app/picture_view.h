// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The main window's client area: the shown picture at the scroll offsets, from the
// top-left corner, with the window's two scroll bars. Scrolling follows ScrollModel.

#include <QAbstractScrollArea>
#include <QImage>

#include <functional>

#include "image/app/display_colours.h"
#include "image/app/scroll_model.h"

namespace vk::image {

class PictureView : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit PictureView(QWidget* parent = nullptr);

    // What a paint shows: the picture's image (null: nothing) and its colour-table
    // size (for the palette-display warning). Asked at each paint, so the view
    // always paints the picture store's current state.
    struct Shown {
        const QImage* image = nullptr;
        int colourTableSize = 0;
    };
    void setPictureSource(std::function<Shown()> source);
    // Repaints the picture area (the window's invalidation).
    void invalidate();
    // A new original: offsets back to the top-left corner.
    void setPictureGeometry(std::int32_t lastX, std::int32_t lastY);

    // The status bar sits below the view but counts in the client height of page steps.
    void setStatusBarHeight(int height);
    void setDisplayDepth(DisplayDepth depth) { m_display = depth; }

    const ScrollModel& scrollModel() const { return m_model; }
    // Recomputes the scroll bars from the picture and the current size.
    void updateScrollBars();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void onAction(Qt::Orientation orientation, int action);
    ClientArea client() const;
    void syncBars();

    ScrollModel m_model;
    std::function<Shown()> m_source;
    int m_statusHeight = 0;
    bool m_syncing = false;
    DisplayDepth m_display;
};

} // namespace vk::image
