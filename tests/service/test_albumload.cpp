// The spread list and the spread pictures from the image host.
#include <QElapsedTimer>
#include <QList>
#include <QSet>

#include <gtest/gtest.h>

#include "../platform/rawlistener.h"
#include "../strip/jpegfixtures.h"
#include "config.h"
#include "endpoints.h"
#include "form.h"
#include "jpegcodec.h"
#include "spreadlist.h"
#include "spreadops.h"
#include "spreadpicturedownload.h"
#include "test_albums_fixture.h"

namespace {
// Field separator inside one record of a spread-list reply; the records built here use it so they
// are split the way parseSpreadList expects.
const QString divider = QStringLiteral("<<divider>>");
const QString endder = QStringLiteral("<<endder>>");

// Builds one record as the service sends it, fields joined by the divider and closed by the end
// marker, so {"905", "1"} becomes "905<<divider>>1<<endder>>".
QString spreadRecord(const QStringList& fields) {
    return fields.join(divider) + endder;
}

// The no-spreads sentence is recognised whatever its letter case, and it gives NoSpreads, not an
// empty Spreads list.
TEST(SpreadListReply, NoSpreadsFoundInAnyCase) {
    EXPECT_EQ(parseSpreadList(QStringLiteral("No spreads found"), 1).kind, SpreadListReply::Kind::NoSpreads);
    EXPECT_EQ(parseSpreadList(QStringLiteral("NO SPREADS FOUND"), 1).kind, SpreadListReply::Kind::NoSpreads);
}

// Without an end marker anywhere, the reply is an Error. This holds even for the third case, a
// complete five-field record that lacks only its closing marker.
TEST(SpreadListReply, WithoutAnyMarkerIsAnError) {
    for (const char* reply :
         {"", "<html>500</html>", "1<<divider>>1<<divider>>1<<divider>>2048<<divider>>1024"})
        EXPECT_EQ(parseSpreadList(QString::fromUtf8(reply), 1).kind, SpreadListReply::Kind::Error) << reply;
}

// A lone end marker is a valid, empty list, distinct from both NoSpreads and Error.
TEST(SpreadListReply, TheMarkerAloneIsAnEmptyList) {
    const SpreadListReply reply = parseSpreadList(endder, 1);
    EXPECT_EQ(reply.kind, SpreadListReply::Kind::Spreads);
    EXPECT_TRUE(reply.spreads.isEmpty());
}

// The reply mixes a good record, a six-field record, a bare marker and another good record. Only
// five-field records become spreads, in the order they arrived, and the bare marker yields
// nothing.
TEST(SpreadListReply, KeepsFiveFieldRecordsInReplyOrder) {
    const QString reply = spreadRecord({"905", "1", "1", "2048", "1024"}) +
                          spreadRecord({"906", "0", "2", "2048", "1024", "extra"}) + endder +
                          spreadRecord({"907", "0", "3", "2048", "1024"});
    // 31 is the album id that every parsed spread is stamped with, as the loop below checks.
    const SpreadListReply parsed = parseSpreadList(reply, 31);
    ASSERT_EQ(parsed.kind, SpreadListReply::Kind::Spreads);
    ASSERT_EQ(parsed.spreads.size(), 2);
    EXPECT_EQ(parsed.spreads[0]->id, 905);
    EXPECT_EQ(parsed.spreads[1]->id, 907);
    // The six-field record adds one to unreadable, while the bare marker adds to neither count.
    EXPECT_EQ(parsed.unreadable, 1) << "the record of six fields";
    // Freshly parsed spreads carry the album id passed in, no picture, no comments and -1 in
    // commentAGE.
    for (const SpreadPtr& each : parsed.spreads) {
        EXPECT_EQ(each->albumid, 31);
        EXPECT_TRUE(each->pic.isNull());
        EXPECT_TRUE(each->comments.isEmpty());
        EXPECT_EQ(each->commentAGE, -1);
    }
}

// A keep list made from the spreads read would leave out a record that cannot be read, and the
// service would delete its spread: the reply counts them.
TEST(SpreadListReply, CountsTheRecordsItCannotRead) {
    // One valid record, used as filler around the bad ones.
    const QString good = spreadRecord({"905", "1", "1", "2048", "1024"});
    struct Case {
        const char* name;
        QString reply;
        qsizetype shown; ///< records the album's display keeps
        qsizetype unreadable;
    };
    // A record with other than five fields is dropped and counted. A five-field record whose id is
    // not a plain positive integer that fits is still kept for display with its leniently
    // converted id, yet it is counted as unreadable. For example, "12abc" alone gives shown 1 and
    // unreadable 1. Whitespace around an id, a trailing line end and blank text between markers
    // count against nothing.
    const Case cases[] = {
        {"every record readable, line ends after the last", good + good + "\r\n", 2, 0},
        {"blank text between two markers is no record", good + "\r\n" + endder + good, 2, 0},
        {"an id between blanks", spreadRecord({"\n906 ", "0", "2", "2048", "1024"}), 1, 0},
        {"four fields", good + spreadRecord({"906", "0", "2", "2048"}), 1, 1},
        {"six fields", spreadRecord({"906", "0", "2", "2048", "1024", "x"}) + good, 1, 1},
        {"an id with letters after it", spreadRecord({"12abc", "0", "2", "2048", "1024"}), 1, 1},
        {"an id of 0", spreadRecord({"0", "0", "2", "2048", "1024"}), 1, 1},
        {"a negative id", spreadRecord({"-4", "0", "2", "2048", "1024"}), 1, 1},
        {"a signed id", spreadRecord({"+4", "0", "2", "2048", "1024"}), 1, 1},
        {"an id with a fraction", spreadRecord({"4.5", "0", "2", "2048", "1024"}), 1, 1},
        {"no id", spreadRecord({"", "0", "2", "2048", "1024"}), 1, 1},
        {"an id too long for a number", spreadRecord({"99999999999999999999", "0", "2", "2048", "1024"}), 1,
         1},
        {"two of them", spreadRecord({"x"}) + spreadRecord({"0", "0", "2", "2048", "1024"}) + good, 2, 2},
    };
    // Each case parses with album id 1, and its name tags any failure.
    for (const Case& c : cases) {
        const SpreadListReply parsed = parseSpreadList(c.reply, 1);
        EXPECT_EQ(parsed.kind, SpreadListReply::Kind::Spreads) << c.name;
        EXPECT_EQ(parsed.spreads.size(), c.shown) << c.name;
        EXPECT_EQ(parsed.unreadable, c.unreadable) << c.name;
    }
}

// Conversion is lenient. The id takes its leading digits ("12abc" gives 12, "abc" gives 0),
// approved is true only for exactly "1" ("01" and "true" give false), order reads a signed decimal
// ("x" gives 0), width drops a fraction ("1500.9" gives 1500), and height keeps a sign and leading
// digits ("1024px" gives 1024, "-1" stays -1).
TEST(SpreadListReply, ConvertsEachField) {
    struct Case {
        QStringList fields;
        qint64 id;
        bool approved;
        double order;
        qint64 width;
        qint64 height;
    };
    const Case cases[] = {
        {{"12abc", "1", "2.5", "1500.9", "750"}, 12, true, 2.5, 1500, 750},
        {{"abc", "true", "x", "0", "-1"}, 0, false, 0.0, 0, -1},
        {{"7", "01", "-3.25", "2048", "1024px"}, 7, false, -3.25, 2048, 1024},
    };
    for (const Case& c : cases) {
        const SpreadListReply parsed = parseSpreadList(spreadRecord(c.fields), 1);
        ASSERT_EQ(parsed.spreads.size(), 1);
        const spread& s = *parsed.spreads[0];
        EXPECT_EQ(s.id, c.id) << c.fields.join(',').toStdString();
        EXPECT_EQ(s.approved, c.approved) << c.fields.join(',').toStdString();
        EXPECT_DOUBLE_EQ(s.order, c.order) << c.fields.join(',').toStdString();
        EXPECT_EQ(s.width, c.width);
        EXPECT_EQ(s.height, c.height);
    }
}

// The address is the image host's base, then /datalocked/, then the three ids in the order given,
// here 7, 31 and 905, with a .jpg ending.
TEST(SpreadPicture, AddressJoinsTheIdsUnderDatalocked) {
    EXPECT_EQ(spreadPictureUrl(7, 31, 905), Config::imageUrl() + QStringLiteral("/datalocked/7/31/905.jpg"));
}

// A dimension that is not positive falls back on its own default: 0 x -1 gives 2048 x 1024, and -5
// x 600 gives 2048 x 600. A size no picture could have, such as 30000 x 30000 or 32001 x 10, takes
// the default on both sides. Whatever size it reports, the placeholder holds no encoded bytes and
// draws at most 2048 pixels on its longer side.
TEST(SpreadPicture, PlaceholderReportsTheRecordSizeOrTheDefault) {
    const struct {
        qint64 width, height;
        QSize expected;
    } cases[] = {
        {1500, 750, {1500, 750}},
        {0, -1, {2048, 1024}},
        {-5, 600, {2048, 600}},
        {3750, 32000, {3750, 32000}}, // within the decode bounds, though beyond what a decode may hold
        // Sizes no picture could have: the default.
        {30000, 30000, {2048, 1024}},
        {32001, 10, {2048, 1024}},
    };
    for (const auto& c : cases) {
        const SpreadPicture placeholder = spreadPlaceholder(c.width, c.height);
        EXPECT_EQ(placeholder.size(), c.expected) << c.width << " x " << c.height;
        EXPECT_TRUE(placeholder.encoded().isEmpty());
        EXPECT_LE(std::max(placeholder.image().width(), placeholder.image().height()), 2048);
    }
}

// 40 rounds of four shapes and two reasons make 320 placeholders. Pixel buffers they share are
// counted once, and the total must stay within a quarter of the decode budget. That holds only if
// placeholders reuse their drawn images or keep them small, not one buffer at each reported size.
TEST(SpreadPicture, PlaceholdersOfManySizesTogetherStayWithinTheDecodeBudget) {
    // Records of distinct sizes, each near what one decode may hold, and a spread of every shape.
    QList<SpreadPicture> kept;
    for (qint64 i = 0; i < 40; ++i) {
        for (const MissingPicture why : {MissingPicture::NotFound, MissingPicture::NotLoaded}) {
            kept << spreadPlaceholder(14000 - i, 8000 - i, why) << spreadPlaceholder(100 + i, 20000 - i, why)
                 << spreadPlaceholder(30000 - i, 100 + i, why) << spreadPlaceholder(9000 + i, 9000, why);
        }
    }
    // cacheKey is the same for images that share data, so a set of keys counts each distinct
    // buffer once.
    QSet<qint64> pixelSets;
    qint64 bytes = 0;
    for (const SpreadPicture& each : kept) {
        const QImage pixels = each.image();
        if (!pixelSets.contains(pixels.cacheKey()))
            bytes += pixels.sizeInBytes();
        pixelSets.insert(pixels.cacheKey());
    }
    EXPECT_LE(bytes, jpegcodec::decodeBudget / 4);
    EXPECT_EQ(kept[0].size(), QSize(14000, 8000)) << "each still reports its own record's size";
    // Index 4 * 2 * 39 = 312 is the first entry of the last round (i = 39, NotFound, first shape),
    // so it must report 13961 x 7961.
    EXPECT_EQ(kept[4 * 2 * 39].size(), QSize(14000 - 39, 8000 - 39));
}

TEST(SpreadPicture, PlaceholderSaysWhetherThePictureWasMissingOrNeverCame) {
    const QImage notFound = spreadPlaceholder(1500, 750, MissingPicture::NotFound).image();
    const QImage notLoaded = spreadPlaceholder(1500, 750, MissingPicture::NotLoaded).image();
    // The two reasons must draw different pictures.
    EXPECT_NE(notFound, notLoaded);
    // Reports whether any pixel in the area, its edges included, differs from the top-left pixel,
    // which stands as the background colour.
    const auto inked = [](const QImage& image, const QRect& area) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (image.pixel(x, y) != image.pixel(0, 0))
                    return true;
            }
        }
        return false;
    };
    for (const QImage& image : {notFound, notLoaded}) {
        // A box a third of each side in size, centred in the image.
        const QRect middleThird(image.width() / 3, image.height() / 3, image.width() / 3, image.height() / 3);
        EXPECT_TRUE(inked(image, middleThird)) << "the text is drawn in the middle";
    }
    // A tall shape still shows the whole text: nothing drawn at the left and right edges.
    const QImage tall = spreadPlaceholder(100, 2000, MissingPicture::NotLoaded).image();
    ASSERT_LT(tall.width(), tall.height());
    EXPECT_TRUE(inked(tall, tall.rect()));
    EXPECT_FALSE(inked(tall, QRect(0, 0, 1, tall.height())));
    EXPECT_FALSE(inked(tall, QRect(tall.width() - 1, 0, 1, tall.height())));
}

