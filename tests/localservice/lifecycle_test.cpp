// Starting, stopping and restarting the service on a data folder.
#include <string>

#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include "guards.h"
#include "localservice.h"
#include "rawhttpclient.h"

namespace {
constexpr const char* userNamePath = "/crm_scripts/common/getUserName.php";
const std::string sampleName = "adminemail=photographer%40velbo.test";

void renameSampleAccount(const QString& databasePath, const char* firstName) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(databasePath.toStdString().c_str(), &db), SQLITE_OK);
    const std::string sql = std::string("UPDATE accounts SET firstname = '") + firstName + "' WHERE id = 17";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

TEST(LocalServiceLifecycle, FirstStartSeedsAndRestartKeepsState) {
    QTemporaryDir dir;
    const QString data = dir.filePath("new/data");
    {
        LocalService first(data);
        const int port = first.start(0);
        ASSERT_GT(port, 0);
        EXPECT_TRUE(first.wasSeeded());
        EXPECT_TRUE(QFileInfo::exists(first.databasePath()));
        EXPECT_EQ(first.baseUrl(), QStringLiteral("http://127.0.0.1:%1").arg(port));
        const auto mail = rawhttp::encodeForm({{"to_email", "a@velbo.test"}, {"testing", mailGuard}});
        ASSERT_EQ(rawhttp::post(port, "/crm_scripts/common/emailwithfrom.php", mail).body(), "sent");
        first.stop();
    }
    renameSampleAccount(QDir(data).filePath("velbo.sqlite"), "Bea");

    LocalService second(data);
    const int port = second.start(0);
    ASSERT_GT(port, 0);
    EXPECT_FALSE(second.wasSeeded());
    // A reseed would have brought back the sample name.
    EXPECT_EQ(rawhttp::post(port, userNamePath, sampleName).body(), "First=Bea,Last=Photographer");
    ASSERT_EQ(second.outbox().size(), 1u);
    EXPECT_EQ(second.outbox()[0].to, "a@velbo.test");
    EXPECT_TRUE(second.requests().size() == 1u);
}

TEST(LocalServiceLifecycle, SameObjectStartsAgainAfterStop) {
    QTemporaryDir dir;
    LocalService service(dir.path());
    ASSERT_GT(service.start(0), 0);
    service.stop();
    service.stop();
    EXPECT_EQ(service.port(), -1);
    const int port = service.start(0);
    ASSERT_GT(port, 0);
    EXPECT_FALSE(service.wasSeeded());
    EXPECT_EQ(rawhttp::post(port, userNamePath, sampleName).body(), "First=Ann,Last=Photographer");
}

TEST(LocalServiceLifecycle, PortInUseFailsToStart) {
    QTemporaryDir dir;
    LocalService first(dir.filePath("a"));
    const int port = first.start(0);
    ASSERT_GT(port, 0);
    LocalService second(dir.filePath("b"));
    EXPECT_EQ(second.start(port), -1);
    EXPECT_EQ(second.port(), -1);
    // The first one still answers every request itself.
    EXPECT_EQ(rawhttp::post(port, userNamePath, sampleName).body(), "First=Ann,Last=Photographer");
    EXPECT_EQ(first.requests().size(), 1u);
}

TEST(LocalServiceLifecycle, UnusableDataFolderFailsToStart) {
    QTemporaryDir dir;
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
    probe.stop();
    LocalService service(dir.filePath("data"));
    // Just stopped: the port must be reusable right away (a restarted executable asks for it again).
    EXPECT_EQ(service.start(port), port);
}
} // namespace
