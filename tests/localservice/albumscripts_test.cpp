// The album scripts: list, deletion, approval and availability, against the stored state.
#include <string>
#include <vector>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "guards.h"
#include "servicefixture.h"

namespace {
using Fields = std::vector<std::pair<std::string, std::string>>;

// Cuts text at every occurrence of separator and keeps empty pieces. Text ending in the separator
// therefore gives a final empty piece, and text without it gives one piece. For example,
// split("a<<x>>b<<x>>", "<<x>>") gives {"a", "b", ""}.
std::vector<std::string> split(const std::string& text, const std::string& separator) {
    std::vector<std::string> pieces;
    size_t start = 0;
    // Each search resumes just past the separator that was found, so adjacent separators yield an
    // empty piece rather than being merged.
    for (size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + separator.size())
        pieces.push_back(text.substr(start, end - start));
    pieces.push_back(text.substr(start));
    return pieces;
}

TEST_F(ServiceTest, AlbumListGivesSixFieldsPerAlbumInIdOrder) {
    const std::string reply = postForm(albumsPath, {{"adminid", sampleAdmin}});
    const auto records = split(reply, "<<endder>>");
    // Three records and the empty text after the last marker.
    ASSERT_EQ(records.size(), 4u) << reply;
    EXPECT_EQ(records.back(), "");
    // Each record is id, album name, client name, client email, passcode and a true/false flag,
    // joined by "<<divider>>" and ended by "<<endder>>".
    const auto smith = sampleAlbum("Smith Wedding");
    EXPECT_EQ(records[0], std::to_string(smith.id) +
                              "<<divider>>Smith Wedding<<divider>>Emma Smith<<divider>>emma.smith@velbo.test"
                              "<<divider>>smith-2026<<divider>>false");
    EXPECT_EQ(split(records[1], "<<divider>>").at(1), "Jones Engagement");
    const auto miller = split(records[2], "<<divider>>");
    // Every record has exactly six fields; the third sample album's last field is true, while the
    // first one's is false.
    ASSERT_EQ(miller.size(), 6u);
    EXPECT_EQ(miller[1], "Miller Family");
    EXPECT_EQ(miller[5], "true");
}

TEST_F(ServiceTest, AlbumListOfAnAccountWithoutAlbums) {
    // An admin with no albums, id "0", letters and an empty id all get the same plain answer
    // rather than an error.
    for (const std::string& admin : {std::string("18"), std::string("0"), std::string("abc"), std::string()})
        EXPECT_EQ(postForm(albumsPath, {{"adminid", admin}}), "No Albums Found") << admin;
}

TEST_F(ServiceTest, AlbumListShowsAnAddedAlbumLast) {
    // The name's ampersand and angle brackets must come back raw, not escaped. The album takes the
    // highest id, so it is listed last.
    const long long id = m_service.addSampleAlbum(LocalService::sampleEmail, "Brown & Co <Portraits>", 2);
    const std::string reply = postForm(albumsPath, {{"adminid", sampleAdmin}});
    EXPECT_NE(reply.find(std::to_string(id) + "<<divider>>Brown & Co <Portraits><<divider>>"),
              std::string::npos);
    // "false<<endder>>" is 15 characters, so the reply must end with the new album's flag, false,
    // and the record marker.
    EXPECT_EQ(reply.substr(reply.size() - 15), "false<<endder>>");
}

// One row of the parameterised delete test. guard is sent as the todaysdate field, unknownAlbum
// swaps in the id 9999, and deleted says whether the album, its spreads, their comments and its
// picture folder must all be gone.
struct DeleteCase {
    const char* name;
    std::string admin; ///< "" : the sample admin
    std::string guard;
    bool unknownAlbum;
    std::string reply;
    bool deleted;
};

class DeleteAlbum : public ServiceTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteAlbum, AnswersAndActsAsTheScriptDoes) {
    const DeleteCase& c = GetParam();
    const auto album = sampleAlbum("Jones Engagement");
    const auto spreads = m_service.spreadsOf(album.id);
    ASSERT_FALSE(spreads.empty());
    // The spread's picture path starts with "/", which mid(1) drops so the path resolves inside
    // the data folder. absolutePath then gives the folder holding the picture, which a deletion
    // must remove.
    const QString pictureFolder =
        QFileInfo(QDir(m_dir.filePath("data"))
                      .filePath(QString::fromStdString(m_service.spreadPicturePath(spreads[0].id)).mid(1)))
            .absolutePath();
    ASSERT_TRUE(QFileInfo::exists(pictureFolder));