/// Whether the picture is the placeholder with the text for why.
bool showsPlaceholder(const SpreadPicture& picture, MissingPicture why) {
    // Passes only when the picture holds no bytes and its image shares data with a fresh
    // placeholder of the same reported size and reason. Equal cacheKeys therefore also require
    // that placeholders of one size and reason reuse one image, not just equal pixels.
    return picture.encoded().isEmpty() &&
           picture.image().cacheKey() ==
               spreadPlaceholder(picture.width(), picture.height(), why).image().cacheKey();
}

/// Spread requests against the local service, with spreads stored byte for byte as given.
class SpreadRequests : public AlbumServiceTest {
protected:
    /// Adds the bytes as a new spread of the album through the add-spread script, unchanged (the
    /// program's own upload encodes a picture afresh); the service takes the size from their header.
    qint64 addRawSpread(long long albumId, const QByteArray& jpeg) {
        // Fields are posted as albumid, the base64 picture and adminid. The id in the add-spread
        // reply is returned, and callers treat a value above 0 as success.
        Form form;
        form.add(QStringLiteral("albumid"), qint64(albumId));
        form.add(QStringLiteral("spreadimg"), QString::fromLatin1(jpeg.toBase64()));
        form.add(QStringLiteral("adminid"), sampleAdminId());
        client.setFormData(form);
        return parseAddSpreadReply(QString::fromUtf8(client.post(Endpoints::url(Endpoints::addSpread), 30)))
            .spreadId;
    }
};

