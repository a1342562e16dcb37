// The spread strip's cells, visible list, painting, selection, keys and the start of a reorder drag.
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

#include "stripfixture.h"

namespace {

using BrowserTest = StripTest;

// A null spread adds nothing. Cell width follows the 115-point thumbnail height: 2000 x 1000 gives
// 230 x 115.
TEST_F(BrowserTest, AddSpreadSizesCellsAndMakesSmallThumbnails) {
    strip.AddSpread(nullptr);
    EXPECT_TRUE(strip.cells.isEmpty());

    QSignalSpy done(&strip, &ImageBrowser::ImageAddedProgressDone);
    strip.AddSpread(makeSpread(41));
    ASSERT_EQ(strip.cells.size(), 1);
    EXPECT_EQ(done.count(), 1);
    const QzCell& cell = *strip.cells[0];
    EXPECT_EQ(strip.cellWidth, 230);
    EXPECT_EQ(cell.thumbnail.size(), QSize(230, 115));
    EXPECT_EQ(cell.fileName, QStringLiteral("Spread 41"));
    EXPECT_EQ(cell.cellIndex, 0);
    EXPECT_FALSE(cell.selected);

    // Portrait 1000 x 1400: 115 x 1000 / 1400 = 82.1, truncated to 82.
    strip.AddSpread(makeSpread(42, QSize(1000, 1400)));
    EXPECT_EQ(strip.cellWidth, 82) << "the last spread added decides";
    EXPECT_EQ(strip.cells[1]->thumbnail.size(), QSize(82, 115));

    // Retina 2 doubles the thumbnail's pixels to 460 x 230.
    ModuleImage::setRetina(2);
    strip.AddSpread(makeSpread(43));
    EXPECT_EQ(strip.cells[2]->thumbnail.size(), QSize(460, 230));
    ModuleImage::setRetina(1);
}

TEST_F(BrowserTest, AddSpreadAppendsEvenWithoutAPicture) {
    addSpreads(2);
    strip.AddSpread(std::make_shared<spread>());
    ASSERT_EQ(strip.cells.size(), 3) << "cell and album positions stay equal";
    EXPECT_EQ(strip.cells[2]->cellIndex, 2);
    EXPECT_TRUE(strip.cells[2]->thumbnail.isNull());
    // A spread without a picture leaves the width set by the previous one.
    EXPECT_EQ(strip.cellWidth, 230);
    strip.grab(); // a cell without a thumbnail paints as a gap
}

// The width is held at 1 or more both when computed from a too-short strip and when read through
// effectiveCellWidth after a host writes 0; drawing must still run in either state.
TEST_F(BrowserTest, CellWidthNeverFallsBelowOne) {
    strip.resize(983, 8); // the box is then negative
    strip.AddSpread(makeSpread(1));
    EXPECT_GE(strip.cellWidth, 1);
    strip.cellWidth = 0; // a host may still write it
    strip.drawBuffer();
    strip.grab();
    EXPECT_EQ(strip.effectiveCellWidth(), 1);
}

// The list starts at cell scroll / 230 and holds up to seven cells, cut at the last one: 229 still
// starts at 0, 230 at 1, and 1300 gives 5 to 9. A negative scroll or one past all ten cells (2300)
// gives an empty list.
TEST_F(BrowserTest, VisibleListFollowsTheScrollOffset) {
    addSpreads(10);
    const struct {
        int scroll;
        int first, last; // last < first: empty
    } cases[] = {
        {0, 0, 6}, {1300, 5, 9}, {1317, 5, 9}, {-10, 0, -1}, {2300, 0, -1}, {229, 0, 6}, {230, 1, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scroll);
        strip.setScrollValue(c.scroll);
        QList<int> shown;
        for (const QzCellPtr& cell : strip.cellsToDraw)
            shown << cell->cellIndex;
        QList<int> expected;
        for (int i = c.first; i <= c.last; ++i)
            expected << i;
        EXPECT_EQ(shown, expected);
    }
}

TEST_F(BrowserTest, SameScrollValueDoesNotRebuildAndNoHeightKeepsTheList) {
    addSpreads(10);
    strip.setScrollValue(0);
    strip.cellsToDraw.clear();
    // Setting the same value again does not rebuild the list, so the cleared list stays empty.
    strip.setScrollValue(0);
    EXPECT_TRUE(strip.cellsToDraw.isEmpty());

    strip.drawBuffer();
    const QList<QzCellPtr> before = strip.cellsToDraw;
    // With zero height, a new scroll value leaves the list as the last paint built it.
    strip.resize(983, 0);
    strip.setScrollValue(1300);
    EXPECT_EQ(strip.cellsToDraw, before);
}

// Each paint emits ScrollMaxChange; the maximum is 10 x 230 - 983 = 1317. Every 230 x 125 cell
// holds its thumbnail at 10, 1, 209 x 104, and cell 4 starts at 4 x 230 = 920.
TEST_F(BrowserTest, PaintReportsTheRangeAndStoresTheLayout) {
    addSpreads(10);
    QSignalSpy range(&strip, &ImageBrowser::ScrollMaxChange);
    strip.grab();
    strip.grab();
    ASSERT_EQ(range.count(), 2);
    EXPECT_EQ(range.at(1).at(0).toInt(), 1317);
    EXPECT_EQ(strip.scrollMax, 1317);

    const QzCell& first = *strip.cells[0];
    EXPECT_EQ(QRect(first.cellThumbLeft, first.cellThumbTop, first.cellThumbWidth, first.cellThumbHeight),
              QRect(10, 1, 209, 104));
    EXPECT_EQ(QRect(first.cellLeft, first.cellTop, first.cellWidth, first.cellHeight), QRect(0, 0, 230, 125));
    EXPECT_EQ(strip.cellLayout(first).thumb, QRect(10, 1, 209, 104));
    EXPECT_EQ(strip.cells[4]->cellLeft, 920);

    ModuleImage::setRetina(2);
    // At retina 2 the same cell gives a smaller thumbnail, inset further.
    EXPECT_EQ(strip.cellLayout(first).thumb, QRect(21, 1, 188, 94));
    ModuleImage::setRetina(1);
}

// The thumbnail is first fitted to the inner width, 400 - 21 = 379; only if that height overflows
// the whole cell is it fitted to the 104-point height instead, so 1000 x 300 keeps 379 x 113
// though 113 exceeds 104, while 1600 x 900 becomes 104 x 1600 / 900 = 184 wide.
TEST_F(BrowserTest, ThumbnailFitTakesTheSecondTryOnlyPastTheWholeCell) {
    strip.cellWidth = 400;
    const struct {
        QSize picture;
        QSize thumb;
    } cases[] = {
        {{1600, 900}, {184, 104}}, // 379 x 213 overflows the height
        {{1000, 300}, {379, 113}},
        {{500, 500}, {104, 104}}, // square fits as portrait
    };
    for (const auto& c : cases) {
        QzCell cell;
        cell.thumbnail = QImage(c.picture, QImage::Format_RGB32);
        EXPECT_EQ(strip.cellLayout(cell).thumb.size(), c.thumb)
            << c.picture.width() << "x" << c.picture.height();
    }
}

TEST_F(BrowserTest, HitTestsUseTheCurrentLayoutNotAnOldPaint) {
    addSpreads(10);
    strip.grab();
    // At scroll 230, x = 100 lies in cell 1, though the last paint had cell 0 there.
    strip.setScrollValue(230); // no paint since
    QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(100, 50));
    EXPECT_EQ(strip.SelectedCell(), 1) << "the cell under the pointer now";
}

