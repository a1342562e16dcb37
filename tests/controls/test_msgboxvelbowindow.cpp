// The message box: its answers, its beep, its layout and its icon.
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "bundlepictures.h"
#include "controlsfixture.h"
#include "msgboxvelbowindow.h"
#include "qzbutton.h"
#include "system.h"

using namespace controlstest;

namespace {

// Counts beeps through the beep handler. Clearing the responder on tear-down keeps one test's
// responder from answering the next test's boxes.
class MsgBoxTest : public ControlsTest {
protected:
    void SetUp() override {
        setBeepHandler([this] { ++beeps; });
    }
    void TearDown() override {
        setBeepHandler([] {});
        MsgBoxVelboWindow::setResponder({});
    }

    int beeps = 0;
};

// For each kind of box, a click on its button must set result and emit buttonClicked once, with
// the box still visible at that moment, and then hide the box.
TEST_F(MsgBoxTest, EachButtonGivesItsAnswerBeforeTheBoxCloses) {
    struct Case {
        bool yesNo;
        const char* button;
        bool result;
    };
    for (const Case& c : {Case{false, "QzButtonOK", true}, Case{true, "QzButtonYes", true},
                          Case{true, "QzButtonNo", false}}) {
        MsgBoxVelboWindow box(QStringLiteral("Delete this spread?"), c.yesNo, true);
        // result starts false until a button is pressed.
        EXPECT_FALSE(box.result);
        box.show();
        QList<std::pair<bool, bool>> clicked; // the value, and whether the box was still open
        QObject::connect(&box, &MsgBoxVelboWindow::buttonClicked, [&](bool value) {
            clicked.append({value, box.isVisible()});
        });
        auto* button = box.findChild<QzButton*>(QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible()) << c.button;
        // (60, 16) lies inside a 120 x 33 button.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(60, 16));
        EXPECT_EQ(box.result, c.result) << c.button;
        EXPECT_EQ(clicked, (QList<std::pair<bool, bool>>{{c.result, true}})) << c.button;
        EXPECT_FALSE(box.isVisible()) << c.button;
    }
}

TEST_F(MsgBoxTest, ShowModalReturnsWithTheAnswerAndBeepsOnce) {
    MsgBoxVelboWindow box(QStringLiteral("Install the update now?"), true, true);
    // A zero-delay single shot runs inside ShowModal's event loop, once the box is showing, and
    // answers Yes from there.
    QTimer::singleShot(0, &box, [&] {
        EXPECT_TRUE(box.isVisible());
        QTest::mouseClick(box.QzButtonYes, Qt::LeftButton, {}, QPoint(60, 16));
    });
    box.ShowModal();
    EXPECT_TRUE(box.result);
    EXPECT_EQ(beeps, 1);
}

// Neither Escape nor close() hides the box. Only the OK click does.
TEST_F(MsgBoxTest, OnlyAButtonClosesTheBox) {
    MsgBoxVelboWindow box(QStringLiteral("Album saved."), false, false);
    box.show();
    QTest::keyClick(&box, Qt::Key_Escape);
    box.close();
    EXPECT_TRUE(box.isVisible());
    // Showing it again is not a new box: it beeps once.
    box.hide();
    box.show();
    EXPECT_EQ(beeps, 1);
    QTest::mouseClick(box.QzButtonOK, Qt::LeftButton, {}, QPoint(60, 16));
    EXPECT_FALSE(box.isVisible());
}

TEST_F(MsgBoxTest, ButtonsSitWhereTheLayoutPutsThem) {
    MsgBoxVelboWindow question(QStringLiteral("Delete album?"), true, true);
    question.show();
    // A short question is 450 x 160. Its No and Yes buttons share one row, 23 units apart. A
    // notice's OK sits one unit left of where a question's Yes sits.
    EXPECT_EQ(question.size(), QSize(450, 160));
    EXPECT_EQ(question.QzButtonNo->geometry(), QRect(165, 105, 120, 33));
    EXPECT_EQ(question.QzButtonYes->geometry(), QRect(308, 105, 120, 33));
    EXPECT_FALSE(question.QzButtonOK->isVisible());

    MsgBoxVelboWindow notice(QString(), false, false);
    notice.show();
    EXPECT_EQ(notice.QzButtonOK->geometry(), QRect(307, 105, 120, 33));
    EXPECT_FALSE(notice.QzButtonYes->isVisible());
    EXPECT_FALSE(notice.QzButtonNo->isVisible());
    EXPECT_EQ(notice.Label1->text(), QString());
    EXPECT_EQ(notice.Label1->geometry(), QRect(124, 22, 292, 64));
}

TEST_F(MsgBoxTest, ALongMessageGrowsTheBoxDownwardsAndKeepsItsWidth) {
    QString message;
    for (int i = 0; i < 30; ++i)
        message += QStringLiteral("The spread could not be uploaded to the album. ");
    // Thirty repeats of the sentence need many lines at 292 units wide. The box grows in height
    // only, and the label gets at least the height its text needs at that width.
    MsgBoxVelboWindow box(message, true, true);
    box.show();
    EXPECT_EQ(box.width(), 450);
    EXPECT_GE(box.Label1->height(), box.Label1->heightForWidth(292));
    EXPECT_EQ(box.Label1->width(), 292);
    // The buttons stay 22 units above the bottom edge, below the whole message.
    EXPECT_EQ(box.QzButtonYes->geometry().bottom() + 1, box.height() - 22);
    EXPECT_GT(box.QzButtonYes->y(), box.Label1->geometry().bottom());
}

TEST_F(MsgBoxTest, ALongFileNameIsShownWholeAndTheBoxGrowsToHoldIt) {
    // The strip's failed-drop message; the name is one word far wider than the label.
    const QString name =
        QStringLiteral("Smith_Jones_Wedding_Album_Final_Proof_Spread_Twelve_Retouched_v3.jpeg");
    // Sixty-nine characters with no space to break at, far wider than the 292-unit label.
    ASSERT_EQ(name.size(), 69);
    const QString message =
        QStringLiteral("\"%1\" could not be read as a JPEG picture. It was not added, and "
                       "neither were the files before it in the drop.")
            .arg(name);
    MsgBoxVelboWindow box(message, false, true);
    box.show();
    saveScreen(&box, QStringLiteral("msgbox_long_file_name"));

    EXPECT_EQ(box.Label1->text(), message);
    EXPECT_EQ(box.width(), 450);
    EXPECT_EQ(box.Label1->width(), 292);
    // Narrow enough and tall enough for every character of the message.
    EXPECT_LE(box.Label1->minimumSizeHint().width(), box.Label1->width());
    EXPECT_LE(box.Label1->heightForWidth(box.Label1->width()), box.Label1->height());
    EXPECT_TRUE(box.rect().contains(box.Label1->geometry()));
    EXPECT_GT(box.QzButtonOK->y(), box.Label1->geometry().bottom());
    EXPECT_EQ(box.QzButtonOK->geometry().bottom() + 1, box.height() - 22);
}

TEST_F(MsgBoxTest, MessagesArePlainText) {
    // The tags, the ampersand and the img element must show as written. The label is set to plain
    // text and keeps the exact string.
    const QString message = QStringLiteral("Album \"<b>Smith</b> & <img src=x>\" was deleted.");
    MsgBoxVelboWindow box(message, false, false);
    EXPECT_EQ(box.Label1->textFormat(), Qt::PlainText);
    EXPECT_EQ(box.Label1->text(), message);
    EXPECT_EQ(box.message(), message);
}

TEST_F(MsgBoxTest, TheIconIsTheWarningOrTheLogoAtItsOwnSize) {
    // Left of the warning triangle lies the window's grey; the logo fills that corner in yellow.
    const QPointF probe(6, 32);
    MsgBoxVelboWindow box(QStringLiteral("Spread Not Found"), false, true);
    box.show();
    EXPECT_EQ(colourAt(grabbed(box.Canvas1), probe.x(), probe.y()), QColor(0xEA, 0xEA, 0xEA));
    // Grabbing again repaints the canvas, so the cleared flag shows the logo without the box being
    // shown again.
    box.alertPicture = false;
    EXPECT_EQ(colourAt(grabbed(box.Canvas1), probe.x(), probe.y()), QColor(0xFF, 0xCC, 0x00));
}

TEST_F(MsgBoxTest, ButtonsShowTheirDoubleResolutionFaceAtEitherScale) {
    MsgBoxVelboWindow box(QStringLiteral("Email sent."), true, false);
    box.show();
    // Passing the display scale picks the picture for that scale. Equal cache keys mean the button
    // shows that cached image itself, not a redrawn one.
    const QImage expected = loadBundlePicture(QStringLiteral("greyyes"), scale());
    EXPECT_EQ(box.QzButtonYes->BufferedUp().cacheKey(), expected.cacheKey());
}

TEST_F(MsgBoxTest, TheInstalledBoxAnswersThroughTheResponderWithoutShowing) {
    MsgBoxVelboWindow::install();
    QStringList asked;
    MsgBoxVelboWindow::setResponder([&](const QString& message, bool yesNo, bool) {
        asked << message;
        return !yesNo;
    });
    // Once the box is installed, messageBox goes to the responder, which returns its answer
    // without showing a box, so nothing beeps.
    EXPECT_FALSE(app.messageBox(QStringLiteral("Delete?"), true, true));
    EXPECT_TRUE(app.messageBox(QStringLiteral("Done."), false, false));
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Delete?"), QStringLiteral("Done.")}));
    EXPECT_EQ(beeps, 0);
}

} // namespace
