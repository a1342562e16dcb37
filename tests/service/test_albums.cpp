// Album list, album deletion, approval set and make-available: fields in order, replies mapped.
#include <gtest/gtest.h>

#include "albums.h"
#include "test_albums_fixture.h"

namespace {
// The same separators as the spread list: divider between fields, endder after each record.
const QString divider = QStringLiteral("<<divider>>");
const QString endder = QStringLiteral("<<endder>>");

QString albumRecord(const QStringList& fields) {
    return fields.join(divider) + endder;
}

// The no-albums sentence is recognised in any letter case.
TEST(AlbumListReply, NoAlbumsFoundInAnyCase) {
    EXPECT_EQ(parseAlbumList(QStringLiteral("No Albums Found")).kind, AlbumListReply::Kind::NoAlbums);
    EXPECT_EQ(parseAlbumList(QStringLiteral("NO ALBUMS FOUND")).kind, AlbumListReply::Kind::NoAlbums);
}

// "No Albums", an incomplete sentence with no marker, is an Error, as are an empty reply and an
// error page.
TEST(AlbumListReply, WithoutAnyMarkerIsAnError) {
    for (const char* reply : {"", "<html>Internal Server Error</html>", "No Albums"})
        EXPECT_EQ(parseAlbumList(QString::fromUtf8(reply)).kind, AlbumListReply::Kind::Error) << reply;
}

TEST(AlbumListReply, TheMarkerAloneIsAnEmptyList) {
    const AlbumListReply reply = parseAlbumList(endder);
    EXPECT_EQ(reply.kind, AlbumListReply::Kind::Albums);
    EXPECT_TRUE(reply.albums.isEmpty());
}

TEST(AlbumListReply, RecordsOfTheWrongFieldCountAreSkipped) {
    // Only six-field records are kept, so 32 (five fields) and 33 (seven) are dropped. "34abc"
    // gives id 34, the name keeps its spaces, and "TRUE" sets AOrvaneAlbum.
    const QString reply = albumRecord({"31", "Wedding", "Anna", "anna@example.com", "pw1", "false"}) +
                          albumRecord({"32", "Short", "Ben", "ben@example.com", "pw2"}) +
                          albumRecord({"33", "Long", "Cy", "cy@example.com", "pw3", "false", "extra"}) +
                          albumRecord({"34abc", " Portraits ", "Dora", "dora@example.com", "pw4", "TRUE"});
    const AlbumListReply parsed = parseAlbumList(reply);
    ASSERT_EQ(parsed.kind, AlbumListReply::Kind::Albums);
    ASSERT_EQ(parsed.albums.size(), 2);
    const album& first = *parsed.albums[0];
    EXPECT_EQ(first.albumid, 31);
    EXPECT_EQ(first.albumname, "Wedding");
    EXPECT_EQ(first.clientname, "Anna");
    EXPECT_EQ(first.clientemail, "anna@example.com");
    EXPECT_EQ(first.clientpasscode, "pw1");
    EXPECT_FALSE(first.AOrvaneAlbum);
    const album& second = *parsed.albums[1];
    EXPECT_EQ(second.albumid, 34);
    EXPECT_EQ(second.albumname, " Portraits ") << "fields are taken as they stand";
    EXPECT_TRUE(second.AOrvaneAlbum);
}

TEST(AlbumListReply, OnlyTrueMarksADravkoAlbum) {
    // "true" in any letter case sets AOrvaneAlbum; "1", "false" and an empty field leave it clear.
    const std::pair<const char*, bool> cases[] = {{"true", true},   {"True", true}, {"tRuE", true},
                                                  {"false", false}, {"1", false},   {"", false}};
    for (const auto& [field, dravko] : cases) {
        const AlbumListReply parsed =
            parseAlbumList(albumRecord({"5", "A", "B", "c@d", "e", QString::fromUtf8(field)}));
        ASSERT_EQ(parsed.albums.size(), 1);
        EXPECT_EQ(parsed.albums[0]->AOrvaneAlbum, dravko) << field;
    }
}

TEST(DeleteAlbumReply, WordsMapToTheirKind) {
    // Each word maps in any letter case: "done" means NotAuthorized, "completed" means Completed
    // and "nothing" means Nothing. An empty reply is Empty, and anything else, even "completed"
    // with a trailing space, is Other.
    const std::pair<const char*, DeleteAlbumReply::Kind> cases[] = {
        {"done", DeleteAlbumReply::Kind::NotAuthorized},
        {"DONE", DeleteAlbumReply::Kind::NotAuthorized},
        {"completed", DeleteAlbumReply::Kind::Completed},
        {"COMPLETED", DeleteAlbumReply::Kind::Completed},
        {"nothing", DeleteAlbumReply::Kind::Nothing},
        {"", DeleteAlbumReply::Kind::Empty},
        {"completed ", DeleteAlbumReply::Kind::Other},
        {"<html>500</html>", DeleteAlbumReply::Kind::Other}};
    for (const auto& [reply, kind] : cases)
        EXPECT_EQ(parseDeleteAlbumReply(QString::fromUtf8(reply)).kind, kind) << '"' << reply << '"';
}

TEST(ApprovalSetReply, PrefixWithAValueIsStored) {
    // "Approval=" in any letter case followed by a value is Stored; with nothing after the equals
    // sign it is Refused. Any other reply, including a shortened prefix, is an Error.
    const std::pair<const char*, ApprovalSetReply::Kind> cases[] = {
        {"Approval=1", ApprovalSetReply::Kind::Stored},
        {"approval=0", ApprovalSetReply::Kind::Stored},
        {"Approval=", ApprovalSetReply::Kind::Refused},
        {"APPROVAL=", ApprovalSetReply::Kind::Refused},
        {"", ApprovalSetReply::Kind::Error},
        {"Approva", ApprovalSetReply::Kind::Error},
        {"Database error", ApprovalSetReply::Kind::Error}};
    for (const auto& [reply, kind] : cases)
        EXPECT_EQ(parseApprovalSetReply(QString::fromUtf8(reply)).kind, kind) << reply;
}

using AlbumRequests = AlbumServiceTest;

TEST_F(AlbumRequests, ListSendsTheAdminIdAndKeepsTheServiceOrder) {
    // The albums must come back in the service's stored order with their ids, names and
    // AOrvaneAlbum flags, and the only field posted is adminid.
    const AlbumListReply reply = requestAlbums(client, sampleAdminId());
    ASSERT_EQ(reply.kind, AlbumListReply::Kind::Albums);
    const auto stored = service.albumsOf(LocalService::sampleEmail);
    ASSERT_EQ(reply.albums.size(), qsizetype(stored.size()));
    for (size_t i = 0; i < stored.size(); ++i) {
        EXPECT_EQ(reply.albums[qsizetype(i)]->albumid, stored[i].id);
        EXPECT_EQ(reply.albums[qsizetype(i)]->albumname.toStdString(), stored[i].name);
        EXPECT_EQ(reply.albums[qsizetype(i)]->AOrvaneAlbum, stored[i].dravko);
    }
    const Fields expected{{"adminid", std::to_string(sampleAdminId())}};
    EXPECT_EQ(lastFormTo(Endpoints::albums), expected);
}

TEST_F(AlbumRequests, AnAccountWithoutAlbumsHasNone) {
    // An admin id with no account draws the no-albums sentence.
    EXPECT_EQ(requestAlbums(client, 987654).kind, AlbumListReply::Kind::NoAlbums);
}

TEST_F(AlbumRequests, ListFaultsAreErrors) {
    // With a time-out of 1, both a server error and a silent service end as Error.
    service.setFault(Endpoints::albums, {LocalService::FaultKind::ServerError, 0, 0});
    EXPECT_EQ(requestAlbums(client, sampleAdminId(), 1).kind, AlbumListReply::Kind::Error);
    service.setFault(Endpoints::albums, {LocalService::FaultKind::Silence, 0, 0});
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(requestAlbums(client, sampleAdminId(), 1).kind, AlbumListReply::Kind::Error);
    EXPECT_GE(secondsSince(clock), 1.9) << "the post's timeout and then the empty-reply wait";
}

TEST_F(AlbumRequests, ListArrivingSlowlyIsReadWhole) {
    // A body that arrives slowly is still read in full when its time-out is out of reach.
    service.setFault(Endpoints::albums, {LocalService::FaultKind::SlowBody, 5, 0});
    const AlbumListReply reply = requestAlbums(client, sampleAdminId(), kNoTimeout);
    ASSERT_EQ(reply.kind, AlbumListReply::Kind::Albums);
    EXPECT_EQ(reply.albums.size(), qsizetype(service.albumsOf(LocalService::sampleEmail).size()));
}

TEST_F(AlbumRequests, DeleteSendsItsFieldsInOrderAndRemovesTheAlbum) {
    const long long albumId = service.addSampleAlbum(LocalService::sampleEmail, "To delete", 1);
    // The fields go in the order adminid, albumid, todaysdate, the last with the fixed value
    // below; the album must then be gone from the service.
    const DeleteAlbumReply reply = requestDeleteAlbum(client, sampleAdminId(), albumId);
    EXPECT_EQ(reply.kind, DeleteAlbumReply::Kind::Completed);
    const Fields expected{{"adminid", std::to_string(sampleAdminId())},
                          {"albumid", std::to_string(albumId)},
                          {"todaysdate", "velbodel26"}};
    EXPECT_EQ(lastFormTo(Endpoints::deleteAlbum), expected);
    for (const auto& row : service.albumsOf(LocalService::sampleEmail))
        EXPECT_NE(row.id, albumId);
}

TEST_F(AlbumRequests, DeleteOfAnotherAdminsAlbumIsRefused) {
    const long long albumId = service.addSampleAlbum(LocalService::sampleEmail, "Not yours", 1);
    // Another admin's id gets the reply that maps to NotAuthorized.
    EXPECT_EQ(requestDeleteAlbum(client, sampleAdminId() + 1000, albumId).kind,
              DeleteAlbumReply::Kind::NotAuthorized);
}

TEST_F(AlbumRequests, DeleteFaults) {
    const long long albumId = service.addSampleAlbum(LocalService::sampleEmail, "Kept", 1);
    // With a time-out of 1, a silent service gives an Empty reply and a server error gives Other.
    service.setFault(Endpoints::deleteAlbum, {LocalService::FaultKind::Silence, 0, 0});
    EXPECT_EQ(requestDeleteAlbum(client, sampleAdminId(), albumId, 1).kind, DeleteAlbumReply::Kind::Empty);
    service.setFault(Endpoints::deleteAlbum, {LocalService::FaultKind::ServerError, 0, 0});
    EXPECT_EQ(requestDeleteAlbum(client, sampleAdminId(), albumId, 1).kind, DeleteAlbumReply::Kind::Other);
}

TEST_F(AlbumRequests, ApprovalSetSendsAlbumAndFlag) {
    const long long albumId = service.addSampleAlbum(LocalService::sampleEmail, "Approve me", 1);
    // The flag is posted as "1" or "0" after the album id, and both replies are Stored.
    EXPECT_EQ(requestAlbumApprovalSet(client, albumId, true).kind, ApprovalSetReply::Kind::Stored);
    EXPECT_EQ(lastFormTo(Endpoints::approveAlbum),
              (Fields{{"albumid", std::to_string(albumId)}, {"approved", "1"}}));
    EXPECT_EQ(requestAlbumApprovalSet(client, albumId, false).kind, ApprovalSetReply::Kind::Stored);
    EXPECT_EQ(lastFormTo(Endpoints::approveAlbum),
              (Fields{{"albumid", std::to_string(albumId)}, {"approved", "0"}}));
}

TEST_F(AlbumRequests, ApprovalSetOfAnUnknownAlbumIsRefused) {
    // An album id the service does not hold draws the bare prefix, which maps to Refused.
    EXPECT_EQ(requestAlbumApprovalSet(client, 987654, true).kind, ApprovalSetReply::Kind::Refused);
}

TEST_F(AlbumRequests, SpreadApprovalAndMakeAvailableSendTheirFields) {
    const long long albumId = service.addSampleAlbum(LocalService::sampleEmail, "Spreads", 2);
    const long long spreadId = service.spreadsOf(albumId).front().id;
    // The replies are not checked here, only the fields: approval sends albumid, approved and
    // spreadnumber in that order and stores "1" on the spread, and make-available sends adminid
    // then albumid.
    requestSpreadApprovalSet(client, albumId, spreadId, true);
    EXPECT_EQ(lastFormTo(Endpoints::approveSpread), (Fields{{"albumid", std::to_string(albumId)},
                                                            {"approved", "1"},
                                                            {"spreadnumber", std::to_string(spreadId)}}));
    EXPECT_EQ(service.spreadsOf(albumId).front().approved, "1");
    requestMakeAlbumAvailable(client, sampleAdminId(), albumId);
    EXPECT_EQ(lastFormTo(Endpoints::makeAlbumAvailable),
              (Fields{{"adminid", std::to_string(sampleAdminId())}, {"albumid", std::to_string(albumId)}}));
}
} // namespace