// Each thumbnail spans x 10 to 219 and y 1 to 105 of its cell, edges included; clicks in the gap
// or below it change nothing. CellSelected fires on every thumbnail hit, the repeated hit on cell
// 0 included, hence four.
TEST_F(BrowserTest, ClickSelectsAThumbnailAndNothingElse) {
    addSpreads(5);
    QSignalSpy selected(&strip, &ImageBrowser::CellSelected);
    const struct {
        QPoint at;
        int selection;
    } cases[] = {
        {{2 * 230 + 100, 50}, 2}, // on the thumbnail of cell 2
        {{2 * 230 + 3, 50}, 2},   // the gap before it: unchanged
        {{100, 110}, 2},          // below a thumbnail: unchanged
        {{10, 1}, 0},             // a thumbnail's top left edge counts
        {{219, 105}, 0},          // and its right and bottom edges
        {{3 * 230 + 10, 50}, 3},
    };
    for (const auto& c : cases) {
        QTest::mouseClick(&strip, Qt::LeftButton, {}, c.at);
        EXPECT_EQ(strip.SelectedCell(), c.selection) << c.at.x() << "," << c.at.y();
    }
    EXPECT_EQ(selected.count(), 4);
    EXPECT_EQ(qvariant_cast<QzCellPtr>(selected.last().at(0)), strip.cells[3]);
    int selectedCount = 0;
    for (const QzCellPtr& cell : strip.cells)
        selectedCount += cell->selected;
    EXPECT_EQ(selectedCount, 1);

    // LastX keeps the x of the last left click, 3 x 230 + 10 = 700.
    QTest::mouseClick(&strip, Qt::RightButton, {}, QPoint(100, 50));
    EXPECT_EQ(strip.SelectedCell(), 3) << "a contextual click selects nothing";
    EXPECT_EQ(strip.LastX, 3 * 230 + 10);
}

