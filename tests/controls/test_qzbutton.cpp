// The picture button: its state machine and events, and the three kinds of state pictures.
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "bundlepictures.h"
#include "controlsfixture.h"
#include "qzbutton.h"

using namespace controlstest;

namespace {

// A premultiplied picture filled with one colour.
QImage solid(QSize size, const QColor& colour) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// A 100 x 30 button at (10, 10) in a shown 200 x 100 host. The icons are red at single resolution
// and blue at double, so the colour on screen tells which icon was drawn.
class QzButtonTest : public ControlsTest {
protected:
    QzButtonTest() {
        host.resize(200, 100);
        button = new QzButton(&host);
        button->setGeometry(10, 10, 100, 30);
        button->ButtonType = 1;
        button->iconPicture = solid({100, 30}, Qt::red);
        button->iconPicturex2 = solid({200, 60}, Qt::blue);
        host.show();
    }

    QWidget host;
    QzButton* button = nullptr;
};

// Entering sets hover, pressing sets down, and releasing inside returns to hover. action fires
// once, and a slot on it already sees hover, so the state changes before the signal.
TEST_F(QzButtonTest, AClickGoesDownThenHoverAndRaisesActionOnce) {
    QSignalSpy action(button, &QzButton::action);
    QSignalSpy over(button, &QzButton::mouseOver);
    QStringList statesSeenByHost;
    QObject::connect(button, &QzButton::action, [&] { statesSeenByHost << button->state(); });

    sendEnter(button);
    EXPECT_EQ(button->state(), QStringLiteral("hover"));
    EXPECT_EQ(over.count(), 1);
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(50, 15));
    EXPECT_EQ(button->state(), QStringLiteral("down"));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(50, 15));
    EXPECT_EQ(button->state(), QStringLiteral("hover"));
    EXPECT_EQ(action.count(), 1);
    EXPECT_EQ(statesSeenByHost, QStringList{QStringLiteral("hover")});
}

TEST_F(QzButtonTest, ReleasingOutsideCancelsTheClick) {
    QSignalSpy action(button, &QzButton::action);
    // Sent straight to the button, because the window would not route a release at x 150, outside
    // the 100-wide button, to it. The click is cancelled and the state stays down until the
    // pointer leaves. Leaving resets the state to up and emits MouseExit once.
    sendMouse(button, QEvent::MouseButtonPress, QPointF(50, 15));
    sendMouse(button, QEvent::MouseButtonRelease, QPointF(150, 15));
    EXPECT_EQ(action.count(), 0);
    EXPECT_EQ(button->state(), QStringLiteral("down"));

    QSignalSpy exits(button, &QzButton::MouseExit);
    sendLeave(button);
    EXPECT_EQ(button->state(), QStringLiteral("up"));
    EXPECT_EQ(exits.count(), 1);
}

TEST_F(QzButtonTest, TheRightAndBottomEdgesCountAsInside) {
    QSignalSpy action(button, &QzButton::action);
    // (100, 30) equals the button's size and still counts as inside for both press and release. A
    // press at 100.5 is outside, so the state becomes up.
    sendMouse(button, QEvent::MouseButtonPress, QPointF(100, 30));
    EXPECT_EQ(button->state(), QStringLiteral("down"));
    sendMouse(button, QEvent::MouseButtonRelease, QPointF(100, 30));
    EXPECT_EQ(action.count(), 1);

    sendMouse(button, QEvent::MouseButtonPress, QPointF(100.5, 30));
    EXPECT_EQ(button->state(), QStringLiteral("up"));
}

TEST_F(QzButtonTest, AStickyButtonLatchesDownBetweenClicks) {
    // The first click latches the button down, and leaving and entering do not unlatch it, though
    // they still emit their signals. The second click releases it to up, and both clicks raise
    // action. A move then shows hover.
    button->sticky = true;
    QSignalSpy action(button, &QzButton::action);
    QSignalSpy over(button, &QzButton::mouseOver);
    QSignalSpy exits(button, &QzButton::MouseExit);

    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(50, 15));
    EXPECT_EQ(button->state(), QStringLiteral("down"));
    sendLeave(button);
    sendEnter(button);
    EXPECT_EQ(button->state(), QStringLiteral("down"));
    EXPECT_EQ(over.count(), 1);
    EXPECT_EQ(exits.count(), 1);

    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(50, 15));
    EXPECT_EQ(button->state(), QStringLiteral("up"));
    EXPECT_EQ(action.count(), 2);
    sendMove(button, QPointF(40, 10));
    EXPECT_EQ(button->state(), QStringLiteral("hover"));
}

