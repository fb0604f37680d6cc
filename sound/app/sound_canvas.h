#pragma once
// The main window's client area: the sunken waveform box with the trace, the
// scroll bar below it, and the status bar along the bottom.

#include <QFont>
#include <QString>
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
    // Draws the text in the message pane at once; an unchanged text is not drawn again.
    void showStatus(const QString& text);
    const QString& statusText() const { return m_statusText; }
    // Applies what a scroll request did to the view.
    void applyScroll(const ScrollEffect& effect);
    // Shows or hides the scroll bar and sets its position from the view.
    void syncScrollBar();

    int statusBarHeight() const { return m_barHeight; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintWaveform(class QPainter& painter) const;
    void paintStatusBar(class QPainter& painter) const;
    QRect messagePane() const;
    QRect messageTextArea() const;

    const SoundProgram& m_program;
    QScrollBar* m_scrollBar;
    QFont m_statusFont;
    int m_barHeight = 0;
    QString m_statusText = QStringLiteral("Ready");
};

} // namespace vk::sound
