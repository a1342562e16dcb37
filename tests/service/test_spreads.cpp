// Spread uploads, replacements and renumbering: the forms, the reply rules, the service's state.
#include <QElapsedTimer>
#include <QImage>

#include <gtest/gtest.h>

#include "endpoints.h"
#include "formclient.h"
#include "spreadops.h"
#include "test_spreads_fixture.h"
#include "textutil.h"

namespace {
// The lines are joined by CRLF. Every line but the last must be exactly 76 characters long, and
// the last one at most 76.
TEST(PictureText, IsAFreshJpegInBase64LinesOf76) {
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(QColor(10, 200, 30));
    const QString text = pictureText(picture);
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_GT(lines.size(), 1);
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        EXPECT_EQ(lines[i].size(), 76) << i;
    EXPECT_LE(lines.last().size(), 76);
    // base64Decode reads the text back line breaks and all, and the JPEG must decode to the
    // picture's 300 by 200 size.
    const QImage decoded = QImage::fromData(base64Decode(text), "JPEG");
    EXPECT_EQ(decoded.size(), picture.size());
}

// Keys match in any letter case, and a trailing line break is accepted. Any 13-character reply,
// including "SpreadNumber=" alone, is NotUploaded. So are a non-numeric id and 0, while "-5" is
// NotUploaded but keeps -5 as its id. Other text gives Other, and an empty reply gives Empty.
TEST(AddSpreadReply, RepliesMapToResults) {
    using Kind = AddSpreadReply::Kind;
    struct Case {
        const char* reply;
        Kind kind;
        qint64 id;
    };
    const Case cases[] = {
        {"SpreadNumber=4711", Kind::Added, 4711},
        {"SpreadNumber=4711\n", Kind::Added, 4711},
        {"spreadnumber=12", Kind::Added, 12},
        {"SpreadNumber=", Kind::NotUploaded, 0},
        {"abcdefghijklm", Kind::NotUploaded, 0}, // any 13 characters
        {"SpreadNumber=x", Kind::NotUploaded, 0},
        {"SpreadNumber=0", Kind::NotUploaded, 0},
        {"SpreadNumber=-5", Kind::NotUploaded, -5},
        {"Error: the picture could not be read", Kind::Other, 0},
        {"", Kind::Empty, 0},
    };
    for (const Case& c : cases) {
        const AddSpreadReply parsed = parseAddSpreadReply(QString::fromUtf8(c.reply));
        EXPECT_EQ(parsed.kind, c.kind) << c.reply;
        EXPECT_EQ(parsed.spreadId, c.id) << c.reply;
    }
}

// The expected reply puts each id, then its position, then a 1: 501,1,1 then 502,2,1 then 17,3,1
// give "50111502211731".
TEST(RenumberRequest, ListsIdsPositionsAndTheExpectedReply) {
    const RenumberRequest request = buildRenumberRequest({501, 502, 17});
    EXPECT_EQ(request.spreadNumbers, "501,502,17");
    EXPECT_EQ(request.displayOrders, "1,2,3");
    EXPECT_EQ(request.expectedReply, "501115022117"
                                     "31");

    QList<qint64> ten = {1, 2, 3, 4, 5, 6, 8, 9, 11, 7};
    // The tenth id, 7, at position 10 ends the reply with "7" then "10" then "1".
    EXPECT_TRUE(buildRenumberRequest(ten).expectedReply.endsWith("7101"));

    // No ids give three empty strings, which is the case
    // EmptyReplyConfirmsAnEmptyAlbumWithoutAWait relies on.
    const RenumberRequest empty = buildRenumberRequest({});
    EXPECT_EQ(empty.spreadNumbers, "");
    EXPECT_EQ(empty.displayOrders, "");
    EXPECT_EQ(empty.expectedReply, "");
}

class SpreadUploads : public SpreadServiceTest {};

TEST_F(SpreadUploads, AddSendsTheFieldsInOrderAndStoresThePicture) {
    const long long albumId = addAlbum(2);
    // The fields are album, picture, display order 3 and admin, in that order.
    const SpreadUpload upload{albumId, solidPicture(2048, 1024), 3, adminId};
    const AddSpreadReply reply = requestAddSpread(client, upload, kNoTimeout);
    ASSERT_EQ(reply.kind, AddSpreadReply::Kind::Added);

    const Fields form = lastFormTo(Endpoints::addSpread);
    // The field order is fixed. The picture field is checked only through the stored row below.
    EXPECT_EQ(keysOf(form), (std::vector<std::string>{"albumid", "spreadimg", "displayorder", "adminid",
                                                      "width", "height"}));
    EXPECT_EQ(form[0].second, std::to_string(albumId));
    EXPECT_EQ(form[2].second, "3");
    EXPECT_EQ(form[3].second, std::to_string(adminId));
    // The width and height fields come from the picture, 2048 by 1024.
    EXPECT_EQ(form[4].second, "2048");
    EXPECT_EQ(form[5].second, "1024");

    const auto rows = service.spreadsOf(albumId);
    // The album grows from 2 to 3 spreads, and the new row comes last, with the id the reply
    // returned.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows.back().id, reply.spreadId);
    EXPECT_EQ(rows.back().width, 2048);
}

TEST_F(SpreadUploads, AddFailuresByKind) {
    const long long albumId = addAlbum(1);
    // An admin id that does not own the album is refused, and the request gives NotUploaded.
    const SpreadUpload foreign{albumId, solidPicture(64, 32), 1, adminId + 1000};
    EXPECT_EQ(requestAddSpread(client, foreign, kNoTimeout).kind, AddSpreadReply::Kind::NotUploaded);

    service.setFault(Endpoints::addSpread, {LocalService::FaultKind::ServerError});
    // An error page parses as Other and keeps its text in reply.
    const AddSpreadReply page =
        requestAddSpread(client, {albumId, solidPicture(64, 32), 1, adminId}, kNoTimeout);
    EXPECT_EQ(page.kind, AddSpreadReply::Kind::Other);
    EXPECT_FALSE(page.reply.isEmpty());

    service.setFault(Endpoints::addSpread, {LocalService::FaultKind::Silence});
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(requestAddSpread(client, {albumId, solidPicture(64, 32), 1, adminId}, 1).kind,
              AddSpreadReply::Kind::Empty);
    // With a timeout of 1 a silent service gives Empty only after at least 1.9 seconds, and no
    // spread is added by any of the three failures.
    EXPECT_GE(secondsSince(clock), 1.9);
    EXPECT_EQ(service.spreadsOf(albumId).size(), 1u);
}

TEST_F(SpreadUploads, ReplaceSendsTheSpreadNumberAfterTheOrder) {
    const long long albumId = addAlbum(2);
    const qint64 spreadId = spreadIds(albumId)[1];
    const SpreadUpload upload{albumId, solidPicture(2048, 1024, Qt::yellow), 2, adminId};
    EXPECT_TRUE(requestReplaceSpread(client, upload, spreadId, kNoTimeout));
    const Fields form = lastFormTo(Endpoints::updateSpreadImage);
    // The spread number goes right after the display order, so its index is 3.
    EXPECT_EQ(keysOf(form), (std::vector<std::string>{"albumid", "spreadimg", "displayorder", "spreadnumber",
                                                      "adminid", "width", "height"}));
    EXPECT_EQ(form[3].second, std::to_string(spreadId));
    const QImage stored = QImage::fromData(service.spreadJpeg(spreadId), "JPEG");
    // JPEG is lossy, so yellow is checked by red and green both staying above 200, not by an exact
    // colour.
    EXPECT_GT(stored.pixelColor(100, 100).red(), 200);
    EXPECT_GT(stored.pixelColor(100, 100).green(), 200);

    // An unknown spread id makes the replace report false.
    EXPECT_FALSE(requestReplaceSpread(client, upload, spreadId + 1000, kNoTimeout)) << "a \"0\" reply";
    service.setFault(Endpoints::updateSpreadImage, {LocalService::FaultKind::ServerError});
    EXPECT_FALSE(requestReplaceSpread(client, upload, spreadId, kNoTimeout));
}

TEST_F(SpreadUploads, RenumberReordersTheServiceAndChecksItsReply) {
    const long long albumId = addAlbum(4);
    const QList<qint64> ids = spreadIds(albumId);
    const QList<qint64> moved = {ids[1], ids[2], ids[0], ids[3]};
    // requestRenumberAlbum takes no client, unlike the other requests here.
    EXPECT_EQ(requestRenumberAlbum(albumId, moved, kNoTimeout), RenumberResult::Confirmed);
    EXPECT_EQ(spreadIds(albumId), moved);
    // The ids are sent in their new order, and the positions are 1 to 4.
    EXPECT_EQ(lastFormTo(Endpoints::reindexAlbum), (Fields{{"albumid", std::to_string(albumId)},
                                                           {"spreadnumbers", QStringLiteral("%1,%2,%3,%4")
                                                                                 .arg(moved[0])
                                                                                 .arg(moved[1])
                                                                                 .arg(moved[2])
                                                                                 .arg(moved[3])
                                                                                 .toStdString()},
                                                           {"displayorders", "1,2,3,4"}}));

    // An unknown id means the reply cannot match the expected confirmation, so the result is
    // Failed.
    EXPECT_EQ(requestRenumberAlbum(albumId, {ids[0], 999999}, kNoTimeout), RenumberResult::Failed)
        << "the service does not confirm a spread it does not have";
}

TEST_F(SpreadUploads, EmptyReplyConfirmsAnEmptyAlbumWithoutAWait) {
    const long long emptyAlbum = addAlbum(0);
    const quint64 waitsBefore = emptyReplyWaitsStarted();
    // The request's own 20-second limit: a wait would be seen below, not timed.
    EXPECT_EQ(requestRenumberAlbum(emptyAlbum, {}), RenumberResult::Confirmed);
    // The unchanged counter shows that no empty-reply wait was started.
    EXPECT_EQ(emptyReplyWaitsStarted(), waitsBefore);
    EXPECT_EQ(
        lastFormTo(Endpoints::reindexAlbum),
        (Fields{{"albumid", std::to_string(emptyAlbum)}, {"spreadnumbers", ""}, {"displayorders", ""}}));

    // An empty reply where a confirmation was due is still waited on.
    const long long oneSpread = addAlbum(1);
    // With one spread a confirmation is due, so the dropped connection starts exactly one wait and
    // ends in NoReply.
    service.setFault(Endpoints::reindexAlbum, {LocalService::FaultKind::Drop, 0, 1});
    EXPECT_EQ(requestRenumberAlbum(oneSpread, spreadIds(oneSpread), 1), RenumberResult::NoReply);
    EXPECT_EQ(emptyReplyWaitsStarted(), waitsBefore + 1);
}

TEST_F(SpreadUploads, RenumberRefusesIdsBelowOneWithoutSending) {
    const long long albumId = addAlbum(2);
    const QList<qint64> ids = spreadIds(albumId);
    // Clears the recorded requests so that the check below sees only what these two calls sent.
    service.clearRequests();
    // Any id below 1 refuses the whole list before sending, whether it is -1 among valid ids or a
    // lone 0.
    EXPECT_EQ(requestRenumberAlbum(albumId, {ids[0], -1, ids[1]}, kNoTimeout), RenumberResult::Refused);
    EXPECT_EQ(requestRenumberAlbum(albumId, {0}, kNoTimeout), RenumberResult::Refused);
    EXPECT_TRUE(service.requestsTo(Endpoints::reindexAlbum).empty());
}

TEST_F(SpreadUploads, RenumberFaultsFail) {
    const long long albumId = addAlbum(2);
    const QList<qint64> ids = spreadIds(albumId);
    service.setFault(Endpoints::reindexAlbum, {LocalService::FaultKind::ServerError});
    EXPECT_EQ(requestRenumberAlbum(albumId, ids, kNoTimeout), RenumberResult::Failed);
    // A body that arrives slowly is still read to its end and confirms.
    service.setFault(Endpoints::reindexAlbum, {LocalService::FaultKind::SlowBody, 50});
    EXPECT_EQ(requestRenumberAlbum(albumId, {ids[1], ids[0]}, kNoTimeout), RenumberResult::Confirmed)
        << "a reply that keeps arriving is not cut off";
    service.setFault(Endpoints::reindexAlbum, {LocalService::FaultKind::Silence});
    QElapsedTimer clock;
    clock.start();
    // A silent service with a timeout of 1 gives NoReply after at least 1.9 seconds.
    EXPECT_EQ(requestRenumberAlbum(albumId, ids, 1), RenumberResult::NoReply);
    EXPECT_GE(secondsSince(clock), 1.9);
}

TEST_F(SpreadUploads, OlderRenumberingScripts) {
    const long long albumId = addAlbum(2);
    const QList<qint64> ids = spreadIds(albumId);
    // With two spreads, moving the first to display order 3 puts it last. The reply is ok and
    // gives no new spread id.
    const SpreadPositionReply moved = requestSpreadPosition(albumId, ids[0], 3, kNoTimeout);
    EXPECT_TRUE(moved.ok);
    EXPECT_FALSE(moved.newSpreadId);
    EXPECT_EQ(lastFormTo(Endpoints::updateSpreadData), (Fields{{"albumid", std::to_string(albumId)},
                                                               {"spreadnumber", std::to_string(ids[0])},
                                                               {"displayorder", "3"}}));
    EXPECT_EQ(spreadIds(albumId), (QList<qint64>{ids[1], ids[0]}));
    // An unknown spread id gives a reply that is not ok.
    EXPECT_FALSE(requestSpreadPosition(albumId, 999999, 1, kNoTimeout).ok);

    // The reindex request sends only the album id.
    EXPECT_TRUE(requestServiceReindex(albumId, kNoTimeout));
    EXPECT_EQ(lastFormTo(Endpoints::updateSpreadReindex), (Fields{{"albumid", std::to_string(albumId)}}));
}
} // namespace
