// Spread deletion on the main window: the question, the keep list, the service, the strip and selection.
#include <QTest>
#include <QTextBrowser>

#include "deletespread.h"
#include "endpoints.h"
#include "formclient.h"
#include "qzbutton.h"
#include "qzprogressbar.h"
#include "test_spreads_fixture.h"

namespace {
// The second message expected after a request that gets no answer within its time-out.
const QString noConnection = QStringLiteral("We didn't hear back in time, Please check your Connection");
// The second message expected after a request answered with an error page.
const QString errorPage = QStringLiteral("Velbo answered with an error page: 500 Internal Server Error");

// The confirmation asked before each delete. The number is the cell index plus one, so
// selectCell(2) asks question(3).
QString question(int number) {
    return QStringLiteral("Are you sure you want to delete spread %1 from Velbo?").arg(number);
}

class DeleteSpreadWindow : public SpreadWindowTest {};

// Five spreads with cell 2 selected. The delete request names the four spreads kept, not the one
// removed. Afterwards cell 2 stays selected and now holds ids[3].
TEST_F(DeleteSpreadWindow, DeletesTheSelectedSpreadEverywhereAndSelectsTheNext) {
    const AlbumPtr shown = showAlbum(5);
    const QList<qint64> ids = albumIds();
    selectCell(2);
    window->deleteSpread();

    EXPECT_EQ(messages, QStringList{question(3)});
    // spreadnumber carries the kept ids joined by commas, in album order, with ids[2] left out.
    EXPECT_EQ(lastField(Endpoints::deleteSpread, "spreadnumber"),
              QStringLiteral("%1,%2,%3,%4").arg(ids[0]).arg(ids[1]).arg(ids[3]).arg(ids[4]).toStdString());
    const QList<qint64> kept = {ids[0], ids[1], ids[3], ids[4]};
    EXPECT_EQ(serviceIds(shown->albumid), kept);
    EXPECT_EQ(serviceOrders(shown->albumid), oneTo(4)) << "renumbered on the service";
    EXPECT_EQ(albumIds(), kept);
    EXPECT_EQ(stripIds(), kept);
    // The selected index does not move; the spread that followed the deleted one now fills it.
    EXPECT_EQ(window->ImageBrowser1->SelectedCell(), 2);
    ASSERT_TRUE(window->currentSpread);
    EXPECT_EQ(window->currentSpread->id, ids[3]);
}

// Cell 2 of three is the last. With no spread after it, the selection falls back to cell 1,
// ids[1].
TEST_F(DeleteSpreadWindow, DeletingTheLastOfSeveralSelectsTheNewLast) {
    showAlbum(3);
    const QList<qint64> ids = albumIds();
    selectCell(2);
    window->deleteSpread();
    EXPECT_EQ(stripIds(), (QList<qint64>{ids[0], ids[1]}));
    EXPECT_EQ(window->ImageBrowser1->SelectedCell(), 1);
    EXPECT_EQ(window->currentSpread->id, ids[1]);
}

TEST_F(DeleteSpreadWindow, DeletingTheOnlySpreadLeavesNothingSelectedOrShown) {
    const AlbumPtr shown = showAlbum(1);
    // A comment on the only spread puts the comment warning before the usual question.
    service.addCommentTo(shown->spreads[0]->id, "C", "about to go");
    // Selecting the cell and firing the strip's signal by hand makes the viewer show that comment,
    // which the assertion below then confirms.
    window->ImageBrowser1->ClearSelection();
    window->ImageBrowser1->cells[0]->selected = true;
    window->ImageBrowser1->fireCellSelected(window->ImageBrowser1->cells[0], 0);
    ASSERT_TRUE(window->HTMLViewer1->toPlainText().contains("about to go"));

    // Renumbering an album left empty gets an empty reply, which the program follows with a wait
    // as long as the request's time-out: a short one.
    Endpoints::setTestTimeout(Endpoints::reindexAlbum, 1);
    window->deleteSpread();
    EXPECT_EQ(messages.first(),
              QStringLiteral("This spread has existing comments! They will be lost after "
                             "deletion. \nAre you sure you want to delete spread 1 from Velbo?"));
    // With no spread left, both the delete and the renumbering carry an empty list.
    EXPECT_EQ(lastField(Endpoints::deleteSpread, "spreadnumber"), "");
    EXPECT_EQ(lastField(Endpoints::reindexAlbum, "spreadnumbers"), "");
    EXPECT_TRUE(serviceIds(shown->albumid).isEmpty());
    EXPECT_TRUE(window->ImageBrowser1->cells.isEmpty());
    EXPECT_FALSE(window->currentSpread);
    // The viewer no longer shows the deleted spread's comment.
    EXPECT_EQ(window->HTMLViewer1->toPlainText().trimmed(), "");
}

// The album is emptied, and the renumbering's empty reply would otherwise start a long wait. The
// test checks that no wait starts and the delete still finishes.
TEST_F(DeleteSpreadWindow, DeletingTheOnlySpreadDoesNotWaitOnTheEmptyConfirmation) {
    window->testTimeoutSeconds = 0; // the requests' own limits, 20 s for the renumbering
    const AlbumPtr shown = showAlbum(1);
    selectCell(0);
    // Counted before the delete, so only waits started by this delete are compared.
    const quint64 waitsBefore = emptyReplyWaitsStarted();
    window->deleteSpread();
    EXPECT_EQ(emptyReplyWaitsStarted(), waitsBefore);
    ASSERT_EQ(service.requestsTo(Endpoints::reindexAlbum).size(), 1u);
    EXPECT_TRUE(serviceIds(shown->albumid).isEmpty());
    EXPECT_TRUE(window->ImageBrowser1->cells.isEmpty());
    EXPECT_EQ(messages, QStringList{question(1)}) << "the renumbering counts as confirmed";
}

// With the answer set to no, not even the list read goes out: no request of any kind.
TEST_F(DeleteSpreadWindow, AnsweringNoChangesNothing) {
    const AlbumPtr shown = showAlbum(3);
    const QList<qint64> ids = albumIds();
    selectCell(0);
    answer = false;
    window->deleteSpread();
    EXPECT_EQ(messages, QStringList{question(1)});
    EXPECT_TRUE(service.requests().empty());
    EXPECT_EQ(albumIds(), ids);
    EXPECT_EQ(stripIds(), ids);
}

// When the delete's outcome is unknown, the album is read again, and renumbered as after any
// delete once that shows the spread gone; a renumbering of unknown outcome is read again too.
TEST_F(DeleteSpreadWindow, AnUnknownOutcomeShowsWhatTheServiceHoldsAndSaysWhyOnce) {
    using Kind = LocalService::FaultKind;
    // In every row below, carriedOut and renumbered agree. inOrder is false only where the
    // renumbering itself gets an error page, so the service keeps its old order numbers.
    struct Case {
        const char* name;
        const char* path;
        Kind fault;
        QString message;
        bool carriedOut; ///< whether the service deleted the spread
        bool renumbered; ///< whether a renumbering was sent after the delete
        bool inOrder;    ///< whether the service numbers the spreads it holds 1 to n afterwards
    };
    const Case cases[] = {
        {"the delete gets no reply", Endpoints::deleteSpread, Kind::Silence, noConnection, false, false,
         true},
        {"the delete is carried out but its reply is lost", Endpoints::deleteSpread, Kind::ActThenSilence,
         noConnection, true, true, true},
        {"the delete gets an error page", Endpoints::deleteSpread, Kind::ServerError, errorPage, false, false,
         true},
        {"the delete is carried out but answered with an error page", Endpoints::deleteSpread,
         Kind::ActThenError, errorPage, true, true, true},
        {"the renumbering gets an error page", Endpoints::reindexAlbum, Kind::ServerError,
         QStringLiteral("We were unable to reorder the spreads"), true, true, false},
        {"the renumbering is carried out but its reply is lost", Endpoints::reindexAlbum,
         Kind::ActThenSilence, noConnection, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The strip is cleared so that showAlbum builds a fresh three-spread album for each case.
        window->ImageBrowser1->cells.clear();
        const AlbumPtr shown = showAlbum(3);
        const QList<qint64> ids = albumIds();
        selectCell(1);
        // Only the request the case is about fails; a renumbering after the re-read goes through.
        service.setFault(c.path, {c.fault, 0, 1});
        // The silences last for good, so a short time-out, for the silent request alone, ends them.
        const bool silent = c.fault == Kind::Silence || c.fault == Kind::ActThenSilence;
        Endpoints::setTestTimeout(c.path, silent ? 1 : 0);
        // Only the two rows where the service acts and then stays silent need the re-read held
        // back.
        if (silent && c.carriedOut) {
            // That time-out runs on the program's clock: the re-read, after the list read before the
            // delete, waits until the service has acted.
            const bool renumbering = c.path == std::string(Endpoints::reindexAlbum);
            service.setFault(Endpoints::spreads, {.kind = Kind::Hold, .count = 1, .after = 1});
            // The held re-read is released only when the service holds it and has two spreads
            // left. For the renumbering row, those two must also be numbered 1 and 2. The re-read
            // then sees the finished outcome rather than a half-done one.
            testsupport::whenReady(
                window,
                [this, renumbering, albumId = shown->albumid] {
                    return service.held(Endpoints::spreads) == 1 && serviceIds(albumId).size() == 2 &&
                           (!renumbering || serviceOrders(albumId) == oneTo(2));
                },
                [this] { service.release(); });
        }
        messages.clear();
        window->deleteSpread();
        // There is exactly one reason after the question, even when the delete and the re-read
        // both run.
        EXPECT_EQ(messages, (QStringList{question(2), c.message}));
        // The re-read may still be loading when deleteSpread returns, so the window is waited on
        // before its state is compared.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !window->Loading(); }));
        EXPECT_EQ(service.requestsTo(Endpoints::reindexAlbum).size(), c.renumbered ? 1u : 0u)
            << "only a delete the service carried out is followed by a renumbering";
        service.clearFaults();
        Endpoints::clearTestTimeouts();
        const QList<qint64> held = serviceIds(shown->albumid);
        // Cell 1, ids[1], is the one removed when the service carried the delete out; otherwise
        // all three remain.
        EXPECT_EQ(held, c.carriedOut ? (QList<qint64>{ids[0], ids[2]}) : ids);
        if (c.inOrder) {
            EXPECT_EQ(serviceOrders(shown->albumid), oneTo(int(held.size())));
        }
        EXPECT_EQ(stripIds(), held) << "the window shows what the service holds";
        EXPECT_EQ(albumIds(), held);
        // The window takes the service's order numbers, even in the row where they were never
        // renumbered.
        EXPECT_EQ(albumOrders(), serviceOrders(shown->albumid));
    }
}

// The delete is carried out but silent, and the re-read gets an error page. Three messages follow.
// The strip is emptied rather than left showing spreads that could not be checked.
TEST_F(DeleteSpreadWindow, WhenTheRereadFailsTooNoUnverifiedSpreadIsShown) {
    const AlbumPtr shown = showAlbum(3);
    selectCell(0);
    service.setFault(Endpoints::deleteSpread, {LocalService::FaultKind::ActThenSilence});
    // The list read before the delete comes; the re-read after it fails.
    service.setFault(Endpoints::spreads, {.kind = LocalService::FaultKind::ServerError, .after = 1});
    Endpoints::setTestTimeout(Endpoints::deleteSpread, 1);
    window->deleteSpread();
    // The load error names the album as the fixture shows it, Proofs, before the error page's
    // reason.
    EXPECT_EQ(messages,
              (QStringList{question(1), noConnection,
                           QStringLiteral("Error loading the spreads of Proofs: Velbo answered with an error "
                                          "page: 500 Internal Server Error")}));
    EXPECT_TRUE(window->ImageBrowser1->cells.isEmpty());
    EXPECT_TRUE(shown->spreads.isEmpty());
    EXPECT_FALSE(window->currentSpread);
    EXPECT_FALSE(window->Loading());
    EXPECT_TRUE(service.requestsTo(Endpoints::reindexAlbum).empty()) << "nothing read, nothing renumbered";
}

// The keep list is made from Velbo's list, read after the question: a spread added elsewhere since
// the album was shown is kept, and the album numbered in Velbo's order.
TEST_F(DeleteSpreadWindow, ASpreadAddedElsewhereSinceTheAlbumWasShownIsKept) {
    // After addedElsewhere, Velbo holds four spreads, with the new one second. The strip still
    // shows three, so cell 1 is ids[1].
    const AlbumPtr shown = showAlbum(3);
    const QList<qint64> ids = albumIds();
    const qint64 added = addedElsewhere(shown->albumid, 1);
    selectCell(1);
    window->deleteSpread();

    const QList<qint64> kept = {ids[0], added, ids[2]};
    const std::string keepList = QStringLiteral("%1,%2,%3").arg(ids[0]).arg(added).arg(ids[2]).toStdString();
    // Both requests carry the same list. It is built from Velbo's list, so the added spread is
    // kept in Velbo's place.
    EXPECT_EQ(lastField(Endpoints::deleteSpread, "spreadnumber"), keepList);
    EXPECT_EQ(lastField(Endpoints::reindexAlbum, "spreadnumbers"), keepList);
    EXPECT_EQ(serviceIds(shown->albumid), kept);
    EXPECT_EQ(serviceOrders(shown->albumid), oneTo(3));
    // The notice about the kept spread follows the question, as the only other message.
    EXPECT_EQ(messages, (QStringList{question(2), DeletionMessages::keptAddedElsewhere}));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !window->Loading(); }));
    EXPECT_EQ(stripIds(), kept) << "the album shows what Velbo holds";
    EXPECT_EQ(albumIds(), kept);
    EXPECT_EQ(albumOrders(), oneTo(3));
}

