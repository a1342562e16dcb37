// Service text that is not UTF-8 reads the same through the blocking and the asynchronous client.
#include <QStringList>

#include <gtest/gtest.h>

#include "albums.h"
#include "endpoints.h"
#include "httpcoresocket.h"
#include "test_albums_fixture.h"
#include "testsupport.h"

namespace {
// An album name stored by an older part of the service in Windows-1252: Café “René”.
constexpr const char kAlbumName[] = "Caf\xE9 \x93Ren\xE9\x94";
// This is the text that both the blocking client and the asynchronous socket must produce from the
// stored bytes.
const QString kAlbumText = QStringLiteral(u"Caf\u00E9 \u201CRen\u00E9\u201D");

using ServiceText = AlbumServiceTest;

TEST_F(ServiceText, Windows1252NamesReadTheSameThroughBothClients) {
    // The name is stored as raw bytes, so the service sends it back undecoded.
    const long long albumId = service.addSampleAlbum(LocalService::sampleEmail, kAlbumName, 1);
    ASSERT_GT(albumId, 0);

    // First path: the blocking request, which returns parsed albums.
    const AlbumListReply blocking = requestAlbums(client, sampleAdminId());
    ASSERT_EQ(blocking.kind, AlbumListReply::Kind::Albums);
    QStringList names;
    for (const AlbumPtr& each : blocking.albums)
        names << each->albumname;
    EXPECT_TRUE(names.contains(kAlbumText)) << names.join(" | ").toStdString();

    // Second path: the asynchronous socket, which hands over the decoded reply text through its
    // Done signal.
    HTTPCoreSocket socket;
    QStringList replies;
    // The lambda holds replies by reference, so the list must outlive the socket's signal for as
    // long as the wait below runs.
    QObject::connect(&socket, &HTTPCoreSocket::Done, [&](const QString& reply) { replies << reply; });
    Form form;
    form.add(QStringLiteral("adminid"), sampleAdminId());
    socket.SetFormData(form);
    socket.post(Endpoints::url(Endpoints::albums), testsupport::hangSeconds);
    // waitUntil keeps checking until the first reply has arrived. If none comes, the assertion
    // stops the test before replies[0] is read.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !replies.isEmpty(); }));
    EXPECT_EQ(socket.lastOutcome(), HTTPCoreSocket::Outcome::Reply);
    EXPECT_TRUE(replies[0].contains(kAlbumText)) << replies[0].toStdString();
    // A replacement character would mean the bytes were decoded as UTF-8 and lost.
    EXPECT_FALSE(replies[0].contains(QChar(QChar::ReplacementCharacter)));
    // Parsing the asynchronous text must give as many albums as the blocking request returned.
    EXPECT_EQ(parseAlbumList(replies[0]).albums.size(), blocking.albums.size())
        << "both clients read the same list";
}
} // namespace
