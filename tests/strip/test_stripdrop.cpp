// The spread strip's drag and drop: drop targets, file inserts and replacements, reorders, refusals.
#include <QKeyEvent>
#include <QSignalSpy>

#include "stripfixture.h"

namespace {

using DropTest = StripTest;

// action is the drop kind. index counts from the first visible cell, real is the cell index in the
// strip, and indicator is the x of the drop marker.
struct Target {
    QString action;
    int index, real, indicator;
};

// Checks all four drop fields that a drag move leaves on the strip.
void expectTarget(const ImageBrowser& strip, const Target& t) {
    EXPECT_EQ(strip.dropIndexAction, t.action);
    EXPECT_EQ(strip.dropIndex, t.index);
    EXPECT_EQ(strip.dropIndexForReal, t.real);
    EXPECT_EQ(strip.dropIndicator, t.indicator);
}

const QString between = ImageBrowser::actionInBetween;
const QString replace = ImageBrowser::actionReplace;

// An in-between marker sits 5 points left of a cell boundary: -5 before cell 0, and 225 after it.
// A replace marker sits at the thumbnail's centre, 115 in cell 0. Scrolled by 1300, cell 5
// (1150..1380) is the first visible cell. The pointer at 400 reaches 1700, inside cell 7, which is
// visible index 2, and that cell's centre is at 1725 - 1300 = 425.
TEST_F(DropTest, FileDragTargetsFollowThePointer) {
    addSpreads(10);
    const std::unique_ptr<QMimeData> files = filesData({jpegFile(QStringLiteral("a.jpg"))});
    // Cell 0 spans 0..230 with its thumbnail at 10..219; cell 1 starts at 230.
    const struct {
        int scroll, x;
        Target target;
    } cases[] = {
        {0, 5, {between, 0, 0, -5}},       // left of the thumbnail: before the cell
        {0, 100, {replace, 0, 0, 115}},    // on the thumbnail
        {0, 225, {between, 1, 1, 225}},    // right of it: after the cell
        {0, 10, {between, 1, 1, 225}},     // exactly on its left edge counts as "elsewhere"
        {0, 235, {between, 1, 1, 225}},    // the left part of cell 1
        {1300, 400, {replace, 2, 7, 425}}, // scrolled: cell 7 is the third visible one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "scroll " << c.scroll << " x " << c.x);
        // Each case sets its own scroll before dragging, so the cases do not depend on each other.
        strip.setScrollValue(c.scroll);
        EXPECT_TRUE(dragTo(files.get(), c.x));
        expectTarget(strip, c.target);
    }
}

// Three cells end at 690. Dropping past them appends at index 3 with the marker at 690 - 5 = 685.
// A move onto a boundary hits no cell: it fails on a fresh drag, and after a hit it keeps the
// earlier target.
TEST_F(DropTest, FileDragOnABoundaryKeepsTheTargetAndPastTheLastCellAppends) {
    addSpreads(3); // 690 points of cells in a 983-point strip
    const std::unique_ptr<QMimeData> files = filesData({jpegFile(QStringLiteral("a.jpg"))});
    EXPECT_FALSE(dragTo(files.get(), 230)) << "a boundary hits nothing, and nothing was hit yet";
    EXPECT_TRUE(moveTo(files.get(), 100));
    EXPECT_TRUE(moveTo(files.get(), 230));
    expectTarget(strip, {replace, 0, 0, 115});
    EXPECT_TRUE(moveTo(files.get(), 800));
    expectTarget(strip, {between, 3, 3, 685});
}

// Reorder targets use the cell halves and count positions once the source is removed. Source 1
// over the right half of cell 3 means after cell 3, position 4, which is 3 without the source.
// Source 3 over cell 1 lies before the source, so nothing shifts: the left half gives 1 and the
// right half gives 2.
TEST_F(DropTest, ReorderTargetsCountAfterTheCellIsTakenOut) {
    addSpreads(5);
    const struct {
        int source, x, real;
    } cases[] = {
        {1, 3 * 230 + 130, 3}, // right half of cell 3 (short of the end zone)
        {1, 3 * 230 + 30, 2},  // left half of cell 3
        {3, 230 + 30, 1},      // left half of cell 1
        {3, 230 + 200, 2},     // right half of cell 1
        {2, 2 * 230 + 100, 2}, // over itself
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.source << " at " << c.x);
        const std::unique_ptr<QMimeData> mime(strip.reorderMimeData(c.source));
        EXPECT_TRUE(dragTo(mime.get(), c.x));
        EXPECT_EQ(strip.dropIndexForReal, c.real);
    }
}

