// Spread deletion: the keep list and its checks, and the delete request against the local service.
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include "deletespread.h"
#include "endpoints.h"
#include "test_spreads_fixture.h"

namespace {
TEST(KeepList, LeavesOutTheDeletedSpread) {
    const QList<qint64> ids = {101, 102, 103, 104, 105};
    EXPECT_EQ(keepListFor(ids, ids, 2), QStringLiteral("101,102,104,105,"));
    EXPECT_EQ(keepListFor(ids, ids, 4), QStringLiteral("101,102,103,104,"));
    EXPECT_EQ(keepListFor({7}, {7}, 0), QString()) << "the only spread leaves an empty list";
}

TEST(KeepList, NothingIsSentWhenAlbumAndStripDisagreeOrAnIdIsUnknown) {
    struct Case {
        const char* name;
        QList<qint64> album;
        QList<qint64> strip;
        int index;
    };
    const Case cases[] = {
        {"strip in another order", {1, 2, 3}, {1, 3, 2}, 0},
        {"strip one short", {1, 2, 3}, {1, 2}, 0},
        {"a spread never uploaded", {1, -1, 3}, {1, -1, 3}, 0},
        {"a zero id", {0, 2}, {0, 2}, 1},
        {"index past the end", {1, 2}, {1, 2}, 2},
        {"negative index", {1, 2}, {1, 2}, -1},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(keepListFor(c.album, c.strip, c.index)) << c.name;
}

class DeleteRequest : public SpreadServiceTest {};

TEST_F(DeleteRequest, SendsTheKeepListWithoutItsLastCommaAndTheServiceKeepsThose) {
    const long long albumId = addAlbum(4);
    const QList<qint64> ids = spreadIds(albumId);
    const QString keep = keepListFor(ids, ids, 1).value();
    EXPECT_FALSE(requestDeleteSpreads(client, albumId, keep, adminId, kNoTimeout).failed());
    const QString sent = QStringLiteral("%1,%2,%3").arg(ids[0]).arg(ids[2]).arg(ids[3]);
    EXPECT_EQ(lastFormTo(Endpoints::deleteSpread), (Fields{{"albumid", std::to_string(albumId)},
                                                           {"spreadnumber", sent.toStdString()},
                                                           {"cleanup", "true"},
                                                           {"adminid", std::to_string(adminId)}}));
    EXPECT_EQ(spreadIds(albumId), (QList<qint64>{ids[0], ids[2], ids[3]}));
}

TEST_F(DeleteRequest, OnlyOneTrailingCommaIsDropped) {
    const long long albumId = addAlbum(1);
    const qint64 id = spreadIds(albumId)[0];
    requestDeleteSpreads(client, albumId, QString::number(id), adminId, kNoTimeout);
    EXPECT_EQ(lastFormTo(Endpoints::deleteSpread)[1].second, std::to_string(id));
    requestDeleteSpreads(client, albumId, QString::number(id) + ",,", adminId, kNoTimeout);
    EXPECT_EQ(lastFormTo(Endpoints::deleteSpread)[1].second, std::to_string(id) + ",");
}

TEST_F(DeleteRequest, AnEmptyReplyIsAFailure) {
    const long long albumId = addAlbum(2);
    const QList<qint64> ids = spreadIds(albumId);
    service.setFault(Endpoints::deleteSpread, {LocalService::FaultKind::Silence});
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(requestDeleteSpreads(client, albumId, QString::number(ids[0]), adminId, 1).kind,
              ScriptReply::Kind::NoReply);
    EXPECT_GE(secondsSince(clock), 1.9);
    service.setFault(Endpoints::deleteSpread, {LocalService::FaultKind::Drop});
    EXPECT_TRUE(requestDeleteSpreads(client, albumId, QString::number(ids[0]), adminId, 1).failed());
    EXPECT_EQ(spreadIds(albumId), ids);
}
} // namespace