TEST_F(SpreadRequests, ListSendsTheAlbumIdAndReadsTheStoredSpreads) {
    // Three sample spreads stored at 1600 x 800; the list must return them in the stored order
    // with their ids and orders, and the only field posted is the album id.
    const long long albumId = service.addSampleAlbum(LocalService::sampleEmail, "Three", 3, 1600, 800);
    const SpreadListReply reply = requestSpreadList(client, albumId);
    ASSERT_EQ(reply.kind, SpreadListReply::Kind::Spreads);
    const auto stored = service.spreadsOf(albumId);
    ASSERT_EQ(reply.spreads.size(), qsizetype(stored.size()));
    for (size_t i = 0; i < stored.size(); ++i) {
        EXPECT_EQ(reply.spreads[qsizetype(i)]->id, stored[i].id);
        EXPECT_DOUBLE_EQ(reply.spreads[qsizetype(i)]->order, stored[i].order);
        EXPECT_EQ(reply.spreads[qsizetype(i)]->width, 1600);
        EXPECT_EQ(reply.spreads[qsizetype(i)]->height, 800);
    }
    EXPECT_EQ(lastFormTo(Endpoints::spreads), (Fields{{"albumid", std::to_string(albumId)}}));
}

TEST_F(SpreadRequests, AnAlbumWithoutSpreadsSaysSo) {
    // An album made with no spreads draws the no-spreads sentence, not a bare marker.
    const long long albumId = service.addSampleAlbum(LocalService::sampleEmail, "Empty", 0);
    EXPECT_EQ(requestSpreadList(client, albumId).kind, SpreadListReply::Kind::NoSpreads);
}