// Each move inside an end zone emits one ChangeScroll, adding or taking 80/3 = 26.67 from the
// current value and truncating: 0 to 26, to 52, to 78. Going back gives 78 to 51, to 24, and then
// 24 - 26.67 stops at 0.
TEST_F(DropTest, DragNearTheEndsScrollsOneStepPerMove) {
    addSpreads(10);
    strip.cellWidth = 160; // end zones of 80 points, steps of 80 / 3
    const std::unique_ptr<QMimeData> files = filesData({jpegFile(QStringLiteral("a.jpg"))});
    QSignalSpy scroll(&strip, &ImageBrowser::ChangeScroll);
    dragTo(files.get(), 950);
    moveTo(files.get(), 950);
    moveTo(files.get(), 950);
    dragTo(files.get(), 20);
    moveTo(files.get(), 20);
    moveTo(files.get(), 20);
    QList<int> values;
    // The first argument of each emitted signal is the new scroll value.
    for (const QList<QVariant>& call : scroll)
        values << call.at(0).toInt();
    EXPECT_EQ(values, (QList<int>{26, 52, 78, 51, 24, 0}));
    EXPECT_EQ(strip.scrollValue(), 0);
}

// The host is offered index 1 with an unsaved spread (id -1) whose picture was decoded at 2048
// wide. Accepted, the cell is named by its one-based position and shows a 230x115 thumbnail. Every
// cellIndex is renumbered, and the drop state is reset to empty and -1.
TEST_F(DropTest, DroppedFileIsOfferedAndInsertedWhenAccepted) {
    addSpreads(3);
    QList<int> offered;
    strip.spreadInserted = [&](int index, const SpreadPtr& s) {
        offered << index;
        EXPECT_EQ(s->id, -1);
        EXPECT_EQ(s->pic.width(), 2048) << "decoded for upload";
        return true;
    };
    const std::unique_ptr<QMimeData> files = filesData({jpegFile(QStringLiteral("new.jpg"))});
    EXPECT_TRUE(dragAndDrop(files.get(), 235));
    EXPECT_EQ(offered, QList<int>{1});
    ASSERT_EQ(strip.cells.size(), 4);
    const QzCell& cell = *strip.cells[1];
    EXPECT_EQ(cell.theSpread->id, -1);
    EXPECT_EQ(cell.fileName, QStringLiteral("Spread 2"));
    EXPECT_EQ(cell.thumbnail.size(), QSize(230, 115)) << "a small copy, not the 2048-pixel picture";
    for (int i = 0; i < strip.cells.size(); ++i)
        EXPECT_EQ(strip.cells[i]->cellIndex, i);
    EXPECT_TRUE(strip.dropIndexAction.isEmpty());
    EXPECT_EQ(strip.dropIndexForReal, -1);

    strip.spreadInserted = [](int, const SpreadPtr&) { return false; };
    dragAndDrop(files.get(), 235);
    EXPECT_EQ(strip.cells.size(), 4) << "a refused file leaves no trace";
}

// Files are offered last to first, each at index 1, so the accepted ones end up in their dragged
// order. The ids are 3 for three, 2 for two and 1 for one; refusing two leaves 1, 3 between 100
// and 101.
TEST_F(DropTest, SeveralFilesKeepTheirOrderAndARefusalLeavesAGap) {
    addSpreads(5);
    QStringList paths;
    for (const char* name : {"one.jpg", "two.jpg", "three.jpg"})
        paths << jpegFile(QString::fromLatin1(name));
    const std::unique_ptr<QMimeData> files = filesData(paths);
    qint64 nextId = 1;
    int calls = 0;
    strip.spreadInserted = [&](int index, const SpreadPtr& s) {
        EXPECT_EQ(index, 1);
        ++calls;
        s->id = 4 - nextId++; // offered last to first: three, two, one
        return s->id != 2;    // refuse "two"
    };
    EXPECT_TRUE(dragAndDrop(files.get(), 235));
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(cellIds(), (QList<qint64>{100, 1, 3, 101, 102, 103, 104}));
}

