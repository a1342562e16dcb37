// The "Add Spread" dialog: how the main window's button fills it, picking the position and the
// file, and the insert with its strip cell, its refusals and its failures.
#include <QLabel>
#include <QProgressBar>

#include "dialogfixture.h"
#include "dialogrun.h"
#include "endpoints.h"
#include "qzbutton.h"
#include "qzprogressbar.h"

namespace {
class AddSpreadDialog : public DialogTest {
protected:
    // The 2048-wide spreads matter later: a dropped picture is scaled to that width, which gives
    // the 2048x4096 size checked in ChoosingAndDroppingFiles.
    AlbumPtr showSpreads(int count) { return showAlbum(count, 2048, 1024); }

    /// The dialog as the button opens it, with a decodable file chosen through the drop picture.
    QPointer<WindowAddSpread> openWithFile() {
        QPointer<WindowAddSpread> dialog = DialogOpeners::openAddSpread(*window);
        // A null pointer goes back unchanged so that the caller's ASSERT_TRUE reports the failure,
        // instead of the helper dereferencing it.
        if (!dialog)
            return dialog;
        // At 1024x512 the file has the same 2:1 shape as the album's 2048x1024 spreads, so the
        // insert is not refused for its shape.
        const QString file = writeJpeg(QStringLiteral("spread.jpg"), 1024, 512);
        // choose sets what the file picker will answer, and clicking the drop picture opens that
        // picker, so the order of these two calls matters.
        choose({file});
        click(dialog->CanvasDrop1);
        return dialog;
    }

    // The responder returns the place of the wanted text among the offered texts. A text that is
    // not offered gives -1, which the dialog treats as a dismissed popup (see
    // PickingAPositionSetsItAndDismissingThePopupKeepsIt).
    void pick(WindowAddSpread* dialog, const QString& text) {
        WindowAddSpread::setMenuResponder(
            [text](const QStringList& texts) { return int(texts.indexOf(text)); });
        click(dialog->CanvasStylePopup);
    }

    // A dialog counts as closed whether it was deleted, which nulls the QPointer, or only hidden;
    // the checks hold either way.
    static bool closed(const QPointer<WindowAddSpread>& dialog) {
        return dialog.isNull() || !dialog->isVisible();
    }
};

TEST_F(AddSpreadDialog, TheButtonOffersAPositionBeforeEverySpreadAndOneAfterTheLast) {
    struct Case {
        const char* name;
        int spreads;
        // The tags run 0 to the spread count, one per text. With no current spread the dialog
        // keeps the position -1 and the text "Before spread 0", which the menu never offers.
        int current; ///< -1: no current spread
        QStringList texts;
        QList<qint64> tags;
        qint64 position;
        QString positionText;
    };
    const Case cases[] = {
        {"three spreads, the second current",
         3,
         1,
         {"Before spread 1", "Before spread 2", "Before spread 3", "After spread 3"},
         {0, 1, 2, 3},
         1,
         "Before spread 2"},
        {"no current spread",
         2,
         -1,
         {"Before spread 1", "Before spread 2", "After spread 2"},
         {0, 1, 2},
         -1,
         "Before spread 0"},
        {"an empty album", 0, -1, {"After spread 0"}, {0}, -1, "Before spread 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The window lives across the loop, so the strip cells and the current spread from the
        // previous case are cleared before the next album is shown.
        window->ImageBrowser1->cells.clear();
        window->currentSpread.reset();
        showAlbum(c.spreads);
        if (c.current >= 0)
            selectCell(c.current);
        QPointer<WindowAddSpread> dialog = DialogOpeners::openAddSpread(*window);
        ASSERT_TRUE(dialog);
        QStringList texts;
        QList<qint64> tags;
        // mi holds the popup's items in menu order; Text is what the user sees and Tag is the
        // position index the dialog stores when that item is picked.
        for (const auto& item : dialog->mi) {
            texts << item.Text;
            tags << item.Tag;
        }
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(tags, c.tags);
        EXPECT_EQ(dialog->currentPositionIndex, c.position);
        EXPECT_EQ(dialog->currentPositionString, c.positionText);
        EXPECT_TRUE(dialog->isVisible());
        // Closing here gives each case a fresh dialog built from its own album.
        dialog->close();
    }
}

TEST_F(AddSpreadDialog, TheButtonOpensNothingWithoutAnAlbumOrForADravkoAlbum) {
    // With no album the opener beeps and returns nothing. For an album flagged AOrvaneAlbum it
    // shows the Dravko message instead, without a second beep, so the count stays 1.
    EXPECT_EQ(DialogOpeners::openAddSpread(*window), nullptr);
    EXPECT_EQ(beeps, 1);
    const AlbumPtr shown = showAlbum(1);
    shown->AOrvaneAlbum = true;
    EXPECT_EQ(DialogOpeners::openAddSpread(*window), nullptr);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("This album was loaded using Dravko.")))
        << messages[0].toStdString();
    EXPECT_EQ(beeps, 1);
}

