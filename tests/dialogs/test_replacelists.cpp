// The "Replace Spreads" dialog's lists: how the button fills the left one, and how new files enter,
// leave and open in the right one, with the two lists' selection and scrolling kept together.
#include <QLabel>
#include <QScrollBar>

#include "dialogfixture.h"
#include "dialogrun.h"
#include "qzprogressbar.h"
#include "replacelistbox.h"
#include "windowreplaceallspreads.h"

namespace {
// Fixture for the two lists of the replace dialog; the tests use its inherited helpers (showAlbum,
// click, drop, choose, beeps, messages, writeJpeg, writeBytes) to build albums, write temporary
// files and see what the dialog shows.
class ReplaceLists : public DialogTest {
protected:
    // The open-URL handler is cleared before the base teardown because the double-click test
    // installs a lambda that captures a local list by reference, and that lambda must not outlive
    // the test.
    void TearDown() override {
        setOpenUrlHandler({});
        DialogTest::TearDown();
    }

    // Wrapping the opener's result in QPointer lets a refused open read as null, and lets a dialog
    // that is destroyed later read as null instead of dangling; the beep test asserts on exactly
    // that falseness.
    QPointer<WindowReplaceAllSpreads> open() {
        return QPointer<WindowReplaceAllSpreads>(DialogOpeners::openReplaceAllSpreads(*window));
    }

    // Column 1 of each row holds the file or spread name, so a list's contents compare as one
    // QStringList in row order; an empty list gives an empty QStringList.
    QStringList names(ReplaceListBox* list) const {
        QStringList texts;
        for (int row = 0; row < list->ListCount(); ++row)
            texts << list->Cell(row, 1);
        return texts;
    }

    // The key goes to the list widget itself, so it reaches that list's own Delete and Backspace
    // handling and not the dialog's.
    static void key(QWidget* list, Qt::Key which) { QTest::keyClick(list, which); }
};

// Two 2048x1024 spreads give two left-hand rows: an empty first column, "Spread 1" and "Spread 2",
// and the album's size with no "px" suffix, unlike the new-files list.
TEST_F(ReplaceLists, TheButtonListsTheAlbumsSpreadsWithTheirSizes) {
    showAlbum(2, 2048, 1024);
    QPointer<WindowReplaceAllSpreads> dialog = open();
    ASSERT_TRUE(dialog);
    ReplaceListBox* existing = dialog->Listboxexisting;
    ASSERT_EQ(existing->ListCount(), 2);
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(existing->Cell(row, 0), QString());
        EXPECT_EQ(existing->Cell(row, 1), QStringLiteral("Spread %1").arg(row + 1));
        EXPECT_EQ(existing->Cell(row, 2), QStringLiteral("2048x1024"));
        // Each spread row is expected to carry a non-null row tag; in the new-files list the tests
        // read that tag's size as the preview's size.
        EXPECT_FALSE(existing->RowTag(row).isNull());
    }
    // With nothing in the new-files list, the drop picture and its label are expected on show and
    // both progress widgets hidden.
    EXPECT_EQ(dialog->Listbox1->ListCount(), 0);
    EXPECT_TRUE(dialog->CanvasDrop1->isVisible());
    EXPECT_TRUE(dialog->LabelDropHere1->isVisible());
    EXPECT_TRUE(dialog->QzProgressBar1->isHidden());
    EXPECT_TRUE(dialog->LabelProgress->isHidden());
}

// Each refusal is expected to return no dialog: no album, the main window's progress bar on show,
// or another run under way each add exactly one beep.
TEST_F(ReplaceLists, TheButtonOnlyBeepsWithoutAnAlbumWhileOneLoadsOrWhileARunIsUnderWay) {
    EXPECT_FALSE(open());
    EXPECT_EQ(beeps, 1);
    showAlbum(1);
    window->QzProgressBar1->show();
    EXPECT_FALSE(open());
    EXPECT_EQ(beeps, 2);
    window->QzProgressBar1->hide();
    {
        // The scope stands for a run in another dialog; it is refused only while the scope lives,
        // and leaving the block ends it so the next case is not refused for this reason.
        const DialogRun::Scope otherRun;
        EXPECT_FALSE(open());
        EXPECT_EQ(beeps, 3);
    }
    // With AOrvaneAlbum set, the refusal is a message and not a beep: the count stays at 3 and
    // exactly one message appears.
    window->currentAlbum->AOrvaneAlbum = true;
    EXPECT_FALSE(open());
    EXPECT_EQ(beeps, 3);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("This album was loaded using Dravko.")));
}

