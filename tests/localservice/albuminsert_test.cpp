// The album-insert script: a new album of the admin's with the client's details, or a refusal.
#include <string>

#include <gtest/gtest.h>

#include "servicefixture.h"

namespace {
// The path every test here posts to; the service answers it as the album-insert script.
constexpr const char* insertPath = "/crm_scripts/velbo/velboinsertalbum.php";

// Builds the insert form. The name fills both the name and description fields. The client name,
// passcode and album name carry a non-ASCII letter, an ampersand or a space, so the test can check
// that form encoding delivers them unchanged.
std::vector<std::pair<std::string, std::string>> albumForm(const std::string& adminId,
                                                           const std::string& name) {
    return {{"adminid", adminId},         {"albumname", name},         {"albumdescr", name},
            {"albumactive", "1"},         {"clientemail", "c@x.test"}, {"passcode", "pw 1"},
            {"clientname", "Émile & Zoë"}};
}

TEST_F(ServiceTest, AlbumInsertStoresTheAlbumWithItsClientAndAnswersItsId) {
    const size_t before = m_service.albumsOf(LocalService::sampleEmail).size();
    const std::string reply = postForm(insertPath, albumForm("17", "Smith & Jones"));
    // rfind at position 0 tests for a prefix. The id follows the 8 characters of "AlbumId=", so
    // "AlbumId=42" yields 42.
    ASSERT_EQ(reply.rfind("AlbumId=", 0), 0u) << reply;
    const long long id = std::stoll(reply.substr(8));

    const auto albums = m_service.albumsOf(LocalService::sampleEmail);
    ASSERT_EQ(albums.size(), before + 1);
    // A new album is expected to come last in the admin's list.
    const auto& album = albums.back();
    EXPECT_EQ(album.id, id);
    EXPECT_EQ(album.name, "Smith & Jones");
    EXPECT_EQ(album.clientName, "Émile & Zoë");
    EXPECT_EQ(album.clientEmail, "c@x.test");
    EXPECT_EQ(album.clientPasscode, "pw 1");
    // A freshly inserted album has no spreads.
    EXPECT_TRUE(m_service.spreadsOf(id).empty());
}

TEST_F(ServiceTest, AlbumInsertRefusesUnknownAdminsAndNamelessAlbums) {
    const size_t before = m_service.albumsOf(LocalService::sampleEmail).size();
    const struct {
        std::string adminId;
        std::string name;
        std::string reply;
    } cases[] = {
        {"999", "Orphan", "Error: unknown admin"},
        {"x", "Orphan", "Error: unknown admin"},
        {"0", "Orphan", "Error: unknown admin"},
        {"17", "", "AlbumId="},
    };
    // An empty album name is not turned away with an error. The reply is the bare "AlbumId="
    // prefix with no id, and no album is stored.
    for (const auto& c : cases)
        EXPECT_EQ(postForm(insertPath, albumForm(c.adminId, c.name)), c.reply) << c.adminId << " " << c.name;
    // None of the four cases, the empty name included, may add an album.
    EXPECT_EQ(m_service.albumsOf(LocalService::sampleEmail).size(), before);
}
} // namespace
