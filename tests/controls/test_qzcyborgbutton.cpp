// The tab button: latching "down", its Action, and where it draws its picture.
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "controlsfixture.h"
#include "qzcyborgbutton.h"

using namespace controlstest;

namespace {

class QzCyborgButtonTest : public ControlsTest {
protected:
    QzCyborgButtonTest() {
        host.resize(200, 100);
        tab = new QzCyborgButton(&host);
        tab->setGeometry(0, 0, 84, 60);
        tab->colorUp = QColor(0x33, 0x33, 0x33);
        tab->colorHover = QColor(0x22, 0x22, 0x22);
        tab->colorDown = QColor(0xFF, 0xCC, 0x00);
        host.show();
    }

    QWidget host;
    QzCyborgButton* tab = nullptr;
};

TEST_F(QzCyborgButtonTest, AClickLatchesDownAndRaisesActionEveryTime) {
    QSignalSpy action(tab, &QzCyborgButton::Action);
    for (int click = 1; click <= 2; ++click) {
        QTest::mouseClick(tab, Qt::LeftButton, {}, QPoint(40, 30));
        EXPECT_EQ(tab->state, QStringLiteral("down"));
        EXPECT_EQ(action.count(), click);
    }
    // Entering and leaving leave a down tab alone; only the host takes it out of "down".
    sendLeave(tab);
    sendEnter(tab);
    sendMove(tab, QPointF(10, 10));
    EXPECT_EQ(tab->state, QStringLiteral("down"));
}

TEST_F(QzCyborgButtonTest, ReleasingOutsideRaisesNothing) {
    QSignalSpy action(tab, &QzCyborgButton::Action);
    sendMouse(tab, QEvent::MouseButtonPress, QPointF(84, 60));
    EXPECT_EQ(tab->state, QStringLiteral("down"));
    sendMouse(tab, QEvent::MouseButtonRelease, QPointF(90, 30));
    EXPECT_EQ(action.count(), 0);
    EXPECT_EQ(tab->state, QStringLiteral("down"));
    sendMouse(tab, QEvent::MouseButtonRelease, QPointF(84, 60));
    EXPECT_EQ(action.count(), 1);
}

TEST_F(QzCyborgButtonTest, HoverFollowsThePointerUnlessDown) {
    sendEnter(tab);
    EXPECT_EQ(tab->state, QStringLiteral("hover"));
    sendLeave(tab);
    EXPECT_EQ(tab->state, QStringLiteral("up"));
    // A tab the host resets to "up" under the pointer shows "hover" on the next move.
    tab->state = QStringLiteral("down");
    tab->state = QStringLiteral("up");
    sendMove(tab, QPointF(10, 10));
    EXPECT_EQ(tab->state, QStringLiteral("hover"));
}

TEST_F(QzCyborgButtonTest, PaintsTheStateColourAndItsPicture) {
    QImage picture(40, 40, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::red);
    tab->picUp = picture;
    // Offset by the natural size, enlarged by the fit: drawn into (22, 10, 60, 60), cut at the bottom.
    const QImage shown = grabbed(tab);
    EXPECT_EQ(colourAt(shown, 21, 30), QColor(0x33, 0x33, 0x33));
    EXPECT_EQ(colourAt(shown, 22, 30), QColor(Qt::red));
    EXPECT_EQ(colourAt(shown, 81, 30), QColor(Qt::red));
    EXPECT_EQ(colourAt(shown, 82, 30), QColor(0x33, 0x33, 0x33));
    EXPECT_EQ(colourAt(shown, 50, 9), QColor(0x33, 0x33, 0x33));
    EXPECT_EQ(colourAt(shown, 50, 59), QColor(Qt::red));

    struct Case {
        const char* state;
        QColor colour;
    };
    for (const Case& c : {Case{"HOVER", QColor(0x22, 0x22, 0x22)}, Case{"Down", QColor(0xFF, 0xCC, 0x00)},
                          Case{"selected", QColor(Qt::black)}}) {
        tab->state = QString::fromLatin1(c.state);
        EXPECT_EQ(colourAt(grabbed(tab), 10, 30), c.colour) << c.state;
    }
}

} // namespace