TEST_F(BrowserTest, ArrowKeysMoveTheSelectionAndScrollThroughTheHost) {
    addSpreads(6);
    QSignalSpy selected(&strip, &ImageBrowser::CellSelected);
    QSignalSpy scroll(&strip, &ImageBrowser::ChangeScroll);
    QTest::keyClick(&strip, Qt::Key_Right);
    EXPECT_EQ(selected.count(), 0) << "nothing selected: not handled";

    strip.cells[3]->selected = true;
    QTest::keyClick(&strip, Qt::Key_Right);
    EXPECT_EQ(strip.SelectedCell(), 4);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(qvariant_cast<QzCellPtr>(selected.at(0).at(0)), strip.cells[4]);
    ASSERT_EQ(scroll.count(), 1);
    // Cell 4 spans 920 to 1150, so the strip asks to scroll to 1150 - 983 = 167 to show its right
    // edge.
    EXPECT_EQ(scroll.at(0).at(0).toInt(), 5 * 230 - 983) << "cell 4 stood partly hidden at the right";

    strip.setScrollValue(300);
    QTest::keyClick(&strip, Qt::Key_Left);
    QTest::keyClick(&strip, Qt::Key_Left);
    QTest::keyClick(&strip, Qt::Key_Left);
    EXPECT_EQ(strip.SelectedCell(), 1);
    // Cell 1 spans 230 to 460 and scroll 300 hides its left part, so the request is its left edge,
    // 230.
    EXPECT_EQ(scroll.last().at(0).toInt(), 230) << "cell 1 stood partly hidden at the left";

    QTest::keyClick(&strip, Qt::Key_Left);
    QTest::keyClick(&strip, Qt::Key_Left);
    EXPECT_EQ(strip.SelectedCell(), 0);
    // The first Left from cell 1 reaches 0 and the second beeps; Right from the last cell beeps
    // too, and in both cases the selection stays.
    EXPECT_EQ(beeps, 1) << "no cell before the first";
    strip.cells[0]->selected = false;
    strip.cells[5]->selected = true;
    QTest::keyClick(&strip, Qt::Key_Right);
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(strip.SelectedCell(), 5);
}

// Delete and Backspace emit spreadDeleted with the selected index and spread but leave the cells
// to the host; with nothing selected no signal fires.
TEST_F(BrowserTest, DeleteKeysOnlyAskTheHost) {
    addSpreads(4);
    QSignalSpy deleted(&strip, &ImageBrowser::spreadDeleted);
    QTest::keyClick(&strip, Qt::Key_Delete);
    EXPECT_EQ(deleted.count(), 0);
    strip.cells[2]->selected = true;
    QTest::keyClick(&strip, Qt::Key_Delete);
    QTest::keyClick(&strip, Qt::Key_Backspace);
    ASSERT_EQ(deleted.count(), 2);
    EXPECT_EQ(deleted.at(0).at(0).toInt(), 2);
    EXPECT_EQ(qvariant_cast<SpreadPtr>(deleted.at(0).at(1)), strip.cells[2]->theSpread);
    EXPECT_EQ(strip.cells.size(), 4);
}

