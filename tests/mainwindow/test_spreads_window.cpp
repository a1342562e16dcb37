// Spread insert, replace and move on the main window: the album, the strip and the service stay in step.
#include <QLabel>

#include "endpoints.h"
#include "qzprogressbar.h"
#include "sizerule.h"
#include "test_spreads_fixture.h"

namespace {
// The exact wording the window shows; the tests compare recorded messages with it.
const QString unableToMove = QStringLiteral("Unable to move spread");
const QString unableToReorder = QStringLiteral("We were unable to reorder the spreads");
const QString noConnection = QStringLiteral("We didn't hear back in time, Please check your Connection");
const QString notUploaded = QStringLiteral("Sorry, the spread wasn't uploaded, please try uploading again.");

// expectProgressHidden is checked after successes and failures alike, because neither may leave
// the progress bar or its label on screen.
class SpreadWindow : public SpreadWindowTest {
protected:
    void expectProgressHidden() {
        EXPECT_TRUE(window->QzProgressBar1->isHidden());
        EXPECT_TRUE(window->LabelProgress->isHidden());
    }
};

// Inserts at both ends, once through the strip's spreadInserted and once through addSpread;
// displayorder counts from 1, so index 0 sends "1" and index 4 of a 4-spread album sends "5".
TEST_F(SpreadWindow, InsertAtEitherEndUploadsAndRenumbersServiceAndMemory) {
    const AlbumPtr shown = showAlbum(3);
    const QList<qint64> before = albumIds();

    const SpreadPtr first = newSpread(solid(800, 400));
    ASSERT_TRUE(window->ImageBrowser1->spreadInserted(0, first));
    // newSpread gives id -1, so a positive id shows that the service stored the picture.
    EXPECT_GT(first->id, 0);
    EXPECT_EQ(first->albumid, shown->albumid);
    EXPECT_EQ(lastField(Endpoints::addSpread, "displayorder"), "1");
    EXPECT_EQ(albumIds(), (QList<qint64>{first->id, before[0], before[1], before[2]}));
    // Memory is renumbered 1..4 to match the service.
    EXPECT_EQ(albumOrders(), oneTo(4));
    EXPECT_EQ(serviceIds(shown->albumid), albumIds());
    EXPECT_EQ(serviceOrders(shown->albumid), oneTo(4));

    const SpreadPtr last = newSpread(solid(800, 400));
    ASSERT_TRUE(window->addSpread(4, last));
    EXPECT_EQ(lastField(Endpoints::addSpread, "displayorder"), "5");
    EXPECT_EQ(albumIds().last(), last->id);
    EXPECT_EQ(serviceIds(shown->albumid), albumIds());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
    expectProgressHidden();
}

// showAlbum's spreads are 800x400; an 800x800 page put at the start is sent and stored at 800x400.
TEST_F(SpreadWindow, ASinglePageAtTheStartIsUploadedPaddedToTheAlbumsWidth) {
    const AlbumPtr shown = showAlbum(2);
    const SpreadPtr page = newSpread(solid(800, 800));
    ASSERT_TRUE(window->addSpread(0, page));
    EXPECT_EQ(page->pic.size(), QSize(800, 400));
    EXPECT_EQ(lastField(Endpoints::addSpread, "width"), "800");
    EXPECT_EQ(lastField(Endpoints::addSpread, "height"), "400");
    const auto rows = service.spreadsOf(shown->albumid);
    EXPECT_EQ(rows.front().id, page->id);
    EXPECT_EQ(rows.front().width, 800);
    EXPECT_EQ(rows.front().height, 400);
}

// 700x400 is off in width only and 800x390 in height only; each is refused with the size message
// before any upload is sent.
TEST_F(SpreadWindow, APictureOfAnotherSizeIsRefusedBeforeAnythingIsSent) {
    showAlbum(3);
    const QList<qint64> before = albumIds();
    for (const QSize size : {QSize(700, 400), QSize(800, 390)}) {
        messages.clear();
        EXPECT_FALSE(window->ImageBrowser1->spreadInserted(1, newSpread(solid(size.width(), size.height()))));
        EXPECT_EQ(messages, QStringList{SizeRule::sizeMismatchMessage});
    }
    EXPECT_TRUE(service.requestsTo(Endpoints::addSpread).empty());
    EXPECT_EQ(albumIds(), before);
    expectProgressHidden();
}

// Each case leaves the album and the service as they were, with exactly one message.
TEST_F(SpreadWindow, AFailedUploadTakesTheSpreadOutAgain) {
    struct Case {
        const char* name;
        LocalService::FaultKind fault;
        bool foreignAdmin;
        // firstMessage stays empty for the error page, whose text comes from the service; there
        // the test only asks that the message is not blank.
        QString firstMessage; ///< empty: the service's own page, whatever it says
    };
    const Case cases[] = {
        {"server error page", LocalService::FaultKind::ServerError, false, QString()},
        {"silence", LocalService::FaultKind::Silence, false, noConnection},
        {"bare prefix", LocalService::FaultKind::None, true, notUploaded},
    };
    const AlbumPtr shown = showAlbum(3);
    const QList<qint64> before = albumIds();
    const qint64 admin = window->userId;
    for (const Case& c : cases) {
        messages.clear();
        // Faults are cleared on each pass, so one case's fault cannot carry into the next.
        service.clearFaults();
        if (c.fault != LocalService::FaultKind::None)
            service.setFault(Endpoints::addSpread, {c.fault, 0});
        // A silence lasts for good, so the short time-out is sure to end it.
        Endpoints::setTestTimeout(Endpoints::addSpread, c.fault == LocalService::FaultKind::Silence ? 1 : 0);
        // userId persists across passes, so it is set again each time: 1000 past the signed-in
        // admin for the foreign case, the real admin otherwise.
        window->userId = c.foreignAdmin ? admin + 1000 : admin;
        EXPECT_FALSE(window->ImageBrowser1->spreadInserted(1, newSpread(solid(800, 400)))) << c.name;
        // Said once: the upload's own words, nothing after them.
        ASSERT_EQ(messages.size(), 1) << c.name;
        EXPECT_FALSE(messages[0].trimmed().isEmpty()) << c.name;
        if (!c.firstMessage.isEmpty()) {
            EXPECT_EQ(messages[0], c.firstMessage) << c.name;
        }
        EXPECT_EQ(albumIds(), before) << c.name;
        EXPECT_EQ(albumOrders(), oneTo(3)) << c.name;
        expectProgressHidden();
    }
    // After all three failures the service still holds the first three spreads.
    EXPECT_EQ(serviceIds(shown->albumid), before);
}

// The picture is stored but the renumbering after it fails: one message, then a reload, after
// which memory, strip and service agree and include the new spread.
TEST_F(SpreadWindow, AnUploadWhoseRenumberFailedReloadsTheAlbum) {
    const AlbumPtr shown = showAlbum(2);
    service.setFault(Endpoints::reindexAlbum, {LocalService::FaultKind::ServerError});
    const SpreadPtr added = newSpread(solid(800, 400));
    EXPECT_FALSE(window->addSpread(0, added));
    EXPECT_EQ(messages, QStringList{unableToReorder});
    ASSERT_GT(added->id, 0) << "the service holds the picture";
    ASSERT_TRUE(testsupport::waitUntil([&] { return !window->Loading(); }));
    ASSERT_TRUE(window->currentAlbum);
    EXPECT_EQ(albumIds(), serviceIds(shown->albumid));
    EXPECT_TRUE(albumIds().contains(added->id));
    EXPECT_EQ(stripIds(), albumIds());
}

// Showing the progress bar makes Loading() true; each of the three edits then beeps once, three in
// all, and sends nothing.
TEST_F(SpreadWindow, ChangesWhileTheAlbumIsLoadingOnlyBeep) {
    showAlbum(3);
    window->QzProgressBar1->show();
    ASSERT_TRUE(window->Loading());
    EXPECT_FALSE(window->ImageBrowser1->spreadInserted(0, newSpread(solid(800, 400))));
    EXPECT_FALSE(window->ImageBrowser1->spreadReplaced(0, window->currentAlbum->spreads[0]));
    EXPECT_FALSE(window->ImageBrowser1->spreadReordered(0, 2));
    EXPECT_EQ(beeps, 3);
    EXPECT_TRUE(service.requests().empty());
    EXPECT_EQ(window->currentAlbum->spreads.size(), 3);
}

// Moving index 0 to 2 in [a,b,c,d] gives [b,c,a,d]; a's order becomes 3, and the service receives
// "1,2,3,4".
TEST_F(SpreadWindow, AMoveRenumbersTheServiceThenTheMemory) {
    const AlbumPtr shown = showAlbum(4);
    const QList<qint64> ids = albumIds();
    const SpreadPtr a = shown->spreads[0];
    ASSERT_TRUE(window->ImageBrowser1->spreadReordered(0, 2));
    EXPECT_EQ(albumIds(), (QList<qint64>{ids[1], ids[2], ids[0], ids[3]}));
    EXPECT_EQ(a->order, 3);
    EXPECT_EQ(albumOrders(), oneTo(4));
    EXPECT_EQ(serviceIds(shown->albumid), albumIds());
    EXPECT_EQ(lastField(Endpoints::reindexAlbum, "displayorders"), "1,2,3,4");
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(window->QzProgressBar1->isHidden());
}

// The renumbering fails: one message, and memory goes back to the original order, which the
// service kept.
TEST_F(SpreadWindow, AFailedMovePutsTheSpreadBack) {
    const AlbumPtr shown = showAlbum(4);
    const QList<qint64> ids = albumIds();
    service.setFault(Endpoints::reindexAlbum, {LocalService::FaultKind::ServerError});
    EXPECT_FALSE(window->moveSpread(3, 0, nullptr));
    EXPECT_EQ(messages, QStringList{unableToReorder}) << "one message for one failure";
    EXPECT_EQ(albumIds(), ids);
    EXPECT_EQ(albumOrders(), oneTo(4));
    EXPECT_EQ(serviceIds(shown->albumid), ids);
}

// The renumbering behind a move got no reply in time: the service may or may not have taken the
// new order, so the window reads the album again rather than say the move failed.
TEST_F(SpreadWindow, AMoveWhoseRenumberingGotNoReplyShowsTheServicesOrder) {
    const struct {
        const char* name;
        LocalService::FaultKind fault;
        bool carriedOut;
    } cases[] = {
        {"carried out, its reply lost", LocalService::FaultKind::ActThenSilence, true},
        {"never arrived", LocalService::FaultKind::Silence, false},
    };
    // Each case shows a new album, so the strip is emptied first; showAlbum appends cells.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window->ImageBrowser1->cells.clear();
        const AlbumPtr shown = showAlbum(4);
        const QList<qint64> ids = albumIds();
        const QList<qint64> moved = {ids[1], ids[2], ids[0], ids[3]};
        messages.clear();
        // The silence lasts for good: a short time-out, for the renumbering alone, ends it.
        service.setFault(Endpoints::reindexAlbum, {c.fault, 0, 1});
        Endpoints::setTestTimeout(Endpoints::reindexAlbum, 1);
        if (c.carriedOut) {
            // The time-out runs on the program's clock: the re-read waits until the service has acted.
            service.setFault(Endpoints::spreads, {LocalService::FaultKind::Hold, 0, 1});
            testsupport::whenReady(
                window,
                [&, albumId = shown->albumid] {
                    return service.held(Endpoints::spreads) == 1 && serviceIds(albumId) == moved;
                },
                [this] { service.release(); });
        }
        // The move reports a failure, but the window then reloads the album instead of putting the
        // spreads back.
        EXPECT_FALSE(window->ImageBrowser1->spreadReordered(0, 2));
        EXPECT_EQ(messages, QStringList{noConnection});
        ASSERT_TRUE(testsupport::waitUntil([&] { return !window->Loading(); }));
        // Faults and time-outs are cleared before the service is read, so these reads are answered
        // normally.
        service.clearFaults();
        Endpoints::clearTestTimeouts();
        const QList<qint64> held = serviceIds(shown->albumid);
        // Carried out, the service holds the moved order; never arrived, the original one.
        EXPECT_EQ(held, c.carriedOut ? moved : ids);
        EXPECT_EQ(albumIds(), held) << "the window shows the service's order";
        EXPECT_EQ(stripIds(), held);
        EXPECT_EQ(albumOrders(), serviceOrders(shown->albumid));
    }
}