TEST_F(SpreadRequests, ListFaultsAreErrors) {
    const long long albumId = service.addSampleAlbum(LocalService::sampleEmail, "Faulty", 1);
    // The last argument of requestSpreadList is its time-out, here 1. A server error and a dropped
    // connection both end as Error.
    service.setFault(Endpoints::spreads, {LocalService::FaultKind::ServerError, 0, 0});
    EXPECT_EQ(requestSpreadList(client, albumId, 1).kind, SpreadListReply::Kind::Error);
    service.setFault(Endpoints::spreads, {LocalService::FaultKind::Drop, 0, 0});
    EXPECT_EQ(requestSpreadList(client, albumId, 1).kind, SpreadListReply::Kind::Error);
}

TEST_F(SpreadRequests, PictureKeepsTheJpegBytesAndSendsTheUserAgent) {
    // The download must keep the stored JPEG bytes exactly and report the size passed in. Exactly
    // one request must reach the picture's path, and it must carry the fixed User-Agent value.
    const long long albumId = service.addSampleAlbum(LocalService::sampleEmail, "Pictures", 2, 1200, 600);
    const auto spreads = service.spreadsOf(albumId);
    const QString url = spreadPictureUrl(sampleAdminId(), albumId, spreads[1].id);
    const SpreadPicture picture = downloadSpreadPicture(url, 1200, 600);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.encoded(), service.spreadJpeg(spreads[1].id));
    EXPECT_EQ(picture.size(), QSize(1200, 600));
    const std::string path = "/datalocked/" + std::to_string(sampleAdminId()) + "/" +
                             std::to_string(albumId) + "/" + std::to_string(spreads[1].id) + ".jpg";
    const auto requests = service.requestsTo(path);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].header("User-Agent"), "VelboDesktopUploader");
}