// The cell now at the deleted index becomes selected; deleting the last cell selects nothing, and
// an index out of range, 5 or -1, changes nothing.
TEST_F(BrowserTest, DeleteCellRenumbersAndSelectsTheNextCell) {
    const struct {
        int index;
        QList<qint64> ids;
        int selection;
    } cases[] = {
        {2, {100, 101, 103, 104}, 2},
        {4, {100, 101, 102, 103}, -1},
        {5, {100, 101, 102, 103, 104}, -1},
        {-1, {100, 101, 102, 103, 104}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        strip.cells.clear();
        addSpreads(5);
        strip.DeleteCell(c.index);
        EXPECT_EQ(cellIds(), c.ids);
        EXPECT_EQ(strip.SelectedCell(), c.selection);
        for (int i = 0; i < strip.cells.size(); ++i)
            EXPECT_EQ(strip.cells[i]->cellIndex, i);
    }
    strip.cells.clear();
    EXPECT_EQ(strip.SelectedCell(), -1);
}

TEST_F(BrowserTest, DraggingAThumbnailStartsAReorderDragOfItsCell) {
    addSpreads(5);
    const QPoint onCell1(230 + 100, 50);
    QTest::mousePress(&strip, Qt::LeftButton, {}, onCell1);
    // A move to the press point itself starts no drag; one pixel more does, through the recorded
    // runDrag.
    QTest::mouseMove(&strip, onCell1);
    EXPECT_FALSE(strip.lastDragData) << "no drag without a move";
    QTest::mouseMove(&strip, onCell1 + QPoint(1, 0));
    ASSERT_TRUE(strip.lastDragData);
    EXPECT_TRUE(strip.lastDragData->hasImage());
    EXPECT_EQ(strip.lastDragPixmap.width(), 209) << "the thumbnail's drawn width";
    QTest::mouseRelease(&strip, Qt::LeftButton, {}, onCell1 + QPoint(1, 0));
    EXPECT_EQ(strip.SelectedCell(), 1);

    // The drag carries this strip's own type: dropping it on the strip reorders cell 1.
    std::unique_ptr<QMimeData> mime = std::move(strip.lastDragData);
    // The host callback approves the move; the drop at x = 820 lands on cell 3, so cell 1 is taken
    // out and put at index 3.
    strip.spreadReordered = [](int from, int to) { return from == 1 && to == 3; };
    EXPECT_TRUE(dragAndDrop(mime.get(), 3 * 230 + 130));
    EXPECT_EQ(cellIds(), (QList<qint64>{100, 102, 103, 101, 104}));

    // disableDrag stops the drag but not the selection made on press.
    strip.disableDrag = true;
    QTest::mousePress(&strip, Qt::LeftButton, {}, QPoint(100, 50));
    EXPECT_EQ(strip.SelectedCell(), 0) << "clicking still selects";
    QTest::mouseMove(&strip, QPoint(140, 50));
    EXPECT_FALSE(strip.lastDragData);
    QTest::mouseRelease(&strip, Qt::LeftButton, {}, QPoint(140, 50));
}

// Saves pictures of the strip in both drop states and checks the state a drag leaves behind.
TEST_F(BrowserTest, PictureOfTheStrip) {
    for (int i = 0; i < 6; ++i)
        strip.AddSpread(makeSpread(100 + i));
    for (int i = 0; i < 12; ++i)
        strip.cells[1]->theSpread->comments << std::make_shared<comment>();
    strip.cells[3]->theSpread->comments << std::make_shared<comment>();
    strip.cells[1]->selected = true;
    const std::unique_ptr<QMimeData> files = filesData({jpegFile(QStringLiteral("screen.jpg"))});
    // x = 693 is 3 pixels into cell 3, the gap before its thumbnail, which the strip marks as in
    // between.
    ASSERT_TRUE(dragTo(files.get(), 3 * 230 + 3));
    EXPECT_EQ(strip.dropIndexAction, ImageBrowser::actionInBetween);

    QDir().mkpath(QStringLiteral(VELBO_SCREENS_DIR));
    const QImage inBetween = strip.grab().toImage();
    EXPECT_TRUE(inBetween.save(QStringLiteral(VELBO_SCREENS_DIR "/strip.png")));
    // The selected cell has its brand-coloured frame and no veil.
    EXPECT_EQ(inBetween.pixel(230 + 9, 50), App::get().brandColor.rgb());

    // x = 560 is on cell 2's thumbnail, which turns the drop into a replacement.
    ASSERT_TRUE(moveTo(files.get(), 2 * 230 + 100));
    EXPECT_EQ(strip.dropIndexAction, ImageBrowser::actionReplace);
    EXPECT_TRUE(strip.grab().save(QStringLiteral(VELBO_SCREENS_DIR "/strip_replace.png")));
    QDragLeaveEvent leave;
    // Leaving clears both the drop action and the drop index, back to -1.
    QApplication::sendEvent(&strip, &leave);
    EXPECT_TRUE(strip.dropIndexAction.isEmpty());
    EXPECT_EQ(strip.dropIndexForReal, -1);
}

} // namespace
