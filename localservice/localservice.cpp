// The server: start and stop, the request log, fault injection and dispatch to the scripts.
#include "localservice.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>

#include <httplib.h>

#include "certificate.h"
#include "formdecoder.h"
#include "localservicelog.h"
#include "routetable.h"
#include "samplepictures.h"
#include "scripts.h"
#include "servicestore.h"

Q_LOGGING_CATEGORY(lcLocalService, "velbo.localservice", QtInfoMsg)

namespace {
constexpr const char* loopback = "127.0.0.1";
constexpr const char* databaseFileName = "velbo.sqlite";
// Enough workers that a few silenced connections never hold up the requests a test makes next.
constexpr size_t workerCount = 32;
// httplib drops a connection whose first request has not come within its keep-alive time, and a
// client on a busy machine (or one busy in a nested handler) may send late; a real server gives it
// far longer. One request per connection means no idle keep-alive connection holds up stop().
constexpr time_t firstRequestSeconds = 120;
// A stalled client is given as long between the pieces of its request or of the reply.
constexpr time_t socketStallSeconds = 120;
constexpr size_t slowBodyPiece = 3;
// The executable may run for days; the log is for tests, which never come near this.
constexpr size_t maxLoggedRequests = 10000;
constexpr auto listenWait = std::chrono::seconds(5);

constexpr const char* serverErrorPage =
    "<html><head><title>500 Internal Server Error</title></head>"
    "<body><h1>Internal Server Error</h1><p>The server could not complete your request.</p></body></html>\n";
// Led by blanks and with an entity in its title, as such pages come.
constexpr const char* signInPage =
    "\r\n  <!doctype html>\n<html><head><title>Guest Wi-Fi &amp; Sign-in</title></head>"
    "<body><form action=\"/login\"><input name=\"room\"></form></body></html>\n";
constexpr const char* notFoundPage = "<html><head><title>404 Not Found</title></head>"
                                     "<body><h1>Not Found</h1></body></html>\n";

// httplib files the connection's two ends among the headers; they are not what the client sent.
constexpr const char* addedHeaders[] = {"REMOTE_ADDR", "REMOTE_PORT", "LOCAL_ADDR", "LOCAL_PORT"};

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

bool isUrlEncodedForm(const httplib::Request& req) {
    // PHP fills $_POST only for this type, so a body sent as anything else has no fields.
    constexpr std::string_view formType = "application/x-www-form-urlencoded";
    const std::string type = req.get_header_value("Content-Type");
    return type.size() >= formType.size() &&
           equalsIgnoringCase(type.substr(0, formType.size()), std::string(formType));
}

LocalService::Request toLogged(const httplib::Request& req, const char* scheme) {
    LocalService::Request entry;
    entry.scheme = scheme;
    entry.method = req.method;
    entry.path = req.path;
    entry.version = req.version;
    entry.body = QByteArray(req.body.data(), static_cast<qsizetype>(req.body.size()));
    // Named by hand: clang 14 cannot capture a structured binding in a lambda.
    for (const auto& header : req.headers) {
        const std::string& name = header.first;
        const bool added = std::any_of(std::begin(addedHeaders), std::end(addedHeaders),
                                       [&](const char* own) { return name == own; });
        if (!added)
            entry.headers.emplace(name, header.second);
    }
    if (isUrlEncodedForm(req))
        entry.form = decodeFormBody(req.body);
    return entry;
}

int portOf(const sockaddr_in& address) {
    return ntohs(address.sin_port);
}

/// Shuts down the connection that carried `req`, so that the client sees it close before any byte
/// of the reply. httplib never hands a handler its socket, so it is found among the process's
/// descriptors by its two ends.
bool shutdownConnectionOf(const httplib::Request& req) {
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        const int fd = std::atoi(it->path().filename().c_str());
        sockaddr_in local{};
        socklen_t length = sizeof local;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0 ||
            local.sin_family != AF_INET || portOf(local) != req.local_port)
            continue;
        sockaddr_in peer{};
        length = sizeof peer;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 ||
            portOf(peer) != req.remote_port)
            continue;
        return ::shutdown(fd, SHUT_RDWR) == 0;
    }
    return false;
}