TEST_F(DeleteSpreadWindow, ASpreadMovedElsewhereIsNumberedInVelbosOrderWithoutAWord) {
    const AlbumPtr shown = showAlbum(3);
    const QList<qint64> ids = albumIds();
    // Velbo's order is changed to ids[2], ids[0], ids[1] while the strip keeps the old order.
    // Clearing the requests leaves only the delete's own requests to count.
    ASSERT_EQ(requestRenumberAlbum(shown->albumid, {ids[2], ids[0], ids[1]}), RenumberResult::Confirmed);
    service.clearRequests();
    selectCell(0);
    window->deleteSpread();

    // Cell 0 still names ids[0]. What remains is in Velbo's order, renumbered 1 and 2, with no
    // message beyond the question.
    EXPECT_EQ(serviceIds(shown->albumid), (QList<qint64>{ids[2], ids[1]}));
    EXPECT_EQ(serviceOrders(shown->albumid), oneTo(2));
    EXPECT_EQ(messages, QStringList{question(1)});
    ASSERT_TRUE(testsupport::waitUntil([&] { return !window->Loading(); }));
    EXPECT_EQ(stripIds(), (QList<qint64>{ids[2], ids[1]}));
}

// Without Velbo's list, or with one it cannot read whole, the keep list could leave out a spread
// that is there: nothing is deleted, and the album stays as shown.
TEST_F(DeleteSpreadWindow, AListThatCannotBeReadDeletesNothing) {
    using Kind = LocalService::FaultKind;
    // The text ends in a space so that the reason can follow it directly.
    const QString notRead =
        QStringLiteral("Nothing was deleted: the spreads of \"Proofs\" could not be read from Velbo. ");
    struct Case {
        const char* name;
        Kind fault;
        QString message; ///< when empty: notRead and the reason that the album load gives
        /// For an answer in place of the script's: the records after the shown spreads' own.
        QString extraRecords = {};
    };
    // The last three rows answer with the real spreads' well-formed records plus one bad record.
    // That one record alone must stop the delete.
    const Case cases[] = {
        {"no answer", Kind::Silence, notRead + noConnection},
        {"an error page", Kind::ServerError, notRead + errorPage},
        {"a reply cut short", Kind::CutBody, {}},
        {"a record of four fields", Kind::Answer, DeletionMessages::unreadableRecord,
         QStringLiteral("77<<divider>>0<<divider>>4<<divider>>800<<endder>>")},
        {"a record of six fields", Kind::Answer, DeletionMessages::unreadableRecord,
         QStringLiteral("77<<divider>>0<<divider>>4<<divider>>800<<divider>>400<<divider>>x<<endder>>")},
        {"a record whose id is no whole number", Kind::Answer, DeletionMessages::unreadableRecord,
         QStringLiteral("77x<<divider>>0<<divider>>4<<divider>>800<<divider>>400<<endder>>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->ImageBrowser1->cells.clear();
        const AlbumPtr shown = showAlbum(3);
        const QList<qint64> ids = albumIds();
        QString records;
        // Each real spread becomes a five-field record with its id first and its order third,
        // which is how the well-formed answer is built.
        for (const auto& row : service.spreadsOf(shown->albumid))
            records += QStringLiteral("%1<<divider>>0<<divider>>%2<<divider>>800<<divider>>400<<endder>>")
                           .arg(row.id)
                           .arg(row.order);
        service.setFault(Endpoints::spreads,
                         {.kind = c.fault, .count = 1, .text = (records + c.extraRecords).toStdString()});
        // Only the silence needs a short time-out; the other faults answer at once.
        Endpoints::setTestTimeout(Endpoints::spreads, c.fault == Kind::Silence ? 1 : 0);
        selectCell(1);
        messages.clear();
        window->deleteSpread();
        Endpoints::clearTestTimeouts();

        ASSERT_EQ(messages.size(), 2);
        EXPECT_EQ(messages[0], question(2));
        if (c.message.isEmpty()) {
            EXPECT_TRUE(messages[1].startsWith(notRead)) << messages[1].toStdString();
            EXPECT_GT(messages[1].size(), notRead.size()) << "the reason follows";
        } else {
            EXPECT_EQ(messages[1], c.message);
        }
        // The list was read once, and nothing else was sent after it failed.
        EXPECT_EQ(service.requestsTo(Endpoints::spreads).size(), 1u);
        EXPECT_TRUE(service.requestsTo(Endpoints::deleteSpread).empty());
        EXPECT_TRUE(service.requestsTo(Endpoints::reindexAlbum).empty());
        EXPECT_EQ(serviceIds(shown->albumid), ids);
        EXPECT_EQ(stripIds(), ids) << "the album and the strip stay as shown";
        EXPECT_EQ(albumIds(), ids);
        // The selection is untouched, as are the strip and the album.
        EXPECT_EQ(window->ImageBrowser1->SelectedCell(), 1);
        EXPECT_FALSE(window->Loading());
        EXPECT_FALSE(window->spreadListFailure()) << "the album is not marked unlisted";
        service.clearFaults();
    }
}

TEST_F(DeleteSpreadWindow, ASpreadNoLongerOnVelboSendsNoDelete) {
    // In both cases, Velbo's list no longer holds the selected ids[1].
    struct Case {
        const char* name;
        bool noSpreadsFound; ///< Velbo answers "No spreads found"; else the spread was deleted elsewhere
    };
    const Case cases[] = {{"deleted elsewhere first", false}, {"no spreads found", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->ImageBrowser1->cells.clear();
        const AlbumPtr shown = showAlbum(3);
        const QList<qint64> ids = albumIds();
        if (c.noSpreadsFound) {
            service.setFault(
                Endpoints::spreads,
                {.kind = LocalService::FaultKind::Answer, .count = 1, .text = "No spreads found"});
        } else {
            // This leaves Velbo holding ids[0] and ids[2], so the selected ids[1] is gone before
            // the delete is tried.
            deletedElsewhere(shown->albumid, {ids[0], ids[2]});
        }
        selectCell(1);
        messages.clear();
        window->deleteSpread();

        EXPECT_EQ(messages, (QStringList{question(2), DeletionMessages::spreadGone}));
        EXPECT_TRUE(service.requestsTo(Endpoints::deleteSpread).empty());
        EXPECT_TRUE(service.requestsTo(Endpoints::reindexAlbum).empty());
        ASSERT_TRUE(testsupport::waitUntil([&] { return !window->Loading(); }));
        // The album is read again and drawn from what Velbo now holds, with no delete or
        // renumbering sent.
        EXPECT_EQ(stripIds(), serviceIds(shown->albumid)) << "the album shows what Velbo holds";
        EXPECT_EQ(albumIds(), serviceIds(shown->albumid));
    }
}

// Another album is picked while the delete waits: nothing of this one is drawn again, so its
// messages do not say that it shows what Velbo holds.
TEST_F(DeleteSpreadWindow, APickWhileTheDeleteWaitsLeavesOutThatTheAlbumShowsWhatVelboHolds) {
    struct Case {
        const char* name;
        const char* held; ///< the album is picked while the first request to this script waits
        bool spreadAdded; ///< a spread is added elsewhere; else the chosen one is deleted elsewhere
        // A reference to one of the DeletionMessages texts, which the rows below bind to.
        const QString& said;
    };
    const Case cases[] = {
        {"a spread added elsewhere is kept", Endpoints::deleteSpread, true,
         DeletionMessages::keptAddedElsewhereOffShow},
        {"the chosen spread is already gone", Endpoints::spreads, false, DeletionMessages::spreadGoneOffShow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->ImageBrowser1->cells.clear();
        const AlbumPtr shown = showAlbum(3);
        const QList<qint64> ids = albumIds();
        if (c.spreadAdded) {
            addedElsewhere(shown->albumid, 1);
        } else {
            deletedElsewhere(shown->albumid, {ids[0], ids[2]});
        }
        auto other = std::make_shared<album>();
        // The offset only makes the picked album's id differ from the shown one.
        other->albumid = shown->albumid + 1000;
        // The first request to the case's script is held until the callback below releases it.
        service.setFault(c.held, {LocalService::FaultKind::Hold, 0, 1});
        bool picked = false;
        // While that request is held, another album becomes current, and only then is the request
        // released. deleteSpread then finishes with a different album picked.
        testsupport::whenReady(
            window, [&] { return service.held(c.held) == 1; },
            [&] {
                window->currentAlbum = other;
                picked = true;
                service.release();
            });
        selectCell(1);
        messages.clear();
        window->deleteSpread();
        // Proves that the pick happened during this delete and not after it.
        ASSERT_TRUE(picked);
        // The off-show variants of the messages, since this album is not drawn again.
        EXPECT_EQ(messages, (QStringList{question(2), c.said}));
        service.clearFaults();
        service.clearRequests();
    }
}

TEST_F(DeleteSpreadWindow, ALogoutWhileTheListIsReadSendsNothing) {
    const AlbumPtr shown = showAlbum(3);
    const QList<qint64> ids = albumIds();
    service.setFault(Endpoints::spreads, {LocalService::FaultKind::Hold, 0, 1});
    bool loggedOut = false;
    // The logout happens while the list read is held. Once released, the list must not lead to a
    // delete or a renumbering.
    testsupport::whenReady(
        window, [&] { return service.held(Endpoints::spreads) == 1; },
        [&] {
            window->Logoff();
            loggedOut = true;
            service.release();
        });
    selectCell(1);
    window->deleteSpread();
    ASSERT_TRUE(loggedOut);
    EXPECT_EQ(messages, QStringList{question(2)});
    EXPECT_TRUE(service.requestsTo(Endpoints::deleteSpread).empty());
    EXPECT_TRUE(service.requestsTo(Endpoints::reindexAlbum).empty());
    EXPECT_EQ(serviceIds(shown->albumid), ids);
}

TEST_F(DeleteSpreadWindow, OneDeletionAtATime) {
    const AlbumPtr shown = showAlbum(3);
    const QList<qint64> ids = albumIds();
    selectCell(0);
    // The first deletion's request waits at the service until the second one has been tried.
    service.setFault(Endpoints::deleteSpread, {LocalService::FaultKind::Hold, 0, 1});
    int beepsDuringFirst = -1;
    // The nested deleteSpread runs while the first delete's request is held. It must only beep: no
    // question and no request of its own.
    testsupport::whenReady(
        window, [&] { return service.held(Endpoints::deleteSpread) == 1; },
        [&] {
            window->deleteSpread();
            beepsDuringFirst = beeps;
            service.release();
        });
    // Cell 0, ids[0], is the one the first deletion removes.
    window->deleteSpread();
    // The second call beeps exactly once before the first deletion ends.
    EXPECT_EQ(beepsDuringFirst, 1);
    EXPECT_EQ(messages, QStringList{question(1)}) << "the second deletion asked nothing";
    EXPECT_EQ(service.requestsTo(Endpoints::deleteSpread).size(), 1u);
    EXPECT_EQ(serviceIds(shown->albumid), (QList<qint64>{ids[1], ids[2]}));
    EXPECT_EQ(stripIds(), (QList<qint64>{ids[1], ids[2]}));
}

// Four refused calls give four beeps and send nothing. Only one of them gets as far as the
// question.
TEST_F(DeleteSpreadWindow, WhenNothingCanBeDeletedItOnlyBeeps) {
    const AlbumPtr shown = showAlbum(3);
    window->deleteSpread(); // no current spread
    selectCell(1);
    window->ImageBrowser1->ClearSelection();
    window->deleteSpread(); // no selected cell
    selectCell(1);
    window->QzProgressBar1->show();
    window->deleteSpread(); // loading
    window->QzProgressBar1->hide();
    // The strip no longer shows what the album holds: nothing may be sent.
    window->ImageBrowser1->cells.swapItemsAt(0, 2);
    window->deleteSpread();
    EXPECT_EQ(beeps, 4);
    EXPECT_EQ(messages, QStringList{question(2)});
    EXPECT_TRUE(service.requests().empty());
    // The album keeps all three of its spreads.
    EXPECT_EQ(window->currentAlbum->spreads.size(), 3);
}

TEST_F(DeleteSpreadWindow, ADravkoAlbumGetsTheNotice) {
    const AlbumPtr shown = showAlbum(2);
    // With AOrvaneAlbum set, the only message is the notice, and no request goes out.
    shown->AOrvaneAlbum = true;
    selectCell(0);
    window->deleteSpread();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("This album was loaded using Dravko"));
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(DeleteSpreadWindow, TheStripsDeleteKeyAndTheButtonDeleteTheSelection) {
    showAlbum(3);
    const QList<qint64> ids = albumIds();
    selectCell(0);
    // The signal's arguments name index 2, but ids[0], the selected spread, is the one removed.
    emit window->ImageBrowser1->spreadDeleted(2, window->currentAlbum->spreads[2]);
    EXPECT_EQ(stripIds(), (QList<qint64>{ids[1], ids[2]})) << "the selection decides, not the arguments";
    // After the first delete, cell 0 holds ids[1] and is selected, so the button removes it and
    // leaves ids[2].
    QTest::mouseClick(window->QzButtonDeleteSpread, Qt::LeftButton);
    EXPECT_EQ(stripIds(), QList<qint64>{ids[2]});
}
} // namespace