TEST_F(ReplaceLists, FilesAreListedInTheirOrderWithTheirUploadSizes) {
    showAlbum(1);
    QPointer<WindowReplaceAllSpreads> dialog = open();
    ASSERT_TRUE(dialog);
    const QString a = writeJpeg(QStringLiteral("a.jpg"), 4000, 2000);
    const QString png =
        writeBytes(QStringLiteral("b.png"), jpegfixtures::jpeg(jpegfixtures::cornerPicture(8, 8)));
    // Stored 400 x 200 and turned a quarter by its orientation: it is uploaded 200 x 400.
    const QString turned = writeJpeg(QStringLiteral("turned.JPEG"), 400, 200, 6);
    // The PNG is left out with no message, and the path given twice is listed twice, so the rows
    // follow the given order with duplicates kept.
    dialog->addFilesToListBox({a, png, turned, a});

    EXPECT_EQ(names(dialog->Listbox1),
              (QStringList{QStringLiteral("a.jpg"), QStringLiteral("turned.JPEG"), QStringLiteral("a.jpg")}));
    // The size column shows the upload size with a "px" suffix; the file stored 400x200 with
    // orientation 6 is expected as 200x400.
    EXPECT_EQ(dialog->Listbox1->Cell(0, 2), QStringLiteral("4000x2000px"));
    EXPECT_EQ(dialog->Listbox1->Cell(1, 2), QStringLiteral("200x400px"));
    // The name cell's tag holds the full path; the double-click test relies on it to open the
    // file.
    EXPECT_EQ(dialog->Listbox1->CellTag(0, 1).toString(), a);
    // The eighth-size preview (500 x 250), kept no larger than a row shows at double density.
    EXPECT_EQ(dialog->Listbox1->RowTag(0).size(), QSize(360, 180));
    // The turned file's eighth-size preview is 25x50 (200x400 divided by 8), already inside the
    // limit, so it keeps that size.
    EXPECT_EQ(dialog->Listbox1->RowTag(1).size(), QSize(25, 50));
    // As soon as one file is listed, the drop picture and its label are expected hidden.
    EXPECT_TRUE(dialog->CanvasDrop1->isHidden());
    EXPECT_TRUE(dialog->LabelDropHere1->isHidden());
    EXPECT_TRUE(messages.isEmpty());
}

// Files whose JPEG frame gives a zero width or a zero height, and a file that is not a JPEG, are
// expected to be left out while the good file is still listed.
TEST_F(ReplaceLists, AFileWithoutASizeIsNeverListed) {
    showAlbum(1);
    QPointer<WindowReplaceAllSpreads> dialog = open();
    ASSERT_TRUE(dialog);
    const QByteArray good = jpegfixtures::jpeg(jpegfixtures::cornerPicture(64, 32));
    // withFrameSize rewrites only the frame's size fields of a valid JPEG, so these files differ
    // from the good one in that field alone.
    const QString noWidth =
        writeBytes(QStringLiteral("no width.jpg"), jpegfixtures::withFrameSize(good, 0, 32));
    const QString noHeight =
        writeBytes(QStringLiteral("no height.jpg"), jpegfixtures::withFrameSize(good, 64, 0));
    const QString text = writeBytes(QStringLiteral("text.jpg"), QByteArray("hello"));
    const QString fine = writeBytes(QStringLiteral("fine.jpg"), good);
    dialog->addFilesToListBox({noWidth, noHeight, text, fine});
    EXPECT_EQ(names(dialog->Listbox1), QStringList{QStringLiteral("fine.jpg")});
    // All rejected files are expected in one message, not one message each; the loop checks each
    // name in that single message.
    ASSERT_EQ(messages.size(), 1);
    for (const char* name : {"no width.jpg", "no height.jpg", "text.jpg"})
        EXPECT_TRUE(messages[0].contains(QLatin1String(name))) << messages[0].toStdString();
}