void dropConnection(const httplib::Request& req, httplib::Response& res) {
    if (!shutdownConnectionOf(req))
        qCWarning(lcLocalService) << "could not find the connection to drop; sending headers only";
    // A provider that gives up at once makes httplib close without a body, whether or not the
    // headers still get out.
    res.set_content_provider(1, "text/html", [](size_t, size_t, httplib::DataSink&) { return false; });
}

RouteTable buildRouteTable() {
    RouteTable routes;
    addAccountScripts(routes);
    addPasswordResetScripts(routes);
    addMailScripts(routes);
    addAlbumScripts(routes);
    addAlbumDetailsScripts(routes);
    addAlbumInsertScripts(routes);
    addSpreadScripts(routes);
    addCommentScripts(routes);
    addImageHost(routes);
    addUpdateFiles(routes);
    return routes;
}
} // namespace

std::string LocalService::Request::field(const std::string& key) const {
    const auto it = std::find_if(form.begin(), form.end(), [&](const auto& f) { return f.first == key; });
    return it == form.end() ? std::string() : it->second;
}

std::string LocalService::Request::header(const std::string& name) const {
    const auto it = std::find_if(headers.begin(), headers.end(),
                                 [&](const auto& h) { return equalsIgnoringCase(h.first, name); });
    return it == headers.end() ? std::string() : it->second;
}

struct LocalService::Impl {
    explicit Impl(const QString& dir) : dataDir(dir), routes(buildRouteTable()) {}

    void configure(httplib::Server& server, const char* scheme);
    void serve(const httplib::Request& req, httplib::Response& res, const char* scheme);
    /// Starts one listener's loop and waits until it runs.
    void run(httplib::Server& server, std::thread& thread);
    /// The fault that applies to a request, and the ticket of its hold when the fault is Hold.
    struct Admission {
        Fault fault;
        unsigned long long holdTicket = 0;
    };
    /// Records the request and returns the fault that applies to it, using up one of its count.
    Admission admit(Request entry);
    /// Waits for `length`, or until stop() when there is none; true when stop() cut it short.
    bool pause(std::optional<std::chrono::milliseconds> length);
    /// Waits until the held request is released; true when stop() came first.
    bool hold(unsigned long long ticket);
    ScriptReply runScript(const Request& entry);
    void sendSlowly(httplib::Response& res, const ScriptReply& reply, std::chrono::milliseconds gap);
    static void sendCut(httplib::Response& res, const ScriptReply& reply, std::size_t sent);

    const QString dataDir;
    const RouteTable routes;
    ServiceStore store;

    // Serialises start() and stop(); the handlers never take it, so stop() may wait for them.
    std::mutex lifecycle;
    std::unique_ptr<httplib::Server> server;
    std::thread listener;
    std::unique_ptr<httplib::SSLServer> imageServer;
    std::thread imageListener;

    // Guards everything below; stopRequested wakes the handlers that pause, and release() those held.
    mutable std::mutex mutex;
    std::condition_variable stopRequested;
    bool stopping = false;
    int port = -1;
    int imagePort = -1;
    bool seeded = false;
    std::deque<Request> log;
    std::map<std::string, Fault> faults;
    // The requests a Hold keeps, by ticket, with their paths; the ticket is taken as the request is
    // admitted, so a release() that comes before its handler waits is not lost.
    std::map<unsigned long long, std::string> heldRequests;
    unsigned long long lastHoldTicket = 0;
};

