// Album load on the main window: the spread list, the album-load thread and timer, the pictures.
#include <QLabel>
#include <QList>
#include <QPainter>
#include <QProgressBar>
#include <QTimer>

#include "../platform/rawlistener.h"
#include "controlmaker.h"
#include "endpoints.h"
#include "imagebrowser.h"
#include "progresswheel.h"
#include "qzprogressbar.h"
#include "spreadpicturedownload.h"
#include "windowfixture.h"

namespace {
// Fixture for loading one album's spreads into the window. Each test starts signed in with the
// album list already fetched, so addAndPick and the tests can find albums in userAlbums.
class WindowAlbumLoad : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // ASSERT_TRUE in SetUp ends the test if sign-in fails, since every later step needs
        // window->userId.
        ASSERT_TRUE(signIn());
        window->loadAlbums();
    }

    // Adds a sample album with the given spread count and picture size to the local service. It
    // then relists so the window holds its own album object, and makes that object current without
    // loading it. Pictures default to 800 by 400, the size the first test checks each picture
    // against.
    AlbumPtr addAndPick(const char* name, int spreads, int width = 800, int height = 400) {
        const long long id = service.addSampleAlbum(LocalService::sampleEmail, name, spreads, width, height);
        // Relisting is needed because the new album exists only at the service until the window
        // fetches the list again.
        window->loadAlbums();
        for (const AlbumPtr& each : window->userAlbums) {
            if (each->albumid == id) {
                window->currentAlbum = each;
                return each;
            }
        }
        // ADD_FAILURE records the failure but lets the test go on, so a caller that uses the
        // result relies on the album having been found.
        ADD_FAILURE() << "album not listed";
        return nullptr;
    }

    // The album's index in the window's list, which is the form selectAlbum takes; -1 if the album
    // is not listed.
    int indexOf(const AlbumPtr& theAlbum) const { return int(window->userAlbums.indexOf(theAlbum)); }

    // Polls until the window no longer reports a load. It returns false if waitUntil gives up
    // first, and the tests turn that into an ASSERT failure.
    bool waitForLoad() {
        return testsupport::waitUntil([&] { return !window->Loading(); });
    }

    // Builds the service path of one spread's picture from the user, album and spread ids. For
    // example, user 7, album 12 and spread 40 give /datalocked/7/12/40.jpg. The tests pass this
    // path to setFault to break the download of that single picture.
    std::string picturePath(long long albumId, long long spreadId) const {
        return "/datalocked/" + std::to_string(window->userId) + "/" + std::to_string(albumId) + "/" +
               std::to_string(spreadId) + ".jpg";
    }

    /// Which of the preview's messages the preview shows, told by the width of its grey text against
    /// each message drawn alone in the same face (a pixel apart at most, where the text falls between
    /// pixels); empty for none.
    QString previewMessage() const {
        // Measures the grey text in a grab of the preview; a width of zero means no message is
        // drawn.
        const int shown = greyInkWidth(window->CanvasPreview->grab().toImage());
        if (shown == 0)
            return QString();
        QString closest;
        // Because nearest starts at the shown width, a message is picked only when its width
        // differs by less than that. A grab far from all three widths therefore also gives an
        // empty result.
        int nearest = shown;
        for (const QString& message :
             {QStringLiteral("Spread Not Found"), QStringLiteral("Spread Not Loaded"),
              QStringLiteral("Downloading album from Velbo...")}) {
            // On an opaque ground, as on the window, only pixels the text covers whole are its grey.
            QImage alone(window->CanvasPreview->size(), QImage::Format_RGB32);
            // Uses the same white ground, heading font, grey pen and text origin for each message,
            // so that identical text yields the same grey width as in the grab.
            alone.fill(Qt::white);
            QPainter g(&alone);
            g.setFont(ControlMaker::textFont(ControlMaker::headingText, true));
            g.setPen(QColor(0x66, 0x66, 0x66));
            g.drawText(QPointF(10, alone.height() / 2.0), message);
            g.end();
            // The pixel distance between this message's width and the shown one. The loop keeps
            // the smallest distance, and on a tie it keeps the earlier message.
            const int off = std::abs(greyInkWidth(alone) - shown);
            if (off < nearest) {
                nearest = off;
                closest = message;
            }
        }
        return closest;
    }

    /// The page is back at rest: nothing shown as busy, nothing left running.
    void expectAtRest() {
        EXPECT_FALSE(window->Loading());
        EXPECT_TRUE(window->ProgressWheel1->isHidden());
        EXPECT_TRUE(window->QzProgressBar1->isHidden());
        EXPECT_TRUE(window->LabelProgress->isHidden());
        // Timer and thread must both be stopped, so a load that ended by finishing or by error
        // leaves nothing to fire later.
        EXPECT_EQ(window->TimerLoadAlbum.mode(), Timer::Mode::Off);
        EXPECT_EQ(window->ThreadLoadAlbum.state(), CoopThread::State::NotRunning);
    }
};