// The new picture is put on the spread before the host is asked. A refusal restores both the old
// picture and the old thumbnail. Acceptance keeps the 2048-wide picture and a new thumbnail, and
// the cell count stays the same.
TEST_F(DropTest, DropOnAThumbnailReplacesItsPictureOnlyWhenAccepted) {
    addSpreads(3);
    const SpreadPtr target = strip.cells[1]->theSpread;
    const QImage oldPicture = target->pic.image();
    const QImage oldThumbnail = strip.cells[1]->thumbnail;
    const std::unique_ptr<QMimeData> files = filesData({jpegFile(QStringLiteral("replacement.jpg"))});

    strip.spreadReplaced = [&](int index, const SpreadPtr& s) {
        EXPECT_EQ(index, 1);
        EXPECT_EQ(s, target);
        EXPECT_EQ(s->pic.width(), 2048) << "the new picture is in before the host is asked";
        return false;
    };
    EXPECT_TRUE(dragAndDrop(files.get(), 230 + 100));
    EXPECT_EQ(target->pic.image(), oldPicture);
    EXPECT_EQ(strip.cells[1]->thumbnail, oldThumbnail);

    strip.spreadReplaced = [](int, const SpreadPtr&) { return true; };
    EXPECT_TRUE(dragAndDrop(files.get(), 230 + 100));
    EXPECT_EQ(target->pic.width(), 2048);
    EXPECT_NE(strip.cells[1]->thumbnail, oldThumbnail);
    EXPECT_EQ(strip.cells.size(), 3);
}

TEST_F(DropTest, AnUnreadableFileStopsTheDropWithOneNamedMessage) {
    addSpreads(2);
    const QString bad = jpegfixtures::writeFile(QStringLiteral("bad.jpg"), QByteArray("not a jpeg at all"));
    const std::unique_ptr<QMimeData> files =
        filesData({jpegFile(QStringLiteral("first.jpg")), bad, jpegFile(QStringLiteral("last.jpg"))});
    int offered = 0;
    strip.spreadInserted = [&](int, const SpreadPtr&) { return ++offered > 0; };
    dragAndDrop(files.get(), 235);
    EXPECT_EQ(offered, 1) << "the last file went in, the bad one stopped the drop";
    EXPECT_EQ(strip.cells.size(), 3);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("bad.jpg")));
    EXPECT_TRUE(messages[0].contains(QStringLiteral("files before it")));

    messages.clear();
    const std::unique_ptr<QMimeData> onThumb = filesData({bad});
    dragAndDrop(onThumb.get(), 100);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("bad.jpg")));
    EXPECT_FALSE(strip.cells[0]->thumbnail.isNull());
}

// A refused reorder leaves the order as it was. An accepted one moves 101 from 1 to position 3,
// and every cellIndex is renumbered. A source index outside the strip fails the drop without
// asking the host.
TEST_F(DropTest, ReorderMovesTheCellOnlyWhenAcceptedAndInRange) {
    addSpreads(5);
    QList<std::pair<int, int>> asked;
    bool answer = false;
    strip.spreadReordered = [&](int from, int to) {
        asked << std::pair{from, to};
        return answer;
    };
    const std::unique_ptr<QMimeData> cell1(strip.reorderMimeData(1));
    EXPECT_TRUE(dragAndDrop(cell1.get(), 3 * 230 + 130));
    EXPECT_EQ(cellIds(), (QList<qint64>{100, 101, 102, 103, 104})) << "refused";

    answer = true;
    EXPECT_TRUE(dragAndDrop(cell1.get(), 3 * 230 + 130));
    EXPECT_EQ(cellIds(), (QList<qint64>{100, 102, 103, 101, 104}));
    for (int i = 0; i < strip.cells.size(); ++i)
        EXPECT_EQ(strip.cells[i]->cellIndex, i);

    const std::unique_ptr<QMimeData> beyond(strip.reorderMimeData(9));
    EXPECT_FALSE(dragAndDrop(beyond.get(), 3 * 230 + 130));
    EXPECT_EQ(asked.size(), 2) << "a source outside the strip raises nothing";
    EXPECT_EQ(strip.cells.size(), 5);
}

// Plain text, image data, reorder data from another strip, a non-JPEG file and a remote URL are
// all refused on both drag and drop, and the host is never called.
TEST_F(DropTest, ForeignDragsAreRefused) {
    addSpreads(3);
    int events = 0;
    strip.spreadReordered = [&](int, int) { return ++events > 0; };
    strip.spreadInserted = [&](int, const SpreadPtr&) { return ++events > 0; };

    QMimeData text;
    text.setText(QStringLiteral("1"));
    QMimeData picture;
    picture.setImageData(QImage(10, 10, QImage::Format_RGB32));
    ImageBrowser other;
    other.AddSpread(makeSpread(7));
    const std::unique_ptr<QMimeData> otherStrip(other.reorderMimeData(0));
    QMimeData notJpeg;
    notJpeg.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/picture.png"))});
    QMimeData remote;
    remote.setUrls({QUrl(QStringLiteral("https://example.invalid/a.jpg"))});

    for (const QMimeData* mime : {&text, &picture, otherStrip.get(), &notJpeg, &remote}) {
        EXPECT_FALSE(dragTo(mime, 2 * 230 + 100));
        EXPECT_FALSE(dropAt(mime, 2 * 230 + 100));
    }
    EXPECT_EQ(events, 0);
    EXPECT_EQ(strip.cells.size(), 3);

    // A file drag that also carries text is still a file drag.
    const std::unique_ptr<QMimeData> filesWithText = filesData({jpegFile(QStringLiteral("t.jpg"))});
    // Extra text on a drag of local JPEG files does not stop it being taken as a file drag.
    filesWithText->setText(QStringLiteral("2"));
    EXPECT_TRUE(dragAndDrop(filesWithText.get(), 235));
    EXPECT_EQ(events, 1);
    EXPECT_EQ(strip.cells.size(), 4);
}

