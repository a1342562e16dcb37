// Spread deletion: the keep list made from Velbo's list, and the delete request against the local service.
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include "deletespread.h"
#include "endpoints.h"
#include "test_spreads_fixture.h"

namespace {
// Only the id is set; the keep-list checks below compare ids and nothing else.
SpreadPtr listedSpread(qint64 id) {
    auto entry = std::make_shared<spread>();
    entry->id = id;
    return entry;
}

// Builds the spreads in the order of ids, so a position in ids is the position in the list that
// keepListFor and keptSpreads receive.
QList<SpreadPtr> listed(const QList<qint64>& ids) {
    QList<SpreadPtr> spreads;
    for (qint64 id : ids)
        spreads.append(listedSpread(id));
    return spreads;
}

// The keep list comes from Velbo's list of the album, whatever the window showed: every spread
// but the chosen one, in Velbo's order.
TEST(KeepList, IsVelbosListWithoutTheChosenSpread) {
    // Dropping 103 leaves 101, 102, 104 and 105, each followed by a comma, so the text ends in a
    // comma. That last comma is removed only when the request is sent, as the DeleteRequest tests
    // show.
    EXPECT_EQ(keepListFor(listed({101, 102, 103, 104, 105}), 103), QStringLiteral("101,102,104,105,"));
    EXPECT_EQ(keepListFor(listed({101, 109, 102, 103}), 103), QStringLiteral("101,109,102,"))
        << "a spread added elsewhere stays, where Velbo has it";
    // An empty string, not nullopt: the chosen spread was found, so there is a keep list to send,
    // and it holds nothing.
    EXPECT_EQ(keepListFor(listed({7}), 7), QString()) << "the only spread leaves an empty list";
    // When the chosen id is not in the list, the result is nullopt, which callers can tell apart
    // from the empty keep list above.
    EXPECT_EQ(keepListFor(listed({101, 102}), 103), std::nullopt) << "no longer on Velbo: nothing to send";
    // An empty list cannot hold the chosen spread, so it also gives nullopt.
    EXPECT_EQ(keepListFor({}, 103), std::nullopt);
}

// keptSpreads removes every spread whose id is in the second list and keeps the rest in the order
// they were listed, not sorted by id.
TEST(KeepList, KeptSpreadsFollowVelbosOrder) {
    const QList<SpreadPtr> spreads = listed({5, 9, 6, 7, 8});
    EXPECT_EQ(spreadIdsOf(keptSpreads(spreads, {7, 8})), (QList<qint64>{5, 9, 6}));
    // Id 42 matches nothing and is ignored, so only 8 goes and 7 stays.
    EXPECT_EQ(spreadIdsOf(keptSpreads(spreads, {8, 42})), (QList<qint64>{5, 9, 6, 7}))
        << "a spread already gone is simply not there";
    // QList of shared pointers compares the pointers, so this checks that the same spread objects
    // come back in the same order.
    EXPECT_EQ(keptSpreads(spreads, {}), spreads);
}

// Uses the spreads fixture, which provides addAlbum, spreadIds, the client, adminId and a view of
// the forms the local service received.
class DeleteRequest : public SpreadServiceTest {};

TEST_F(DeleteRequest, SendsTheKeepListWithoutItsLastCommaAndTheServiceKeepsThose) {
    const long long albumId = addAlbum(4);
    const QList<qint64> ids = spreadIds(albumId);
    // Keeps the first, third and fourth of four spreads, so the second is the one to be deleted.
    const QString keep = keepListText({ids[0], ids[2], ids[3]});
    EXPECT_FALSE(requestDeleteSpreads(client, albumId, keep, adminId, kNoTimeout).failed());
    // The spreadnumber field must carry these three ids joined by commas with nothing after the
    // last one.
    const QString sent = QStringLiteral("%1,%2,%3").arg(ids[0]).arg(ids[2]).arg(ids[3]);
    // Fields is compared as a whole, so both the order and the values of the four fields are
    // fixed, including cleanup set to true.
    EXPECT_EQ(lastFormTo(Endpoints::deleteSpread), (Fields{{"albumid", std::to_string(albumId)},
                                                           {"spreadnumber", sent.toStdString()},
                                                           {"cleanup", "true"},
                                                           {"adminid", std::to_string(adminId)}}));
    // After the request the service holds exactly the kept spreads in their old order, so ids[1]
    // is gone.
    EXPECT_EQ(spreadIds(albumId), (QList<qint64>{ids[0], ids[2], ids[3]}));
}

// Index 1 in the form is the spreadnumber field, as the exact field order in the test above shows.
TEST_F(DeleteRequest, OnlyOneTrailingCommaIsDropped) {
    const long long albumId = addAlbum(1);
    const qint64 id = spreadIds(albumId)[0];
    // Text with no trailing comma is sent unchanged.
    requestDeleteSpreads(client, albumId, QString::number(id), adminId, kNoTimeout);
    EXPECT_EQ(lastFormTo(Endpoints::deleteSpread)[1].second, std::to_string(id));
    // With two trailing commas only one is removed, so a single comma still reaches the service.
    requestDeleteSpreads(client, albumId, QString::number(id) + ",,", adminId, kNoTimeout);
    EXPECT_EQ(lastFormTo(Endpoints::deleteSpread)[1].second, std::to_string(id) + ",");
}

// Neither a silent service nor a dropped connection may count as a successful delete, and neither
// may change the album.
TEST_F(DeleteRequest, AnEmptyReplyIsAFailure) {
    const long long albumId = addAlbum(2);
    const QList<qint64> ids = spreadIds(albumId);
    service.setFault(Endpoints::deleteSpread, {LocalService::FaultKind::Silence});
    QElapsedTimer clock;
    clock.start();
    // With a timeout of 1 this call takes at least 1.9 seconds before it reports NoReply. The
    // password reset, by contrast, gives up within about its timeout.
    EXPECT_EQ(requestDeleteSpreads(client, albumId, QString::number(ids[0]), adminId, 1).kind,
              ScriptReply::Kind::NoReply);
    EXPECT_GE(secondsSince(clock), 1.9);
    // A connection closed without any reply is also reported as failed.
    service.setFault(Endpoints::deleteSpread, {LocalService::FaultKind::Drop});
    EXPECT_TRUE(requestDeleteSpreads(client, albumId, QString::number(ids[0]), adminId, 1).failed());
    // The album still has both spreads, because neither faulty request was carried out.
    EXPECT_EQ(spreadIds(albumId), ids);
}
} // namespace