// Six spreads load while a 20 ms QTimer counts ticks on the main thread. Reaching at least 5 ticks
// means the event loop ran for about 100 ms during the load instead of being blocked by it.
TEST_F(WindowAlbumLoad, SpreadsArriveInAlbumOrderWhileMainThreadTimersKeepFiring) {
    const AlbumPtr six = addAndPick("Six", 6);
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(20);

    window->loadAlbum();
    // Checked as soon as loadAlbum returns and before any spread has arrived, so the wheel must
    // already be showing.
    EXPECT_FALSE(window->ProgressWheel1->isHidden()) << "busy until the first spread shows";
    ASSERT_TRUE(waitForLoad());

    const auto stored = service.spreadsOf(six->albumid);
    // The strip needs one cell per stored spread. Each cell must hold the album's own spread
    // object, in the service's order.
    ASSERT_EQ(window->ImageBrowser1->cells.size(), qsizetype(stored.size()));
    for (size_t i = 0; i < stored.size(); ++i) {
        const SpreadPtr& shown = window->ImageBrowser1->cells[qsizetype(i)]->theSpread;
        EXPECT_EQ(shown->id, stored[i].id);
        EXPECT_EQ(shown, six->spreads[qsizetype(i)]);
        EXPECT_EQ(shown->pic.size(), QSize(800, 400));
        // encoded() is compared byte for byte with the stored JPEG, so loading must keep the bytes
        // exactly as they were received.
        EXPECT_EQ(shown->pic.encoded(), service.spreadJpeg(stored[i].id)) << "the JPEG bytes are kept";
    }
    EXPECT_TRUE(window->ImageBrowser1->cells.first()->selected);
    // After the last spread the bar stands at 100 and the label names that spread, here spread 6
    // of 6.
    EXPECT_EQ(window->QzProgressBar1->value(), 100);
    EXPECT_EQ(window->LabelProgress->text(), QStringLiteral("Downloading Six spread 6 of 6 from Velbo"));
    expectAtRest();
    EXPECT_GE(ticks, 5) << "the main thread kept running while the spreads came in";
    EXPECT_TRUE(messages.isEmpty());
}

// With no album current, loadAlbum must return without asking for spreads or showing the wheel.
TEST_F(WindowAlbumLoad, NoCurrentAlbumChangesNothing) {
    window->currentAlbum.reset();
    // Clears the requests recorded during SetUp, so only what loadAlbum sends is checked.
    service.clearRequests();
    window->loadAlbum();
    EXPECT_TRUE(service.requestsTo(Endpoints::spreads).empty());
    EXPECT_TRUE(window->ProgressWheel1->isHidden());
}

// An album with zero spreads ends the load at once. The approval flag set beforehand stays true
// because no approval request is sent.
TEST_F(WindowAlbumLoad, AlbumWithoutSpreadsEndsAtRest) {
    const AlbumPtr empty = addAndPick("Empty", 0);
    empty->approved = true;
    service.clearRequests();
    window->loadAlbum();
    expectAtRest();
    EXPECT_TRUE(window->ImageBrowser1->cells.isEmpty());
    EXPECT_TRUE(empty->approved) << "no approval is asked for an album without spreads";
    EXPECT_TRUE(service.requestsTo(Endpoints::approval).empty());
    EXPECT_TRUE(messages.isEmpty());
    // The preview shows the not-found message, not the not-loaded one, because the list arrived
    // and was simply empty.
    EXPECT_EQ(previewMessage(), QStringLiteral("Spread Not Found"));
}

