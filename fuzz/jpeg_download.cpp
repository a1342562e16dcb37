// The download road: a spread's picture as the image host sends it, with the size its spread-list
// record gave, read the way the album load reads it. A tiny loopback server hands out the input.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

#include <fuzzer/FuzzedDataProvider.h>

#include "fuzzsupport.h"
#include "jpegcodec.h"
#include "spreadpicturedownload.h"

namespace {

/// Answers every connection with 200 and the current body, then closes it.
class BodyServer final {
public:
    BodyServer() {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(m_listener, 16) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            std::abort();
        m_port = ntohs(address.sin_port);
        std::thread([this] { serve(); }).detach();
    }

    int port() const { return m_port; }

    void setBody(const QByteArray& body) {
        const std::lock_guard lock(m_mutex);
        m_body = body;
    }

private:
    void serve() {
        for (;;) {
            const int connection = ::accept(m_listener, nullptr, nullptr);
            if (connection < 0)
                continue;
            readRequest(connection);
            QByteArray reply;
            {
                const std::lock_guard lock(m_mutex);
                reply =
                    "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nConnection: close\r\nContent-Length: " +
                    QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body;
            }
            for (qsizetype sent = 0; sent < reply.size();) {
                const ssize_t n =
                    ::send(connection, reply.constData() + sent, size_t(reply.size() - sent), MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += n;
            }
            ::close(connection);
        }
    }

    /// Reads up to the blank line that ends the request's head; a GET has no body.
    static void readRequest(int connection) {
        QByteArray head;
        char buffer[1024];
        while (!head.contains("\r\n\r\n")) {
            const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            head.append(buffer, n);
        }
    }

    int m_listener = -1;
    int m_port = 0;
    std::mutex m_mutex;
    QByteArray m_body;
};

BodyServer* server = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::startApplication();
    server = new BodyServer; // serves until the process ends
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    // The spread-list record's width and height, as the service sends them.
    const qint64 expectedWidth = input.ConsumeIntegral<uint16_t>();
    const qint64 expectedHeight = input.ConsumeIntegral<uint16_t>();
    server->setBody(QByteArray::fromStdString(input.ConsumeRemainingBytesAsString()));

    const QString url = QStringLiteral("http://127.0.0.1:%1/datalocked/1/2/3.jpg").arg(server->port());
    const SpreadPicture picture = downloadSpreadPicture(url, expectedWidth, expectedHeight);
    // Whatever came, the spread has something to draw: the picture, or the placeholder.
    FUZZ_CHECK(!picture.isNull());
    const QImage drawn = picture.image();
    FUZZ_CHECK(!drawn.isNull());
    FUZZ_CHECK(jpegcodec::withinBounds(drawn.width(), drawn.height()));
    return 0;
}