void LocalService::Impl::configure(httplib::Server& srv, const char* scheme) {
    // httplib owns what this returns; its interface leaves no way around the bare new.
    srv.new_task_queue = [] { return new httplib::ThreadPool(workerCount); };
    srv.set_keep_alive_max_count(1);
    srv.set_keep_alive_timeout(firstRequestSeconds);
    srv.set_read_timeout(socketStallSeconds);
    srv.set_write_timeout(socketStallSeconds);
    // A slow body must leave in its small pieces, not wait to be coalesced.
    srv.set_tcp_nodelay(true);
    // httplib's default sets SO_REUSEPORT, which would let a second service share a port in use.
    srv.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    const auto handler = [this, scheme](const httplib::Request& req, httplib::Response& res) {
        serve(req, res, scheme);
    };
    srv.Get(".*", handler);
    // httplib answers 413 to a url-encoded body over 8 KiB before a plain handler runs, and a
    // spread upload is far larger; a handler that reads the body itself has no such limit.
    srv.Post(".*", [this, scheme](const httplib::Request& req, httplib::Response& res,
                                  const httplib::ContentReader& reader) {
        httplib::Request full = req;
        reader([&full](const char* data, size_t length) {
            full.body.append(data, length);
            return true;
        });
        serve(full, res, scheme);
    });
    srv.Put(".*", handler);
    srv.Patch(".*", handler);
    srv.Delete(".*", handler);
    srv.Options(".*", handler);
}

LocalService::Impl::Admission LocalService::Impl::admit(Request entry) {
    std::lock_guard lock(mutex);
    Fault fault;
    auto it = faults.find(entry.path);
    if (it == faults.end()) {
        // The longest folder fault that covers the path, so "/datalocked/17/" beats "/datalocked/".
        for (auto folder = faults.begin(); folder != faults.end(); ++folder) {
            const std::string& key = folder->first;
            if (!key.empty() && key.back() == '/' && entry.path.rfind(key, 0) == 0 &&
                (it == faults.end() || key.size() > it->first.size()))
                it = folder;
        }
    }
    if (it != faults.end() && it->second.after > 0) {
        --it->second.after;
    } else if (it != faults.end()) {
        fault = it->second;
        if (it->second.count > 0 && --it->second.count == 0)
            faults.erase(it);
    }
    unsigned long long holdTicket = 0;
    if (fault.kind == FaultKind::Hold) {
        holdTicket = ++lastHoldTicket;
        heldRequests.emplace(holdTicket, entry.path);
    }
    if (log.size() >= maxLoggedRequests)
        log.pop_front();
    log.push_back(std::move(entry));
    return {fault, holdTicket};
}

bool LocalService::Impl::pause(std::optional<std::chrono::milliseconds> length) {
    std::unique_lock lock(mutex);
    const auto stopped = [this] { return stopping; };
    if (!length) {
        stopRequested.wait(lock, stopped);
        return true;
    }
    return stopRequested.wait_for(lock, *length, stopped);
}

bool LocalService::Impl::hold(unsigned long long ticket) {
    std::unique_lock lock(mutex);
    stopRequested.wait(lock, [&] { return stopping || !heldRequests.contains(ticket); });
    return heldRequests.erase(ticket) > 0;
}

ScriptReply LocalService::Impl::runScript(const Request& entry) {
    const Script* script = routes.find(entry.path);
    if (!script)
        return {notFoundPage, 404};
    return (*script)({entry, store});
}

void LocalService::Impl::sendSlowly(httplib::Response& res, const ScriptReply& reply,
                                    std::chrono::milliseconds gap) {
    auto body = std::make_shared<const std::string>(reply.body);
    res.set_content_provider(body->size(), reply.contentType,
                             [this, body, gap](size_t offset, size_t length, httplib::DataSink& sink) {
                                 if (offset > 0 && pause(gap))
                                     return false;
                                 return sink.write(body->data() + offset, std::min(slowBodyPiece, length));
                             });
}

void LocalService::Impl::sendCut(httplib::Response& res, const ScriptReply& reply, std::size_t sent) {
    auto body = std::make_shared<const std::string>(reply.body);
    sent = std::min(sent, body->size());
    // A provider that stops short makes httplib close the connection under the announced length.
    res.set_content_provider(body->size(), reply.contentType,
                             [body, sent](size_t offset, size_t, httplib::DataSink& sink) {
                                 return offset == 0 && sent > 0 && sink.write(body->data(), sent);
                             });
}