// The preview says the spreads were not loaded, as the strip's placeholder does for a picture.
TEST_F(WindowAlbumLoad, UnreadableSpreadListSaysSoAndEndsAtRest) {
    // Two spreads give the album a list that can fail. The return value is unused because
    // loadAlbum works on the current album.
    addAndPick("Broken", 2);
    struct Case {
        LocalService::Fault fault;
        QString why;
    };
    // A fault that cuts the reply off after a set number of bytes.
    LocalService::Fault cut{LocalService::FaultKind::CutAt};
    // Inside the first record: no whole record may be taken from it.
    cut.bytes = 20;
    const Case cases[] = {
        {{LocalService::FaultKind::ServerError},
         "Velbo answered with an error page: 500 Internal Server Error"},
        {{LocalService::FaultKind::Silence}, "We didn't hear back in time, Please check your Connection"},
        {cut, "The reply from Velbo was cut off, Please check your Connection"},
        {{LocalService::FaultKind::Drop}, "We didn't hear back in time, Please check your Connection"},
        {{LocalService::FaultKind::SignInPage}, "Velbo answered with an error page: Guest Wi-Fi & Sign-in"},
    };
    // Every case runs against the same current album. messages is cleared first, so each case must
    // produce exactly one message.
    for (const Case& c : cases) {
        messages.clear();
        service.setFault(Endpoints::spreads, c.fault);
        // The silence lasts for good, so the short time-out is sure to end it; the empty reply of a
        // drop is waited on as long.
        const bool empty =
            c.fault.kind == LocalService::FaultKind::Silence || c.fault.kind == LocalService::FaultKind::Drop;
        // Silence and drop get a one-second time-out so the case ends quickly; the other faults
        // answer at once and get 0.
        Endpoints::setTestTimeout(Endpoints::spreads, empty ? 1 : 0);
        window->loadAlbum();
        EXPECT_EQ(messages, QStringList{QStringLiteral("Error loading the spreads of Broken: ") + c.why});
        expectAtRest();
        // A failed list leaves the album with no spreads, not a partial list taken from the cut
        // reply.
        EXPECT_TRUE(window->currentAlbum->spreads.isEmpty());
        EXPECT_EQ(previewMessage(), QStringLiteral("Spread Not Loaded")) << c.why.toStdString();
    }
}

