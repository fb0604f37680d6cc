// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The main window's drawing area above the status bar: the sunken waveform box with
// the trace, and the scroll bar below it.

#include <QWidget>

#include "sound/wave_view.h"

class QScrollBar;

namespace vk::sound {

class SoundProgram;

class SoundCanvas : public QWidget {
    Q_OBJECT
public:
    SoundCanvas(const SoundProgram& program, QWidget* parent = nullptr);

    QScrollBar* scrollBar() const { return m_scrollBar; }
    // Applies what a scroll request did to the view.
    void applyScroll(const ScrollEffect& effect);
    // Shows or hides the scroll bar and sets its position from the view.
    void syncScrollBar();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintWaveform(class QPainter& painter) const;

    const SoundProgram& m_program;
    QScrollBar* m_scrollBar;
};

} // namespace vk::sound
