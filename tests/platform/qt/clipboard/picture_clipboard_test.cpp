// SPDX-FileCopyrightText: 2026 Veilkit developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The picture clipboard: what Copy puts there another program reads as an image,
// and what another program puts there comes back as a packed DIB.
#include "platform/qt/clipboard/dib_image.h"
#include "platform/qt/clipboard/picture_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QtTest>

using vk::ImageFromPackedDib;
using vk::PictureClipboard;

// Plays both programs of a clipboard exchange inside one process, with QClipboard standing for the
// other program and PictureClipboard for this one. The slots share the application's single
// clipboard, so each puts its own content there before it asks anything. Pictures cross as packed
// DIBs and are judged by size and single pixels once they are images again.
class PictureClipboardTest : public QObject {
    Q_OBJECT

private slots:
    void textIsNotAPicture() {
        QGuiApplication::clipboard()->setText("hello");
        QVERIFY(!PictureClipboard::offersPicture());
        QVERIFY(!PictureClipboard::takePicture().has_value());
    }

    void pictureFromAnotherProgramComesBackAsDib() {
        QImage image(3, 2, QImage::Format_RGB32);
        image.fill(qRgb(1, 2, 3));
        // The odd pixel sits in the top right corner, so rows stored upside down or mirrored would
        // move it, and its three unequal channels show up a swap of red and blue.
        image.setPixel(2, 0, qRgb(250, 128, 7));
        QGuiApplication::clipboard()->setImage(image);
        QVERIFY(PictureClipboard::offersPicture());
        const auto dib = PictureClipboard::takePicture();
        QVERIFY(dib.has_value());
        const QImage back = ImageFromPackedDib(*dib);
        QCOMPARE(back.size(), QSize(3, 2));
        QCOMPARE(back.pixel(2, 0), qRgb(250, 128, 7));
        QCOMPARE(back.pixel(0, 1), qRgb(1, 2, 3));
    }

    void copiedDibIsAnImageForOthers() {
        QImage image(2, 2, QImage::Format_RGB888);
        image.fill(qRgb(9, 99, 199));
        QVERIFY(PictureClipboard::putPicture(vk::PackedDibFromImage(image)));
        const QImage other = QGuiApplication::clipboard()->image();
        QCOMPARE(other.size(), QSize(2, 2));
        QCOMPARE(QColor(other.pixel(1, 1)), QColor(9, 99, 199));
        // Ten bytes are fewer than even the smallest DIB header.
        QVERIFY(!PictureClipboard::putPicture(std::vector<std::uint8_t>(10, 0)));
        QCOMPARE(QGuiApplication::clipboard()->image().size(), QSize(2, 2)); // a refused block leaves it
    }
};

QTEST_MAIN(PictureClipboardTest)
#include "picture_clipboard_test.moc"