TEST_F(QzButtonTest, MovesDoNotChangeAButtonThatIsNotSticky) {
    // Without sticky, a move over the button does not set hover.
    button->setState(QStringLiteral("up"));
    sendMove(button, QPointF(40, 10));
    EXPECT_EQ(button->state(), QStringLiteral("up"));
}

TEST_F(QzButtonTest, PictureKindSharesTheIconOfTheDisplayScaleAtEitherScale) {
    const QImage& expected = scale() == 2 ? button->iconPicturex2 : button->iconPicture;
    // A freshly made picture-kind button reports "Up" with an arc of 5. Its three buffers are all
    // the icon for the display scale itself.
    EXPECT_EQ(button->state(), QStringLiteral("Up"));
    EXPECT_EQ(button->arcSize(), 5);
    for (const QImage& buffer : {button->BufferedUp(), button->BufferedHover(), button->BufferedDown()})
        EXPECT_EQ(buffer.cacheKey(), expected.cacheKey());
    const QColor shown = colourAt(grabbed(button), 50, 15);
    EXPECT_EQ(shown, scale() == 2 ? QColor(Qt::blue) : QColor(Qt::red));
}

TEST_F(QzButtonTest, AStateOtherThanTheThreeWordsShowsTheBackgroundOnly) {
    button->setBGColorForStupidWindoze(QColor(0x33, 0x33, 0x33));
    struct Case {
        const char* state;
        bool picture;
    };
    // UP, Hover and down all show the picture, so the case of the word does not matter. pressed
    // and the empty state show only the background colour.
    for (const Case& c : {Case{"UP", true}, Case{"Hover", true}, Case{"down", true}, Case{"pressed", false},
                          Case{"", false}}) {
        button->setState(QString::fromLatin1(c.state));
        const QColor shown = colourAt(grabbed(button), 50, 15);
        EXPECT_EQ(shown == QColor(0x33, 0x33, 0x33), !c.picture) << c.state;
    }
}

TEST_F(QzButtonTest, AMissingIconShowsTheBackgroundOnly) {
    button->iconPicture = QImage();
    button->iconPicturex2 = QImage();
    button->setBGColorForStupidWindoze(QColor(0xC0, 0xC0, 0xC0));
    // Null icons give a null buffer, and only the background colour is painted.
    EXPECT_TRUE(button->BufferedUp().isNull());
    EXPECT_EQ(colourAt(grabbed(button), 50, 15), QColor(0xC0, 0xC0, 0xC0));
}

TEST_F(ControlsTest, QzButtonWithoutASizeRendersNothing) {
    QzButton button;
    button.ButtonType = 3;
    // At zero width there is no state and the arc is 0. Every picture is null, including those
    // from DrawDown and DrawHover.
    button.resize(0, 30);
    button.forcerefresh();
    EXPECT_TRUE(button.state().isEmpty());
    EXPECT_EQ(button.arcSize(), 0);
    EXPECT_TRUE(button.BufferedUp().isNull());
    EXPECT_TRUE(button.DrawDown().isNull());
    EXPECT_TRUE(button.DrawHover().isNull());
}

TEST_F(ControlsTest, QzButtonOfNoKnownTypeHasBlankPicturesAtEitherScale) {
    QzButton button;
    button.ButtonType = 4;
    button.resize(40, 20);
    button.show();
    for (const QImage& buffer : {button.BufferedUp(), button.BufferedHover(), button.BufferedDown()}) {
        // An unknown type still makes pictures of the button's size in device pixels, 40 x 20 at
        // scale 1 and 80 x 40 at scale 2, with a transparent pixel at (20, 10).
        ASSERT_EQ(buffer.size(), QSize(40, 20) * scale());
        EXPECT_EQ(buffer.pixelColor(20, 10).alpha(), 0);
    }
}

