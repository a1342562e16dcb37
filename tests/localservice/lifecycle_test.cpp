// Starting, stopping and restarting the service on a data folder.
#include <string>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include "guards.h"
#include "localservice.h"
#include "rawhttpclient.h"

namespace {
constexpr const char* userNamePath = "/crm_scripts/common/getUserName.php";
// Form body naming the sample account's address, already percent-encoded, as the user-name script
// expects it.
const std::string sampleName = "adminemail=photographer%40velbo.test";

/// Changes the data folder's database behind the service's back.
void runSql(const QString& dataFolder, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QDir(dataFolder).filePath("velbo.sqlite").toStdString().c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    // The handle is closed even when the statement failed, so no open connection is left on the
    // file.
    sqlite3_close(db);
}

void renameSampleAccount(const QString& dataFolder, const char* firstName) {
    // Account 17 is the one that signs in with the sample address, so the user-name script reports
    // this first name for it.
    runSql(dataFolder, std::string("UPDATE accounts SET firstname = '") + firstName + "' WHERE id = 17");
}

TEST(LocalServiceLifecycle, FirstStartSeedsAndRestartKeepsState) {
    QTemporaryDir dir;
    // Neither folder level exists yet, so start has to create the whole path before it can seed.
    const QString data = dir.filePath("new/data");
    {
        LocalService first(data);
        // Port 0 lets the system pick a free port; start returns the port actually bound, or a
        // value of zero or less on failure.
        const int port = first.start(0);
        ASSERT_GT(port, 0);
        EXPECT_TRUE(first.wasSeeded());
        EXPECT_TRUE(QFileInfo::exists(first.databasePath()));
        EXPECT_EQ(first.baseUrl(), QStringLiteral("http://127.0.0.1:%1").arg(port));
        const auto mail = rawhttp::encodeForm({{"to_email", "a@velbo.test"}, {"testing", mailGuard}});
        ASSERT_EQ(rawhttp::post(port, "/crm_scripts/common/emailwithfrom.php", mail).body(), "sent");
        // The first service is stopped and its scope ends before the database is edited, so the
        // edit happens while no service is running on the folder.
        first.stop();
    }
    renameSampleAccount(data, "Bea");

    LocalService second(data);
    const int port = second.start(0);
    ASSERT_GT(port, 0);
    // The database already exists, so this start must reuse it rather than seed it again.
    EXPECT_FALSE(second.wasSeeded());
    // A reseed would have brought back the sample name.
    EXPECT_EQ(rawhttp::post(port, userNamePath, sampleName).body(), "First=Bea,Last=Photographer");
    // The mail went through the first object, yet the second one lists it, so the outbox is kept
    // in the data folder.
    ASSERT_EQ(second.outbox().size(), 1u);
    EXPECT_EQ(second.outbox()[0].to, "a@velbo.test");
    // Only the user-name request of this run is logged, so the request log, unlike the outbox,
    // starts empty on each start.
    EXPECT_TRUE(second.requests().size() == 1u);
}

TEST(LocalServiceLifecycle, FirstStartSeedsSampleAlbumsOnce) {
    QTemporaryDir dir;
    const QString data = dir.filePath("data");
    {
        LocalService first(data);
        ASSERT_GT(first.start(0), 0);
        const auto albums = first.albumsOf(LocalService::sampleEmail);
        ASSERT_EQ(albums.size(), 3u);
        // One row per sample album, in the order albumsOf returns them; spreadApproved is the
        // approval value every spread of that album carries.
        const struct {
            const char* name;
            size_t spreads;
            bool dravko;
            const char* spreadApproved;
        } expected[] = {
            {"Smith Wedding", 12, false, "0"},
            {"Jones Engagement", 6, false, "1"},
            {"Miller Family", 4, true, "0"},
        };
        size_t comments = 0;
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(albums[i].name, expected[i].name);
            EXPECT_EQ(albums[i].dravko, expected[i].dravko);
            const auto spreads = first.spreadsOf(albums[i].id);
            ASSERT_EQ(spreads.size(), expected[i].spreads) << albums[i].name;
            for (size_t n = 0; n < spreads.size(); ++n) {
                // Spread order counts 1, 2, 3 … from the first spread, stored as a floating-point
                // value.
                EXPECT_EQ(spreads[n].order, static_cast<double>(n + 1));
                EXPECT_EQ(spreads[n].approved, expected[i].spreadApproved);
                EXPECT_EQ(QImage::fromData(first.spreadJpeg(spreads[n].id), "JPEG").size(),
                          QSize(2048, 1024));
                comments += first.commentsOf(spreads[n].id).size();
            }
        }
        // The wedding's client and photographer talk on a few spreads.
        EXPECT_GE(comments, 5u);
        // The first spread of the first album carries exactly two comments, and only the second
        // has the author "P".
        const auto smithFirst = first.commentsOf(first.spreadsOf(albums[0].id).at(0).id);
        ASSERT_EQ(smithFirst.size(), 2u);
        EXPECT_NE(smithFirst[0].author, "P");
        EXPECT_EQ(smithFirst[1].author, "P");
        first.stop();
    }
    // Drops the album with the lowest id and its spreads; if a restart seeded again, the count
    // would return to 3.
    runSql(data, "DELETE FROM spreads WHERE albumid = (SELECT MIN(id) FROM albums);"
                 "DELETE FROM albums WHERE id = (SELECT MIN(id) FROM albums)");
    LocalService second(data);
    ASSERT_GT(second.start(0), 0);
    EXPECT_FALSE(second.wasSeeded());
    EXPECT_EQ(second.albumsOf(LocalService::sampleEmail).size(), 2u);
}

