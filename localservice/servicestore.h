#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <QByteArray>
#include <QString>

#include "localservice.h"

struct sqlite3;

/// The service's state in one SQLite file (accounts, albums, spreads, comments and the mail
/// outbox) and the spread pictures as JPEG files under "datalocked/" beside it, laid out as the
/// image host's paths. Every method is safe to call from the server's worker threads.
class ServiceStore final {
public:
    struct Account {
        long long id = 0; ///< the admin id
        std::string email;
        std::string password;
        std::string firstName;
        std::string lastName;
    };
    using Album = LocalService::AlbumRow;
    using Spread = LocalService::SpreadRow;
    using Comment = LocalService::CommentRow;

    /// A picture to store as a spread.
    struct NewSpread {
        QByteArray jpeg;
        int width = 0;
        int height = 0;
        double order = 0;
        bool approved = false;
    };

    enum class OpenResult { Failed, Opened, Seeded };

    /// The sample account of a fresh data folder.
    static constexpr long long sampleAdminId = 17;
    static constexpr const char* sampleFirstName = "Ann";
    static constexpr const char* sampleLastName = "Photographer";
    /// The second account of a fresh data folder.
    static constexpr long long secondAdminId = 23;
    static constexpr const char* secondFirstName = "Ben";
    static constexpr const char* secondLastName = "Studio";

    ServiceStore();
    ~ServiceStore();
    ServiceStore(const ServiceStore&) = delete;
    ServiceStore& operator=(const ServiceStore&) = delete;

    /// Opens the database file in dataDir; a new file gets the schema and the sample data.
    OpenResult open(const QString& dataDir, const std::string& databaseFileName);
    bool isOpen() const;
    /// The data folder given to open().
    QString dataFolder() const;

    /// The account with this e-mail, compared without regard to case.
    std::optional<Account> accountByEmail(const std::string& email) const;
    long long albumCount(long long adminId) const;
    /// A new account without albums; its admin id, or -1 when the address is taken.
    long long addAccount(const Account& account);
    /// Gives the account a new password; false when there is no such account.
    bool setPassword(long long adminId, const std::string& password);
    /// Whether some album names this e-mail, compared without regard to case, as its client's.
    bool isClientEmail(const std::string& email) const;

    std::vector<Album> albumsOf(long long adminId) const;
    std::optional<Album> album(long long albumId) const;
    /// Whether the album exists and belongs to the admin.
    bool owns(long long adminId, long long albumId) const;
    long long addAlbum(const Album& album);
    /// Removes the album with its spreads, their pictures and their comments.
    bool deleteAlbum(long long albumId);
    bool setAlbumApproved(long long albumId, const std::string& approved);
    bool setAlbumAvailable(long long albumId);
    /// The album's name and its client's name, e-mail address and viewing password.
    struct AlbumDetails {
        std::string name;
        std::string clientName;
        std::string clientEmail;
        std::string clientPasscode;
    };
    bool setAlbumDetails(long long albumId, const AlbumDetails& details);

    /// The album's spreads in display order.
    std::vector<Spread> spreadsOf(long long albumId) const;
    std::optional<Spread> spread(long long spreadId) const;
    /// Stores the spreads (rows and files) in one go; returns their ids, or nothing on failure.
    std::vector<long long> addSpreads(long long albumId, const std::vector<NewSpread>& spreads);
    bool replacePicture(long long spreadId, const NewSpread& picture);
    bool setSpreadOrder(long long spreadId, double order);
    bool setSpreadApproved(long long spreadId, bool approved);
    /// Deletes the album's spreads whose ids are not in keep, with their comments and, when
    /// removeFiles, their pictures; returns how many went.
    int deleteSpreadsExcept(long long albumId, const std::vector<long long>& keep, bool removeFiles);
    /// The stored picture, or empty when there is none.
    QByteArray picture(long long spreadId) const;

    std::vector<Comment> commentsOf(long long spreadId) const;
    /// Adds a comment dated now (local time, "yyyy-MM-dd HH:mm:ss"); returns its id or -1.
    long long addComment(long long spreadId, const std::string& author, const std::string& text);

    void addMail(const LocalService::Mail& mail);
    std::vector<LocalService::Mail> outbox() const;

private:
    struct Closer {
        void operator()(sqlite3* db) const;
    };
    bool createSchema();
    bool migrate(long long fromVersion);
    bool seedSampleAccount();
    bool seedSecondAccount();
    /// The sample albums of the account with this admin id (the sample or the second account).
    bool seedAlbums(long long adminId);
    bool exec(const char* sql);
    // The *Locked helpers expect m_mutex to be held.
    std::optional<Album> albumLocked(long long albumId) const;
    std::optional<Spread> spreadLocked(long long spreadId) const;
    std::vector<long long> addSpreadsLocked(long long albumId, const std::vector<NewSpread>& spreads);
    long long addCommentLocked(long long spreadId, long long albumId, const std::string& date,
                               const std::string& author, const std::string& text);
    QString picturePath(long long adminId, long long albumId, long long spreadId) const;
    QString picturePath(const Spread& spread) const;

    mutable std::mutex m_mutex;
    std::unique_ptr<sqlite3, Closer> m_db;
    QString m_pictureRoot;
};
