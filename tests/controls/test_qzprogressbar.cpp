// The progress bar: the track's place, the fill's share, and the bars that have nothing to show.
#include <gtest/gtest.h>

#include "controlsfixture.h"
#include "qzprogressbar.h"

using namespace controlstest;

namespace {

// The host's fill, the empty track and the fill colour; every pixel these tests read back is
// expected to be one of the three.
const QColor window(0xEA, 0xEA, 0xEA);
const QColor track(0xF2, 0xF2, 0xF2);
const QColor brand(0xFF, 0xCC, 0x00);

class QzProgressBarTest : public ControlsTest {
protected:
    // The host paints its own background in `window`, so any part of the bar the bar leaves
    // unpainted reads back as that colour; the bar keeps its default size until each test resizes
    // it.
    QzProgressBarTest() {
        host.resize(240, 40);
        QPalette colours = host.palette();
        colours.setColor(QPalette::Window, window);
        host.setPalette(colours);
        host.setAutoFillBackground(true);
        bar = new QzProgressBar(&host);
        bar->move(20, 10);
        host.show();
    }

    // Grabs the host only over the bar's geometry, so the coordinates below are the bar's own and
    // include whatever of the host shows through.
    QImage shown() { return grabbed(&host, bar->geometry()); }

    QWidget host;
    QzProgressBar* bar = nullptr;
};

TEST_F(QzProgressBarTest, TheTrackIsCentredWithTheSparePixelBelow) {
    struct Case {
        int height;
        int top;
    };
    // The track is 8 rows high: at height 8 it fills the bar from row 0, at 10 it starts at row 1,
    // and at 14 at row 3.
    for (const Case& c : {Case{8, 0}, Case{10, 1}, Case{14, 3}}) {
        bar->resize(200, c.height);
        bar->setValue(0);
        const QImage image = shown();
        EXPECT_EQ(colourAt(image, 100, c.top), track) << c.height;
        EXPECT_EQ(colourAt(image, 100, c.top + 7), track) << c.height;
        // The row above is checked only when there is one, and the row below only when the track
        // stops short of the bar's bottom.
        if (c.top > 0) {
            EXPECT_EQ(colourAt(image, 100, c.top - 1), window) << c.height;
        }
        if (c.top + 8 < c.height) {
            EXPECT_EQ(colourAt(image, 100, c.top + 8), window) << c.height;
        }
    }
}

TEST_F(QzProgressBarTest, TheFillCoversValueOverMaximumOfTheTrack) {
    bar->resize(200, 8);
    struct Case {
        int maximum;
        int value;
        qreal x;
        QColor expected;
    };
    // On the 200-wide bar, 50 of 100 puts the fill's end near x 100, so 95 is filled and 105 is
    // not; 2 of 8 ends it near x 50.
    const Case cases[] = {
        {100, 0, 3, track},     // nothing to fill
        {100, 50, 95, brand},   //
        {100, 50, 105, track},  //
        {100, 100, 197, brand}, // full
        {100, 150, 199, brand}, // over the maximum: full, cut off square at the right edge
        {100, -20, 3, track},   // a negative value fills nothing
        {0, 50, 100, track},    // no maximum: only the track, no division by zero
        {-5, 50, 100, track},   //
        {8, 2, 45, brand},      //
        {8, 2, 55, track},      //
    };
    for (const Case& c : cases) {
        // Maximum is written before setValue, so each value is measured against its own case's
        // maximum.
        bar->Maximum = c.maximum;
        bar->setValue(c.value);
        EXPECT_EQ(colourAt(shown(), c.x, 4), c.expected) << c.maximum << " " << c.value << " at " << c.x;
    }
}

TEST_F(QzProgressBarTest, TheBackgroundIsFilledOnlyWhenAskedFor) {
    bar->resize(200, 14);
    bar->setValue(0);
    EXPECT_EQ(colourAt(shown(), 100, 1), window);
    // At height 14, row 1 lies above the track, so it shows the host's grey until the override
    // paints it black; row 6 is on the track and keeps the track colour.
    bar->overRideBackgroundColor = true;
    bar->BGColorForStupidWindoze = Qt::black;
    bar->setValue(0);
    EXPECT_EQ(colourAt(shown(), 100, 1), QColor(Qt::black));
    EXPECT_EQ(colourAt(shown(), 100, 6), track);
}

} // namespace
