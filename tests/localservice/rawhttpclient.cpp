// A bare-socket HTTP client for the local service's tests.
#include "rawhttpclient.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace rawhttp {
namespace {
// Closes the socket on every return path of exchange; fd is negative when socket() failed, and
// nothing is closed then.
struct SocketGuard {
    int fd;
    ~SocketGuard() {
        if (fd >= 0)
            ::close(fd);
    }
};

// Builds the request line and headers by hand; Content-Type is left out when empty, and each POST
// carries Content-Length, e.g. 12 for the 12-byte body "adminemail=x".
std::string requestText(int port, const Request& request) {
    std::string text = request.method + " " + request.path + " " + request.version + "\r\n";
    text += "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
    if (!request.contentType.empty())
        text += "Content-Type: " + request.contentType + "\r\n";
    if (request.method == "POST")
        text += "Content-Length: " + std::to_string(request.body.size()) + "\r\n";
    return text + "\r\n" + request.body;
}

// Loops because send may take only part of the text; MSG_NOSIGNAL makes writing to a closed peer
// return an error instead of raising SIGPIPE.
bool sendAll(int fd, const std::string& text) {
    size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}
} // namespace

int Reply::status() const {
    int code = 0;
    // The reply must begin with "HTTP/"; the version token is skipped, so "HTTP/1.0 404 Not Found"
    // gives 404.
    if (bytes.rfind("HTTP/", 0) != 0 || std::sscanf(bytes.c_str(), "HTTP/%*s %d", &code) != 1)
        return 0;
    return code;
}

// Walks the header lines between the status line and the first blank line; a line matches when its
// colon sits exactly at the name's length and the names agree in any letter case, and the value is
// returned without leading blanks.
std::string Reply::header(const std::string& name) const {
    const size_t end = bytes.find("\r\n\r\n");
    size_t line = bytes.find("\r\n");
    while (line != std::string::npos && line < end) {
        const size_t start = line + 2;
        line = bytes.find("\r\n", start);
        const std::string text = bytes.substr(start, line - start);
        const size_t colon = text.find(':');
        if (colon == std::string::npos || colon != name.size())
            continue;
        const bool same =
            std::equal(name.begin(), name.end(), text.begin(),
                       [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
        if (same)
            return text.substr(text.find_first_not_of(' ', colon + 1));
    }
    return {};
}

// Everything after the first blank line, or "" when the headers never ended.
std::string Reply::body() const {
    const size_t end = bytes.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : bytes.substr(end + 4);
}

Reply exchange(int port, const Request& request, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    Reply reply;
    // SOCK_CLOEXEC keeps the socket from being inherited by programs this process starts.
    SocketGuard sock{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    // A failed socket or connect returns a reply with connected still false.
    if (sock.fd < 0 || ::connect(sock.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return reply;
    reply.connected = true;
    if (!sendAll(sock.fd, requestText(port, request)))
        return reply;

    const auto start = Clock::now();
    const auto deadline = start + std::chrono::milliseconds(timeoutMs);
    const auto sinceStart = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    };
    // Reads until the peer closes or the deadline passes; the HTTP/1.0 request tells the server to
    // close after its reply, and that close ends the loop.
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd waiting{sock.fd, POLLIN, 0};
        // No time left or no data within the remaining time both count as a timeout, which leaves
        // the connection open as far as this reply can tell.
        if (left.count() <= 0 || ::poll(&waiting, 1, static_cast<int>(left.count())) == 0) {
            reply.timedOut = true;
            break;
        }
        char buffer[4096];
        const ssize_t n = ::recv(sock.fd, buffer, sizeof buffer, 0);
        // A read cut short by a signal is simply retried.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        reply.bytes.append(buffer, static_cast<size_t>(n));
        // Each read's time since the send is recorded, so tests can see when pieces of the reply
        // arrived.
        reply.arrivals.push_back(sinceStart());
    }
    reply.elapsed = sinceStart();
    return reply;
}

Reply post(int port, const std::string& path, const std::string& body, int timeoutMs) {
    Request request;
    request.path = path;
    request.body = body;
    return exchange(port, request, timeoutMs);
}

// Letters, digits and "-_.~" pass unchanged, a blank becomes "+", every other byte "%XX" in
// upper-case hex: "a b@c" becomes "a+b%40c"; pairs are joined by "&" with none in front, so an
// empty list gives "".
std::string encodeForm(const std::vector<std::pair<std::string, std::string>>& fields) {
    const auto escape = [](const std::string& text) {
        std::string out;
        for (const unsigned char c : text) {
            if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
                out += static_cast<char>(c);
            } else if (c == ' ') {
                out += '+';
            } else {
                char hex[4];
                // Four bytes hold "%", two hex digits and the terminating NUL.
                std::snprintf(hex, sizeof hex, "%%%02X", c);
                out += hex;
            }
        }
        return out;
    };
    std::string body;
    for (const auto& [key, value] : fields)
        body += (body.empty() ? "" : "&") + escape(key) + "=" + escape(value);
    return body;
}

} // namespace rawhttp
