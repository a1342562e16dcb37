// The pop-up button painter: face, text, arrow, outline and separator.
#include <QPainter>

#include <gtest/gtest.h>

#include "bundlepictures.h"
#include "controlsfixture.h"
#include "drawqzpopup.h"

using namespace controlstest;

namespace {

// The fill the painter leaves wherever no text, arrow or line is drawn.
const QColor face(0xD6, 0xD6, 0xD6);
// The outline and separator colour, the same grey as the day-mode control background that
// ControlsTest sets.
const QColor edge(0xF2, 0xF2, 0xF2);

// A canvas of w x h drawing units with ratio times as many pixels on each side, so colourAt probes
// use the same coordinates at either scale.
QImage canvas(int w, int h, int ratio) {
    QImage image(w * ratio, h * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // Anything left from an earlier paint must disappear.
    image.fill(Qt::red);
    return image;
}

// Scans in device pixels and stops at the first match.
bool anyPixel(const QImage& image, const std::function<bool(QColor)>& test) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (test(image.pixelColor(x, y)))
                return true;
    return false;
}

QImage painted(const QString& text, int w, int h, int ratio) {
    QImage image = canvas(w, h, ratio);
    QPainter g(&image);
    drawQzPopup(text, g);
    return image;
}

TEST_F(ControlsTest, PopupCoversTheCanvasWithFaceOutlineSeparatorAndArrow) {
    for (int ratio : {1, 2}) {
        const QImage image = painted(QStringLiteral("Smith Wedding"), 230, 26, ratio);
        // No strongly red pixel may remain, so the painter must cover the whole red canvas.
        EXPECT_FALSE(anyPixel(image, [](QColor c) { return c.red() > 200 && c.green() < 50; })) << ratio;
        EXPECT_EQ(colourAt(image, 100, 3), face) << ratio;
        EXPECT_EQ(colourAt(image, 100, 0), edge) << ratio;
        EXPECT_EQ(colourAt(image, 205, 13), edge) << ratio;
        EXPECT_EQ(colourAt(image, 210, 4), face) << ratio;
        // The arrow's corner is at (213, 10), drawn 9 x 6 units at either scale.
        EXPECT_LT(qGray(colourAt(image, 217, 10.5).rgb()), 0x80) << ratio;
        EXPECT_EQ(colourAt(image, 217, 17), face) << ratio;
        EXPECT_EQ(colourAt(image, 223, 10.5), face) << ratio;
    }
}

TEST_F(ControlsTest, PopupTakesTheDoubleResolutionArrowAtHalfItsSize) {
    QImage arrow(18, 12, QImage::Format_ARGB32_Premultiplied);
    arrow.fill(Qt::blue);
    QImage image = canvas(230, 26, 2);
    QPainter g(&image);
    drawQzPopup(QString(), g, arrow, true);
    g.end();
    // The 18 x 12 arrow lands in a 9 x 6 unit box from (213, 10) to (222, 16). Probes just inside
    // its two corners are blue, and probes just past its right and bottom edges are face.
    EXPECT_EQ(colourAt(image, 213.2, 10.2), QColor(Qt::blue));
    EXPECT_EQ(colourAt(image, 221.7, 15.7), QColor(Qt::blue));
    EXPECT_EQ(colourAt(image, 222.2, 13), face);
    EXPECT_EQ(colourAt(image, 217, 16.2), face);
}

TEST_F(ControlsTest, PopupWithoutItsArrowStillDrawsOutlineAndSeparator) {
    QImage image = canvas(230, 26, 1);
    QPainter g(&image);
    // With no arrow picture and the last flag false, the arrow's place stays face, while the
    // separator at x 205 and the bottom edge are still drawn.
    drawQzPopup(QStringLiteral("Manage Email Templates..."), g, QImage(), false);
    g.end();
    EXPECT_EQ(colourAt(image, 217, 11), face);
    EXPECT_EQ(colourAt(image, 205, 13), edge);
    EXPECT_EQ(colourAt(image, 100, 25), edge);
}

TEST_F(ControlsTest, PopupShortensALongTextBeforeTheSeparator) {
    // Two hundred W characters are far wider than the 230-unit canvas, so the painter must shorten
    // the text to keep it clear of the separator.
    const QString longText(200, QLatin1Char('W'));
    const QImage image = painted(longText, 230, 26, 1);
    // Text ink stays left of x 205, on one line.
    for (int x = 206; x < 213; ++x)
        for (int y = 2; y < 24; ++y)
            EXPECT_EQ(image.pixelColor(x, y), face) << x << "," << y;
    for (int x = 10; x < 200; ++x)
        EXPECT_EQ(image.pixelColor(x, 3), face) << x;
}

} // namespace
