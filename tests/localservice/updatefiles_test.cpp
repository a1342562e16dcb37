// The update-information file and the update archive.
#include "servicefixture.h"
#include "updatefiles.h"

namespace {

// Adds plain GET requests, which the fixture's post helper cannot send.
class UpdateFilesTest : public ServiceTest {
protected:
    rawhttp::Reply get(const std::string& path) const {
        rawhttp::Request request;
        request.method = "GET";
        request.path = path;
        // The content type is cleared because a GET carries no form body.
        request.contentType.clear();
        return rawhttp::exchange(m_port, request);
    }
};

TEST_F(UpdateFilesTest, NamesTheRunningVersionUntilAnotherIsPublished) {
    // Until a version file is published, the service answers the default text.
    EXPECT_EQ(get(updatefiles::versionFilePath).body(), updatefiles::defaultVersionFile);
    ASSERT_TRUE(updatefiles::setVersionFile(m_service, updatefiles::versionFileText(1, 2, 10)));
    const auto reply = get(updatefiles::versionFilePath);
    EXPECT_EQ(reply.status(), 200);
    EXPECT_EQ(reply.body(), "majorversion=1<newItem>minorversion=2<newItem>bugversion=10");
}

TEST_F(UpdateFilesTest, ServesTheArchiveByteForByteOnceThereIsOne) {
    // The archive path answers 404 until an archive is set. That GET is recorded too, which is why
    // two requests are counted at the end.
    EXPECT_EQ(get(updatefiles::archivePath).status(), 404);
    QByteArray zip("PK\x03\x04", 4);
    // 5000 zero bytes check that the body passes through a run of zeros unchanged.
    zip.append(QByteArray(5000, '\0'));
    zip.append("end");
    ASSERT_TRUE(updatefiles::setArchive(m_service, zip));
    const auto reply = get(updatefiles::archivePath);
    EXPECT_EQ(reply.status(), 200);
    EXPECT_EQ(reply.header("Content-Type"), "application/zip");
    EXPECT_EQ(reply.body(), zip.toStdString());
    EXPECT_EQ(m_service.requestsTo(updatefiles::archivePath).size(), 2u);
}

TEST_F(UpdateFilesTest, ACutBodyAnnouncesTheWholeArchiveAndSendsHalf) {
    const QByteArray zip(1000, 'z');
    ASSERT_TRUE(updatefiles::setArchive(m_service, zip));
    // CutBody keeps Content-Length at the full 1000 but sends only 500 bytes. The client therefore
    // sees a short body, not a timeout.
    m_service.setFault(updatefiles::archivePath, {LocalService::FaultKind::CutBody});
    const auto reply = get(updatefiles::archivePath);
    EXPECT_EQ(reply.status(), 200);
    EXPECT_EQ(reply.header("Content-Length"), "1000");
    EXPECT_EQ(reply.body().size(), 500u);
    EXPECT_FALSE(reply.timedOut);
}

} // namespace
