#pragma once
// The disk map: 48 rows of 60 cells, one per logical sector, coloured by the sector's state,
// with a legend below.

#include "disk/disk_layout.h"

#include <QFont>
#include <QWidget>

namespace vk::disk {

class DiskMapWidget : public QWidget {
    Q_OBJECT
public:
    DiskMapWidget(const DiskLayout& layout, const QFont& font, QWidget* parent = nullptr);

    // 376 pixels wide; the map and the legend line.
    QSize sizeHint() const override;
    // The pixels of a sector's cell, outline included.
    static QRect CellRect(int sector);
    static QColor CellColour(std::uint8_t state);

    // Paints one cell at once (not later in a paint event).
    void repaintCell(int sector);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const DiskLayout& m_layout;
    QFont m_font;
};

} // namespace vk::disk