void LocalService::Impl::serve(const httplib::Request& req, httplib::Response& res, const char* scheme) {
    Request entry = toLogged(req, scheme);
    qCDebug(lcLocalService).noquote() << QString::fromStdString(entry.method)
                                      << QString::fromStdString(entry.path) << entry.body.size() << "bytes";
    // Logged before the fault acts, so a test can see a request that is being held silent.
    const Admission admission = admit(entry);
    const Fault& fault = admission.fault;
    const auto length = std::chrono::milliseconds(fault.milliseconds);
    // A silence of 0 ms lasts until stop(); either way it ends with the connection closed unanswered.
    const auto stayQuiet = [&] {
        pause(fault.milliseconds > 0 ? std::optional(length) : std::nullopt);
        dropConnection(req, res);
    };
    const auto answerServerError = [&] {
        res.status = 500;
        res.set_content(serverErrorPage, "text/html");
    };
    switch (fault.kind) {
    case FaultKind::Silence:
        stayQuiet();
        return;
    case FaultKind::Drop:
        dropConnection(req, res);
        return;
    case FaultKind::ServerError:
        answerServerError();
        return;
    case FaultKind::SignInPage:
        res.status = 200;
        res.set_content(signInPage, "text/html");
        return;
    case FaultKind::Answer:
        res.status = 200;
        res.set_content(fault.text, "text/html");
        return;
    case FaultKind::Delay:
        pause(length);
        break;
    case FaultKind::Hold:
        if (hold(admission.holdTicket)) {
            dropConnection(req, res);
            return;
        }
        break;
    case FaultKind::None:
    case FaultKind::SlowBody:
    case FaultKind::CutBody:
    case FaultKind::CutAt:
    case FaultKind::ActThenSilence:
    case FaultKind::ActThenError:
        break;
    }
    const ScriptReply reply = runScript(entry);
    if (fault.kind == FaultKind::ActThenSilence) {
        stayQuiet();
        return;
    }
    if (fault.kind == FaultKind::ActThenError) {
        answerServerError();
        return;
    }
    res.status = reply.status;
    if (fault.kind == FaultKind::SlowBody)
        sendSlowly(res, reply, length);
    else if (fault.kind == FaultKind::CutBody)
        sendCut(res, reply, reply.body.size() / 2);
    else if (fault.kind == FaultKind::CutAt)
        sendCut(res, reply, fault.bytes);
    else
        res.set_content(reply.body, reply.contentType);
}

LocalService::LocalService(const QString& dataDir) : m_impl(std::make_unique<Impl>(dataDir)) {}

LocalService::~LocalService() {
    stop();
}

void LocalService::Impl::run(httplib::Server& srv, std::thread& thread) {
    thread = std::thread([&srv] { srv.listen_after_bind(); });
    // httplib's stop() does nothing before the loop runs, so stop() right after start() would hang.
    const auto deadline = std::chrono::steady_clock::now() + listenWait;
    while (!srv.is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

namespace {
int bindTo(httplib::Server& server, int port) {
    return server.bind_to_port(loopback, port) ? port : -1;
}

// Binds a plain socket to "port" on loopback; -1 when taken. Port 0 asks the system for any.
int holdPort(int port, int& boundPort) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return -1;
    }
    boundPort = ntohs(address.sin_port);
    return fd;
}

// A free port whose neighbour above is free too, or -1.
int freePortPair() {
    for (int attempt = 0; attempt < 50; ++attempt) {
        int port = 0;
        const int first = holdPort(0, port);
        if (first < 0)
            return -1;
        int neighbour = 0;
        const int second = port < 65535 ? holdPort(port + 1, neighbour) : -1;
        ::close(first);
        if (second >= 0) {
            ::close(second);
            return port;
        }
    }
    return -1;
}
} // namespace

