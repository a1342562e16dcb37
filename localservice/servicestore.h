#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "localservice.h"

struct sqlite3;

/// The service's state in one SQLite file: accounts, albums, spreads, comments and the mail outbox.
/// Every method is safe to call from the server's worker threads.
class ServiceStore final {
public:
    struct Account {
        long long id = 0; ///< the admin id
        std::string email;
        std::string password;
        std::string firstName;
        std::string lastName;
    };

    enum class OpenResult { Failed, Opened, Seeded };

    /// The sample account of a fresh data folder.
    static constexpr long long sampleAdminId = 17;
    static constexpr const char* sampleFirstName = "Ann";
    static constexpr const char* sampleLastName = "Photographer";

    ServiceStore();
    ~ServiceStore();
    ServiceStore(const ServiceStore&) = delete;
    ServiceStore& operator=(const ServiceStore&) = delete;

    /// Opens the database file; a new file gets the schema and the sample data.
    OpenResult open(const std::string& path);
    bool isOpen() const;

    /// The account with this e-mail, compared without regard to case.
    std::optional<Account> accountByEmail(const std::string& email) const;
    long long albumCount(long long adminId) const;

    void addMail(const LocalService::Mail& mail);
    std::vector<LocalService::Mail> outbox() const;

private:
    struct Closer {
        void operator()(sqlite3* db) const;
    };
    bool createSchema();
    bool seedSampleData();
    bool exec(const char* sql);

    mutable std::mutex m_mutex;
    std::unique_ptr<sqlite3, Closer> m_db;
};
