// The album-details script: who may change an album, and what it stores.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "servicefixture.h"

namespace {
// The service path the album-details form is posted to.
constexpr const char* editDetailsPath = "/crm_scripts/velbo/velboEditAlbumDetails.php";

using Fields = std::vector<std::pair<std::string, std::string>>;

// The values mix '&' with non-ASCII letters, so the tests can check that each one is stored
// exactly as sent after form encoding.
Fields detailsForm(const std::string& albumId, const std::string& email) {
    return {{"albumid", albumId},
            {"user_email", email},
            {"newpw", "Zoë & co"},
            {"clientname", "Renée Dupré & Söhne"},
            {"clientemail", "renée&co@velbo.test"},
            {"albumname", "Été & Hiver"}};
}

TEST_F(ServiceTest, AlbumDetailsAreStoredForTheAlbumsOwnAccount) {
    const auto smith = sampleAlbum("Smith Wedding");
    // The account's address in another letter case is still the account's.
    EXPECT_EQ(postForm(editDetailsPath, detailsForm(std::to_string(smith.id), "Photographer@Velbo.TEST")),
              "all good");
    // Looked up by its new name, which finds the same album with every detail replaced.
    const auto stored = sampleAlbum("Été & Hiver");
    EXPECT_EQ(stored.id, smith.id);
    EXPECT_EQ(stored.clientName, "Renée Dupré & Söhne");
    EXPECT_EQ(stored.clientEmail, "renée&co@velbo.test");
    EXPECT_EQ(stored.clientPasscode, "Zoë & co");
    // The other albums keep theirs.
    EXPECT_EQ(sampleAlbum("Jones Engagement").name, "Jones Engagement");
}

TEST_F(ServiceTest, AlbumDetailsMayBeEmptied) {
    const auto smith = sampleAlbum("Smith Wedding");
    EXPECT_EQ(postForm(editDetailsPath, {{"albumid", std::to_string(smith.id)},
                                         {"user_email", LocalService::sampleEmail},
                                         {"newpw", ""},
                                         {"clientname", ""},
                                         {"clientemail", ""},
                                         {"albumname", ""}}),
              "all good");
    // Searched by id, since an album with an empty name can't be found by name.
    const auto albums = m_service.albumsOf(LocalService::sampleEmail);
    const auto stored =
        std::find_if(albums.begin(), albums.end(), [&](const auto& a) { return a.id == smith.id; });
    ASSERT_NE(stored, albums.end());
    EXPECT_EQ(stored->name, "");
    EXPECT_EQ(stored->clientName, "");
    EXPECT_EQ(stored->clientEmail, "");
    EXPECT_EQ(stored->clientPasscode, "");
}

// A bad album id, whether unknown, not a number or missing, is refused as not found. A known album
// is refused for an account that does not own it or for no account. Neither reply changes the
// album.
TEST_F(ServiceTest, AlbumDetailsAreRefusedForAnUnknownAlbumOrAnotherAccount) {
    const auto smith = sampleAlbum("Smith Wedding");
    struct Case {
        const char* name;
        std::string albumId;
        std::string email;
        std::string reply;
    };
    const Case cases[] = {
        {"unknown album", "999999", LocalService::sampleEmail, "Error: album not found"},
        {"album id not a number", "12a", LocalService::sampleEmail, "Error: album not found"},
        {"no album id", "", LocalService::sampleEmail, "Error: album not found"},
        {"unknown account", std::to_string(smith.id), "someone@velbo.test", "Error: not your album"},
        {"no account", std::to_string(smith.id), "", "Error: not your album"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(postForm(editDetailsPath, detailsForm(c.albumId, c.email)), c.reply) << c.name;
    EXPECT_EQ(sampleAlbum("Smith Wedding").clientName, smith.clientName);
}
} // namespace