TEST_F(SpreadRequests, PictureThatDoesNotDecodeBecomesThePlaceholder) {
    const long long albumId = service.addSampleAlbum(LocalService::sampleEmail, "Missing", 1);
    // 999999 is no spread of this fresh album. The result is not null but a placeholder with the
    // size passed in and no bytes.
    const QString missing = spreadPictureUrl(sampleAdminId(), albumId, 999999);
    const SpreadPicture picture = downloadSpreadPicture(missing, 1500, 750);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(1500, 750));
    EXPECT_TRUE(picture.encoded().isEmpty()) << "a drawn picture, not downloaded bytes";
}

TEST_F(SpreadRequests, PicturesTheDecoderCannotHoldBecomeABoundedPlaceholder) {
    // A small valid JPEG; the first case rewrites its frame size.
    const QByteArray small = jpegcodec::encode(jpegfixtures::cornerPicture(64, 32), 90, 72).value();
    const struct {
        const char* name;
        QByteArray jpeg;
        QSize listed;
        QSize reported;
    } cases[] = {
        // The header is refused: the record's size is the only one there is, and no picture has it.
        {"30000 x 30000", jpegfixtures::withFrameSize(small, 30000, 30000), {30000, 30000}, {2048, 1024}},
        // The header passes, but the decoder would keep 960 MB of coefficients.
        {"progressive CMYK 3750 x 32000",
         jpegfixtures::tallProgressiveCmykJpeg(),
         {3750, 32000},
         {3750, 32000}},
    };
    // The album starts empty, so each spread added below is the last one listed, and its listed
    // size is the one its header gives.
    const long long albumId = service.addSampleAlbum(LocalService::sampleEmail, "Oversized", 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 spreadId = addRawSpread(albumId, c.jpeg);
        ASSERT_GT(spreadId, 0);
        const SpreadListReply list = requestSpreadList(client, albumId);
        ASSERT_EQ(list.kind, SpreadListReply::Kind::Spreads);
        const SpreadPtr listed = list.spreads.back();
        ASSERT_EQ(listed->id, spreadId);
        EXPECT_EQ(QSize(int(listed->width), int(listed->height)), c.listed);

        const SpreadPicture picture = downloadSpreadPicture(
            spreadPictureUrl(sampleAdminId(), albumId, spreadId), listed->width, listed->height);
        EXPECT_TRUE(picture.encoded().isEmpty()) << "bytes that never draw are not kept";
        EXPECT_EQ(picture.size(), c.reported);
        // Both cases draw the shared NotFound placeholder for the listed size. The reported size
        // differs: the default for the refused header and the listed size for the other.
        EXPECT_EQ(
            picture.image().cacheKey(),
            spreadPlaceholder(listed->width, listed->height, MissingPicture::NotFound).image().cacheKey());
    }
}

