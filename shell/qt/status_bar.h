// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The status bar along the bottom of a main window: a black and a white line, light
// grey, and sunken panes, all measured in b (one border width, 1 pixel here). The
// message pane shows one line; the image program adds CAPS and NUM panes.

#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <QWidget>

#include "shell/qt/lock_keys.h"

namespace vk {

struct StatusBarLayout {
    // The message pane's width: `messageWidestChars` × the font's widest character
    // when that is set, else `messagePixels` − 16b.
    int messageWidestChars = 0;
    int messagePixels = 0;
    bool lockPanes = false; // CAPS and NUM, each 3 widest characters wide

    static StatusBarLayout Image() { return {21, 0, true}; }
    static StatusBarLayout Sound() { return {0, 404, false}; }
    static StatusBarLayout Disk() { return {0, 376, false}; }
};

// The widest character of the font's Latin-1 range, the characters a status text holds.
// (QFontMetrics::maxWidth counts every glyph of the face, and a face of our desktops has
// some twice as wide as any letter, which would double every pane.)
int WidestCharacter(const QFontMetrics& metrics);

class StatusBar : public QWidget {
    Q_OBJECT
public:
    explicit StatusBar(const StatusBarLayout& layout, QWidget* parent = nullptr);

    // Draws the text at once (a synchronous repaint, so it shows inside long loops);
    // the same text again draws nothing.
    void ShowStatus(const QString& text);
    const QString& text() const { return m_text; }

    // Reads the lock keys and redraws a pane whose state changed (image program).
    void UpdateLockIndicators();
    void setLockKeyReader(LockKeyReader reader) { m_readLock = std::move(reader); }
    bool capsShown() const { return m_capsShown; }
    bool numShown() const { return m_numShown; }

    // Geometry, in this widget's coordinates (top 0, bottom height()).
    int border() const { return m_b; }
    int barHeight() const { return m_height; }
    QRect messagePane() const; // x, top + 3b, w, ...: the pane's outer box
    QRect capsPane() const;
    QRect numPane() const;
    QRect textArea(const QRect& pane) const;    // where the pane's text is clipped
    int paints() const { return m_textPaints; } // how often a message text was drawn (tests)

    const QFont& statusFont() const { return m_font; }

    // The panes' natural width; the window may still be narrower, the panes are then
    // cut off at its right edge, so the bar never decides how small the window can be.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, m_height}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect pane(int x, int w) const;
    void paintPane(class QPainter& painter, const QRect& pane, const QString& text);
    void setLockShown(bool& shown, bool on, const QRect& pane);

    StatusBarLayout m_layout;
    QFont m_font;
    int m_b = 1;
    int m_height = 0;
    int m_messageWidth = 0;
    int m_indicatorWidth = 0;
    QString m_text = QStringLiteral("Ready");
    bool m_capsShown = false;
    bool m_numShown = false;
    LockKeyReader m_readLock = ReadLockKeyState;
    int m_textPaints = 0;
};

} // namespace vk