// A drop needs a target set by a move in the current drag. Entering starts a new drag and clears
// any earlier target, including one left over from a finished drop.
TEST_F(DropTest, ADropNeedsALiveTargetFromThisDrag) {
    addSpreads(3);
    int events = 0;
    strip.spreadInserted = [&](int, const SpreadPtr&) { return ++events > 0; };
    const std::unique_ptr<QMimeData> files = filesData({jpegFile(QStringLiteral("a.jpg"))});

    // The constructor's target (0) and a target left by a finished drop are both stale.
    QDragEnterEvent enter(QPoint(235, 50), Qt::CopyAction, files.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&strip, &enter);
    EXPECT_FALSE(dropAt(files.get(), 235));
    dragTo(files.get(), 235);
    QApplication::sendEvent(&strip, &enter); // a new drag
    EXPECT_FALSE(dropAt(files.get(), 235));
    EXPECT_EQ(events, 0);

    // A target that no longer fits the cells is refused.
    dragTo(files.get(), 2 * 230 + 100); // replace cell 2
    // Cell 2 is removed after it was targeted, so the stored replace target no longer fits the
    // cells.
    strip.cells.removeLast();
    EXPECT_FALSE(dropAt(files.get(), 2 * 230 + 100));
    EXPECT_EQ(events, 0);
    EXPECT_EQ(strip.cells.size(), 2);

    // With disableDrag set, both the move and the drop are refused.
    strip.disableDrag = true;
    EXPECT_FALSE(dragTo(files.get(), 235));
    EXPECT_FALSE(dropAt(files.get(), 235));
    EXPECT_EQ(events, 0);
}

// An empty strip offers index 0 on every drop, even after a refusal; accepted, it holds one cell.
TEST_F(DropTest, AnEmptyStripTakesADroppedFileAtTheStartEveryTime) {
    QList<int> offered;
    strip.spreadInserted = [&](int index, const SpreadPtr&) {
        offered << index;
        return false;
    };
    const std::unique_ptr<QMimeData> files = filesData({jpegFile(QStringLiteral("a.jpg"))});
    EXPECT_TRUE(dragAndDrop(files.get(), 500));
    EXPECT_TRUE(dragAndDrop(files.get(), 500));
    EXPECT_EQ(offered, (QList<int>{0, 0}));
    strip.spreadInserted = [](int, const SpreadPtr&) { return true; };
    EXPECT_TRUE(dragAndDrop(files.get(), 500));
    EXPECT_EQ(strip.cells.size(), 1);
}

// While the host callback runs, waitingForHost is true: the key press and the click each beep (two
// beeps), and a new drag is refused. The callback replaces the cells, so the insert it accepted is
// no longer applied once it returns, and waiting ends.
TEST_F(DropTest, WhileTheHostAnswersTheStripRefusesInputAndDropsAStaleChange) {
    addSpreads(3);
    strip.cells[0]->selected = true;
    const std::unique_ptr<QMimeData> files = filesData({jpegFile(QStringLiteral("a.jpg"))});
    bool dragRefused = false;
    strip.spreadInserted = [&](int, const SpreadPtr&) {
        EXPECT_TRUE(strip.waitingForHost());
        // The host's blocking request lets these through meanwhile.
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QApplication::sendEvent(&strip, &right);
        QMouseEvent click(QEvent::MouseButtonPress, QPointF(2 * 230 + 100, 50), QPointF(), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&strip, &click);
        QDragEnterEvent enter(QPoint(100, 50), Qt::CopyAction, files.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&strip, &enter);
        dragRefused = !enter.isAccepted();
        // ... and the user opened another album.
        strip.cells.clear();
        strip.AddSpread(makeSpread(900));
        return true;
    };
    dragAndDrop(files.get(), 235);
    EXPECT_EQ(beeps, 2);
    EXPECT_TRUE(dragRefused);
    EXPECT_FALSE(strip.waitingForHost());
    EXPECT_EQ(cellIds(), QList<qint64>{900}) << "the pending insert is dropped";
}

} // namespace