TEST_F(ControlsTest, QzButtonIconOnColourStretchesTheIconOverTheStateColourAtEitherScale) {
    QzButton button;
    button.ButtonType = 2;
    button.resize(40, 20);
    // Left half opaque green, right half transparent: the state colour shows through on the right.
    QImage icon(16, 16, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            icon.setPixelColor(x, y, Qt::green);
    button.iconPicture = icon;
    button.iconPicturex2 = icon;
    button.setAllIconBG(Qt::blue);
    button.show();

    const QImage up = button.BufferedUp();
    ASSERT_EQ(up.size(), QSize(40, 20) * scale());
    // The 16 x 16 icon is stretched over the 40 x 20 button, so its opaque left half covers x 0 to
    // 20 and x 5 is green. At x 35 the transparent half shows the up colour, blue.
    EXPECT_EQ(colourAt(up, 5.0 * scale(), 10.0 * scale()), QColor(Qt::green));
    EXPECT_EQ(colourAt(up, 35.0 * scale(), 10.0 * scale()), QColor(Qt::blue));

    // The down colour renders only the down picture.
    const qint64 upKey = button.BufferedUp().cacheKey();
    const qint64 hoverKey = button.BufferedHover().cacheKey();
    button.setIconBGColorDown(Qt::yellow);
    EXPECT_EQ(button.BufferedUp().cacheKey(), upKey);
    EXPECT_EQ(button.BufferedHover().cacheKey(), hoverKey);
    EXPECT_EQ(colourAt(button.BufferedDown(), 35.0 * scale(), 10.0 * scale()), QColor(Qt::yellow));

    button.iconPicture = QImage();
    button.iconPicturex2 = QImage();
    // forcerefresh rebuilds from the null icons, leaving all three state pictures null.
    button.forcerefresh();
    EXPECT_TRUE(button.BufferedUp().isNull());
    EXPECT_TRUE(button.BufferedHover().isNull());
    EXPECT_TRUE(button.BufferedDown().isNull());
}

TEST_F(ControlsTest, QzButtonTextKindFrameAtEitherScale) {
    QzButton button;
    button.ButtonType = 3;
    button.resize(100, 30);
    button.setBGColorForStupidWindoze(Qt::white);
    button.show();
    const int s = scale();
    // Pixels are read directly in device pixels, at mid-height ph / 2: column 0 is the outer line,
    // column 1 the middle frame and column 3 the face. Row 1 is the middle frame along the top.
    const int ph = 30 * s;
    struct Case {
        QImage picture;
        QColor middle;
        QColor face;
    };
    const Case cases[] = {{button.BufferedUp(), QColor(0x88, 0x88, 0x88), QColor(0x66, 0x66, 0x66)},
                          {button.BufferedHover(), QColor(0x66, 0x66, 0x66), QColor(0x55, 0x55, 0x55)},
                          {button.BufferedDown(), QColor(0x66, 0x66, 0x66), QColor(0x22, 0x22, 0x22)}};
    // The outer line is the same in every state. The middle frame and face darken from up to hover
    // to down.
    const QColor outer(0x11, 0x11, 0x11);
    for (const Case& c : cases) {
        ASSERT_EQ(c.picture.size(), QSize(100, 30) * s);
        EXPECT_EQ(c.picture.pixelColor(0, ph / 2), outer);
        EXPECT_EQ(c.picture.pixelColor(1, ph / 2), c.middle);
        EXPECT_EQ(c.picture.pixelColor(3, ph / 2), c.face);
        EXPECT_EQ(c.picture.pixelColor(50, 1), c.middle);
        // At scale 2 the bottom two device rows are outer and the third is face. At scale 1 the
        // last row is outer and the one above it is the middle frame.
        if (s == 2) {
            // The middle rectangle ends where the face ends: two rows of the outer colour below.
            EXPECT_EQ(c.picture.pixelColor(50, ph - 1), outer);
            EXPECT_EQ(c.picture.pixelColor(50, ph - 2), outer);
            EXPECT_EQ(c.picture.pixelColor(50, ph - 3), c.face);
        } else {
            EXPECT_EQ(c.picture.pixelColor(50, ph - 1), outer);
            EXPECT_EQ(c.picture.pixelColor(50, ph - 2), c.middle);
        }
    }
}

TEST_F(ControlsTest, QzButtonTextKindCentresItsCaption) {
    QzButton button;
    button.ButtonType = 3;
    button.resize(120, 30);
    button.setCaption(QStringLiteral("Later"));
    button.show();
    // The caption's ink lies in the middle of the face, clear of both ends.
    const QImage up = button.BufferedUp();
    // Ink means a grey level above 0xA0. Only rows 3 * scale in from the top and bottom are
    // searched, which keeps the frame out of the search.
    const auto inkIn = [&](int from, int to) {
        for (int x = from; x < to; ++x)
            for (int y = 3 * scale(); y < up.height() - 3 * scale(); ++y)
                if (qGray(up.pixel(x, y)) > 0xA0)
                    return true;
        return false;
    };
    // The middle third must hold ink, and the outer sixths, inside the frame, must hold none.
    EXPECT_TRUE(inkIn(up.width() / 3, up.width() * 2 / 3));
    EXPECT_FALSE(inkIn(3 * scale(), up.width() / 6));
    EXPECT_FALSE(inkIn(up.width() * 5 / 6, up.width() - 3 * scale()));
}

} // namespace
