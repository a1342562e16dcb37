#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "testsupport.h"

/// A blocking HTTP client on a bare socket, so that tests see exactly what the service sends and
/// when: every byte, the moment each read brought some, and how the connection ended.
namespace rawhttp {

constexpr const char* formType = "application/x-www-form-urlencoded";

struct Request {
    std::string method = "POST";
    std::string path;
    std::string body;
    std::string contentType = formType; ///< "" sends no Content-Type
    std::string version = "HTTP/1.0";
};

struct Reply {
    bool connected = false;
    bool timedOut = false;                           ///< the connection was still open at the deadline
    std::string bytes;                               ///< everything received, headers included
    std::vector<std::chrono::milliseconds> arrivals; ///< when each read brought bytes, from the send
    std::chrono::milliseconds elapsed{0};            ///< from the send to close or deadline

    /// The status code, or 0 when no status line came.
    int status() const;
    std::string header(const std::string& name) const;
    std::string body() const;
};

/// timeoutMs only bounds a hang, unless a test waits for the service's silence to outlast it.
Reply exchange(int port, const Request& request, int timeoutMs = testsupport::hangMs);
Reply post(int port, const std::string& path, const std::string& body, int timeoutMs = testsupport::hangMs);

/// Encodes fields as a browser would: unreserved bytes as they are, blank as "+", the rest %XX.
std::string encodeForm(const std::vector<std::pair<std::string, std::string>>& fields);

} // namespace rawhttp
