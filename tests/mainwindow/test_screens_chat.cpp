// A picture of the comment pane with a client's comment and the photographer's reply, and the
// bubbles' colours and sides read from its pixels.
#include <algorithm>
#include <optional>

#include <QDir>
#include <QImage>
#include <QTextBrowser>

#include "test_spreads_fixture.h"

namespace {
const QRgb clientBubble = qRgb(0x66, 0x66, 0x66);
const QRgb photographerBubble = qRgb(0x99, 0x99, 0x99);
const QRgb bubbleText = qRgb(0xEA, 0xEA, 0xEA);

/// Where a filled area of a colour lies in a picture: the smallest rectangle holding every run of
/// it along a line that is long enough to be a fill. The edges of letters blend to any grey, the
/// fill's own among them, but only in short runs.
std::optional<QRect> fillOf(const QImage& picture, QRgb colour) {
    constexpr int leastRun = 16;
    std::optional<QRect> found;
    for (int y = 0; y < picture.height(); ++y) {
        int run = 0;
        for (int x = 0; x <= picture.width(); ++x) {
            if (x < picture.width() && (picture.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) {
                ++run;
                continue;
            }
            if (run >= leastRun) {
                const QRect line(x - run, y, run, 1);
                found = found ? found->united(line) : line;
            }
            run = 0;
        }
    }
    return found;
}

/// The pixel of `area` whose grey is furthest from `from`: a text's full-strength ink.
QRgb inkIn(const QImage& picture, const QRect& area, QRgb from) {
    QRgb ink = from;
    int furthest = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            const int distance = std::abs(qGray(pixel) - qGray(from));
            if (distance > furthest) {
                furthest = distance;
                ink = pixel;
            }
        }
    }
    return ink;
}

::testing::AssertionResult near(QRgb actual, QRgb wanted) {
    const int off =
        std::max({std::abs(qRed(actual) - qRed(wanted)), std::abs(qGreen(actual) - qGreen(wanted)),
                  std::abs(qBlue(actual) - qBlue(wanted))});
    if (off <= 6)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << QColor(actual).name().toStdString() << " is not " << QColor(wanted).name().toStdString();
}

class CommentPaneScreens : public SpreadWindowTest {};

TEST_F(CommentPaneScreens, ClientOnTheLeftInDarkGreyPhotographerOnTheRightInLightGrey) {
    const AlbumPtr shown = showAlbum(2);
    service.addCommentTo(shown->spreads[0]->id, "C", "Could the sky be a little brighter?\nAnd the cake?");
    service.addCommentTo(shown->spreads[0]->id, "P", "Done, have a look");
    window->ImageBrowser1->cells[0]->selected = true;
    window->ImageBrowser1->fireCellSelected(window->ImageBrowser1->cells[0], 0);
    ASSERT_EQ(shown->spreads[0]->comments.size(), 2);
    ASSERT_TRUE(window->HTMLViewer1->isVisible());

    const QImage screen = window->grab().toImage();
    QDir().mkpath(QStringLiteral(VELBO_SCREENS_DIR));
    EXPECT_TRUE(screen.save(QStringLiteral(VELBO_SCREENS_DIR "/main_comment_pane.png")));

    // The pane's page, without its scroll bar.
    const QWidget* page = window->HTMLViewer1->viewport();
    const QImage pane = screen.copy(QRect(page->mapTo(window, QPoint(0, 0)), page->size()));
    const int middle = pane.width() / 2;
    const std::optional<QRect> client = fillOf(pane, clientBubble);
    const std::optional<QRect> photographer = fillOf(pane, photographerBubble);
    ASSERT_TRUE(client && photographer);

    // Each bubble hugs its own side and keeps its middle in its own half; the stamp stands in
    // the room the bubble leaves on the other side.
    EXPECT_LT(client->left(), pane.width() / 10);
    EXPECT_LT(client->center().x(), middle);
    EXPECT_LT(client->right(), pane.width() * 3 / 4);
    EXPECT_GT(photographer->right(), pane.width() * 9 / 10);
    EXPECT_GT(photographer->center().x(), middle);
    EXPECT_GT(photographer->left(), pane.width() / 4);

    // In the thread's order, one row each: the client's comment above the reply.
    EXPECT_LT(client->bottom(), photographer->top());
    // The client's two lines make a bubble taller than the one-line reply.
    EXPECT_GT(client->height(), photographer->height() * 3 / 2);

    EXPECT_TRUE(near(inkIn(pane, *client, clientBubble), bubbleText));
    EXPECT_TRUE(near(inkIn(pane, *photographer, photographerBubble), bubbleText));

    // The stamps' letters are too small to reach their full ink: that there is ink is enough.
    const QRgb background = pane.pixel(pane.width() - 1, pane.height() - 1);
    const QRect clientStamp(client->right() + 1, client->top(), pane.width() - client->right() - 1,
                            client->height());
    const QRect photographerStamp(0, photographer->top(), photographer->left(), photographer->height());
    EXPECT_GT(std::abs(qGray(inkIn(pane, clientStamp, background)) - qGray(background)), 0x30);
    EXPECT_GT(std::abs(qGray(inkIn(pane, photographerStamp, background)) - qGray(background)), 0x30);
}
} // namespace
