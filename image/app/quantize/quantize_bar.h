// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The quantize dialog's bar: counts 1 ... 256 along its width, green up to the
// count known to fit, red from the count known not to fit up to the original
// count, black beyond it, and a line at the count on trial.

#include <optional>

#include <QWidget>

namespace vk::image {

// Where a count lies across a bar `width` pixels wide (the rounding of MulDiv).
int BarX(int width, int value);

class QuantizeBar : public QWidget {
    Q_OBJECT
public:
    explicit QuantizeBar(QWidget* parent = nullptr);

    void SetState(int lo, int hi, std::optional<int> q, int p);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_lo = 0;
    int m_hi = 256;
    std::optional<int> m_q;
    int m_p = 256;
    bool m_drawn = false;
};

} // namespace vk::image
