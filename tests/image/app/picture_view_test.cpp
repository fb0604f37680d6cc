// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The picture in the client area: what the user sees after scrolling, dragging
// a scroll box, pressing the arrow keys and enlarging the window.
#include "image/app/picture_view.h"

#include <QScrollBar>
#include <QtTest>

using vk::image::PictureView;

namespace {

// Each pixel's colour tells where it came from: red = x, green = y.
QImage Gradient(int width, int height) {
    // The format has no alpha, so pixels read back compare directly with qRgb values. The colours
    // repeat after 256 columns or rows; the 200 by 150 picture used here stays below that, so each
    // of its pixels is unique.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, qRgb(x % 256, y % 256, 50));
        }
    }
    return image;
}

// Renders the viewport afresh, so x and y count from the corner of the client area, not of the
// picture.
QRgb ShownAt(PictureView& view, int x, int y) {
    return view.viewport()->grab().toImage().pixel(x, y);
}

} // namespace

// QtTest runs init() and cleanup() around each test function, so every test starts with a new,
// unscrolled view while the picture itself is shared.
class PictureViewTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_view = std::make_unique<PictureView>();
        m_view->resize(120, 100);
        m_view->setPictureSource([this] { return PictureView::Shown{&m_image, 0}; });
        // Passes the last column and row, not the size: 199 and 149 for the 200 by 150 picture.
        m_view->setPictureGeometry(m_image.width() - 1, m_image.height() - 1);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }
    void cleanup() { m_view.reset(); }

    void barsAppearForALargePictureAndStartAtTheCorner() {
        QVERIFY(m_view->horizontalScrollBar()->isVisible());
        QVERIFY(m_view->verticalScrollBar()->isVisible());
        // One less than the 199 given in init().
        QCOMPARE(m_view->horizontalScrollBar()->maximum(), 198);
        QCOMPARE(ShownAt(*m_view, 0, 0), qRgb(0, 0, 50));
    }

    void draggingAScrollBoxMovesThePicture() {
        QScrollBar* bar = m_view->horizontalScrollBar();
        // Qt emits sliderMoved only while the slider is down, so the press and release make this a
        // drag and not a plain change of value.
        bar->setSliderDown(true);
        bar->setSliderPosition(70); // a drag reports SliderMove
        bar->setSliderDown(false);
        QCOMPARE(m_view->scrollModel().horizontalOffset(), 70);
        QCOMPARE(ShownAt(*m_view, 0, 0), qRgb(70, 0, 50));
        QCOMPARE(ShownAt(*m_view, 5, 3), qRgb(75, 3, 50));
    }

    void arrowKeysStepATenthOfTheClientArea() {
        // Taken from the viewport, since the scroll bars use part of the 120 by 100 window; the
        // division drops any remainder.
        const int tenth = m_view->viewport()->width() / 10;
        QTest::keyClick(m_view.get(), Qt::Key_Right);
        QTest::keyClick(m_view.get(), Qt::Key_Right);
        QCOMPARE(m_view->scrollModel().horizontalOffset(), 2 * tenth);
        QTest::keyClick(m_view.get(), Qt::Key_Down);
        QCOMPARE(m_view->scrollModel().verticalOffset(), m_view->viewport()->height() / 10);
        // Two steps right and one left leave one tenth across, while the step down stays in
        // effect.
        QTest::keyClick(m_view.get(), Qt::Key_Left);
        QCOMPARE(ShownAt(*m_view, 0, 0), qRgb(tenth, m_view->viewport()->height() / 10, 50));
    }

    void pageStepsStopAtTheEndOfTheRange() {
        for (int i = 0; i < 10; ++i) {
            m_view->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        }
        QCOMPARE(m_view->scrollModel().horizontalOffset(), 198);
        QCOMPARE(ShownAt(*m_view, 0, 0), qRgb(198, 0, 50));
        // Even at the end of the range the last two columns, 198 and 199, remain in view.
        QCOMPARE(ShownAt(*m_view, 1, 0), qRgb(199, 0, 50));
    }

    void enlargingBeyondThePictureShowsItFromTheCornerWithoutBars() {
        // Scrolls away from the corner first; otherwise the corner check after enlarging would
        // pass even if the old offset were kept.
        m_view->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        m_view->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        m_view->resize(400, 300);
        // The new layout may arrive through the event loop, so this check is retried before the
        // others run once.
        QTRY_VERIFY(!m_view->horizontalScrollBar()->isVisible());
        QVERIFY(!m_view->verticalScrollBar()->isVisible());
        QCOMPARE(ShownAt(*m_view, 0, 0), qRgb(0, 0, 50));
        // The whole picture is painted, its last column and row included.
        QCOMPARE(ShownAt(*m_view, 199, 149), qRgb(199, 149, 50));
        // The first pixel beyond the picture in both directions shows the grey background.
        QCOMPARE(ShownAt(*m_view, 200, 150), qRgb(192, 192, 192));
    }

private:
    // Declared before m_view and so destroyed after it: the view's picture source hands out a
    // pointer to this image.
    QImage m_image = Gradient(200, 150);
    std::unique_ptr<PictureView> m_view;
};

QTEST_MAIN(PictureViewTest)
#include "picture_view_test.moc"
