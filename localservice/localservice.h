#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>

/// The local stand-in for the proofing service: an HTTP server on loopback with its state in
/// SQLite under a data folder. The program runs against it, and tests start it in-process, read
/// the requests that reached it and inject faults per path.
class LocalService final {
public:
    /// One request as it reached the server.
    struct Request {
        std::string method;
        std::string path;
        QByteArray body; ///< raw body bytes
        /// Decoded fields in body order; empty unless the body came as a url-encoded form.
        std::vector<std::pair<std::string, std::string>> form;
        std::multimap<std::string, std::string> headers;
        std::string field(const std::string& key) const; ///< first value, or ""
        std::string version;                             ///< "HTTP/1.0", "HTTP/1.1"
        std::string scheme;                              ///< "http", or "https" on the image host's port
        /// First value of a header, its name compared without regard to case, or "".
        std::string header(const std::string& name) const;
    };

    /// One mail that a mail script "sent".
    struct Mail {
        std::string to;
        std::string from;
        std::string subject;
        std::string body;
        std::string cc;
        std::string script; ///< the path of the script that sent it
    };

    enum class FaultKind {
        None,
        Silence,        ///< accept, then send nothing for `milliseconds` (or until stop)
        Delay,          ///< wait `milliseconds`, then answer normally
        SlowBody,       ///< send the normal reply a few bytes at a time, `milliseconds` apart
        Drop,           ///< close the connection without a body
        ServerError,    ///< status 500 with an HTML page
        Hold,           ///< keep the request unanswered until release() (or stop()), then answer normally
        CutBody,        ///< announce the normal reply's full length, send its first half, then close
        CutAt,          ///< announce the normal reply's full length, send its first `bytes`, then close
        ActThenSilence, ///< run the script, then send nothing, as Silence does
        SignInPage,     ///< status 200 with a network's own HTML page, as a hotel's sign-in page comes
        ActThenError,   ///< run the script, then answer as ServerError does, as a gateway that gave up
        Answer,         ///< status 200 with `text` as the body, in place of the script's own reply
    };
    /// A fault stays on its path until cleared, or for `count` requests when count > 0. A path that
    /// ends with "/" (such as "/datalocked/") covers every path under it that has no fault of its own.
    /// Silence, Drop, ServerError, SignInPage and Answer answer without running the script; Silence with 0 ms
    /// lasts until stop(), and ends by closing the connection with nothing sent; ActThenSilence does the same
    /// after the script has run, for a service that acted but whose reply was lost; ActThenError sends the
    /// error page after the script has run. Hold lets a test decide when a reply comes, instead of guessing a
    /// delay; stop() ends a held request like Silence.
    struct Fault {
        FaultKind kind = FaultKind::None;
        int milliseconds = 0;
        int count = 0;
        std::size_t bytes = 0; ///< where CutAt cuts
        std::string text = {}; ///< what Answer sends
        int after = 0;         ///< requests to the path that pass untouched before the fault applies
    };

    /// The sample account that a fresh data folder is seeded with.
    static constexpr const char* sampleEmail = "photographer@velbo.test";
    static constexpr const char* samplePassword = "proof-2026";
    /// A second account of a fresh data folder, with albums of its own.
    static constexpr const char* secondEmail = "studio@velbo.test";
    static constexpr const char* secondPassword = "studio-2026";

    explicit LocalService(const QString& dataDir);
    ~LocalService();
    LocalService(const LocalService&) = delete;
    LocalService& operator=(const LocalService&) = delete;

    /// Opens (and on first use seeds) the data folder and starts serving on 127.0.0.1:port in a
    /// background thread; port 0 picks a free one. The image host listens with HTTPS on port + 1
    /// (port 0 picks a port whose neighbour is free too); every path answers on both. Returns the
    /// bound HTTP port, or -1 on failure.
    int start(int port = 0);
    void stop();
    int port() const;
    /// The image host's HTTPS port, or -1 when stopped.
    int imagePort() const;
    /// "http://127.0.0.1:<port>"
    QString baseUrl() const;
    /// Whether the last start() found an empty data folder and seeded it.
    bool wasSeeded() const;
    /// The SQLite file under the data folder.
    QString databasePath() const;

    std::vector<Request> requests() const;
    /// The requests to one path, in arrival order.
    std::vector<Request> requestsTo(const std::string& path) const;
    void clearRequests();

    void setFault(const std::string& path, Fault fault);
    void clearFaults();
    /// Lets the requests that a Hold fault keeps on path (on every path when empty) go on to their
    /// normal answers; requests that arrive later are held again while the fault stands.
    void release(const std::string& path = {});
    /// How many requests a Hold fault keeps on path (on every path when empty).
    int held(const std::string& path = {}) const;

    std::vector<Mail> outbox() const;

    /// The admin id of an account, or -1.
    long long adminIdOf(const std::string& email) const;

    // Set-up and inspection for tests and benchmarks (not reachable over HTTP).
    struct SpreadRow {
        long long id = 0;
        long long albumId = 0;
        double order = 0;
        int width = 0;
        int height = 0;
        std::string approved;
    };
    struct AlbumRow {
        long long id = 0;
        long long adminId = 0;
        std::string name;
        std::string clientName;
        std::string clientEmail;
        std::string clientPasscode;
        std::string approved; ///< the approval status text the approval scripts keep
        bool dravko = false;
    };
    struct CommentRow {
        long long id = 0;
        long long spreadId = 0;
        long long albumId = 0;
        std::string date;
        std::string author;
        std::string text;
    };
    /// A new account without albums; its admin id, or -1 when the address is taken.
    long long addAccount(const std::string& email, const std::string& password, const std::string& firstName,
                         const std::string& lastName);
    /// A new album of spreadCount generated JPEG spreads (width x height) for the account, each
    /// showing its number from 1; returns its id, or -1 when there is no such account.
    long long addSampleAlbum(const std::string& email, const std::string& name, int spreadCount,
                             int width = 2048, int height = 1024);
    /// An album of the given admin, names and client details, without spreads; returns its id or -1.
    long long addAlbum(const AlbumRow& album);
    /// A new album of the given JPEG spreads, in that order, their sizes read from the JPEGs;
    /// returns its id, or -1 when there is no such account or a picture is not a JPEG.
    long long addAlbum(const std::string& email, const std::string& name,
                       const std::vector<QByteArray>& jpegs);
    /// A comment dated now; returns its id, or -1 when there is no such spread.
    long long addCommentTo(long long spreadId, const std::string& author, const std::string& text);
    std::vector<AlbumRow> albumsOf(const std::string& email) const;
    /// The album's spreads in display order.
    std::vector<SpreadRow> spreadsOf(long long albumId) const;
    std::vector<CommentRow> commentsOf(long long spreadId) const;
    /// The stored JPEG of a spread, as the image host serves it; empty when there is none.
    QByteArray spreadJpeg(long long spreadId) const;
    /// "/datalocked/<adminid>/<albumid>/<spreadid>.jpg", the picture's path on the image host.
    std::string spreadPicturePath(long long spreadId) const;
    /// "https://127.0.0.1:<port>": the image host (HTTPS, self-signed); empty until started.
    QString imageBaseUrl() const;
    /// The same HTTPS listener as the secure service host, for the approval read: every script
    /// answers there too.
    QString secureBaseUrl() const;
    /// The image host's certificate (PEM), for VELBO_CA_FILE.
    QString certificatePath() const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};