TEST_F(WindowAlbumLoad, ListOfTheMarkerAloneEndsAtRestNotApproved) {
    // A raw listener stands in for the service and answers every request with an OK reply whose
    // body is only the marker string.
    testnet::RawListener fakeService(
        [](const testnet::Connection& c, const QByteArray&) { c.send(testnet::okReply("<<endder>>")); });
    // The service URL is pointed at the listener through the environment, so the window's requests
    // reach the listener instead of the local service.
    qputenv("VELBO_SERVICE_URL", QStringLiteral("http://127.0.0.1:%1").arg(fakeService.port()).toUtf8());
    // The album is built by hand with id 5 and approved set, because the listener knows no albums.
    auto marked = std::make_shared<album>();
    marked->albumid = 5;
    marked->approved = true;
    window->currentAlbum = marked;
    window->loadAlbum();
    expectAtRest();
    // A list holding only the marker counts as no spreads. The approval is cleared to false rather
    // than read from the service.
    EXPECT_FALSE(marked->approved);
    // A single request in total shows that no approval request followed the spread list.
    EXPECT_EQ(fakeService.requests().size(), 1u) << "only the spread list; no approval read";
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(WindowAlbumLoad, PictureThatCannotBeHadBecomesThePlaceholderThatSaysWhy) {
    // Five spreads at 900 by 450. The first four pictures are broken in four different ways, and
    // the fifth is left whole to show that the load carries on past failures.
    const AlbumPtr five = addAndPick("Five", 5, 900, 450);
    const auto stored = service.spreadsOf(five->albumid);
    // The full path of a stored picture file: the service's relative picture path placed under the
    // test data directory.
    const auto storedFile = [&](size_t i) {
        return data.path() + QString::fromStdString(service.spreadPicturePath(stored[i].id));
    };
    // Gone from the host, and replaced by something that is no picture: "not found".
    ASSERT_TRUE(QFile::remove(storedFile(0)));
    {
        QFile file(storedFile(1));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("not a picture");
    }
    // An error page and a dropped connection: the picture did not come.
    service.setFault(picturePath(five->albumid, stored[2].id), {LocalService::FaultKind::ServerError, 0, 0});
    service.setFault(picturePath(five->albumid, stored[3].id), {LocalService::FaultKind::Drop, 0, 0});
    window->loadAlbum();
    ASSERT_TRUE(waitForLoad());
    ASSERT_EQ(window->ImageBrowser1->cells.size(), 5);

    // A removed file and a garbage file both give NotFound; the error page and the drop both give
    // NotLoaded.
    const MissingPicture expected[] = {MissingPicture::NotFound, MissingPicture::NotFound,
                                       MissingPicture::NotLoaded, MissingPicture::NotLoaded};
    for (int i = 0; i < 4; ++i) {
        const SpreadPicture& pic = five->spreads[i]->pic;
        // A placeholder keeps the size from the spread's record, 900 by 450 here.
        EXPECT_EQ(pic.size(), QSize(900, 450)) << i;
        EXPECT_TRUE(pic.encoded().isEmpty()) << i;
        // Equal cache keys mean the placeholder image is the one spreadPlaceholder gives for that
        // size and kind, not a fresh drawing for each spread.
        EXPECT_EQ(pic.image().cacheKey(), spreadPlaceholder(900, 450, expected[i]).image().cacheKey()) << i;
    }
    EXPECT_FALSE(five->spreads[4]->pic.encoded().isEmpty());
    const auto thumbnail = [&](int i) { return window->ImageBrowser1->cells[i]->thumbnail; };
    // Thumbnails match within the same kind of failure and differ between kinds.
    EXPECT_EQ(thumbnail(0), thumbnail(1));
    EXPECT_EQ(thumbnail(2), thumbnail(3));
    EXPECT_NE(thumbnail(1), thumbnail(2)) << "the strip shows which";
    EXPECT_EQ(window->currentAlbumHeight(), 450) << "the placeholders count at their records' size";
    EXPECT_TRUE(messages.isEmpty()) << "a missing picture is not an error message";
}

TEST_F(WindowAlbumLoad, StalledPictureDownloadGivesUpAtTheLowSpeedLimit) {
    const AlbumPtr two = addAndPick("Stalled", 2);
    // With lowSpeedSeconds at 1, the silent first picture is given up after about a second, and
    // the load still ends with both cells.
    window->pictureDownloadLimits.lowSpeedSeconds = 1;
    const auto stored = service.spreadsOf(two->albumid);
    // Only the first picture is silenced; the second one loads normally.
    service.setFault(picturePath(two->albumid, stored[0].id), {LocalService::FaultKind::Silence, 0, 0});
    window->loadAlbum();
    ASSERT_TRUE(waitForLoad());
    ASSERT_EQ(window->ImageBrowser1->cells.size(), 2);
    // The abandoned picture keeps no encoded bytes.
    EXPECT_TRUE(two->spreads[0]->pic.encoded().isEmpty());
}

// The first album's load is paused midway by holding its second picture. Selecting the second
// album must stop that load so the held picture never joins the strip.
TEST_F(WindowAlbumLoad, PickingAnotherAlbumStopsTheLoadUnderWay) {
    const AlbumPtr first = addAndPick("First", 4);
    const AlbumPtr second = addAndPick("Second", 3);
    // addAndPick left Second current, so First is made current again for the load.
    window->currentAlbum = first;
    const auto firstSpreads = service.spreadsOf(first->albumid);
    // The first album's second picture is held until the second album is on show.
    const std::string heldPicture = picturePath(first->albumid, firstSpreads[1].id);
    // Hold keeps the request open until release(), which keeps the first load busy.
    service.setFault(heldPicture, {LocalService::FaultKind::Hold, 0, 0});
    window->loadAlbum();
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return window->ImageBrowser1->cells.size() == 1 && service.held(heldPicture) == 1; }));
    ASSERT_TRUE(window->Loading());

    window->selectAlbum(indexOf(second));
    ASSERT_TRUE(waitForLoad());
    EXPECT_EQ(window->currentAlbum, second);
    const auto secondSpreads = service.spreadsOf(second->albumid);
    ASSERT_EQ(window->ImageBrowser1->cells.size(), qsizetype(secondSpreads.size()));
    for (size_t i = 0; i < secondSpreads.size(); ++i)
        EXPECT_EQ(window->ImageBrowser1->cells[qsizetype(i)]->theSpread->id, secondSpreads[i].id);
    // Releases the held reply after the switch, then runs events for a second to give any leftover
    // first-album picture time to arrive. The cell count must stay the same.
    service.release();
    testsupport::runEventsFor(1000);
    EXPECT_EQ(window->ImageBrowser1->cells.size(), qsizetype(secondSpreads.size()))
        << "nothing of the first album arrives late";
}
} // namespace
