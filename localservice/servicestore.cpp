// The SQLite side of the local service: schema, seeding and the queries the scripts need.
#include "servicestore.h"

#include <sqlite3.h>

#include "localservicelog.h"

namespace {
// Bumped whenever the schema changes; a newer build migrates an older file in open().
constexpr int schemaVersion = 1;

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
    dravko INTEGER NOT NULL DEFAULT 0);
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
    Statement(sqlite3* db, const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
            qCWarning(lcLocalService) << "SQL error:" << sqlite3_errmsg(db) << "in" << sql;
        m_stmt.reset(stmt);
    }

    Statement& bind(int index, const std::string& text) {
        // The length is passed so that bytes after a NUL survive, as they would in the real service.
        sqlite3_bind_text(m_stmt.get(), index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int index, long long value) {
        sqlite3_bind_int64(m_stmt.get(), index, value);
        return *this;
    }

    /// Advances to the next row; false at the end or on an error.
    bool next() { return m_stmt && sqlite3_step(m_stmt.get()) == SQLITE_ROW; }
    /// Runs a statement that returns no rows.
    bool run() { return m_stmt && sqlite3_step(m_stmt.get()) == SQLITE_DONE; }

    std::string text(int column) const {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt.get(), column));
        return bytes ? std::string(bytes, static_cast<size_t>(sqlite3_column_bytes(m_stmt.get(), column)))
                     : std::string();
    }
    long long integer(int column) const { return sqlite3_column_int64(m_stmt.get(), column); }

private:
    struct Finalizer {
        void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
    };
    std::unique_ptr<sqlite3_stmt, Finalizer> m_stmt;
};
} // namespace

void ServiceStore::Closer::operator()(sqlite3* db) const {
    sqlite3_close(db);
}

ServiceStore::ServiceStore() = default;
ServiceStore::~ServiceStore() = default;

ServiceStore::OpenResult ServiceStore::open(const std::string& path) {
    std::lock_guard lock(m_mutex);
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(
        path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    m_db.reset(db);
    if (rc != SQLITE_OK) {
        qCWarning(lcLocalService) << "cannot open" << path.c_str() << ":" << sqlite3_errstr(rc);
        m_db.reset();
        return OpenResult::Failed;
    }
    // Tests may open a second service, or the sqlite3 shell, on the same file.
    sqlite3_busy_timeout(m_db.get(), 2000);
    exec("PRAGMA foreign_keys = ON");

    const long long found = [this] {
        // Scoped, so that the read is finished before the schema is written.
        Statement version(m_db.get(), "PRAGMA user_version");
        return version.next() ? version.integer(0) : -1;
    }();
    if (found == schemaVersion)
        return OpenResult::Opened;
    if (found != 0) {
        qCWarning(lcLocalService) << path.c_str() << "has schema version" << found << "; expected"
                                  << schemaVersion;
        m_db.reset();
        return OpenResult::Failed;
    }
    // A new file: schema, sample data and version in one transaction, so that a start interrupted
    // half-way leaves a file that the next start seeds again instead of one without an account.
    const bool done = exec("BEGIN") && createSchema() && seedSampleData() &&
                      exec(("PRAGMA user_version = " + std::to_string(schemaVersion)).c_str()) &&
                      exec("COMMIT");
    if (!done) {
        exec("ROLLBACK");
        m_db.reset();
        return OpenResult::Failed;
    }
    return OpenResult::Seeded;
}

bool ServiceStore::isOpen() const {
    std::lock_guard lock(m_mutex);
    return m_db != nullptr;
}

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

bool ServiceStore::seedSampleData() {
    return Statement(m_db.get(),
                     "INSERT INTO accounts(id, email, password, firstname, lastname) VALUES(?, ?, ?, ?, ?)")
        .bind(1, sampleAdminId)
        .bind(2, std::string(LocalService::sampleEmail))
        .bind(3, std::string(LocalService::samplePassword))
        .bind(4, std::string(sampleFirstName))
        .bind(5, std::string(sampleLastName))
        .run();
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