int LocalService::start(int port) {
    Impl& d = *m_impl;
    std::lock_guard life(d.lifecycle);
    if (d.server)
        return this->port();
    if (!QDir().mkpath(d.dataDir)) {
        qCWarning(lcLocalService) << "cannot create the data folder" << d.dataDir;
        return -1;
    }
    if (!Certificate::ensure(d.dataDir))
        return -1;
    bool seeded = false;
    if (!d.store.isOpen()) {
        const auto opened = d.store.open(d.dataDir, databaseFileName);
        if (opened == ServiceStore::OpenResult::Failed)
            return -1;
        seeded = opened == ServiceStore::OpenResult::Seeded;
    }

    // The image host always sits on port + 1, so a restart on the port that was picked finds both
    // free again.
    const int wanted = port == 0 ? freePortPair() : port;
    if (wanted <= 0) {
        qCWarning(lcLocalService) << "cannot find two free neighbouring ports";
        return -1;
    }
    auto server = std::make_unique<httplib::Server>();
    d.configure(*server, "http");
    const int bound = bindTo(*server, wanted);
    if (bound <= 0) {
        qCWarning(lcLocalService) << "cannot listen on port" << wanted;
        return -1;
    }
    const QDir data(d.dataDir);
    auto imageServer = std::make_unique<httplib::SSLServer>(
        QFile::encodeName(data.filePath(Certificate::certificateFileName)).constData(),
        QFile::encodeName(data.filePath(Certificate::keyFileName)).constData());
    if (!imageServer->is_valid()) {
        qCWarning(lcLocalService) << "cannot load the image host's certificate from" << d.dataDir;
        return -1;
    }
    d.configure(*imageServer, "https");
    const int imageBound = bindTo(*imageServer, bound + 1);
    if (imageBound <= 0) {
        qCWarning(lcLocalService) << "cannot listen on port" << bound + 1 << "for the image host";
        return -1;
    }
    {
        std::lock_guard lock(d.mutex);
        d.stopping = false;
        d.port = bound;
        d.imagePort = imageBound;
        d.seeded = seeded;
    }
    d.server = std::move(server);
    d.imageServer = std::move(imageServer);
    d.run(*d.server, d.listener);
    d.run(*d.imageServer, d.imageListener);
    return bound;
}

void LocalService::stop() {
    Impl& d = *m_impl;
    std::lock_guard life(d.lifecycle);
    if (!d.server)
        return;
    {
        std::lock_guard lock(d.mutex);
        d.stopping = true;
    }
    d.stopRequested.notify_all();
    d.server->stop();
    d.imageServer->stop();
    d.listener.join();
    d.imageListener.join();
    d.server.reset();
    d.imageServer.reset();
    std::lock_guard lock(d.mutex);
    d.port = -1;
    d.imagePort = -1;
}

int LocalService::port() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->port;
}

int LocalService::imagePort() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->imagePort;
}

QString LocalService::imageBaseUrl() const {
    const int image = imagePort();
    return image < 0 ? QString() : QStringLiteral("https://%1:%2").arg(loopback).arg(image);
}

QString LocalService::secureBaseUrl() const {
    return imageBaseUrl();
}

QString LocalService::certificatePath() const {
    return QDir(m_impl->dataDir).filePath(Certificate::certificateFileName);
}

QString LocalService::baseUrl() const {
    return QStringLiteral("http://%1:%2").arg(loopback).arg(port());
}

bool LocalService::wasSeeded() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->seeded;
}

QString LocalService::databasePath() const {
    return QDir(m_impl->dataDir).filePath(databaseFileName);
}

std::vector<LocalService::Request> LocalService::requests() const {
    std::lock_guard lock(m_impl->mutex);
    return {m_impl->log.begin(), m_impl->log.end()};
}

std::vector<LocalService::Request> LocalService::requestsTo(const std::string& path) const {
    std::lock_guard lock(m_impl->mutex);
    std::vector<Request> matching;
    std::copy_if(m_impl->log.begin(), m_impl->log.end(), std::back_inserter(matching),
                 [&](const Request& r) { return r.path == path; });
    return matching;
}

void LocalService::clearRequests() {
    std::lock_guard lock(m_impl->mutex);
    m_impl->log.clear();
}

void LocalService::setFault(const std::string& path, Fault fault) {
    std::lock_guard lock(m_impl->mutex);
    if (fault.kind == FaultKind::None)
        m_impl->faults.erase(path);
    else
        m_impl->faults[path] = fault;
}

void LocalService::clearFaults() {
    std::lock_guard lock(m_impl->mutex);
    m_impl->faults.clear();
}