// A second photographer with albums of their own, also in a file made before there was one.
TEST(LocalServiceLifecycle, TheSecondAccountHasItsOwnAlbumsAndAnOlderFileGetsIt) {
    QTemporaryDir dir;
    const QString data = dir.filePath("data");
    // Shared by both runs: account 23 has two albums, the first approved and with one comment on
    // its first spread, and the sample account keeps its three.
    const auto expectSecondAccount = [](const LocalService& service) {
        EXPECT_EQ(service.adminIdOf(LocalService::secondEmail), 23);
        const auto albums = service.albumsOf(LocalService::secondEmail);
        ASSERT_EQ(albums.size(), 2u);
        EXPECT_EQ(albums[0].name, "Brown Christening");
        EXPECT_FALSE(albums[0].approved.empty()) << "its first album is approved";
        EXPECT_EQ(albums[1].name, "Davis Graduation");
        EXPECT_EQ(service.commentsOf(service.spreadsOf(albums[0].id).at(0).id).size(), 1u);
        EXPECT_EQ(service.albumsOf(LocalService::sampleEmail).size(), 3u);
    };
    {
        LocalService first(data);
        const int port = first.start(0);
        ASSERT_GT(port, 0);
        expectSecondAccount(first);
        const std::string signIn =
            std::string("adminemail=studio%40velbo.test&adminpasscode=") + LocalService::secondPassword;
        EXPECT_EQ(rawhttp::post(port, "/crm_scripts/velbo/velbogetadminid.php", signIn).body(),
                  "AdminId=23,TotalAlbums=2");
        first.stop();
    }
    // As the file was before the second account came.
    runSql(data, "DELETE FROM comments WHERE albumid IN (SELECT id FROM albums WHERE adminid = 23);"
                 "DELETE FROM spreads WHERE albumid IN (SELECT id FROM albums WHERE adminid = 23);"
                 "DELETE FROM albums WHERE adminid = 23; DELETE FROM accounts WHERE id = 23;"
                 "PRAGMA user_version = 2");
    // Comments, then spreads, then albums are deleted in that order because the first two
    // statements find their rows through account 23's albums; with user_version set back to 2,
    // this start must add the account again without seeding.
    LocalService second(data);
    ASSERT_GT(second.start(0), 0);
    EXPECT_FALSE(second.wasSeeded());
    expectSecondAccount(second);
}