TEST_F(SpreadRequests, StalledPictureEndsAtTheLowSpeedLimit) {
    const long long albumId = service.addSampleAlbum(LocalService::sampleEmail, "Stalled", 1);
    const long long spreadId = service.spreadsOf(albumId).front().id;
    const std::string path = "/datalocked/" + std::to_string(sampleAdminId()) + "/" +
                             std::to_string(albumId) + "/" + std::to_string(spreadId) + ".jpg";
    // Silence makes the host accept the request but never answer, so only the one-second low-speed
    // limit can end the download, within one second plus slack.
    service.setFault(path, {LocalService::FaultKind::Silence, 0, 0});
    PictureDownloadLimits limits;
    limits.connectTimeoutSeconds = testsupport::hangSeconds; // the connection is not what this is about
    limits.lowSpeedSeconds = 1;
    QElapsedTimer clock;
    clock.start();
    // A record size of 0 x 0 makes the placeholder report the default 2048 x 1024, and a stalled
    // transfer gives the NotLoaded reason.
    const SpreadPicture picture =
        downloadSpreadPicture(spreadPictureUrl(sampleAdminId(), albumId, spreadId), 0, 0, limits);
    EXPECT_LT(secondsSince(clock), 1.0 + testsupport::slackMs / 1000.0);
    EXPECT_EQ(picture.size(), QSize(2048, 1024));
    EXPECT_TRUE(showsPlaceholder(picture, MissingPicture::NotLoaded));
}