void LocalService::release(const std::string& path) {
    {
        std::lock_guard lock(m_impl->mutex);
        std::erase_if(m_impl->heldRequests,
                      [&](const auto& held) { return path.empty() || held.second == path; });
    }
    m_impl->stopRequested.notify_all();
}

int LocalService::held(const std::string& path) const {
    std::lock_guard lock(m_impl->mutex);
    return int(std::count_if(m_impl->heldRequests.begin(), m_impl->heldRequests.end(),
                             [&](const auto& held) { return path.empty() || held.second == path; }));
}

std::vector<LocalService::Mail> LocalService::outbox() const {
    return m_impl->store.outbox();
}

long long LocalService::adminIdOf(const std::string& email) const {
    const auto account = m_impl->store.accountByEmail(email);
    return account ? account->id : -1;
}

long long LocalService::addAccount(const std::string& email, const std::string& password,
                                   const std::string& firstName, const std::string& lastName) {
    return m_impl->store.addAccount({0, email, password, firstName, lastName});
}

long long LocalService::addSampleAlbum(const std::string& email, const std::string& name, int spreadCount,
                                       int width, int height) {
    const auto account = m_impl->store.accountByEmail(email);
    if (!account)
        return -1;
    AlbumRow album;
    album.adminId = account->id;
    album.name = name;
    album.clientName = "Sample Client";
    album.clientEmail = "client@velbo.test";
    album.clientPasscode = "client-pass";
    const long long albumId = m_impl->store.addAlbum(album);
    if (albumId < 0 || spreadCount <= 0)
        return albumId;
    const QSize size(width, height);
    const auto jpegs = SamplePictures::renderMany(1, spreadCount, size);
    std::vector<ServiceStore::NewSpread> spreads;
    spreads.reserve(jpegs.size());
    for (size_t i = 0; i < jpegs.size(); ++i)
        spreads.push_back({jpegs[i], width, height, static_cast<double>(i + 1), false});
    if (m_impl->store.addSpreads(albumId, spreads).size() != spreads.size())
        return -1;
    return albumId;
}

long long LocalService::addAlbum(const AlbumRow& album) {
    return m_impl->store.addAlbum(album);
}

long long LocalService::addAlbum(const std::string& email, const std::string& name,
                                 const std::vector<QByteArray>& jpegs) {
    std::vector<ServiceStore::NewSpread> spreads;
    spreads.reserve(jpegs.size());
    for (size_t i = 0; i < jpegs.size(); ++i) {
        const QSize size = SamplePictures::jpegSize(jpegs[i]);
        if (!size.isValid())
            return -1;
        spreads.push_back({jpegs[i], size.width(), size.height(), static_cast<double>(i + 1), false});
    }
    const long long albumId = addSampleAlbum(email, name, 0);
    if (albumId < 0 || spreads.empty())
        return albumId;
    if (m_impl->store.addSpreads(albumId, spreads).size() != spreads.size())
        return -1;
    return albumId;
}

long long LocalService::addCommentTo(long long spreadId, const std::string& author, const std::string& text) {
    return m_impl->store.addComment(spreadId, author, text);
}

std::vector<LocalService::AlbumRow> LocalService::albumsOf(const std::string& email) const {
    const auto account = m_impl->store.accountByEmail(email);
    return account ? m_impl->store.albumsOf(account->id) : std::vector<AlbumRow>();
}

std::vector<LocalService::SpreadRow> LocalService::spreadsOf(long long albumId) const {
    return m_impl->store.spreadsOf(albumId);
}

std::vector<LocalService::CommentRow> LocalService::commentsOf(long long spreadId) const {
    return m_impl->store.commentsOf(spreadId);
}

QByteArray LocalService::spreadJpeg(long long spreadId) const {
    return m_impl->store.picture(spreadId);
}

std::string LocalService::spreadPicturePath(long long spreadId) const {
    const auto spread = m_impl->store.spread(spreadId);
    const auto album = spread ? m_impl->store.album(spread->albumId) : std::nullopt;
    if (!album)
        return {};
    return "/datalocked/" + std::to_string(album->adminId) + "/" + std::to_string(album->id) + "/" +
           std::to_string(spreadId) + ".jpg";
}