TEST_F(SpreadWindow, MovesThatSendNothing) {
    showAlbum(3);
    const QList<qint64> ids = albumIds();
    // A move onto the same index succeeds and sends nothing; index -1 is refused.
    EXPECT_TRUE(window->moveSpread(1, 1, nullptr));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(window->moveSpread(-1, 1, nullptr));
    EXPECT_EQ(messages, QStringList{unableToMove});

    // A spread the service never got cannot be renumbered: the request is not sent at all.
    messages.clear();
    // Id -1 marks a spread the service never got.
    window->currentAlbum->spreads[2]->id = -1;
    EXPECT_FALSE(window->moveSpread(2, 0, nullptr));
    EXPECT_EQ(messages, QStringList{unableToMove});
    EXPECT_EQ(window->currentAlbum->spreads[2]->id, -1) << "put back in its place";
    EXPECT_TRUE(service.requestsTo(Endpoints::reindexAlbum).empty());
}

TEST_F(SpreadWindow, AReplacementUploadsTheNewPictureAndShowsIt) {
    const AlbumPtr shown = showAlbum(3);
    // Cell 1 is the current spread, so the preview must show the new picture.
    selectCell(1);
    const SpreadPtr target = shown->spreads[1];
    target->pic = solid(800, 400, Qt::yellow);
    ASSERT_TRUE(window->ImageBrowser1->spreadReplaced(1, target));
    EXPECT_EQ(lastField(Endpoints::updateSpreadImage, "spreadnumber"), std::to_string(target->id));
    const QImage stored = QImage::fromData(service.spreadJpeg(target->id), "JPEG");
    // Yellow has full green, so more than 200 in green, both in the stored JPEG and in the
    // preview, shows the new picture arrived.
    EXPECT_GT(stored.pixelColor(10, 10).green(), 200);
    EXPECT_GT(window->currentSpread->pic.image().pixelColor(10, 10).green(), 200);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(window->QzProgressBar1->isHidden());
}

