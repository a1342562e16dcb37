// The SQLite side of the local service: schema, seeding and the queries the scripts need.
#include "servicestore.h"

#include <algorithm>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sqlite3.h>

#include "localservicelog.h"
#include "samplepictures.h"

namespace {
// Bumped whenever the schema changes; a newer build migrates an older file in open().
constexpr int schemaVersion = 3;

// The comments table has no foreign keys, so removing a spread or an album does not cascade to its
// comments. deleteAlbum and deleteSpreadsExcept therefore delete comments themselves. The outbox
// "sent" column is filled by SQLite with the current UTC time.
constexpr const char* schemaSql = R"sql(
CREATE TABLE accounts(
    id INTEGER PRIMARY KEY,
    email TEXT NOT NULL UNIQUE COLLATE NOCASE,
    password TEXT NOT NULL,
    firstname TEXT NOT NULL DEFAULT '',
    lastname TEXT NOT NULL DEFAULT '');
CREATE TABLE albums(
    id INTEGER PRIMARY KEY,
    adminid INTEGER NOT NULL REFERENCES accounts(id),
    name TEXT NOT NULL DEFAULT '',
    clientname TEXT NOT NULL DEFAULT '',
    clientemail TEXT NOT NULL DEFAULT '',
    clientpasscode TEXT NOT NULL DEFAULT '',
    approved TEXT NOT NULL DEFAULT '',
    dravko INTEGER NOT NULL DEFAULT 0,
    available INTEGER NOT NULL DEFAULT 0);
CREATE INDEX albums_by_admin ON albums(adminid);
CREATE TABLE spreads(
    id INTEGER PRIMARY KEY,
    albumid INTEGER NOT NULL REFERENCES albums(id) ON DELETE CASCADE,
    ord REAL NOT NULL DEFAULT 0,
    width INTEGER NOT NULL DEFAULT 0,
    height INTEGER NOT NULL DEFAULT 0,
    approved TEXT NOT NULL DEFAULT '',
    file TEXT NOT NULL DEFAULT '');
CREATE INDEX spreads_by_album ON spreads(albumid, ord);
CREATE TABLE comments(
    id INTEGER PRIMARY KEY,
    spreadid INTEGER NOT NULL,
    albumid INTEGER NOT NULL,
    date TEXT NOT NULL DEFAULT '',
    author TEXT NOT NULL DEFAULT '',
    text TEXT NOT NULL DEFAULT '');
CREATE INDEX comments_by_album ON comments(albumid, spreadid);
CREATE TABLE outbox(
    id INTEGER PRIMARY KEY,
    script TEXT NOT NULL DEFAULT '',
    to_email TEXT NOT NULL DEFAULT '',
    from_email TEXT NOT NULL DEFAULT '',
    cc TEXT NOT NULL DEFAULT '',
    subject TEXT NOT NULL DEFAULT '',
    body TEXT NOT NULL DEFAULT '',
    sent TEXT NOT NULL DEFAULT (datetime('now')));
)sql";

/// One prepared statement; finalised when it goes out of scope.
class Statement final {
public:
    // When prepare fails, m_stmt stays null and the error is only logged. next and run then return
    // false.
    Statement(sqlite3* db, const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
            qCWarning(lcLocalService) << "SQL error:" << sqlite3_errmsg(db) << "in" << sql;
        m_stmt.reset(stmt);
    }

    Statement& bind(int index, const std::string& text) {
        // The length is passed so that bytes after a NUL survive, as they would in the real service.
        sqlite3_bind_text(m_stmt.get(), index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        // Each bind returns the statement, so a temporary Statement can be built, bound and run in
        // one expression. It is finalised at the end of that full expression.
        return *this;
    }
    Statement& bind(int index, long long value) {
        sqlite3_bind_int64(m_stmt.get(), index, value);
        return *this;
    }
    Statement& bind(int index, double value) {
        sqlite3_bind_double(m_stmt.get(), index, value);
        return *this;
    }

    /// Advances to the next row; false at the end or on an error.
    bool next() { return m_stmt && sqlite3_step(m_stmt.get()) == SQLITE_ROW; }
    /// Runs a statement that returns no rows.
    bool run() { return m_stmt && sqlite3_step(m_stmt.get()) == SQLITE_DONE; }

    std::string text(int column) const {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt.get(), column));
        // The byte count is taken from SQLite rather than from a NUL terminator, so embedded NULs
        // are kept. A NULL column gives an empty string.
        return bytes ? std::string(bytes, static_cast<size_t>(sqlite3_column_bytes(m_stmt.get(), column)))
                     : std::string();
    }
    long long integer(int column) const { return sqlite3_column_int64(m_stmt.get(), column); }
    double real(int column) const { return sqlite3_column_double(m_stmt.get(), column); }

