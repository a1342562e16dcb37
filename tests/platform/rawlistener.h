#pragma once
// A tiny HTTP listener on 127.0.0.1 for tests that check the exact bytes on the wire: it records
// each request as received and answers through a per-test script.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <QByteArray>
#include <QString>

#include "testsupport.h"

namespace testnet {

/// One accepted connection, handed to the listener's script after the request has been read.
class Connection {
public:
    Connection(int fd, const std::atomic<bool>& stopping) : m_fd(fd), m_stopping(stopping) {}

    void send(const QByteArray& bytes) const {
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n =
                ::send(m_fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += n;
        }
    }
    /// Sleeps in small steps; false when the listener is shutting down meanwhile.
    bool pause(int milliseconds) const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < until) {
            if (m_stopping)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return !m_stopping;
    }
    /// Reads and drops up to bytes of what the client sends; returns how many arrived.
    qsizetype drain(qsizetype bytes) const {
        QByteArray buffer(bytes, Qt::Uninitialized);
        pollfd readable{m_fd, POLLIN, 0};
        if (::poll(&readable, 1, 20) <= 0)
            return 0;
        const ssize_t n = ::recv(m_fd, buffer.data(), size_t(bytes), 0);
        return n > 0 ? n : 0;
    }
    /// Keeps the connection open without answering until the listener stops.
    void holdOpen() const {
        while (pause(50)) {
        }
    }

private:
    int m_fd;
    const std::atomic<bool>& m_stopping;
};

/// Answers "HTTP/1.0 200 OK" with a Content-Length and body.
inline QByteArray okReply(const QByteArray& body) {
    return "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

/// Serves connections one after another on a thread of its own, until destroyed.
class RawListener {
public:
    using Script = std::function<void(const Connection&, const QByteArray& request)>;
    /// Whether the request is read before the script runs; Skip leaves reading to the script.
    enum class Reading { Request, Skip };

    explicit RawListener(Script script, Reading reading = Reading::Request)
        : m_script(std::move(script)), m_reading(reading) {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        const int yes = 1;
        ::setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_socket, 8);
        socklen_t length = sizeof address;
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~RawListener() {
        m_stopping = true;
        m_thread.join();
        ::close(m_socket);
    }
    RawListener(const RawListener&) = delete;
    RawListener& operator=(const RawListener&) = delete;

    quint16 port() const { return m_port; }
    QString url(const QString& path = QStringLiteral("/script.php")) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
    }
    std::vector<QByteArray> requests() const {
        const std::lock_guard lock(m_mutex);
        return m_requests;
    }
    QByteArray lastRequest() const {
        const std::lock_guard lock(m_mutex);
        return m_requests.empty() ? QByteArray() : m_requests.back();
    }

private:
    void serve() {
        while (!m_stopping) {
            pollfd waiting{m_socket, POLLIN, 0};
            if (::poll(&waiting, 1, 20) <= 0)
                continue;
            const int fd = ::accept(m_socket, nullptr, nullptr);
            if (fd < 0)
                continue;
            const QByteArray request = m_reading == Reading::Request ? readRequest(fd) : QByteArray();
            {
                const std::lock_guard lock(m_mutex);
                m_requests.push_back(request);
            }
            m_script(Connection(fd, m_stopping), request);
            ::close(fd);
        }
    }

    // Reads the header block and as many body bytes as its Content-length announces.
    QByteArray readRequest(int fd) const {
        QByteArray data;
        qsizetype wanted = -1;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(testsupport::hangMs);
        while (!m_stopping && std::chrono::steady_clock::now() < giveUp) {
            if (wanted < 0) {
                const qsizetype headerEnd = data.indexOf("\r\n\r\n");
                if (headerEnd >= 0)
                    wanted = headerEnd + 4 + contentLength(data.left(headerEnd));
            }
            if (wanted >= 0 && data.size() >= wanted)
                break;
            pollfd readable{fd, POLLIN, 0};
            if (::poll(&readable, 1, 20) <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            data.append(buffer, n);
        }
        return data;
    }

    static qsizetype contentLength(const QByteArray& headers) {
        for (const QByteArray& line : headers.split('\n')) {
            const QByteArray trimmed = line.trimmed();
            if (trimmed.toLower().startsWith("content-length:"))
                return trimmed.mid(int(sizeof "content-length:") - 1).trimmed().toLongLong();
        }
        return 0;
    }

    Script m_script;
    Reading m_reading;
    int m_socket = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stopping{false};
    mutable std::mutex m_mutex;
    std::vector<QByteArray> m_requests;
    std::thread m_thread;
};

/// A loopback port on which nothing listens, for refused connections.
inline quint16 closedPort() {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}

} // namespace testnet
