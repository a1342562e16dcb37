// The download client over plain HTTP: request, body, status, sink and stalls.
#include <stdexcept>

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include "downloadclient.h"
#include "rawlistener.h"
#include "testsupport.h"

namespace {
using testnet::Connection;
using testnet::okReply;
using testnet::RawListener;

TEST(DownloadClient, GetsTheBodyWithTheGivenHeaders) {
    // Every request gets okReply with this body. The raw request is read back below to check the
    // path and the extra header line.
    RawListener server([](const Connection& c, const QByteArray&) { c.send(okReply("JPEGDATA")); });
    DownloadClient client;
    client.setHeaders({QStringLiteral("User-Agent: VelboDesktopUploader")});
    client.setUrl(server.url("/datalocked/7/12/3.jpg"));

    EXPECT_TRUE(client.perform());
    EXPECT_EQ(client.outputData(), "JPEGDATA");
    EXPECT_EQ(client.httpStatus(), 200);
    EXPECT_TRUE(client.errorText().isEmpty());
    const QByteArray request = server.lastRequest();
    // The path goes out verbatim in the request line, and the header given to setHeaders appears
    // as its own CRLF-delimited line.
    EXPECT_TRUE(request.startsWith("GET /datalocked/7/12/3.jpg HTTP/1.1\r\n")) << request.constData();
    EXPECT_TRUE(request.contains("\r\nUser-Agent: VelboDesktopUploader\r\n")) << request.constData();
}

TEST(DownloadClient, ErrorStatusFailsButKeepsTheBody) {
    RawListener server([](const Connection& c, const QByteArray&) {
        c.send("HTTP/1.0 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found");
    });
    DownloadClient client;
    client.setUrl(server.url("/missing.jpg"));

    // A 404 makes perform() return false, yet httpStatus and outputData still hold the reply's
    // status and body.
    EXPECT_FALSE(client.perform());
    EXPECT_EQ(client.httpStatus(), 404);
    EXPECT_EQ(client.outputData(), "not found");
}

TEST(DownloadClient, RefusedConnectionFailsWithAnError) {
    DownloadClient client;
    // closedPort gives a port with nothing listening, so no status arrives. Status stays 0, the
    // output stays empty, and only errorText reports the failure.
    client.setUrl(QStringLiteral("http://127.0.0.1:%1/x.jpg").arg(testnet::closedPort()));

    EXPECT_FALSE(client.perform());
    EXPECT_EQ(client.httpStatus(), 0);
    EXPECT_TRUE(client.outputData().isEmpty());
    EXPECT_FALSE(client.errorText().isEmpty());
}

TEST(DownloadClient, ResetsWhatAnEarlierRunLeft) {
    RawListener good([](const Connection& c, const QByteArray&) { c.send(okReply("first")); });
    DownloadClient client;
    client.setUrl(good.url());
    ASSERT_TRUE(client.perform());

    client.setUrl(QStringLiteral("http://127.0.0.1:%1/x.jpg").arg(testnet::closedPort()));
    // This second run fails before any reply. The empty output and status 0 show that perform
    // clears the first run's body and 200.
    EXPECT_FALSE(client.perform());
    EXPECT_TRUE(client.outputData().isEmpty());
    EXPECT_EQ(client.httpStatus(), 0);
}

TEST(DownloadClient, StreamsBlocksIntoTheSink) {
    // 300 KiB, large enough that the sink is expected to be called more than once.
    const QByteArray archive(300 * 1024, 'z');
    RawListener server([&archive](const Connection& c, const QByteArray&) { c.send(okReply(archive)); });
    DownloadClient client;
    client.setUrl(server.url("/update.zip"));
    QByteArray received;
    int blocks = 0;
    client.setSink([&](QByteArrayView block) {
        received.append(block);
        ++blocks;
        return true;
    });

    EXPECT_TRUE(client.perform());
    EXPECT_EQ(received, archive);
    EXPECT_GT(blocks, 1);
    // With a sink set, the body goes only to the sink and outputData stays empty.
    EXPECT_TRUE(client.outputData().isEmpty());
}

TEST(DownloadClient, SinkFailuresEndTheTransfer) {
    RawListener server([](const Connection& c, const QByteArray&) { c.send(okReply("data")); });
    DownloadClient client;
    client.setUrl(server.url());

    // A sink that returns false makes perform fail, and a sink that throws lets its exception out
    // of perform.
    client.setSink([](QByteArrayView) { return false; });
    EXPECT_FALSE(client.perform());

    client.setSink([](QByteArrayView) -> bool { throw std::runtime_error("disk full"); });
    EXPECT_THROW(client.perform(), std::runtime_error);
}

TEST(DownloadClient, SilentServerEndsAtTheLowSpeedLimit) {
    RawListener server([](const Connection& c, const QByteArray&) { c.holdOpen(); });
    DownloadClient client;
    client.setUrl(server.url());
    // Against a server that never sends, perform with setLowSpeedLimit(1, 1) must fail with an
    // error text after about one second. The bounds below allow 800 ms up to 1000 ms plus slack.
    client.setLowSpeedLimit(1, 1);
    QElapsedTimer clock;
    clock.start();

    EXPECT_FALSE(client.perform());
    EXPECT_TRUE(client.outputData().isEmpty());
    EXPECT_FALSE(client.errorText().isEmpty());
    EXPECT_GT(clock.elapsed(), 800);
    EXPECT_LT(clock.elapsed(), 1000 + testsupport::slackMs);
}

} // namespace
