// Spread changes whose reply comes back after another album was picked, or the same one loaded again,
// and changes tried while another one waits.
#include <functional>

#include <QTest>
#include <QTextBrowser>

#include "endpoints.h"
#include "formclient.h"
#include "qzprogressbar.h"
#include "test_spreads_fixture.h"

namespace {
/// DeleteListing is a delete held while it reads the album's list, before its own request.
enum class Op { Insert, Delete, DeleteListing, Move, Replace };

const char* slowPathOf(Op op) {
    switch (op) {
    case Op::Insert:
        return Endpoints::addSpread;
    case Op::Delete:
        return Endpoints::deleteSpread;
    case Op::DeleteListing:
        return Endpoints::spreads;
    case Op::Move:
        return Endpoints::reindexAlbum;
    case Op::Replace:
        return Endpoints::updateSpreadImage;
    }
    return "";
}

QString deletionQuestion(int number) {
    return QStringLiteral("Are you sure you want to delete spread %1 from Velbo?").arg(number);
}

class SpreadReentrancy : public SpreadWindowTest {
protected:
    void SetUp() override {
        SpreadWindowTest::SetUp();
        showTwoAlbums();
    }

    /// A fresh pair of albums, the first on show and in the strip; the second only on the service.
    void showTwoAlbums() {
        window->ImageBrowser1->ClearSelection();
        window->ImageBrowser1->cells.clear();
        window->currentSpread.reset();
        service.clearFaults();
        messages.clear();
        beeps = 0;
        first = showAlbum(3);
        const long long secondId = service.addSampleAlbum(LocalService::sampleEmail, "Second", 2, 800, 400);
        second = std::make_shared<album>();
        second->albumid = secondId;
        second->albumname = QStringLiteral("Second");
        window->userAlbums = {first, second};
        firstIds = serviceIds(first->albumid);
        secondIds = serviceIds(secondId);
    }

    /// Starts op on the first album, which is on show; returns the ids the service should then hold.
    QList<qint64> start(Op op) {
        switch (op) {
        case Op::Insert: {
            const SpreadPtr added = newSpread(solid(800, 400));
            window->ImageBrowser1->spreadInserted(1, added);
            return {firstIds[0], added->id, firstIds[1], firstIds[2]};
        }
        case Op::Delete:
        case Op::DeleteListing:
            selectCell(1);
            window->deleteSpread();
            return {firstIds[0], firstIds[2]};
        case Op::Move:
            window->ImageBrowser1->spreadReordered(0, 2);
            return {firstIds[1], firstIds[2], firstIds[0]};
        case Op::Replace: {
            const SpreadPtr replaced = first->spreads[0];
            replaced->pic = solid(800, 400, Qt::yellow);
            window->ImageBrowser1->spreadReplaced(0, replaced);
            return firstIds;
        }
        }
        return {};
    }

    /// Holds the first request to op's slow path at the service; once it waits there, runs meanwhile
    /// and then lets the request go on to its reply.
    void whileItWaits(Op op, std::function<void()> meanwhile) {
        const char* path = slowPathOf(op);
        service.setFault(path, {LocalService::FaultKind::Hold, 0, 1});
        testsupport::whenReady(
            window, [this, path] { return service.held(path) == 1; },
            [this, meanwhile = std::move(meanwhile)] {
                meanwhile();
                service.release();
            });
    }

    /// The album on show is fully in memory and in the strip, and no load runs.
    bool settled() const {
        return window->currentAlbum && !window->Loading() && !window->currentAlbum->spreads.isEmpty() &&
               window->ImageBrowser1->cells.size() == window->currentAlbum->spreads.size();
    }

    static bool isYellow(const SpreadPicture& picture) {
        const QColor colour = picture.image().pixelColor(10, 10);
        return colour.red() > 200 && colour.green() > 200 && colour.blue() < 60;
    }

