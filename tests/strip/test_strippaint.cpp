// The strip's badge and drop markers: the bundle pictures, at their sizes and places.
#include <QPainter>

#include "bundlepictures.h"
#include "stripfixture.h"

namespace {

using StripPaintTest = StripTest;

QImage grabbedStrip(ImageBrowser& strip) {
    return strip.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

/// The picture with a bundle picture drawn over it into the rectangle, scaled smoothly as the strip does.
QImage withPicture(QImage image, const QRect& where, const QImage& picture) {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(where, picture);
    return image;
}

/// The first pixel, outside the rectangle left out, where the two pictures differ by more than the
/// rounding of a blend; an empty text when they agree.
std::string firstDifference(const QImage& shown, const QImage& expected, const QRect& leftOut = QRect()) {
    if (shown.size() != expected.size())
        return "the pictures differ in size";
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            if (leftOut.contains(x, y))
                continue;
            const QColor a = shown.pixelColor(x, y);
            const QColor b = expected.pixelColor(x, y);
            if (std::abs(a.red() - b.red()) > 2 || std::abs(a.green() - b.green()) > 2 ||
                std::abs(a.blue() - b.blue()) > 2)
                return QStringLiteral("(%1, %2) is %3, expected %4")
                    .arg(x)
                    .arg(y)
                    .arg(a.name(), b.name())
                    .toStdString();
        }
    return {};
}

QSize ownSize(const QImage& picture) {
    return picture.deviceIndependentSize().toSize();
}

TEST_F(StripPaintTest, TheCommentBadgeIsTheNotificationPictureAtTheBottomRightOfTheThumbnail) {
    const QImage notification = loadBundlePicture(QStringLiteral("notification"));
    ASSERT_FALSE(notification.isNull());
    // Six cells overflow the 983-point strip, which lifts badge and label by 4 points; three fit.
    const struct { int cells, lift; } cases[] = {{6, 4}, {3, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cells << " cells");
        strip.cells.clear();
        addSpreads(c.cells);
        // The selected cell has no veil, so the badge shows at full strength.
        strip.cells[1]->selected = true;
        const QImage without = grabbedStrip(strip);
        for (int i = 0; i < 12; ++i)
            strip.cells[1]->theSpread->comments << std::make_shared<comment>();
        const QImage shown = grabbedStrip(strip);

        const QzCell& cell = *strip.cells[1];
        const QRect badge(cell.cellThumbLeft + cell.cellThumbWidth - 16 - 5, cell.cellHeight - 14 - c.lift,
                          16, 15);
        EXPECT_EQ(badge.topLeft(), QPoint(428, 111 - c.lift));
        // The count "12" stands on the baseline at the badge's foot; the test leaves its glyphs out.
        const int baseline = cell.cellHeight - 5 - c.lift;
        const QRect count(badge.x(), baseline - 7, badge.width(), 8);
        EXPECT_EQ(firstDifference(shown, withPicture(without, badge, notification), count), "");
        bool ink = false;
        for (int y = count.top(); y <= count.bottom(); ++y)
            for (int x = count.left(); x <= count.right(); ++x)
                ink = ink || qGray(shown.pixel(x, y)) < 0x80;
        EXPECT_TRUE(ink) << "the count is drawn in the badge";
        strip.grab().save(QStringLiteral(VELBO_SCREENS_DIR "/strip_badge_%1_cells.png").arg(c.cells));
    }
}

TEST_F(StripPaintTest, TheInsertionMarkerIsTheSpreadReorderPictureAtItsOwnSize) {
    const QImage marker = loadBundlePicture(QStringLiteral("spreadreorder"));
    ASSERT_FALSE(marker.isNull());
    const QSize size = ownSize(marker);
    addSpreads(6);
    // Its left edge is the indicator, pulled inside the strip at either end.
    const struct {
        int scroll, indicator, x;
    } cases[] = {
        {0, 685, 685},
        {0, 3, 0},
        {100, 3, 3},
        {0, 980, 983 - size.width()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "scroll " << c.scroll << " indicator " << c.indicator);
        strip.setScrollValue(c.scroll);
        strip.dropIndexAction.clear();
        const QImage without = grabbedStrip(strip);
        strip.dropIndexAction = ImageBrowser::actionInBetween;
        strip.dropIndicator = c.indicator;
        const QImage shown = grabbedStrip(strip);
        EXPECT_EQ(firstDifference(shown, withPicture(without, QRect(QPoint(c.x, 0), size), marker)), "");
    }
    strip.grab().save(QStringLiteral(VELBO_SCREENS_DIR "/strip_insertion_marker.png"));
}

TEST_F(StripPaintTest, TheReplaceMarkerIsTheReplaceSpreadPictureCentredOnTheShadedThumbnail) {
    const QImage marker = loadBundlePicture(QStringLiteral("replacespread"));
    ASSERT_FALSE(marker.isNull());
    addSpreads(6);
    strip.setScrollValue(230);
    strip.dropIndexAction = ImageBrowser::actionReplace;
    strip.dropIndex = 1; // the second visible cell, cell 2
    const QImage shown = grabbedStrip(strip);

    const QzCell& target = *strip.cells[2];
    const QRect thumb(target.cellThumbLeft, target.cellThumbTop, target.cellThumbWidth,
                      target.cellThumbHeight);
    ASSERT_EQ(thumb, QRect(240, 1, 209, 104));
    // The thumbnail of one shade under black at 60 %, and the picture at its own size in the middle.
    QImage expected(thumb.size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(target.thumbnail.pixelColor(0, 0));
    QPainter painter(&expected);
    painter.fillRect(expected.rect(), QColor(0, 0, 0, 0x99));
    const QSize size = ownSize(marker);
    painter.drawImage(
        QRect(QPoint(int((thumb.width() - size.width()) / 2.0), int((thumb.height() - size.height()) / 2.0)),
              size),
        marker);
    painter.end();
    EXPECT_EQ(firstDifference(shown.copy(thumb), expected), "");
    strip.grab().save(QStringLiteral(VELBO_SCREENS_DIR "/strip_replace_marker.png"));
}

} // namespace