TEST_F(SpreadWindow, ReplacementRefusals) {
    const AlbumPtr shown = showAlbum(3);
    // A 700x400 picture in an 800x400 album is refused before any upload.
    shown->spreads[1]->pic = solid(700, 400);
    EXPECT_FALSE(window->ImageBrowser1->spreadReplaced(1, shown->spreads[1]));
    EXPECT_EQ(messages, QStringList{SizeRule::albumInconsistentMessage});
    EXPECT_TRUE(service.requestsTo(Endpoints::updateSpreadImage).empty());

    messages.clear();
    // The upload itself fails: the service says "0", answers with an error page, or nothing.
    struct Case {
        const char* name;
        LocalService::FaultKind fault;
    };
    // The "refused" case sets no fault: it uploads under the spread's id shifted by 1000, and the
    // id is put back right after the call, so later cases use the real one.
    for (const Case c : {Case{"refused", LocalService::FaultKind::None},
                         Case{"error page", LocalService::FaultKind::ServerError},
                         Case{"silence", LocalService::FaultKind::Silence}}) {
        messages.clear();
        service.clearFaults();
        const qint64 id = shown->spreads[1]->id;
        if (c.fault == LocalService::FaultKind::None)
            shown->spreads[1]->id += 1000;
        else
            service.setFault(Endpoints::updateSpreadImage, {c.fault, 0, 0});
        // A silence lasts for good, so the short time-out is sure to end it.
        Endpoints::setTestTimeout(Endpoints::updateSpreadImage,
                                  c.fault == LocalService::FaultKind::Silence ? 1 : 0);
        // A picture of the right size, so only the upload itself can fail.
        shown->spreads[1]->pic = solid(800, 400);
        EXPECT_FALSE(window->ImageBrowser1->spreadReplaced(1, shown->spreads[1])) << c.name;
        shown->spreads[1]->id = id;
        EXPECT_EQ(messages, QStringList{notUploaded}) << c.name;
        expectProgressHidden();
    }
}

