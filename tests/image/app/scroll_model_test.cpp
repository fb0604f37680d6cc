// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Where the picture sits in the window as it is scrolled and resized.
#include "image/app/scroll_model.h"

#include <gtest/gtest.h>

namespace {

using vk::image::ClientArea;
using vk::image::ScrollModel;
using vk::image::ScrollStep;

// A 300 x 200 picture in a 100 x 120 client area whose status bar is 20 high.
constexpr ClientArea kSmall{100, 120, 20};

ScrollModel Scrolled() {
    ScrollModel model;
    model.setPicture(299, 199);
    model.setScrollBars(kSmall);
    return model;
}

TEST(ScrollModel, RangesCoverThePictureLessOnePixel) {
    const ScrollModel model = Scrolled();
    EXPECT_EQ(model.horizontal().maximum, 298);
    EXPECT_EQ(model.vertical().maximum, 198);

    ScrollModel none;
    none.setScrollBars(kSmall);
    EXPECT_EQ(none.horizontal().maximum, 0);
    EXPECT_EQ(none.vertical().maximum, 0);
}

TEST(ScrollModel, StepsAreFractionsOfTheClientAreaWithinTheRange) {
    struct Case {
        ScrollStep step;
        int startX, expectedX, expectedDelta;
    };
    for (const Case c : {Case{ScrollStep::LineForward, 0, 10, -10}, Case{ScrollStep::LineBack, 5, 0, 5},
                         Case{ScrollStep::PageForward, 250, 298, -48}, Case{ScrollStep::PageBack, 150, 50, 100},
                         Case{ScrollStep::LineBack, 0, 0, 0}}) {
        ScrollModel model = Scrolled();
        model.moveHorizontalTo(c.startX);
        EXPECT_EQ(model.scrollHorizontal(c.step, kSmall), c.expectedDelta);
        EXPECT_EQ(model.horizontalOffset(), c.expectedX);
    }
    // Vertical steps count the status bar in the client height: a page is 120.
    ScrollModel model = Scrolled();
    EXPECT_EQ(model.scrollVertical(ScrollStep::PageForward, kSmall), -120);
    EXPECT_EQ(model.scrollVertical(ScrollStep::LineForward, kSmall), -12);
    EXPECT_EQ(model.verticalOffset(), 132);
}

TEST(ScrollModel, DraggingAScrollBoxMovesThePictureThere) {
    ScrollModel model = Scrolled();
    EXPECT_EQ(model.moveHorizontalTo(123), -123);
    EXPECT_EQ(model.moveVerticalTo(77), -77);
    EXPECT_EQ(model.horizontal().position, 123);
    EXPECT_EQ(model.vertical().position, 77);
    model.moveVerticalTo(5000);
    EXPECT_EQ(model.verticalOffset(), 198);
}

TEST(ScrollModel, EnlargingBeyondThePictureRemovesTheBarsAndShowsTheTopLeftCorner) {
    ScrollModel model = Scrolled();
    model.moveHorizontalTo(100);
    model.moveVerticalTo(100);
    // Wide enough, but not tall enough once the status bar is taken off.
    model.setScrollBars({300, 210, 20});
    EXPECT_EQ(model.horizontal().maximum, 0);
    EXPECT_EQ(model.horizontalOffset(), 0);
    EXPECT_EQ(model.vertical().maximum, 198);
    EXPECT_EQ(model.verticalOffset(), 100);
    model.setScrollBars({800, 600, 20});
    EXPECT_EQ(model.vertical().maximum, 0);
    EXPECT_EQ(model.verticalOffset(), 0);
    EXPECT_EQ(model.scrollVertical(ScrollStep::PageForward, {800, 600, 20}), 0);
}

} // namespace