TEST_F(ReplaceLists, DroppedFilesGoToTheEndInDragOrder) {
    showAlbum(1);
    QPointer<WindowReplaceAllSpreads> dialog = open();
    ASSERT_TRUE(dialog);
    const QString one = writeJpeg(QStringLiteral("1.jpg"), 64, 32);
    const QString two = writeJpeg(QStringLiteral("2.jpg"), 64, 32);
    const QString three = writeJpeg(QStringLiteral("3.jpg"), 64, 32);
    const QString png = writeBytes(QStringLiteral("4.png"), QByteArray("png"));
    // The PNG in the drop is skipped, and the rest are appended in the order they were dragged,
    // not sorted by name.
    drop(dialog->Listbox1->viewport(), {two, png, one, three});
    EXPECT_EQ(names(dialog->Listbox1),
              (QStringList{QStringLiteral("2.jpg"), QStringLiteral("1.jpg"), QStringLiteral("3.jpg")}));
    // A drop onto the top of the list still appends, and the drop picture takes drops too.
    drop(dialog->Listbox1->viewport(), {one}, QPoint(5, 2));
    // The drop picture hides once files are listed, so it is shown by hand to check that it
    // accepts a drop.
    dialog->CanvasDrop1->show();
    drop(dialog->CanvasDrop1, {three});
    // mid(3) skips the three rows from the first drop, leaving only what the last two drops
    // appended.
    EXPECT_EQ(names(dialog->Listbox1).mid(3),
              (QStringList{QStringLiteral("1.jpg"), QStringLiteral("3.jpg")}));
}

TEST_F(ReplaceLists, TheDropPictureOpensTheImportDialog) {
    showAlbum(1);
    QPointer<WindowReplaceAllSpreads> dialog = open();
    ASSERT_TRUE(dialog);
    // An empty choice stands for a cancelled import dialog: nothing is listed and the drop picture
    // stays on show.
    choose({});
    click(dialog->CanvasDrop1);
    EXPECT_EQ(dialog->Listbox1->ListCount(), 0);
    EXPECT_TRUE(dialog->CanvasDrop1->isVisible());
    const QStringList chosen{writeJpeg(QStringLiteral("y.jpg"), 64, 32),
                             writeJpeg(QStringLiteral("x.jpg"), 64, 32)};
    choose(chosen);
    click(dialog->CanvasDrop1);
    // The chosen files are listed in the order the import dialog returned them, y before x, not
    // sorted.
    EXPECT_EQ(names(dialog->Listbox1), (QStringList{QStringLiteral("y.jpg"), QStringLiteral("x.jpg")}));
}

TEST_F(ReplaceLists, NewFilesAreReorderedByDraggingTheirWholeRows) {
    showAlbum(2);
    QPointer<WindowReplaceAllSpreads> dialog = open();
    ASSERT_TRUE(dialog);
    ReplaceListBox* list = dialog->Listbox1;
    const QString wide = writeJpeg(QStringLiteral("wide.jpg"), 800, 400);
    const QString tall = writeJpeg(QStringLiteral("tall.jpg"), 400, 800);
    dialog->addFilesToListBox({wide, tall});
    // Only the new-files list is expected to drag, and it moves rows; the spreads list is never
    // reordered.
    EXPECT_TRUE(list->dragEnabled());
    EXPECT_EQ(list->defaultDropAction(), Qt::MoveAction);
    EXPECT_FALSE(dialog->Listboxexisting->dragEnabled());
    // What a drop of the second row above the first does to the list's rows.
    ASSERT_TRUE(list->model()->moveRow(QModelIndex(), 1, QModelIndex(), 0));
    EXPECT_EQ(names(list), (QStringList{QStringLiteral("tall.jpg"), QStringLiteral("wide.jpg")}));
    EXPECT_EQ(list->Cell(0, 2), QStringLiteral("400x800px"));
    EXPECT_EQ(list->CellTag(0, 1).toString(), tall);
    // The tall file's preview, 400x800 divided by 8 = 50x100, moves together with its row.
    EXPECT_EQ(list->RowTag(0).size(), QSize(50, 100));
}

TEST_F(ReplaceLists, DeleteAndBackspaceRemoveTheSelectedNewFileOnly) {
    showAlbum(3);
    QPointer<WindowReplaceAllSpreads> dialog = open();
    ASSERT_TRUE(dialog);
    ReplaceListBox* list = dialog->Listbox1;
    QStringList paths;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        paths << writeJpeg(QLatin1String(name), 64, 32);
    dialog->addFilesToListBox(paths);

    list->setListIndex(1);
    // After deleting row 1 of three, the selection stays on index 1, which is now c.jpg.
    key(list, Qt::Key_Delete);
    EXPECT_EQ(names(list), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("c.jpg")}));
    EXPECT_EQ(list->ListIndex(), 1);
    // Removing the last row moves the selection up to the new last row, index 0.
    key(list, Qt::Key_Backspace);
    EXPECT_EQ(names(list), QStringList{QStringLiteral("a.jpg")});
    EXPECT_EQ(list->ListIndex(), 0);
    EXPECT_TRUE(dialog->CanvasDrop1->isHidden());
    // Deleting the only row leaves no selection (-1) and brings the drop picture and its label
    // back.
    key(list, Qt::Key_Delete);
    EXPECT_EQ(list->ListCount(), 0);
    EXPECT_EQ(list->ListIndex(), -1);
    EXPECT_TRUE(dialog->CanvasDrop1->isVisible());
    EXPECT_TRUE(dialog->LabelDropHere1->isVisible());

    // Delete on the spreads list is expected to do nothing: all three spread rows remain.
    dialog->Listboxexisting->setListIndex(0);
    key(dialog->Listboxexisting, Qt::Key_Delete);
    EXPECT_EQ(dialog->Listboxexisting->ListCount(), 3);
}