// Giving spreads[1] the order of spreads[0] means a match by order would hit both; the selected
// spreads[0] must keep its picture.
TEST_F(SpreadWindow, AReplacementReachesThePreviewOnlyForTheSpreadItself) {
    // Two spreads that share an order: only the very spread replaced may change.
    const AlbumPtr shown = showAlbum(2);
    selectCell(0);
    shown->spreads[1]->order = shown->spreads[0]->order;
    const QImage before = shown->spreads[0]->pic.image();
    shown->spreads[1]->pic = solid(800, 400, Qt::yellow);
    ASSERT_TRUE(window->ImageBrowser1->spreadReplaced(1, shown->spreads[1]));
    EXPECT_EQ(window->currentSpread, shown->spreads[0]);
    EXPECT_EQ(window->currentSpread->pic.image(), before);
    EXPECT_GT(shown->spreads[1]->pic.image().pixelColor(10, 10).green(), 200);
}

// Index -1 beeps once; index 3 is past the end of a 2-spread album and a null spread is missing,
// and neither beeps; each of them hides the progress shown before it.
TEST_F(SpreadWindow, AddSpreadWithoutAPlaceAnswersAndHidesTheProgress) {
    struct Case {
        const char* name;
        int index;
        bool withSpread;
        int beeps;
    };
    const Case cases[] = {
        {"no position picked", -1, true, 1},
        {"past the end", 3, true, 0},
        {"no spread", 0, false, 0},
    };
    showAlbum(2);
    for (const Case& c : cases) {
        beeps = 0;
        window->LabelProgress->show();
        window->QzProgressBar1->show();
        EXPECT_FALSE(window->addSpread(c.index, c.withSpread ? newSpread(solid(800, 400)) : nullptr))
            << c.name;
        EXPECT_EQ(beeps, c.beeps) << c.name;
        expectProgressHidden();
    }
    // No case sends a request or changes the album's two spreads.
    EXPECT_TRUE(service.requests().empty());
    EXPECT_EQ(window->currentAlbum->spreads.size(), 2);
}
} // namespace