    const std::string albumId = c.unknownAlbum ? "9999" : std::to_string(album.id);
    const std::string reply = postForm(deleteAlbumPath, {{"adminid", c.admin.empty() ? sampleAdmin : c.admin},
                                                         {"albumid", albumId},
                                                         {"todaysdate", c.guard}});
    EXPECT_EQ(reply, c.reply);
    const auto albums = m_service.albumsOf(LocalService::sampleEmail);
    // The sample admin starts with three albums, so only a real deletion leaves two.
    EXPECT_EQ(albums.size(), c.deleted ? 2u : 3u);
    EXPECT_EQ(m_service.spreadsOf(album.id).empty(), c.deleted);
    // Relies on the second spread of this album having comments in the sample, so their survival
    // shows a refused delete touched nothing.
    EXPECT_EQ(m_service.commentsOf(spreads[1].id).empty(), c.deleted);
    EXPECT_EQ(QFileInfo::exists(pictureFolder), !c.deleted);
}

// Only the owner with the right guard gets "completed". A wrong or missing guard, or another
// admin, gets "done" with nothing removed, and an unknown album gets "nothing".
const DeleteCase deleteCases[] = {
    {"Owner", "", deleteAlbumGuard, false, "completed", true},
    {"WrongPassphrase", "", "velbodel25", false, "done", false},
    {"NoPassphrase", "", "", false, "done", false},
    {"OtherAdmin", "18", deleteAlbumGuard, false, "done", false},
    {"UnknownAlbum", "", deleteAlbumGuard, true, "nothing", false},
};

