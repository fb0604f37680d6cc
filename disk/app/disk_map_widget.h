// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The disk map: 48 rows of 60 cells, one per logical sector, coloured by the sector's state,
// with a legend below. A volume of more than 2880 sectors gives each cell a run of sectors,
// coloured by the state most of them have, and the legend says how many.

#include "disk/disk_layout.h"

#include <vector>

#include <QElapsedTimer>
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

    // Paints one sector's cell at once (not later in a paint event). Cells of many sectors are
    // painted at most every tenth of a second while sectors change, and by finishChanges().
    void repaintCell(int sector);
    void finishChanges();
    // Sectors a cell stands for: 1 up to 2880 sectors, else enough to fit the volume.
    std::int64_t sectorsPerCell() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The state most of a cell's sectors have (processed counts over free and used).
    std::uint8_t cellState(int cell) const;

    const DiskLayout& m_layout;
    QFont m_font;
    std::vector<int> m_pendingCells;
    QElapsedTimer m_sincePaint;
};

} // namespace vk::disk