private:
    struct Finalizer {
        void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
    };
    std::unique_ptr<sqlite3_stmt, Finalizer> m_stmt;
};
} // namespace

namespace {
constexpr const char* pictureFolderName = "datalocked";
// albumColumns carries its own FROM clause, so callers prepend "SELECT " and append a WHERE. The
// column order must match the indices that albumFrom reads, 0 to 7. The available column is not
// selected.
constexpr const char* albumColumns =
    "id, adminid, name, clientname, clientemail, clientpasscode, approved, dravko FROM albums";
constexpr const char* spreadColumns = "id, albumid, ord, width, height, approved FROM spreads";

LocalService::AlbumRow albumFrom(const Statement& row) {
    // Columns are read by position. dravko becomes true for any non-zero integer.
    return {row.integer(0), row.integer(1), row.text(2), row.text(3),
            row.text(4),    row.text(5),    row.text(6), row.integer(7) != 0};
}

LocalService::SpreadRow spreadFrom(const Statement& row) {
    // ord is read as a real. width and height are narrowed to int.
    return {row.integer(0),
            row.integer(1),
            row.real(2),
            static_cast<int>(row.integer(3)),
            static_cast<int>(row.integer(4)),
            row.text(5)};
}

std::string now() {
    // In this format, text order equals time order. Sorting the date column as text therefore
    // sorts the comments by time.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

std::string minutesAgo(int minutes) {
    // For example, minutesAgo(90) is the local time one and a half hours earlier, and 60 * 24 * 9
    // is nine days earlier.
    return QDateTime::currentDateTime()
        .addSecs(-60LL * minutes)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
        .toStdString();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    // The parent folders are created first. QSaveFile writes to a temporary file and replaces the
    // target only on commit, and only after every byte was written, so a failed write leaves any
    // old picture in place.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

/// What the sample account starts with: enough to click through every screen.
struct SampleComment {
    // seedAlbums turns this into an index into the new spread ids by subtracting 1.
    int spread; ///< 1-based position in the album
    const char* author;
    const char* text;
    // How many minutes before seeding the comment's date lies.
    int minutesAgo;
};
struct SampleAlbum {
    LocalService::AlbumRow album;
    // How many pictures are rendered and stored as spreads.
    int spreads;
    // This single flag sets both the album's approval date and every spread's approved flag when
    // the album is seeded.
    bool approved;
    std::vector<SampleComment> comments;
};

std::vector<SampleAlbum> sampleAlbums() {
    const long long admin = ServiceStore::sampleAdminId;
    return {
        {{0, admin, "Smith Wedding", "Emma Smith", "emma.smith@velbo.test", "smith-2026", "", false},
         12,
         false,
         {
             {1, "Emma", "We love the cover spread!", 60 * 24 * 9},
             {1, "P", "Thank you, Emma. So glad you like it.", 60 * 24 * 9 - 30},
             {3, "Emma", "Could we swap the right page for the photo by the lake?", 60 * 26},
             {3, "P", "Of course - I'll upload a new version tomorrow.", 60 * 25},
             {3, "Emma", "Perfect, thanks!", 90},
             {7, "Emma", "Mum & Dad <3 this one. Can the text be bigger?", 20},
         }},
        {{0, admin, "Jones Engagement", "Liam Jones", "liam.jones@velbo.test", "jones-2026", "", false},
         6,
         true,
         {{2, "Liam", "All approved - thank you!", 60 * 48}}},
        {{0, admin, "Miller Family", "Grace Miller", "grace.miller@velbo.test", "miller-2026", "", true},
         4,
         false,
         {}},
    };
}

/// The second account's albums: another photographer, so that a switch of account can be seen.
std::vector<SampleAlbum> secondAccountAlbums() {
    const long long admin = ServiceStore::secondAdminId;
    return {
        {{0, admin, "Brown Christening", "Olivia Brown", "olivia.brown@velbo.test", "brown-2026", "", false},
         3,
         true,
         {{1, "Olivia", "Lovely, all approved.", 60 * 5}}},
        {{0, admin, "Davis Graduation", "Noah Davis", "noah.davis@velbo.test", "davis-2026", "", false},
         2,
         false,
         {}},
    };
}
} // namespace

// Lets m_db close the connection whenever it is reset or destroyed.
void ServiceStore::Closer::operator()(sqlite3* db) const {
    sqlite3_close(db);
}

ServiceStore::ServiceStore() = default;
ServiceStore::~ServiceStore() = default;

QString ServiceStore::dataFolder() const {
    std::lock_guard lock(m_mutex);
    return QFileInfo(m_pictureRoot).path();
}

ServiceStore::OpenResult ServiceStore::open(const QString& dataDir, const std::string& databaseFileName) {
    std::lock_guard lock(m_mutex);
    m_pictureRoot = QDir(dataDir).filePath(pictureFolderName);
    const std::string path = QDir(dataDir).filePath(QString::fromStdString(databaseFileName)).toStdString();
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(
        path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    // sqlite3_open_v2 can hand back a handle even on failure. Storing it before the check lets the
    // reset below close that handle.
    m_db.reset(db);
    if (rc != SQLITE_OK) {
        qCWarning(lcLocalService) << "cannot open" << path.c_str() << ":" << sqlite3_errstr(rc);
        m_db.reset();
        return OpenResult::Failed;
    }
    // Tests may open a second service, or the sqlite3 shell, on the same file.
    sqlite3_busy_timeout(m_db.get(), 2000);
    // foreign_keys is a per-connection setting, so it must be set on every open. Without it, the
    // REFERENCES clauses and the spreads' ON DELETE CASCADE are not enforced.
    exec("PRAGMA foreign_keys = ON");

    const long long found = [this] {
        // Scoped, so that the read is finished before the schema is written.
        Statement version(m_db.get(), "PRAGMA user_version");
        return version.next() ? version.integer(0) : -1;
    }();
    if (found == schemaVersion)
        return OpenResult::Opened;
    // A file written by a newer schema is refused rather than guessed at.
    if (found < 0 || found > schemaVersion) {
        qCWarning(lcLocalService) << path.c_str() << "has schema version" << found << "; expected"
                                  << schemaVersion;
        m_db.reset();
        return OpenResult::Failed;
    }
    // Schema, sample data and version in one transaction, so that a start interrupted half-way
    // leaves a file that the next start seeds again instead of one without an account.
    const bool fresh = found == 0;
    // Version 1 seeded the sample account alone; version 2 had no second account.
    const bool done = exec("BEGIN") && (fresh ? createSchema() && seedSampleAccount() : migrate(found)) &&
                      (found == 2 || seedAlbums(sampleAdminId)) && seedSecondAccount() &&
                      exec(("PRAGMA user_version = " + std::to_string(schemaVersion)).c_str()) &&
                      exec("COMMIT");
    // ROLLBACK removes the rows, but picture files already written by seeding stay on disk.
    if (!done) {
        exec("ROLLBACK");
        m_db.reset();
        return OpenResult::Failed;
    }
    // Seeded is reported only for a file created just now. A migrated file counts as Opened.
    return fresh ? OpenResult::Seeded : OpenResult::Opened;
}

bool ServiceStore::isOpen() const {
    std::lock_guard lock(m_mutex);
    return m_db != nullptr;
}

// sqlite3_exec can run several statements in one string, which is how schemaSql is applied. The
// error message is allocated by SQLite and must be freed with sqlite3_free.
bool ServiceStore::exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(m_db.get(), sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    qCWarning(lcLocalService) << "SQL error:" << (message ? message : "?");
    sqlite3_free(message);
    return false;
}

bool ServiceStore::createSchema() {
    return exec(schemaSql);
}

bool ServiceStore::migrate(long long fromVersion) {
    // Version 1 had no album availability.
    if (fromVersion == 1)
        return exec("ALTER TABLE albums ADD COLUMN available INTEGER NOT NULL DEFAULT 0");
    // Version 2 needs no schema change. Any other version makes the surrounding transaction fail.
    return fromVersion == 2;
}

bool ServiceStore::seedSampleAccount() {
    // The fixed id lets the seeded albums refer to the account. There is no OR IGNORE here, so an
    // existing row fails the whole seeding transaction.
    return Statement(m_db.get(),
                     "INSERT INTO accounts(id, email, password, firstname, lastname) VALUES(?, ?, ?, ?, ?)")
        .bind(1, sampleAdminId)
        .bind(2, std::string(LocalService::sampleEmail))
        .bind(3, std::string(LocalService::samplePassword))
        .bind(4, std::string(sampleFirstName))
        .bind(5, std::string(sampleLastName))
        .run();
}

bool ServiceStore::seedSecondAccount() {
    // OR IGNORE skips the insert when the id or the email (unique, case-insensitive) already
    // exists, and run still succeeds.
    Statement account(m_db.get(), "INSERT OR IGNORE INTO accounts(id, email, password, firstname, lastname) "
                                  "VALUES(?, ?, ?, ?, ?)");
    account.bind(1, secondAdminId)
        .bind(2, std::string(LocalService::secondEmail))
        .bind(3, std::string(LocalService::secondPassword))
        .bind(4, std::string(secondFirstName))
        .bind(5, std::string(secondLastName));
    if (!account.run())
        return false;
    // A file that already held such an account keeps it as it was.
    return sqlite3_changes(m_db.get()) == 0 || seedAlbums(secondAdminId);
}

bool ServiceStore::seedAlbums(long long adminId) {
    // Any admin id other than secondAdminId gets the first account's sample albums.
    const std::vector<SampleAlbum> albums = adminId == secondAdminId ? secondAccountAlbums() : sampleAlbums();
    for (const SampleAlbum& sample : albums) {
        const bool inserted =
            Statement(m_db.get(),
                      "INSERT INTO albums(adminid, name, clientname, clientemail, clientpasscode, "
                      "approved, dravko) VALUES(?, ?, ?, ?, ?, ?, ?)")
                .bind(1, sample.album.adminId)
                .bind(2, sample.album.name)
                .bind(3, sample.album.clientName)
                .bind(4, sample.album.clientEmail)
                .bind(5, sample.album.clientPasscode)
                .bind(6, sample.approved ? minutesAgo(60 * 47) : std::string())
                .bind(7, static_cast<long long>(sample.album.dravko))
                .run();
        if (!inserted)
            return false;
        // The last insert rowid of this connection is the album that was just inserted.
        const long long albumId = sqlite3_last_insert_rowid(m_db.get());
        const QSize size(2048, 1024);
        const auto jpegs = SamplePictures::renderMany(1, sample.spreads, size);
        std::vector<NewSpread> spreads;
        for (int i = 0; i < sample.spreads; ++i)
            spreads.push_back(
                {jpegs[static_cast<size_t>(i)], size.width(), size.height(), i + 1.0, sample.approved});
        // The Locked variant is used because open already holds m_mutex and a transaction.
        // addSpreads would take the mutex again and issue a second BEGIN, which SQLite refuses
        // inside a transaction.
        const auto ids = addSpreadsLocked(albumId, spreads);
        // A shorter id list means one of the spreads could not be stored.
        if (ids.size() != spreads.size())
            return false;
        for (const SampleComment& c : sample.comments) {
            // For example, a comment on spread 3 is attached to ids[2], the third spread inserted.
            if (addCommentLocked(ids[static_cast<size_t>(c.spread - 1)], albumId, minutesAgo(c.minutesAgo),
                                 c.author, c.text) < 0)
                return false;
        }
    }
    return true;
}

std::optional<ServiceStore::Account> ServiceStore::accountByEmail(const std::string& email) const {
    std::lock_guard lock(m_mutex);
    if (!m_db)
        return std::nullopt;
    Statement query(m_db.get(),
                    "SELECT id, email, password, firstname, lastname FROM accounts WHERE email = ?");
    query.bind(1, email);
    if (!query.next())
        return std::nullopt;
    return Account{query.integer(0), query.text(1), query.text(2), query.text(3), query.text(4)};
}

long long ServiceStore::albumCount(long long adminId) const {
    std::lock_guard lock(m_mutex);
    if (!m_db)
        return 0;
    Statement query(m_db.get(), "SELECT COUNT(*) FROM albums WHERE adminid = ?");
    query.bind(1, adminId);
    return query.next() ? query.integer(0) : 0;
}

long long ServiceStore::addAccount(const Account& account) {
    std::lock_guard lock(m_mutex);
    if (!m_db)
        return -1;
    // The id is chosen by SQLite. An email already in use, in any case, violates UNIQUE and gives
    // -1.
    const bool inserted =
        Statement(m_db.get(), "INSERT INTO accounts(email, password, firstname, lastname) VALUES(?, ?, ?, ?)")
            .bind(1, account.email)
            .bind(2, account.password)
            .bind(3, account.firstName)
            .bind(4, account.lastName)
            .run();
    return inserted ? sqlite3_last_insert_rowid(m_db.get()) : -1;
}

bool ServiceStore::setPassword(long long adminId, const std::string& password) {
    std::lock_guard lock(m_mutex);
    if (!m_db)
        return false;
    return Statement(m_db.get(), "UPDATE accounts SET password = ? WHERE id = ?")
               .bind(1, password)
               .bind(2, adminId)
               .run() &&
           sqlite3_changes(m_db.get()) > 0;
}

bool ServiceStore::isClientEmail(const std::string& email) const {
    std::lock_guard lock(m_mutex);
    if (!m_db)
        return false;
    // clientemail has no collation of its own, so NOCASE is given in the query.
    Statement query(m_db.get(), "SELECT 1 FROM albums WHERE clientemail = ? COLLATE NOCASE LIMIT 1");
    query.bind(1, email);
    return query.next();
}

std::vector<ServiceStore::Album> ServiceStore::albumsOf(long long adminId) const {
    std::lock_guard lock(m_mutex);
    std::vector<Album> albums;
    if (!m_db)
        return albums;
    Statement query(m_db.get(),
                    (std::string("SELECT ") + albumColumns + " WHERE adminid = ? ORDER BY id").c_str());
    query.bind(1, adminId);
    while (query.next())
        albums.push_back(albumFrom(query));
    return albums;
}

// The caller must already hold m_mutex. Methods that lock once and then call this use it to avoid
// a second lock.
std::optional<ServiceStore::Album> ServiceStore::albumLocked(long long albumId) const {
    if (!m_db)
        return std::nullopt;
    Statement query(m_db.get(), (std::string("SELECT ") + albumColumns + " WHERE id = ?").c_str());
    query.bind(1, albumId);
    if (!query.next())
        return std::nullopt;
    return albumFrom(query);
}

std::optional<ServiceStore::Album> ServiceStore::album(long long albumId) const {
    std::lock_guard lock(m_mutex);
    return albumLocked(albumId);
}

bool ServiceStore::owns(long long adminId, long long albumId) const {
    // album takes m_mutex itself, so owns must not be called while that mutex is held. Rejecting
    // an admin id of zero or below also rejects the 0 that picturePath uses for an album that has
    // no owner.
    const auto found = album(albumId);
    return found && adminId > 0 && found->adminId == adminId;
}

long long ServiceStore::addAlbum(const Album& album) {
    std::lock_guard lock(m_mutex);
    if (!m_db)
        return -1;
    // approved is stored as given. available keeps its default of 0.
    const bool inserted =
        Statement(m_db.get(),
                  "INSERT INTO albums(adminid, name, clientname, clientemail, clientpasscode, approved, "
                  "dravko) VALUES(?, ?, ?, ?, ?, ?, ?)")
            .bind(1, album.adminId)
            .bind(2, album.name)
            .bind(3, album.clientName)
            .bind(4, album.clientEmail)
            .bind(5, album.clientPasscode)
            .bind(6, album.approved)
            .bind(7, static_cast<long long>(album.dravko))
            .run();
    return inserted ? sqlite3_last_insert_rowid(m_db.get()) : -1;
}

bool ServiceStore::deleteAlbum(long long albumId) {
    std::lock_guard lock(m_mutex);
    // albumLocked returns nullopt when no database is open, so m_db is non-null past this check.
    const auto found = albumLocked(albumId);
    if (!found)
        return false;
    const bool done =
        exec("BEGIN") &&
        Statement(m_db.get(), "DELETE FROM comments WHERE albumid = ?").bind(1, albumId).run() &&
        Statement(m_db.get(), "DELETE FROM spreads WHERE albumid = ?").bind(1, albumId).run() &&
        Statement(m_db.get(), "DELETE FROM albums WHERE id = ?").bind(1, albumId).run() && exec("COMMIT");
    if (!done) {
        exec("ROLLBACK");
        return false;
    }
    // Spread id 0 builds a path inside the album folder, so its absolutePath is that folder. For
    // example, root/7/42/0.jpg removes root/7/42. This happens only after the commit.
    QDir(QFileInfo(picturePath(found->adminId, albumId, 0)).absolutePath()).removeRecursively();
    return true;
}

bool ServiceStore::setAlbumApproved(long long albumId, const std::string& approved) {
    std::lock_guard lock(m_mutex);
    // Checking that the album exists first gives false for an unknown id. Otherwise an UPDATE that
    // matches no row would still report success.
    if (!albumLocked(albumId))
        return false;
    return Statement(m_db.get(), "UPDATE albums SET approved = ? WHERE id = ?")
        .bind(1, approved)
        .bind(2, albumId)
        .run();
}

bool ServiceStore::setAlbumAvailable(long long albumId) {
    std::lock_guard lock(m_mutex);
    if (!albumLocked(albumId))
        return false;
    // available is set to 1 here and nowhere else; nothing clears it.
    return Statement(m_db.get(), "UPDATE albums SET available = 1 WHERE id = ?").bind(1, albumId).run();
}

bool ServiceStore::setAlbumDetails(long long albumId, const AlbumDetails& details) {
    std::lock_guard lock(m_mutex);
    if (!albumLocked(albumId))
        return false;
    return Statement(
               m_db.get(),
               "UPDATE albums SET name = ?, clientname = ?, clientemail = ?, clientpasscode = ? WHERE id = ?")
        .bind(1, details.name)
        .bind(2, details.clientName)
        .bind(3, details.clientEmail)
        .bind(4, details.clientPasscode)
        .bind(5, albumId)
        .run();
}

std::vector<ServiceStore::Spread> ServiceStore::spreadsOf(long long albumId) const {
    std::lock_guard lock(m_mutex);
    std::vector<Spread> spreads;
    if (!m_db)
        return spreads;
    Statement query(m_db.get(),
                    (std::string("SELECT ") + spreadColumns + " WHERE albumid = ? ORDER BY ord, id").c_str());
    query.bind(1, albumId);
    while (query.next())
        spreads.push_back(spreadFrom(query));
    return spreads;
}

std::optional<ServiceStore::Spread> ServiceStore::spreadLocked(long long spreadId) const {
    if (!m_db)
        return std::nullopt;
    Statement query(m_db.get(), (std::string("SELECT ") + spreadColumns + " WHERE id = ?").c_str());
    query.bind(1, spreadId);
    if (!query.next())
        return std::nullopt;
    return spreadFrom(query);
}

std::optional<ServiceStore::Spread> ServiceStore::spread(long long spreadId) const {
    std::lock_guard lock(m_mutex);
    return spreadLocked(spreadId);
}

std::vector<long long> ServiceStore::addSpreads(long long albumId, const std::vector<NewSpread>& spreads) {
    std::lock_guard lock(m_mutex);
    // All or nothing: any failure rolls back and returns an empty list. An empty request also
    // returns an empty list.
    if (!m_db || !exec("BEGIN"))
        return {};
    auto ids = addSpreadsLocked(albumId, spreads);
    if (ids.size() != spreads.size() || !exec("COMMIT")) {
        exec("ROLLBACK");
        return {};
    }
    return ids;
}

// The caller must hold m_mutex and have an open transaction. The ids of spreads stored so far are
// returned, and the method stops at the first failure, so a list shorter than the input signals
// the error.
std::vector<long long> ServiceStore::addSpreadsLocked(long long albumId,
                                                      const std::vector<NewSpread>& spreads) {
    std::vector<long long> ids;
    const auto album = albumLocked(albumId);
    if (!album)
        return ids;
    for (const NewSpread& s : spreads) {
        const bool inserted =
            Statement(
                m_db.get(),
                "INSERT INTO spreads(albumid, ord, width, height, approved, file) VALUES(?, ?, ?, ?, ?, '')")
                .bind(1, albumId)
                .bind(2, s.order)
                .bind(3, static_cast<long long>(s.width))
                .bind(4, static_cast<long long>(s.height))
                .bind(5, std::string(s.approved ? "1" : "0"))
                .run();
        if (!inserted)
            return ids;
        const long long id = sqlite3_last_insert_rowid(m_db.get());
        const QString path = picturePath(album->adminId, albumId, id);
        // A file left behind by a rolled-back insert is simply overwritten by the next one.
        if (!writeFile(path, s.jpeg)) {
            qCWarning(lcLocalService) << "cannot write" << path;
            return ids;
        }
        // The file column can be filled only after the insert, because the path contains the new
        // row id. It is stored relative to the picture root, for example "7/42/105.jpg".
        Statement(m_db.get(), "UPDATE spreads SET file = ? WHERE id = ?")
            .bind(1, QDir(m_pictureRoot).relativeFilePath(path).toStdString())
            .bind(2, id)
            .run();
        ids.push_back(id);
    }
    return ids;
}

bool ServiceStore::replacePicture(long long spreadId, const NewSpread& picture) {
    std::lock_guard lock(m_mutex);
    const auto found = spreadLocked(spreadId);
    // The picture file is written before any row changes.
    if (!found || !writeFile(picturePath(*found), picture.jpeg))
        return false;
    const bool sized = Statement(m_db.get(), "UPDATE spreads SET width = ?, height = ? WHERE id = ?")
                           .bind(1, static_cast<long long>(picture.width))
                           .bind(2, static_cast<long long>(picture.height))
                           .bind(3, spreadId)
                           .run();
    // The program sends the spread's place along; a place below 1 is no place and keeps the old one.
    if (!sized || picture.order < 1)
        return sized;
    Statement update(m_db.get(), "UPDATE spreads SET ord = ? WHERE id = ?");
    update.bind(1, picture.order).bind(2, spreadId);
    return update.run();
}

bool ServiceStore::setSpreadOrder(long long spreadId, double order) {
    std::lock_guard lock(m_mutex);
    if (!spreadLocked(spreadId))
        return false;
    return Statement(m_db.get(), "UPDATE spreads SET ord = ? WHERE id = ?")
        .bind(1, order)
        .bind(2, spreadId)
        .run();
}

bool ServiceStore::setSpreadApproved(long long spreadId, bool approved) {
    std::lock_guard lock(m_mutex);
    if (!spreadLocked(spreadId))
        return false;
    return Statement(m_db.get(), "UPDATE spreads SET approved = ? WHERE id = ?")
        .bind(1, std::string(approved ? "1" : "0"))
        .bind(2, spreadId)
        .run();
}

// spreadsOf takes and releases m_mutex itself, so the list of spreads to remove is built before
// this method locks. For example, with spreads 5, 6 and 7 and keep {6}, spreads 5 and 7 go and 2
// is returned. Any failure returns 0 with nothing removed. An unknown album also gives 0.
int ServiceStore::deleteSpreadsExcept(long long albumId, const std::vector<long long>& keep,
                                      bool removeFiles) {
    std::vector<Spread> going;
    for (const Spread& s : spreadsOf(albumId)) {
        if (std::find(keep.begin(), keep.end(), s.id) == keep.end())
            going.push_back(s);
    }
    std::lock_guard lock(m_mutex);
    if (!m_db || !exec("BEGIN"))
        return 0;
    for (const Spread& s : going) {
        const bool removed =
            Statement(m_db.get(), "DELETE FROM comments WHERE spreadid = ?").bind(1, s.id).run() &&
            Statement(m_db.get(), "DELETE FROM spreads WHERE id = ?").bind(1, s.id).run();
        if (!removed) {
            exec("ROLLBACK");
            return 0;
        }
    }
    if (!exec("COMMIT")) {
        exec("ROLLBACK");
        return 0;
    }
    // Files are removed only after the commit and only when asked. The album row still exists, so
    // picturePath finds the right admin folder.
    if (removeFiles) {
        for (const Spread& s : going)
            QFile::remove(picturePath(s));
    }
    return static_cast<int>(going.size());
}

QByteArray ServiceStore::picture(long long spreadId) const {
    QString path;
    {
        std::lock_guard lock(m_mutex);
        const auto found = spreadLocked(spreadId);
        if (!found)
            return {};
        // Only the path is worked out under the lock; the file is read after the lock is released.
        // A missing or unreadable file gives an empty array.
        path = picturePath(*found);
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString ServiceStore::picturePath(long long adminId, long long albumId, long long spreadId) const {
    // The layout is root/admin/album/spread.jpg, with plain decimal ids.
    return QStringLiteral("%1/%2/%3/%4.jpg").arg(m_pictureRoot).arg(adminId).arg(albumId).arg(spreadId);
}

QString ServiceStore::picturePath(const Spread& spread) const {
    // The caller must hold m_mutex. A spread whose album is gone maps to admin folder 0.
    const auto owner = albumLocked(spread.albumId);
    return picturePath(owner ? owner->adminId : 0, spread.albumId, spread.id);
}

std::vector<ServiceStore::Comment> ServiceStore::commentsOf(long long spreadId) const {
    std::lock_guard lock(m_mutex);
    std::vector<Comment> comments;
    if (!m_db)
        return comments;
    Statement query(
        m_db.get(),
        "SELECT id, spreadid, albumid, date, author, text FROM comments WHERE spreadid = ? ORDER BY id");
    query.bind(1, spreadId);
    while (query.next())
        comments.push_back({query.integer(0), query.integer(1), query.integer(2), query.text(3),
                            query.text(4), query.text(5)});
    return comments;
}

long long ServiceStore::addComment(long long spreadId, const std::string& author, const std::string& text) {
    std::lock_guard lock(m_mutex);
    const auto found = spreadLocked(spreadId);
    if (!found)
        return -1;
    // The album id comes from the spread row, so the comment is filed under the spread's current
    // album. The date is local time.
    return addCommentLocked(spreadId, found->albumId, now(), author, text);
}

// The caller must hold m_mutex. The result is the new comment id, or -1 when the insert fails.
long long ServiceStore::addCommentLocked(long long spreadId, long long albumId, const std::string& date,
                                         const std::string& author, const std::string& text) {
    const bool inserted =
        Statement(m_db.get(),
                  "INSERT INTO comments(spreadid, albumid, date, author, text) VALUES(?, ?, ?, ?, ?)")
            .bind(1, spreadId)
            .bind(2, albumId)
            .bind(3, date)
            .bind(4, author)
            .bind(5, text)
            .run();
    return inserted ? sqlite3_last_insert_rowid(m_db.get()) : -1;
}

void ServiceStore::addMail(const LocalService::Mail& mail) {
    std::lock_guard lock(m_mutex);
    if (!m_db)
        return;
    const bool stored =
        Statement(
            m_db.get(),
            "INSERT INTO outbox(script, to_email, from_email, cc, subject, body) VALUES(?, ?, ?, ?, ?, ?)")
            .bind(1, mail.script)
            .bind(2, mail.to)
            .bind(3, mail.from)
            .bind(4, mail.cc)
            .bind(5, mail.subject)
            .bind(6, mail.body)
            .run();
    // A failed store is only logged, and the caller is not told.
    if (!stored)
        qCWarning(lcLocalService) << "could not store a mail to" << mail.to.c_str();
}

std::vector<LocalService::Mail> ServiceStore::outbox() const {
    std::lock_guard lock(m_mutex);
    std::vector<LocalService::Mail> mails;
    if (!m_db)
        return mails;
    Statement query(m_db.get(),
                    "SELECT to_email, from_email, subject, body, cc, script FROM outbox ORDER BY id");
    while (query.next())
        mails.push_back(
            {query.text(0), query.text(1), query.text(2), query.text(3), query.text(4), query.text(5)});
    return mails;
}