// The lambda names each generated test after the case's name field, for example
// LocalService/DeleteAlbum.Owner.
INSTANTIATE_TEST_SUITE_P(LocalService, DeleteAlbum, ::testing::ValuesIn(deleteCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServiceTest, DeleteAlbumGuardIsTenCharacters) {
    // The guard the script accepts is exactly 10 characters; the wrong passphrase in the cases
    // above is one of the same length that differs.
    EXPECT_EQ(std::string(deleteAlbumGuard).size(), 10u);
}

TEST_F(ServiceTest, AlbumApprovalSetAndReadBack) {
    const auto album = sampleAlbum("Smith Wedding");
    const std::string id = std::to_string(album.id);
    const struct {
        Fields fields;
        const char* reply;
        const char* statusStart; ///< what the approval read then says
    } steps[] = {
        {{{"albumid", id}, {"approved", "1"}}, "Approval=1", "20"},
        {{{"albumid", id}, {"approved", "0"}}, "Approval=0", "not approved"},
        {{{"albumid", id}, {"approved", "yes"}}, "Approval=", "not approved"},
        {{{"albumid", "9999"}, {"approved", "1"}}, "Approval=", "not approved"},
        {{{"albumid", id}}, "Approval=", "not approved"},
    };
    // The steps share one album and run in order, so each read shows the state left by all earlier
    // steps. The unknown-album step, for instance, leaves the real album still unapproved from the
    // "0" before it.
    for (const auto& step : steps) {
        EXPECT_EQ(postForm(approveAlbumPath, step.fields), step.reply);
        const std::string status = postForm(approvalPath, {{"albumid", id}});
        EXPECT_EQ(status.rfind(step.statusStart, 0), 0u) << status;
    }
}

TEST_F(ServiceTest, ApprovalReadGivesEveryStatus) {
    const auto smith = sampleAlbum("Smith Wedding");
    const auto jones = sampleAlbum("Jones Engagement");
    const long long empty = m_service.addSampleAlbum(LocalService::sampleEmail, "Empty", 0);
    const long long allSpreads = m_service.addSampleAlbum(LocalService::sampleEmail, "All spreads", 2);
    // Approving every spread one by one through the spread script is what turns the album's status
    // into "all spreads approved"; each call must answer "1".
    for (const auto& s : m_service.spreadsOf(allSpreads))
        ASSERT_EQ(postForm(approveSpreadPath, {{"albumid", std::to_string(allSpreads)},
                                               {"approved", "1"},
                                               {"spreadnumber", std::to_string(s.id)}}),
                  "1");

    // An approval reply is the status, "<<endapproval>>", the client email and "<<endlogin>>" (12
    // characters). The lambda checks both markers and returns only the status part.
    const auto status = [&](const std::string& albumId) {
        const std::string reply = postForm(approvalPath, {{"albumid", albumId}});
        const size_t end = reply.find("<<endapproval>>");
        EXPECT_NE(end, std::string::npos) << reply;
        EXPECT_EQ(reply.substr(reply.size() - 12), "<<endlogin>>") << reply;
        return reply.substr(0, end);
    };
    EXPECT_EQ(status(std::to_string(smith.id)), "not approved");
    // An album without spreads does not count as all approved.
    EXPECT_EQ(status(std::to_string(empty)), "not approved");
    EXPECT_EQ(status(std::to_string(allSpreads)), "all spreads approved");
    EXPECT_EQ(status("9999"), "album not found");
    EXPECT_EQ(status("x"), "album not found");
    // The sample's approved album carries the moment of its approval.
    const std::string approvedAt = status(std::to_string(jones.id));
    EXPECT_TRUE(QDateTime::fromString(QString::fromStdString(approvedAt), "yyyy-MM-dd HH:mm:ss").isValid())
        << approvedAt;
}

TEST_F(ServiceTest, SpreadApprovalOnlyForASpreadOfThatAlbum) {
    const auto smith = sampleAlbum("Smith Wedding");
    const auto jones = sampleAlbum("Jones Engagement");
    const auto spread = m_service.spreadsOf(smith.id).at(4);
    const auto set = [&](long long album, const std::string& approved) {
        return postForm(approveSpreadPath, {{"albumid", std::to_string(album)},
                                            {"approved", approved},
                                            {"spreadnumber", std::to_string(spread.id)}});
    };
    // The reply tells whether the write took effect, not the value written. It is "0" for a spread
    // outside the given album or a value other than 0 or 1, and "1" when stored, even when the
    // stored value is "0".
    EXPECT_EQ(set(jones.id, "1"), "0");
    EXPECT_EQ(set(smith.id, "2"), "0");
    EXPECT_EQ(m_service.spreadsOf(smith.id).at(4).approved, "0");
    EXPECT_EQ(set(smith.id, "1"), "1");
    EXPECT_EQ(m_service.spreadsOf(smith.id).at(4).approved, "1");
    EXPECT_EQ(set(smith.id, "0"), "1");
    EXPECT_EQ(m_service.spreadsOf(smith.id).at(4).approved, "0");
}

TEST_F(ServiceTest, MakeAlbumAvailableChecksTheOwner) {
    const auto smith = sampleAlbum("Smith Wedding");
    // Only the owner of the album gets "done"; another admin or an unknown album gets "nothing".
    EXPECT_EQ(postForm(makeAvailablePath, {{"adminid", sampleAdmin}, {"albumid", std::to_string(smith.id)}}),
              "done");
    EXPECT_EQ(postForm(makeAvailablePath, {{"adminid", "18"}, {"albumid", std::to_string(smith.id)}}),
              "nothing");
    EXPECT_EQ(postForm(makeAvailablePath, {{"adminid", sampleAdmin}, {"albumid", "9999"}}), "nothing");
}
} // namespace