TEST_F(ReplaceLists, TheListsKeepTheSameRowSelectedAndTheSameRowOnTop) {
    showAlbum(6);
    QPointer<WindowReplaceAllSpreads> dialog = open();
    ASSERT_TRUE(dialog);
    QStringList paths;
    for (int i = 0; i < 5; ++i)
        paths << writeJpeg(QStringLiteral("%1.jpg").arg(i), 64, 32);
    dialog->addFilesToListBox(paths);

    // Selecting a row in either list selects the same index in the other.
    dialog->Listbox1->setListIndex(2);
    EXPECT_EQ(dialog->Listboxexisting->ListIndex(), 2);
    dialog->Listboxexisting->setListIndex(1);
    EXPECT_EQ(dialog->Listbox1->ListIndex(), 1);
    // A row the new-files list lacks clears its selection there.
    dialog->Listboxexisting->setListIndex(5);
    EXPECT_EQ(dialog->Listbox1->ListIndex(), -1);
    EXPECT_EQ(dialog->Listboxexisting->ListIndex(), 5);

    // Scrolling is kept together both ways: moving the left scroll bar moves the right list, and
    // setScrollPosition on the right moves the left.
    dialog->Listboxexisting->verticalScrollBar()->setValue(2);
    EXPECT_EQ(dialog->Listbox1->ScrollPosition(), 2);
    dialog->Listbox1->setScrollPosition(1);
    EXPECT_EQ(dialog->Listboxexisting->ScrollPosition(), 1);
}

TEST_F(ReplaceLists, ADoubleClickOpensTheSelectedFileWhileItExists) {
    showAlbum(2);
    QPointer<WindowReplaceAllSpreads> dialog = open();
    ASSERT_TRUE(dialog);
    QStringList opened;
    setOpenUrlHandler([&](const QString& url) { opened << url; });
    const QString path = writeJpeg(QStringLiteral("open me.jpg"), 64, 32);
    dialog->addFilesToListBox({path});

    // With no row selected, a double-click opens nothing.
    dialog->Listbox1_DoubleClick();
    EXPECT_TRUE(opened.isEmpty());
    dialog->Listbox1->setListIndex(0);
    dialog->Listbox1_DoubleClick();
    // The handler receives the plain path that was listed, as compared here.
    EXPECT_EQ(opened, QStringList{path});
    // Once the file is gone from disk, a double-click opens nothing, so the count stays at 1.
    QFile::remove(path);
    dialog->Listbox1_DoubleClick();
    EXPECT_EQ(opened.size(), 1);
    dialog->Listboxexisting->setListIndex(1);
    // A double-click on the spreads list opens nothing, even with a row selected.
    QTest::mouseDClick(dialog->Listboxexisting->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(ReplaceLists, OnlyCommentsHeldInMemoryCount) {
    showAlbum(2);
    QPointer<WindowReplaceAllSpreads> dialog = open();
    ASSERT_TRUE(dialog);
    // albumHasComments looks only at the comments held on the spreads in memory: none gives false.
    EXPECT_FALSE(dialog->albumHasComments());
    auto placeholder = std::make_shared<comment>();
    placeholder->commentstr = QStringLiteral("Error loading comments");
    // Any comment counts, even a placeholder whose text reports a failed load.
    window->currentAlbum->spreads[1]->comments = {placeholder};
    EXPECT_TRUE(dialog->albumHasComments());
    // An album with no spreads, and then no album at all (the null pointer after reset), are both
    // expected to give false.
    window->currentAlbum->spreads.clear();
    EXPECT_FALSE(dialog->albumHasComments());
    window->currentAlbum.reset();
    EXPECT_FALSE(dialog->albumHasComments());
}
} // namespace
