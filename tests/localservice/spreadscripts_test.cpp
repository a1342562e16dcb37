// The spread scripts: list, upload, replacement, the three renumberings and deletion, each checked
// against the stored state.
#include <algorithm>
#include <string>
#include <vector>

#include <QBuffer>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include "servicefixture.h"

namespace {
using Fields = std::vector<std::pair<std::string, std::string>>;

/// A JPEG as the program sends it: Base64 broken into lines of 76 with CR LF.
std::string spreadText(QSize size, QColor colour = Qt::red) {
    // The image is filled with one colour so that a decoded pixel can later be checked for that
    // colour, with margins for JPEG loss.
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    const QByteArray base64 = jpeg.toBase64();
    std::string text;
    // Every chunk of up to 76 characters except the first is preceded by CR LF, so the text ends
    // without a line break. For example, 200 Base64 characters become chunks of 76, 76 and 48
    // joined by two CR LF pairs.
    for (qsizetype i = 0; i < base64.size(); i += 76)
        text += (i ? "\r\n" : "") + base64.mid(i, 76).toStdString();
    return text;
}

// Bytes that are empty or unreadable give a null image of size 0 x 0, which the size checks then
// reject.
QImage decoded(const QByteArray& jpeg) {
    return QImage::fromData(jpeg, "JPEG");
}

// Keeps the order that spreadsOf answers, which the tests compare as display order.
std::vector<long long> idsOf(const std::vector<LocalService::SpreadRow>& spreads) {
    std::vector<long long> ids;
    for (const auto& s : spreads)
        ids.push_back(s.id);
    return ids;
}

// Joins with commas and leaves no trailing one: {4, 7, 9} gives "4,7,9", and an empty list gives
// "".
std::string joined(const std::vector<long long>& ids) {
    std::string text;
    for (const long long id : ids)
        text += (text.empty() ? "" : ",") + std::to_string(id);
    return text;
}

// Each record is five fields separated by the divider text and closed by the end marker, with
// nothing between records. The second field is 1 for every seeded spread of this album, and the
// third is the 1-based place. Every spread is 2048 x 1024.
TEST_F(ServiceTest, SpreadListGivesFiveFieldsPerSpreadInDisplayOrder) {
    const auto jones = sampleAlbum("Jones Engagement");
    const auto spreads = m_service.spreadsOf(jones.id);
    ASSERT_EQ(spreads.size(), 6u);
    std::string expected;
    for (size_t i = 0; i < spreads.size(); ++i)
        expected += std::to_string(spreads[i].id) + "<<divider>>1<<divider>>" + std::to_string(i + 1) +
                    "<<divider>>2048<<divider>>1024<<endder>>";
    EXPECT_EQ(postForm(spreadsPath, {{"albumid", std::to_string(jones.id)}}), expected);
}

TEST_F(ServiceTest, SpreadListOfAnEmptyOrUnknownAlbum) {
    // An album with no spreads, an id that has no album and a non-numeric id all get the same
    // answer, so a caller cannot tell them apart.
    const long long empty = m_service.addSampleAlbum(LocalService::sampleEmail, "Empty", 0);
    for (const std::string& album : {std::to_string(empty), std::string("9999"), std::string("x")})
        EXPECT_EQ(postForm(spreadsPath, {{"albumid", album}}), "No spreads found") << album;
}

TEST_F(ServiceTest, SpreadListWritesAFractionalOrderAsIs) {
    // The album holds two spreads of 1000 x 500; those sizes reappear in the listing below.
    const long long album = m_service.addSampleAlbum(LocalService::sampleEmail, "Two", 2, 1000, 500);
    const auto spreads = m_service.spreadsOf(album);
    // Setting the second spread's place to 0.5 puts it before the first, which is at place 1. The
    // listing then writes "0.5" as given rather than rounding it or renumbering.
    ASSERT_EQ(postForm(spreadDataPath, {{"albumid", std::to_string(album)},
                                        {"spreadnumber", std::to_string(spreads[1].id)},
                                        {"displayorder", "0.5"}}),
              "1");
    EXPECT_EQ(postForm(spreadsPath, {{"albumid", std::to_string(album)}}),
              std::to_string(spreads[1].id) +
                  "<<divider>>0<<divider>>0.5<<divider>>1000<<divider>>500<<endder>>" +
                  std::to_string(spreads[0].id) +
                  "<<divider>>0<<divider>>1<<divider>>1000<<divider>>500<<endder>>");
}

// Every add form claims 300 x 100. The stored size comes from the picture itself, as the next test
// checks.
Fields addForm(long long album, const std::string& picture, const std::string& order,
               const std::string& admin) {
    return {{"albumid", std::to_string(album)},
            {"spreadimg", picture},
            {"displayorder", order},
            {"adminid", admin},
            {"width", "300"},
            {"height", "100"}};
}

TEST_F(ServiceTest, AddSpreadStoresThePictureAndAnswersItsId) {
    const long long album = m_service.addSampleAlbum(LocalService::sampleEmail, "Small", 2, 300, 100);
    const std::string reply =
        postForm(addSpreadPath, addForm(album, spreadText({300, 100}, Qt::blue), "3", sampleAdmin));
    // rfind at position 0 is a prefix test. The id follows the 13 characters of "SpreadNumber=",
    // which is why the text is cut at 13 below.
    ASSERT_EQ(reply.rfind("SpreadNumber=", 0), 0u) << reply;
    const long long id = std::stoll(reply.substr(13));
    EXPECT_GT(id, 0);

    const auto spreads = m_service.spreadsOf(album);
    ASSERT_EQ(spreads.size(), 3u);
    EXPECT_EQ(spreads[2].id, id);
    // The place sent, 3, is stored as 3.0, which puts the new spread after the two seeded ones at
    // places 1 and 2.
    EXPECT_EQ(spreads[2].order, 3.0);
    EXPECT_EQ(spreads[2].width, 300);
    EXPECT_EQ(spreads[2].height, 100);
    EXPECT_EQ(spreads[2].approved, "0");
    const QImage stored = decoded(m_service.spreadJpeg(id));
    ASSERT_EQ(stored.size(), QSize(300, 100));
    // The centre pixel is checked as blue above 200 rather than exactly 255, to allow for lossy
    // JPEG colour.
    EXPECT_GT(qBlue(stored.pixel(150, 50)), 200);
}

TEST_F(ServiceTest, AddSpreadTakesTheSizeFromThePicture) {
    const long long album = m_service.addSampleAlbum(LocalService::sampleEmail, "Sized", 0);
    // The form claims 300 x 100; the picture is what counts.
    const std::string reply = postForm(addSpreadPath, addForm(album, spreadText({64, 32}), "1", sampleAdmin));
    ASSERT_EQ(reply.rfind("SpreadNumber=", 0), 0u) << reply;
    const auto spreads = m_service.spreadsOf(album);
    ASSERT_EQ(spreads.size(), 1u);
    EXPECT_EQ(spreads[0].width, 64);
    EXPECT_EQ(spreads[0].height, 32);
}

// The first three cases answer the bare success prefix with no id after it, yet nothing is stored.
// The cases with a bad picture answer an error text.
TEST_F(ServiceTest, AddSpreadRefusals) {
    const long long album = m_service.addSampleAlbum(LocalService::sampleEmail, "Refusing", 1, 300, 100);
    const std::string good = spreadText({300, 100});
    const struct {
        const char* name;
        Fields fields;
        const char* reply;
    } cases[] = {
        {"other admin", addForm(album, good, "2", "18"), "SpreadNumber="},
        {"no admin", addForm(album, good, "2", ""), "SpreadNumber="},
        {"unknown album", addForm(9999, good, "2", sampleAdmin), "SpreadNumber="},
        {"no picture", addForm(album, "", "2", sampleAdmin), "Error: the picture could not be read"},
        {"not Base64", addForm(album, "%%%not base64%%%", "2", sampleAdmin),
         "Error: the picture could not be read"},
        {"not a JPEG",
         addForm(album, QByteArray("GIF89a plain text").toBase64().toStdString(), "2", sampleAdmin),
         "Error: the picture could not be read"},
    };
    // Each case's name is streamed into the failure message, so a failing case can be identified.
    for (const auto& c : cases)
        EXPECT_EQ(postForm(addSpreadPath, c.fields), c.reply) << c.name;
    // Only the single seeded spread remains, which shows that no case stored anything.
    EXPECT_EQ(m_service.spreadsOf(album).size(), 1u);
}

// Like addForm, but it names the spread to replace by its id in spreadnumber.
Fields replaceForm(long long album, const std::string& picture, long long spread, const std::string& admin) {
    return {{"albumid", std::to_string(album)},
            {"spreadimg", picture},
            {"displayorder", "1"},
            {"spreadnumber", std::to_string(spread)},
            {"adminid", admin},
            {"width", "300"},
            {"height", "100"}};
}

TEST_F(ServiceTest, ReplaceSpreadSwapsThePictureOfThatSpreadOnly) {
    const long long album = m_service.addSampleAlbum(LocalService::sampleEmail, "Replace", 2, 300, 100);
    const auto before = m_service.spreadsOf(album);
    const QByteArray otherBefore = m_service.spreadJpeg(before[1].id);
    const std::string green = spreadText({300, 100}, Qt::green);

    // A wrong admin, a spread id with no row, an unreadable picture and a spread of a different
    // album each answer "0".
    EXPECT_EQ(postForm(replaceSpreadPath, replaceForm(album, green, before[0].id, "18")), "0");
    EXPECT_EQ(postForm(replaceSpreadPath, replaceForm(album, green, before[1].id + 1000, sampleAdmin)), "0");
    EXPECT_EQ(postForm(replaceSpreadPath, replaceForm(album, "junk", before[0].id, sampleAdmin)), "0");
    const long long otherAlbum = m_service.addSampleAlbum(LocalService::sampleEmail, "Other", 1, 300, 100);
    // before[0] belongs to album, not to otherAlbum, so this mismatch is refused as well.
    EXPECT_EQ(postForm(replaceSpreadPath, replaceForm(otherAlbum, green, before[0].id, sampleAdmin)), "0");
    // After the four refusals the first spread still does not hold the pure green picture.
    EXPECT_NE(qGreen(decoded(m_service.spreadJpeg(before[0].id)).pixel(5, 5)), 255);

    // Only with every field matching does the reply become "1".
    ASSERT_EQ(postForm(replaceSpreadPath, replaceForm(album, green, before[0].id, sampleAdmin)), "1");
    const QImage now = decoded(m_service.spreadJpeg(before[0].id));
    // High green and low red at the same pixel confirm the green picture despite JPEG loss.
    EXPECT_GT(qGreen(now.pixel(5, 5)), 200);
    EXPECT_LT(qRed(now.pixel(5, 5)), 60);
    // The other spread's bytes and the album's order of ids are left exactly as they were.
    EXPECT_EQ(m_service.spreadJpeg(before[1].id), otherBefore);
    EXPECT_EQ(idsOf(m_service.spreadsOf(album)), idsOf(before));
}

TEST_F(ServiceTest, RenumberEchoesEachIdPlaceAndOneAndStoresTheOrder) {
    const long long album = m_service.addSampleAlbum(LocalService::sampleEmail, "Renumber", 4, 300, 100);
    auto ids = idsOf(m_service.spreadsOf(album));
    // Move the first to the third place: [B, C, A, D].
    std::rotate(ids.begin(), ids.begin() + 1, ids.begin() + 3);
    // Places 1 to 4 are paired with the ids in list order: B goes to place 1, C to 2, A to 3 and D
    // to 4.
    const std::string reply = postForm(
        reindexPath,
        {{"albumid", std::to_string(album)}, {"spreadnumbers", joined(ids)}, {"displayorders", "1,2,3,4"}});
    // For each pair the reply concatenates the id, the place and the digit "1", with no
    // separators. For example, id 12 at place 3 gives "1231".
    std::string expected;
    for (size_t i = 0; i < ids.size(); ++i)
        expected += std::to_string(ids[i]) + std::to_string(i + 1) + "1";
    EXPECT_EQ(reply, expected);
    EXPECT_EQ(idsOf(m_service.spreadsOf(album)), ids);
}

TEST_F(ServiceTest, RenumberMarksWhatItCouldNotPlace) {
    const long long album = m_service.addSampleAlbum(LocalService::sampleEmail, "Mixed", 2, 300, 100);
    // A spread of another album is used to show that the script leaves it where it is.
    const long long foreign = m_service.spreadsOf(sampleAlbum("Smith Wedding").id).at(0).id;
    const auto ids = idsOf(m_service.spreadsOf(album));
    // The list is ids[1], -1, the foreign spread and ids[0], matched to places 1 to 4.
    const std::string list =
        std::to_string(ids[1]) + ",-1," + std::to_string(foreign) + "," + std::to_string(ids[0]);
    const std::string reply =
        postForm(reindexPath,
                 {{"albumid", std::to_string(album)}, {"spreadnumbers", list}, {"displayorders", "1,2,3,4"}});
    // Each entry ends in 1 when it was placed and in 0 when it was not: "11" for ids[1], "-120"
    // for -1, "30" for the foreign spread and "41" for ids[0].
    EXPECT_EQ(reply, std::to_string(ids[1]) + "11" + "-120" + std::to_string(foreign) + "30" +
                         std::to_string(ids[0]) + "41");
    // Only the album's own two spreads moved: ids[1] to place 1 and ids[0] to place 4.
    EXPECT_EQ(idsOf(m_service.spreadsOf(album)), (std::vector<long long>{ids[1], ids[0]}));
    // The other album's spread kept its place.
    EXPECT_EQ(m_service.spreadsOf(sampleAlbum("Smith Wedding").id).at(0).id, foreign);
}

TEST_F(ServiceTest, RenumberOfAnEmptyAlbumAnswersNothingAndMismatchedListsAnError) {
    const long long album = m_service.addSampleAlbum(LocalService::sampleEmail, "Empty", 0);
    // Empty lists for an empty album give an empty body rather than an error.
    EXPECT_EQ(post(reindexPath,
                   rawhttp::encodeForm(
                       {{"albumid", std::to_string(album)}, {"spreadnumbers", ""}, {"displayorders", ""}}))
                  .body(),
              "");
    const long long two = m_service.addSampleAlbum(LocalService::sampleEmail, "Two", 2, 300, 100);
    const auto before = idsOf(m_service.spreadsOf(two));
    // One id against two places is a count mismatch. It answers a text starting with "Error" and
    // leaves the order as it was.
    const std::string reply = postForm(reindexPath, {{"albumid", std::to_string(two)},
                                                     {"spreadnumbers", std::to_string(before[1])},
                                                     {"displayorders", "1,2"}});
    EXPECT_EQ(reply.rfind("Error", 0), 0u) << reply;
    EXPECT_EQ(idsOf(m_service.spreadsOf(two)), before);
}

TEST_F(ServiceTest, OlderRenumberingScripts) {
    const long long album = m_service.addSampleAlbum(LocalService::sampleEmail, "Older", 3, 300, 100);
    const auto ids = idsOf(m_service.spreadsOf(album));
    // Sets one spread's place through the single-spread script and answers its reply.
    const auto place = [&](long long spread, const std::string& order) {
        return postForm(spreadDataPath, {{"albumid", std::to_string(album)},
                                         {"spreadnumber", std::to_string(spread)},
                                         {"displayorder", order}});
    };
    // Place 7 is accepted and moves ids[0] after the other two spreads, at places 2 and 3.
    EXPECT_EQ(place(ids[0], "7"), "1");
    // A non-numeric place and a spread id with no row both answer "0" and change nothing.
    EXPECT_EQ(place(ids[0], "seven"), "0");
    EXPECT_EQ(place(9999, "1"), "0");
    EXPECT_EQ(idsOf(m_service.spreadsOf(album)), (std::vector<long long>{ids[1], ids[2], ids[0]}));

    // The album-wide renumbering rewrites the places as 1 to n in the current order, so the spread
    // at place 7 ends at 3.0.
    EXPECT_EQ(postForm(spreadReindexPath, {{"albumid", std::to_string(album)}}), "done");
    const auto after = m_service.spreadsOf(album);
    EXPECT_EQ(after.back().id, ids[0]);
    EXPECT_EQ(after.back().order, 3.0);
    // An id with no album answers "nothing".
    EXPECT_EQ(postForm(spreadReindexPath, {{"albumid", "9999"}}), "nothing");
}

// spreadnumber carries the ids to keep, not the ones to delete. cleanup decides whether the
// removed spreads' picture files go too.
Fields deleteForm(long long album, const std::string& keep, const std::string& cleanup,
                  const std::string& admin) {
    return {
        {"albumid", std::to_string(album)}, {"spreadnumber", keep}, {"cleanup", cleanup}, {"adminid", admin}};
}

TEST_F(ServiceTest, DeleteSpreadsKeepsTheListedOnesAndRemovesTheRest) {
    const auto smith = sampleAlbum("Smith Wedding");
    const auto before = idsOf(m_service.spreadsOf(smith.id));
    // The third spread carries comments; they go with it.
    ASSERT_FALSE(m_service.commentsOf(before[2]).empty());
    // Keeps every spread except the third, index 2.
    std::vector<long long> keep = before;
    keep.erase(keep.begin() + 2);

    // The removed spread's comments and picture go with it, while a kept spread's picture stays.
    EXPECT_EQ(postForm(deleteSpreadPath, deleteForm(smith.id, joined(keep), "true", sampleAdmin)), "done");
    EXPECT_EQ(idsOf(m_service.spreadsOf(smith.id)), keep);
    EXPECT_TRUE(m_service.commentsOf(before[2]).empty());
    EXPECT_TRUE(m_service.spreadJpeg(before[2]).isEmpty());
    EXPECT_FALSE(m_service.spreadJpeg(before[3]).isEmpty());
}

TEST_F(ServiceTest, DeleteTheOnlySpreadWithAnEmptyKeepList) {
    const long long album = m_service.addSampleAlbum(LocalService::sampleEmail, "One", 1, 300, 100);
    // An empty keep list deletes every spread. Afterwards the list script answers as it does for
    // an empty album.
    EXPECT_EQ(postForm(deleteSpreadPath, deleteForm(album, "", "true", sampleAdmin)), "done");
    EXPECT_TRUE(m_service.spreadsOf(album).empty());
    EXPECT_EQ(postForm(spreadsPath, {{"albumid", std::to_string(album)}}), "No spreads found");
}

TEST_F(ServiceTest, DeleteSpreadsRefusesWithoutTouchingTheAlbum) {
    const auto smith = sampleAlbum("Smith Wedding");
    const auto before = idsOf(m_service.spreadsOf(smith.id));
    const std::string keepFirst = std::to_string(before[0]);
    const struct {
        const char* name;
        Fields fields;
        const char* reply;
    } cases[] = {
        {"other admin", deleteForm(smith.id, keepFirst, "true", "18"), "nothing"},
        {"unknown album", deleteForm(9999, keepFirst, "true", sampleAdmin), "nothing"},
        {"garbled keep list", deleteForm(smith.id, keepFirst + ",x", "true", sampleAdmin), "invalid"},
        {"trailing comma", deleteForm(smith.id, keepFirst + ",", "true", sampleAdmin), "invalid"},
    };
    // A wrong admin or an unknown album answers "nothing". A non-numeric entry or a trailing comma
    // answers "invalid" and refuses the whole request, as the final order check shows.
    for (const auto& c : cases)
        EXPECT_EQ(postForm(deleteSpreadPath, c.fields), c.reply) << c.name;
    EXPECT_EQ(idsOf(m_service.spreadsOf(smith.id)), before);
}

TEST_F(ServiceTest, DeleteWithoutCleanupKeepsTheFile) {
    const long long album = m_service.addSampleAlbum(LocalService::sampleEmail, "Keep files", 2, 300, 100);
    const auto ids = idsOf(m_service.spreadsOf(album));
    // The path is read while the row still exists. Below it is appended to the data folder by
    // plain string concatenation.
    const std::string path = m_service.spreadPicturePath(ids[1]);
    EXPECT_EQ(postForm(deleteSpreadPath, deleteForm(album, std::to_string(ids[0]), "false", sampleAdmin)),
              "done");
    EXPECT_EQ(idsOf(m_service.spreadsOf(album)), (std::vector<long long>{ids[0]}));
    // With cleanup "false" the row is gone but its picture file stays on disk.
    EXPECT_TRUE(QFileInfo::exists(m_dir.filePath("data") + QString::fromStdString(path)));
}

TEST_F(ServiceTest, InsertMoveAndDeleteAsTheProgramSendsThem) {
    // The program's insert: upload with the final place, then renumber the whole album.
    const long long album = m_service.addSampleAlbum(LocalService::sampleEmail, "Flow", 3, 300, 100);
    auto ids = idsOf(m_service.spreadsOf(album));
    const std::string reply =
        postForm(addSpreadPath, addForm(album, spreadText({300, 100}), "1", sampleAdmin));
    ASSERT_EQ(reply.rfind("SpreadNumber=", 0), 0u);
    ids.insert(ids.begin(), std::stoll(reply.substr(13)));
    // Sends places 1 to n in list order and expects each id echoed with its place and "1". Three
    // ids, for example, send "1,2,3".
    const auto renumber = [&](const std::vector<long long>& order) {
        std::string places;
        std::string expected;
        for (size_t i = 0; i < order.size(); ++i) {
            places += (i ? "," : "") + std::to_string(i + 1);
            expected += std::to_string(order[i]) + std::to_string(i + 1) + "1";
        }
        EXPECT_EQ(postForm(reindexPath, {{"albumid", std::to_string(album)},
                                         {"spreadnumbers", joined(order)},
                                         {"displayorders", places}}),
                  expected);
    };
    renumber(ids);
    EXPECT_EQ(idsOf(m_service.spreadsOf(album)), ids);

    // Swaps the second and fourth spreads, then renumbers the whole album to match.
    std::swap(ids[1], ids[3]);
    renumber(ids);
    EXPECT_EQ(idsOf(m_service.spreadsOf(album)), ids);

    // Deleting the third spread leaves a gap in the places. The renumbering after it closes that
    // gap, so the loop at the end finds places 1 to n again.
    const long long gone = ids[2];
    ids.erase(ids.begin() + 2);
    EXPECT_EQ(postForm(deleteSpreadPath, deleteForm(album, joined(ids), "true", sampleAdmin)), "done");
    renumber(ids);
    const auto spreads = m_service.spreadsOf(album);
    EXPECT_EQ(idsOf(spreads), ids);
    EXPECT_TRUE(m_service.spreadJpeg(gone).isEmpty());
    for (size_t i = 0; i < spreads.size(); ++i)
        EXPECT_EQ(spreads[i].order, static_cast<double>(i + 1));
}
} // namespace