TEST_F(SpreadRequests, PictureCutOffAfterItsHeaderBecomesThePlaceholder) {
    const long long albumId = service.addSampleAlbum(LocalService::sampleEmail, "Cut", 1, 1200, 600);
    const QByteArray jpeg = service.spreadJpeg(service.spreadsOf(albumId).front().id);
    // "\xFF\xDA" is the JPEG start-of-scan marker. Should it be absent, indexOf gives -1 and head
    // keeps 63 bytes, which the assertion below rejects.
    const QByteArray head = jpeg.left(jpeg.indexOf("\xFF\xDA") + 64); // the header and a little scan data
    ASSERT_GT(head.size(), 64);
    const struct {
        const char* name;
        QByteArray headers;
        bool holdOpen;
    } cases[] = {
        // A body that stops coming ends at the low-speed limit, short of its Content-Length.
        {"stalls", "HTTP/1.0 200 OK\r\nContent-Length: " + QByteArray::number(jpeg.size()) + "\r\n\r\n",
         true},
        // Without a length, a closed connection looks like a complete transfer to the client.
        {"closes", "HTTP/1.0 200 OK\r\n\r\n", false},
    };
    for (const auto& c : cases) {
        // A fresh raw listener for each case answers every request with the case's headers and the
        // truncated body. In the stall case it keeps the connection open.
        testnet::RawListener host([&](const testnet::Connection& connection, const QByteArray&) {
            connection.send(c.headers + head);
            if (c.holdOpen)
                connection.holdOpen();
        });
        PictureDownloadLimits limits;
        limits.connectTimeoutSeconds = testsupport::hangSeconds;
        limits.lowSpeedSeconds = 1;
        const SpreadPicture picture =
            downloadSpreadPicture(host.url(QStringLiteral("/1.jpg")), 1200, 600, limits);
        // Both endings give the NotLoaded placeholder at the listed 1200 x 600.
        EXPECT_EQ(picture.size(), QSize(1200, 600)) << c.name;
        EXPECT_TRUE(picture.encoded().isEmpty()) << c.name << ": the broken bytes are not kept";
        EXPECT_TRUE(showsPlaceholder(picture, MissingPicture::NotLoaded)) << c.name;
    }
}

// NotFound is for a host that answered without a picture (a 404 or a body that is no picture).
// NotLoaded is for a transfer that failed (error page, drop, cut body, refused connection).
TEST_F(SpreadRequests, PlaceholderTellsAMissingPictureFromOneThatDidNotCome) {
    const long long albumId = service.addSampleAlbum(LocalService::sampleEmail, "Faults", 1, 1200, 600);
    const long long spreadId = service.spreadsOf(albumId).front().id;
    const QString url = spreadPictureUrl(sampleAdminId(), albumId, spreadId);
    // Returns a source that installs the fault on the spread's picture path only when called. The
    // fault therefore goes in after the loop's clearFaults, not before.
    const auto withFault = [&](LocalService::FaultKind kind) {
        return [this, &url, spreadId, kind] {
            service.setFault(service.spreadPicturePath(spreadId), {kind, 0, 0});
            return url;
        };
    };
    // Declared outside the table so that the listener made by the "no picture" case stays alive
    // while its URL is downloaded.
    std::unique_ptr<testnet::RawListener> host;
    const struct {
        const char* name;
        std::function<QString()> source;
        MissingPicture expected;
    } cases[] = {
        {"404", [&] { return spreadPictureUrl(sampleAdminId(), albumId, spreadId + 1000); },
         MissingPicture::NotFound},
        {"no picture",
         [&] {
             host =
                 std::make_unique<testnet::RawListener>([](const testnet::Connection& c, const QByteArray&) {
                     c.send("HTTP/1.0 200 OK\r\n\r\nnot a picture");
                 });
             return host->url(QStringLiteral("/1.jpg"));
         },
         MissingPicture::NotFound},
        {"error page", withFault(LocalService::FaultKind::ServerError), MissingPicture::NotLoaded},
        {"dropped", withFault(LocalService::FaultKind::Drop), MissingPicture::NotLoaded},
        {"cut", withFault(LocalService::FaultKind::CutBody), MissingPicture::NotLoaded},
        {"refused",
         [] {
             // The listener is destroyed at the end of the inner block, so its port no longer
             // accepts, and the connection is refused.
             int port = 0;
             {
                 testnet::RawListener closed([](const testnet::Connection&, const QByteArray&) {});
                 port = closed.port();
             }
             return QStringLiteral("http://127.0.0.1:%1/1.jpg").arg(port);
         },
         MissingPicture::NotLoaded},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears any fault an earlier case set, so each case meets only its own.
        service.clearFaults();
        const SpreadPicture picture = downloadSpreadPicture(c.source(), 1200, 600);
        EXPECT_EQ(picture.size(), QSize(1200, 600));
        EXPECT_TRUE(showsPlaceholder(picture, c.expected));
    }
}
} // namespace