TEST(LocalServiceLifecycle, SampleAlbumForTestsNumbersItsSpreads) {
    QTemporaryDir dir;
    LocalService service(dir.path());
    ASSERT_GT(service.start(0), 0);
    // An address with no account gives -1 and creates no album.
    EXPECT_EQ(service.addSampleAlbum("nobody@velbo.test", "None", 3), -1);
    const long long album = service.addSampleAlbum(LocalService::sampleEmail, "Thirty", 30, 1024, 512);
    ASSERT_GT(album, 0);
    const auto spreads = service.spreadsOf(album);
    ASSERT_EQ(spreads.size(), 30u);
    const QImage first = QImage::fromData(service.spreadJpeg(spreads.front().id), "JPEG");
    const QImage last = QImage::fromData(service.spreadJpeg(spreads.back().id), "JPEG");
    EXPECT_EQ(first.size(), QSize(1024, 512));
    // The stored width and height follow the size passed in, not the 2048 × 1024 of the seeded
    // spreads.
    EXPECT_EQ(spreads.back().width, 1024);
    EXPECT_EQ(spreads.back().height, 512);
    EXPECT_EQ(spreads.back().order, 30.0);
    // "1" and "30" in big digits: the centres differ.
    EXPECT_NE(first.copy(412, 156, 200, 200), last.copy(412, 156, 200, 200));
    // A new album comes last in the account's list.
    EXPECT_EQ(service.albumsOf(LocalService::sampleEmail).back().name, "Thirty");
}

TEST(LocalServiceLifecycle, SameObjectStartsAgainAfterStop) {
    QTemporaryDir dir;
    LocalService service(dir.path());
    ASSERT_GT(service.start(0), 0);
    service.stop();
    // A second stop on a stopped service has no effect, and port() then reports -1.
    service.stop();
    EXPECT_EQ(service.port(), -1);
    const int port = service.start(0);
    ASSERT_GT(port, 0);
    EXPECT_FALSE(service.wasSeeded());
    // The name is still the seeded one, since the restart kept the existing database.
    EXPECT_EQ(rawhttp::post(port, userNamePath, sampleName).body(), "First=Ann,Last=Photographer");
}

TEST(LocalServiceLifecycle, PortInUseFailsToStart) {
    QTemporaryDir dir;
    LocalService first(dir.filePath("a"));
    const int port = first.start(0);
    ASSERT_GT(port, 0);
    LocalService second(dir.filePath("b"));
    // Binding a port the first service holds fails with -1 and leaves the second service without a
    // port.
    EXPECT_EQ(second.start(port), -1);
    EXPECT_EQ(second.port(), -1);
    // The first one still answers every request itself.
    EXPECT_EQ(rawhttp::post(port, userNamePath, sampleName).body(), "First=Ann,Last=Photographer");
    // Only the first service logged the request, so the failed start left nothing listening.
    EXPECT_EQ(first.requests().size(), 1u);
}

TEST(LocalServiceLifecycle, UnusableDataFolderFailsToStart) {
    QTemporaryDir dir;
    // A plain file named "file" means "file/data" can never be made a folder.
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    LocalService service(dir.filePath("file/data"));
    EXPECT_EQ(service.start(0), -1);
}

TEST(LocalServiceLifecycle, SeedsWithAFixedPortToo) {
    QTemporaryDir dir;
    LocalService probe(dir.filePath("probe"));
    const int port = probe.start(0);
    ASSERT_GT(port, 0);
    // Stopping releases the port, so it can be passed as a fixed port next.
    probe.stop();
    LocalService service(dir.filePath("data"));
    // Just stopped: the port must be reusable right away (a restarted executable asks for it again).
    EXPECT_EQ(service.start(port), port);
}
} // namespace