TEST_F(AddSpreadDialog, PickingAPositionSetsItAndDismissingThePopupKeepsIt) {
    showAlbum(3);
    selectCell(1);
    QPointer<WindowAddSpread> dialog = DialogOpeners::openAddSpread(*window);
    ASSERT_TRUE(dialog);
    pick(dialog, QStringLiteral("After spread 3"));
    EXPECT_EQ(dialog->currentPositionIndex, 3);
    EXPECT_EQ(dialog->currentPositionString, QStringLiteral("After spread 3"));
    // A responder that returns -1 acts like a popup closed without a choice; the earlier pick must
    // survive it.
    WindowAddSpread::setMenuResponder([](const QStringList&) { return -1; });
    click(dialog->CanvasStylePopup);
    EXPECT_EQ(dialog->currentPositionIndex, 3);
    EXPECT_EQ(dialog->currentPositionString, QStringLiteral("After spread 3"));
}

TEST_F(AddSpreadDialog, AddPutsTheSpreadAndItsCellAtThePickedPosition) {
    struct Case {
        const char* name;
        int spreads;
        QString item;
        int position;
    };
    // The position is where the new spread and its cell land. "After spread 3" in a three-spread
    // album gives index 3, so the new cell is the fourth and is named "Spread 4"; in an empty
    // album the only offer, "After spread 0", gives index 0.
    const Case cases[] = {
        {"before the first", 3, "Before spread 1", 0},
        {"after the last", 3, "After spread 3", 3},
        {"into an empty album", 0, "After spread 0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->ImageBrowser1->cells.clear();
        const AlbumPtr shown = showSpreads(c.spreads);
        // An empty album has no cell to select, so the dialog opens with no current spread.
        if (c.spreads > 0)
            selectCell(0);
        QPointer<WindowAddSpread> dialog = openWithFile();
        ASSERT_TRUE(dialog);
        pick(dialog, c.item);
        click(dialog->QzButtonEditAlbum);
        EXPECT_TRUE(closed(dialog));
        // After the insert, the service's ids, the window's album and the strip must list the same
        // spreads in the same order, and the service's order numbers must run from 1 to the new
        // count with no gap.
        const QList<qint64> ids = serviceIds(shown->albumid);
        ASSERT_EQ(ids.size(), c.spreads + 1);
        EXPECT_EQ(serviceOrders(shown->albumid), oneTo(c.spreads + 1));
        EXPECT_EQ(albumIds(), ids);
        EXPECT_EQ(stripIds(), ids);
        // The cell at the picked place must carry the number of its new place and point to the
        // album's spread at that same index. Every cellIndex must equal its place, so the cells
        // after the insert have been renumbered as well.
        const QzCellPtr cell = window->ImageBrowser1->cells[c.position];
        EXPECT_EQ(cell->fileName, QStringLiteral("Spread %1").arg(c.position + 1));
        EXPECT_EQ(cell->theSpread, shown->spreads[c.position]);
        for (int i = 0; i < window->ImageBrowser1->cells.size(); ++i)
            EXPECT_EQ(window->ImageBrowser1->cells[i]->cellIndex, i);
        EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
    }
}

TEST_F(AddSpreadDialog, AddIsRefusedWithTheBeepAndTheDialogStaysOpen) {
    struct Case {
        const char* name;
        std::function<void(WindowAddSpread*)> arrange;
        bool withFile;
        // When set, another DialogRun is held open for the whole click, as another dialog's run
        // would be.
        bool otherRunBusy = false;
    };
    const Case cases[] = {
        {"no file yet", [](WindowAddSpread*) {}, false},
        {"no position chosen", [](WindowAddSpread* d) { d->currentPositionIndex = -1; }, true},
        {"the album is loading", [this](WindowAddSpread*) { window->QzProgressBar1->show(); }, true},
        {"another album is current",
         [this](WindowAddSpread*) { window->currentAlbum = std::make_shared<album>(*window->currentAlbum); },
         true},
        {"another dialog's run is under way", [](WindowAddSpread*) {}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->ImageBrowser1->cells.clear();
        // The previous case may have shown the progress bar, which by itself makes Add refuse, so
        // it is hidden before each case.
        window->QzProgressBar1->hide();
        showSpreads(2);
        selectCell(0);
        QPointer<WindowAddSpread> dialog =
            c.withFile ? openWithFile() : QPointer<WindowAddSpread>(DialogOpeners::openAddSpread(*window));
        ASSERT_TRUE(dialog);
        c.arrange(dialog);
        std::optional<DialogRun::Scope> otherRun;
        // The Scope stays alive until the optional is destroyed at the end of the loop body, so
        // the run counts as busy during the click.
        if (c.otherRunBusy)
            otherRun.emplace();
        // The beep count is reset so that only the Add click's beep is counted; in the "no file
        // yet" case the opening gives no file and no beep.
        beeps = 0;
        click(dialog->QzButtonEditAlbum);
        EXPECT_EQ(beeps, 1);
        EXPECT_TRUE(dialog->isVisible());
        // A refusal must send no upload and must add no cell, leaving the two cells the album was
        // shown with.
        EXPECT_TRUE(service.requestsTo(Endpoints::addSpread).empty());
        EXPECT_EQ(window->ImageBrowser1->cells.size(), 2);
        dialog->close();
    }
}

TEST_F(AddSpreadDialog, AddIsRefusedWhileTheAlbumIsStillComingIn) {
    const long long id = service.addSampleAlbum(LocalService::sampleEmail, "Loading", 3, 2048, 1024);
    ASSERT_TRUE(window->loadAlbums());
    for (const AlbumPtr& entry : window->userAlbums) {
        if (entry->albumid == id)
            window->currentAlbum = entry;
    }
    // Holding the data request keeps the album load pending, so Loading() stays true while Add is
    // pressed.
    service.setFault("/datalocked/", {LocalService::FaultKind::Hold});
    window->loadAlbum();
    ASSERT_TRUE(window->Loading());
    QPointer<WindowAddSpread> dialog = openWithFile();
    ASSERT_TRUE(dialog);
    // The position is set by hand so that the unfinished load is the only reason left to refuse.
    dialog->currentPositionIndex = 0;
    beeps = 0;
    click(dialog->QzButtonEditAlbum);
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(service.requestsTo(Endpoints::addSpread).empty());
    // The fault is cleared and the held request released so the load can finish, and waitForLoad
    // confirms it did before the fixture tears down.
    service.clearFaults();
    service.release();
    ASSERT_TRUE(waitForLoad());
}

TEST_F(AddSpreadDialog, ChoosingAndDroppingFiles) {
    showSpreads(2);
    selectCell(0);
    QPointer<WindowAddSpread> dialog = DialogOpeners::openAddSpread(*window);
    ASSERT_TRUE(dialog);
    const QString wide = writeJpeg(QStringLiteral("wide.jpg"), 1000, 500);
    const QString tall = writeJpeg(QStringLiteral("tall.jpg"), 500, 1000);
    const QString broken = writeBytes(QStringLiteral("broken.jpg"), QByteArray("not a picture"));

    // Two files dropped: both decode in turn, the second stays.
    drop(dialog->CanvasDrop2, {wide, tall});
    EXPECT_EQ(dialog->spreadFile, tall);
    EXPECT_EQ(dialog->spreadPicture.size(), QSize(2048, 4096));
    EXPECT_TRUE(dialog->CanvasDrop1->isHidden());
    EXPECT_TRUE(dialog->LabelDropHere1->isHidden());
    EXPECT_EQ(beeps, 0);

    // A file that does not decode beeps; the picture shown stays.
    choose({broken});
    click(dialog->CanvasDrop1);
    EXPECT_EQ(beeps, 1);
    // The file name is kept even though it did not decode, while the picture keeps the last one
    // that did.
    EXPECT_EQ(dialog->spreadFile, broken);
    EXPECT_EQ(dialog->spreadPicture.size(), QSize(2048, 4096));

    // Cancelling the open dialog beeps and forgets the file, so Add beeps until another is chosen.
    choose({});
    click(dialog->CanvasDrop1);
    EXPECT_EQ(beeps, 2);
    EXPECT_TRUE(dialog->spreadFile.isEmpty());
    click(dialog->QzButtonEditAlbum);
    EXPECT_EQ(beeps, 3);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(service.requestsTo(Endpoints::addSpread).empty());
}

TEST_F(AddSpreadDialog, AFailedAddLeavesTheAlbumTheStripAndTheServiceInStep) {
    struct Case {
        const char* name;
        const char* path;
    };
    const Case cases[] = {
        {"the upload fails", Endpoints::addSpread},
        {"the renumbering fails after the upload", Endpoints::reindexAlbum},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->ImageBrowser1->cells.clear();
        const AlbumPtr shown = showSpreads(3);
        selectCell(1);
        QPointer<WindowAddSpread> dialog = openWithFile();
        ASSERT_TRUE(dialog);
        // The fault is set after the dialog is open so that only the Add run meets it: either the
        // upload itself or the renumbering request sent after it.
        service.setFault(c.path, {LocalService::FaultKind::ServerError});
        messages.clear();
        click(dialog->QzButtonEditAlbum);
        // Faults are cleared before the wait so that the window's reload can succeed.
        service.clearFaults();
        // A failure still closes the dialog and shows a message. The window then reloads, so the
        // album and the strip end up matching the service whichever request failed.
        EXPECT_TRUE(closed(dialog));
        EXPECT_FALSE(messages.isEmpty());
        ASSERT_TRUE(waitForLoad());
        EXPECT_EQ(albumIds(), serviceIds(shown->albumid));
        EXPECT_EQ(stripIds(), serviceIds(shown->albumid));
    }
}

TEST_F(AddSpreadDialog, WhileTheInsertWaitsNeitherButtonNorAClosePassesAndTheRunIsBusy) {
    const AlbumPtr shown = showSpreads(2);
    selectCell(0);
    QPointer<WindowAddSpread> dialog = openWithFile();
    ASSERT_TRUE(dialog);
    const QString later = writeJpeg(QStringLiteral("later.jpg"), 1024, 512);
    // The upload is held until released, which leaves the click's run waiting with the request
    // out.
    service.setFault(Endpoints::addSpread, {LocalService::FaultKind::Hold});
    bool checked = false;
    // The checks run only once the upload is being held, that is while the click is still inside
    // its run.
    testsupport::whenReady(
        dialog, [&] { return service.held(Endpoints::addSpread) == 1; },
        [&] {
            EXPECT_TRUE(DialogRun::busy());
            EXPECT_TRUE(dialog->addUnderWay());
            EXPECT_FALSE(dialog->QzButtonEditAlbum->isEnabled());
            EXPECT_FALSE(dialog->QzButtonCancel->isEnabled());
            EXPECT_TRUE(dialog->ProgressWheel1->isVisible());
            // Both close and reject are ignored while the insert runs, so the dialog stays
            // visible.
            EXPECT_FALSE(dialog->close());
            dialog->reject();
            EXPECT_TRUE(dialog->isVisible());
            // A file dropped now is not what is being sent.
            const QString before = dialog->spreadFile;
            drop(dialog->CanvasDrop2, {later});
            EXPECT_EQ(dialog->spreadFile, before);
            checked = true;
            // Releasing the hold lets the click return; without it the click would wait for the
            // request.
            service.clearFaults();
            service.release();
        });
    click(dialog->QzButtonEditAlbum);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(DialogRun::busy());
    EXPECT_TRUE(closed(dialog));
    // Exactly one upload was sent despite the drop made during the wait, and the strip matches the
    // service afterwards.
    EXPECT_EQ(service.requestsTo(Endpoints::addSpread).size(), 1u);
    EXPECT_EQ(stripIds(), serviceIds(shown->albumid));
}
} // namespace