    AlbumPtr first;
    AlbumPtr second;
    QList<qint64> firstIds;
    QList<qint64> secondIds;
};

TEST_F(SpreadReentrancy, AChangeFinishesOnItsOwnAlbumWhateverIsPickedWhileItWaits) {
    struct Case {
        const char* name;
        Op op;
        int pick; ///< the userAlbums index picked during the wait
    };
    const Case cases[] = {
        {"insert, other album", Op::Insert, 1},
        {"delete, other album", Op::Delete, 1},
        {"move, other album", Op::Move, 1},
        {"replace, other album", Op::Replace, 1},
        {"insert, same album", Op::Insert, 0},
        {"delete, same album", Op::Delete, 0},
        {"move, same album", Op::Move, 0},
        {"replace, same album", Op::Replace, 0},
        {"delete while its list is read, other album", Op::DeleteListing, 1},
        {"delete while its list is read, same album", Op::DeleteListing, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        showTwoAlbums();
        const AlbumPtr picked = window->userAlbums[c.pick];
        whileItWaits(c.op, [&] {
            window->selectAlbum(c.pick);
            // The load finishes before the reply, so the change comes back to a complete page.
            EXPECT_TRUE(testsupport::waitUntil([&] { return settled(); }));
        });
        const QList<qint64> expected = start(c.op);
        ASSERT_TRUE(testsupport::waitUntil([&] { return settled(); }));

        EXPECT_EQ(serviceIds(first->albumid), expected);
        EXPECT_EQ(serviceOrders(first->albumid), oneTo(int(expected.size())));
        EXPECT_EQ(serviceIds(second->albumid), secondIds);
        EXPECT_EQ(serviceOrders(second->albumid), oneTo(int(secondIds.size())));

        ASSERT_EQ(window->currentAlbum, picked);
        EXPECT_EQ(albumIds(), stripIds());
        EXPECT_EQ(albumIds(), serviceIds(picked->albumid));
        EXPECT_EQ(albumOrders(), oneTo(int(albumIds().size())));
        if (picked == second) {
            // The album left behind is renumbered in memory as on the service.
            QList<qint64> kept;
            QList<double> orders;
            for (const SpreadPtr& entry : first->spreads) {
                kept.append(entry->id);
                orders.append(entry->order);
            }
            EXPECT_EQ(kept, expected);
            EXPECT_EQ(orders, oneTo(int(expected.size())));
        }
        if (c.op == Op::Replace) {
            EXPECT_TRUE(isYellow(SpreadPicture::fromEncoded(service.spreadJpeg(firstIds[0]))));
            for (const SpreadPtr& entry : window->currentAlbum->spreads)
                EXPECT_EQ(isYellow(entry->pic), entry->id == firstIds[0]) << entry->id;
            ASSERT_TRUE(window->currentSpread);
            EXPECT_EQ(isYellow(window->currentSpread->pic), window->currentSpread->id == firstIds[0]);
        }
        const bool deleting = c.op == Op::Delete || c.op == Op::DeleteListing;
        const QStringList asked = deleting ? QStringList{deletionQuestion(2)} : QStringList{};
        EXPECT_EQ(messages, asked);
    }
}

// A delete that the service carried out but whose reply was lost, with an album picked while it
// waits: the album it was deleted from is read back and renumbered, and the album picked is shown.
TEST_F(SpreadReentrancy, ADeleteWhoseReplyIsLostIsReadBackWhateverIsPickedWhileItWaits) {
    const QString noConnection = QStringLiteral("We didn't hear back in time, Please check your Connection");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    struct Case {
        const char* name;
        int pick; ///< the userAlbums index picked during the wait
    };
    const Case cases[] = {{"same album", 0}, {"other album", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        showTwoAlbums();
        // The comments tell the albums' pages apart.
        const QString firstComment = QStringLiteral("about the first album");
        const QString secondComment = QStringLiteral("about the second album");
        service.addCommentTo(firstIds[0], "C", firstComment.toStdString());
        service.addCommentTo(secondIds[0], "C", secondComment.toStdString());
        const AlbumPtr picked = window->userAlbums[c.pick];
        service.setFault(Endpoints::deleteSpread, {LocalService::FaultKind::ActThenSilence, 0, 1});
        Endpoints::setTestTimeout(Endpoints::deleteSpread, 1);
        // Once the request has timed out its reply is lost for good, and the program waits on for
        // the empty reply: the pick comes then, after the service has acted.
        const quint64 waitsBefore = emptyReplyWaitsStarted();
        bool pickedDuringTheWait = false;
        testsupport::whenReady(
            window, [&] { return emptyReplyWaitsStarted() > waitsBefore; },
            [&] {
                ASSERT_TRUE(testsupport::waitUntil([&] { return serviceIds(first->albumid).size() == 2; }));
                window->selectAlbum(c.pick);
                ASSERT_TRUE(testsupport::waitUntil([&] { return settled(); }));
                pickedDuringTheWait = true;
            });
        selectCell(1);
        window->deleteSpread();
        Endpoints::clearTestTimeouts();
        ASSERT_TRUE(pickedDuringTheWait);
        ASSERT_TRUE(testsupport::waitUntil([&] { return settled(); }));

        EXPECT_EQ(messages, (QStringList{deletionQuestion(2), noConnection}));
        EXPECT_EQ(serviceIds(first->albumid), (QList<qint64>{firstIds[0], firstIds[2]}));
        EXPECT_EQ(serviceOrders(first->albumid), oneTo(2)) << "no gap where the spread was";
        EXPECT_EQ(service.requestsTo(Endpoints::reindexAlbum).size(), 1u);
        EXPECT_EQ(serviceIds(second->albumid), secondIds);
        EXPECT_EQ(serviceOrders(second->albumid), oneTo(2));

        ASSERT_EQ(window->currentAlbum, picked);
        const QList<qint64> shown = serviceIds(picked->albumid);
        EXPECT_EQ(stripIds(), shown);
        EXPECT_EQ(albumIds(), shown);
        EXPECT_EQ(albumOrders(), serviceOrders(picked->albumid));
        ASSERT_TRUE(window->currentSpread);
        EXPECT_EQ(window->currentSpread->id, shown[0]);
        const QString page = window->HTMLViewer1->toPlainText();
        EXPECT_EQ(page.contains(firstComment), picked == first) << page.toStdString();
        EXPECT_EQ(page.contains(secondComment), picked == second) << page.toStdString();
        EXPECT_TRUE(onScreenAsDrawn(window->CanvasStylePopup)) << "the selector shows another album";
        EXPECT_TRUE(onScreenAsDrawn(window->CanvasPreview)) << "the preview shows another spread";
        EXPECT_TRUE(onScreenAsDrawn(window->ImageBrowser1)) << "the strip shows other spreads";
    }
}

TEST_F(SpreadReentrancy, StripChangesWhileADeletionWaitsOnlyBeep) {
    const SpreadPtr dropped = newSpread(solid(800, 400));
    QList<bool> answers;
    whileItWaits(Op::Delete, [&] {
        answers << window->ImageBrowser1->spreadInserted(0, dropped)
                << window->ImageBrowser1->spreadReplaced(0, first->spreads[0])
                << window->ImageBrowser1->spreadReordered(0, 1);
    });
    selectCell(1);
    window->deleteSpread();

    EXPECT_EQ(answers, (QList<bool>{false, false, false}));
    EXPECT_EQ(beeps, 3);
    EXPECT_TRUE(service.requestsTo(Endpoints::addSpread).empty());
    EXPECT_TRUE(service.requestsTo(Endpoints::updateSpreadImage).empty());
    EXPECT_EQ(service.requestsTo(Endpoints::reindexAlbum).size(), 1u) << "the deletion's renumber alone";
    const QList<qint64> kept = {firstIds[0], firstIds[2]};
    EXPECT_EQ(serviceIds(first->albumid), kept);
    EXPECT_EQ(albumIds(), kept);
    EXPECT_EQ(stripIds(), kept);
}

TEST_F(SpreadReentrancy, ADeletionWhileAStripChangeWaitsOnlyBeeps) {
    for (const Op op : {Op::Insert, Op::Move, Op::Replace}) {
        SCOPED_TRACE(slowPathOf(op));
        showTwoAlbums();
        selectCell(2);
        whileItWaits(op, [&] { window->deleteSpread(); });
        const QList<qint64> expected = start(op);
        EXPECT_EQ(beeps, 1);
        EXPECT_TRUE(messages.isEmpty()) << "nothing was asked";
        EXPECT_TRUE(service.requestsTo(Endpoints::deleteSpread).empty());
        EXPECT_EQ(serviceIds(first->albumid), expected);
        EXPECT_TRUE(window->QzProgressBar1->isHidden());
    }
}
} // namespace
