// The tick box: a click flips it, sliding off cancels, and code sets it silently.
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "controlsfixture.h"
#include "qzradiobox.h"

using namespace controlstest;

namespace {

class QzRadioBoxTest : public ControlsTest {
protected:
    QzRadioBoxTest() {
        host.resize(200, 40);
        QPalette colours = host.palette();
        colours.setColor(QPalette::Window, QColor(0xEA, 0xEA, 0xEA));
        host.setPalette(colours);
        host.setAutoFillBackground(true);
        box = new QzRadioBox(&host);
        box->setGeometry(10, 10, 105, 20);
        box->setTextColor(QColor(0x99, 0x99, 0x99));
        box->setBgcolor(QColor(0xEA, 0xEA, 0xEA));
        box->setCaption(QStringLiteral("Approve Album"));
        host.show();
    }

    QWidget host;
    QzRadioBox* box = nullptr;
};

TEST_F(QzRadioBoxTest, EachClickFlipsTheStateBeforeTellingTheHost) {
    QSignalSpy changed(box, &QzRadioBox::valuedChanged);
    QList<bool> seen;
    QObject::connect(box, &QzRadioBox::valuedChanged, [&] { seen << box->state(); });
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, 10));
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(60, 10));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(seen, (QList<bool>{true, false}));
}

TEST_F(QzRadioBoxTest, ReleasingOutsideTheBoxChangesNothing) {
    QSignalSpy changed(box, &QzRadioBox::valuedChanged);
    sendMouse(box, QEvent::MouseButtonPress, QPointF(8, 10));
    sendMouse(box, QEvent::MouseButtonRelease, QPointF(8, 25));
    EXPECT_FALSE(box->state());
    EXPECT_EQ(changed.count(), 0);
    // A release with no press of its own is no click either.
    sendMouse(box, QEvent::MouseButtonRelease, QPointF(8, 10));
    EXPECT_FALSE(box->state());
    // The edges count as inside.
    sendMouse(box, QEvent::MouseButtonPress, QPointF(8, 10));
    sendMouse(box, QEvent::MouseButtonRelease, QPointF(105, 20));
    EXPECT_TRUE(box->state());
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(QzRadioBoxTest, SettingTheStateFromCodeRaisesNothing) {
    QSignalSpy changed(box, &QzRadioBox::valuedChanged);
    box->setState(true);
    box->setState(true);
    box->setState(false);
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(QzRadioBoxTest, TheTickShowsOnlyWhileSet) {
    // A point on the tick's stroke inside the circle, which lies at y 2 to 18 of a 20-high box.
    const QPointF onTick(6.5, 2.5 + 0.72 * 15);
    const QColor background(0xEA, 0xEA, 0xEA);
    EXPECT_EQ(colourAt(grabbed(&host, box->geometry()), onTick.x(), onTick.y()), background);
    box->setState(true);
    EXPECT_NE(colourAt(grabbed(&host, box->geometry()), onTick.x(), onTick.y()), background);
}

} // namespace
