// Create on the New Album page against the local service: the checks before anything is created,
// the fresh sign-in and the album limit, the insert, the upload of every spread and a partial upload.
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QLabel>
#include <QPointer>

#include "dropcanvas.h"
#include "emailtemplatepicker.h"
#include "endpoints.h"
#include "formclient.h"
#include "mainmenubar.h"
#include "panefixture.h"
#include "qzcyborgbutton.h"
#include "qzprogressbar.h"
#include "qzradiobox.h"
#include "qztextarea.h"
#include "rawlistener.h"
#include "uploadcopies.h"
#include "weblink.h"
#include "windowsettings.h"

namespace {
// Path of the album insert script. The tests read the recorded insert requests with it and hold,
// fail or cut that script alone through setFault.
constexpr const char* insertPath = "/crm_scripts/velbo/velboinsertalbum.php";
// The exact text a refused size check shows. SizeCheck compares the whole message list to it, so
// any change to the page's wording must be made here too.
const QString sizesText = QStringLiteral(
    "Not all of your spread layouts are the same size.  You will need to fix this before continuing");
// For an empty or id-less insert reply this is the whole message. For an error page or a cut reply
// it is only the start, which is why the later table test checks it with startsWith.
const QString albumNotCreatedText = QStringLiteral("Sorry, the album wasn't created, please try again.");
// Expected on the second press of TwentyAlbumsAreTheLimitAndNineteenStillCreate, once the account
// holds 20 albums.
const QString limitText = QStringLiteral(
    "You have reached your 20 album limit.  You need to spring clean your old albums to continue...");

// One colour per file, so that a stored spread tells which file it came from.
const QColor colours[] = {QColor(0xD0, 0x20, 0x20), QColor(0x20, 0xC0, 0x20), QColor(0x20, 0x20, 0xD0),
                          QColor(0xE0, 0xC0, 0x20), QColor(0xC0, 0x20, 0xC0), QColor(0x20, 0xC0, 0xC0)};

// JPEG compression moves flat colours a little, so the stored spreads are compared with the
// tolerance of 24 that is handed to jpegfixtures::near. Exact equality would fail.
bool near(QColor a, QColor b) {
    return jpegfixtures::near(a.rgb(), b.rgb(), 24);
}

// Adds one thing to the page fixture: the highest album id the sample account held before the
// test. Every check on "new" albums is judged against that id.
class Create : public PaneTest {
protected:
    /// The service's albums of the sample account that the test made (the seeded ones left out).
    std::vector<LocalService::AlbumRow> newAlbums() const {
        // Filled in the order albumsOf returns the rows. Tests that take made.front() depend on
        // there being exactly one new album.
        std::vector<LocalService::AlbumRow> made;
        for (const auto& album : service.albumsOf(LocalService::sampleEmail)) {
            // Counts an album as the test's own only if its id is above every seeded id. This
            // relies on the service giving a new album a larger id than the seeded ones.
            if (album.id > seededLastId)
                made.push_back(album);
        }
        return made;
    }

    // Decodes the bytes the service stored for this spread. If they are not a JPEG the result is a
    // null QImage, and every pixel check on it then fails.
    QImage storedPicture(const LocalService::SpreadRow& spread) const {
        return QImage::fromData(service.spreadJpeg(spread.id), "JPEG");
    }

    // One value per request, in the order the service recorded the requests. A whole upload
    // sequence, such as displayorder "1" to "6", can then be compared in a single expectation.
    std::vector<std::string> fieldOfEach(const std::string& path, const std::string& key) const {
        std::vector<std::string> values;
        for (const auto& request : service.requestsTo(path))
            values.push_back(request.field(key));
        return values;
    }

    /// Six spread files of the given sizes, one colour each, listed in that order.
    QStringList listSpreads(const QList<QSize>& sizes) {
        // Each path gets the colour colours[i % 6], so a seventh file would share the first file's
        // colour.
        QStringList paths;
        for (qsizetype i = 0; i < sizes.size(); ++i)
            paths << spreadFile(QStringLiteral("spread %1.jpg").arg(i + 1), sizes[i].width(),
                                sizes[i].height(), colours[i % 6]);
        // All files are added in one call, so the rows follow the order of sizes and row i holds
        // "spread i+1.jpg".
        pane->addFilesToListBox(paths);
        return paths;
    }

    /// The first spread goes through; then the service falls silent for the scripts, each of whose
    /// time-outs alone is made short.
    void silenceAfterTheFirstSpread(const std::vector<const char*>& scripts) {
        // Holds the add-spread script so that spread 1's request waits. The callback below runs
        // once exactly one request is held.
        service.setFault(Endpoints::addSpread, {LocalService::FaultKind::Hold, 0, 1});
        // The action runs while Create is still under way inside pressCreate. The tests rely on
        // that, since the faults must change between spreads of one run.
        testsupport::whenReady(
            pane, [this] { return service.held(Endpoints::addSpread) == 1; },
            [this, scripts] {
                // Released before the new settings, so spread 1 gets its normal answer. Only later
                // requests, spread 2 onward, meet the silence.
                service.release();
                for (const char* script : scripts) {
                    service.setFault(script, {LocalService::FaultKind::Silence});
                    // Only these scripts get the short time-out of 1. The page's other requests
                    // keep their own, so sign-in and insert are not cut short.
                    Endpoints::setTestTimeout(script, 1);
                }
            });
    }

    // Runs after the page fixture has made the pane, so the scan sees the service's seeded albums.
    void SetUp() override {
        PaneTest::SetUp();
        // seededLastId starts at 0. With no seeded albums every album of the account counts as
        // new.
        for (const auto& album : service.albumsOf(LocalService::sampleEmail))
            seededLastId = std::max(seededLastId, album.id);
    }

    /// Create whose uploads fall silent after the first spread; the photographer asks for the
    /// incomplete album to be deleted, and the deletion gets no answer.
    void tryAnIncompleteAlbumWhoseDeletionGetsNoAnswer(LocalService::FaultKind deletionFault);

    // Also raised between the cases of one test, as
    // AnIncompleteAlbumThatCouldNotBeDeletedIsNamedAndThePageKeepsWhatWasEntered does, so that
    // each case counts only its own album.
    long long seededLastId = 0;
};

TEST_F(Create, AlbumOfSixWithSingleFirstAndLastPagesIsStoredPaddedInListOrder) {
    // Signed in, as the main window is before it shows the page.
    ASSERT_TRUE(signIn());
    // Feeds the signature; the mail check below expects "Cheers,\nAnn".
    window->firstname = QStringLiteral("Ann");
    // Loaded with an empty string as the template name. The subject and body it writes are what
    // the outbox check reads after Create.
    pane->loadthestuff(QString());
    const QSize page(1000, 1000);
    const QSize spread(2000, 1000);
    // A 1000 x 1000 page first and last, with 2000 x 1000 spreads between. Each page is half a
    // spread, so the size check passes and sets both pad flags.
    const QStringList paths = listSpreads({page, spread, spread, spread, spread, page});
    // Drag-reordered: the third file goes before the sixth.
    pane->Listbox1->insertItem(4, pane->Listbox1->takeItem(2));
    // Maps stored position to file index. Stored spread 5 (index 4), for example, must carry
    // colours[2], the colour of "spread 3.jpg".
    const QList<int> listed = {0, 1, 3, 4, 2, 5};
    fillFields(QStringLiteral("Smith Café & Co"), QStringLiteral("Emma"), QStringLiteral("emma@client.test"),
               QStringLiteral("rose 7"));

    // Returns only after the whole command has run: sign-in, insert, six uploads and the mail.
    // Everything below reads the final state.
    pressCreate();

    EXPECT_EQ(messages, QStringList{"Email sent ;-)"});
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join("|").toStdString();
    EXPECT_EQ(createdCount, 1);
    EXPECT_FALSE(pane->isVisible());
    // A successful run resets the page: the list is empty, the name is cleared and the page is
    // hidden.
    EXPECT_EQ(pane->Listbox1->count(), 0);
    EXPECT_TRUE(pane->TextFieldalbumname->text().isEmpty());
    EXPECT_TRUE(pane->QzRadioBox1->state()) << "the tick box stays as the user left it";
    EXPECT_TRUE(pane->QzButtonCreateAlbum->isEnabled());
    // Both flags are cleared after the run, so the next album is not padded because of this one.
    EXPECT_FALSE(pane->padFirstSpread) << "each pad flag is used once";
    EXPECT_FALSE(pane->padLastSpread);

    const auto made = newAlbums();
    ASSERT_EQ(made.size(), 1u);
    const auto& album = made.front();
    // The page keeps the id the insert returned. The deletion tests later check that it goes back
    // to 0 once an album is deleted.
    EXPECT_EQ(pane->albumid, album.id);
    EXPECT_EQ(album.name, "Smith Café & Co") << "the name is sent unchanged";
    EXPECT_EQ(album.clientName, "Emma");
    EXPECT_EQ(album.clientEmail, "emma@client.test");
    EXPECT_EQ(album.clientPasscode, "rose 7");
    const auto inserts = service.requestsTo(insertPath);
    ASSERT_EQ(inserts.size(), 1u);
    EXPECT_EQ(inserts.front().field("albumdescr"), "Smith Café & Co");
    EXPECT_EQ(inserts.front().field("albumactive"), "1");
    // The test expects 17 as the sample account's admin id on this service. The same number
    // appears in loginLink(17) below and in the account tests.
    EXPECT_EQ(inserts.front().field("adminid"), "17");

    EXPECT_EQ(fieldOfEach(Endpoints::addSpread, "displayorder"),
              (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
    // Every upload is 2048 x 1024, whether it came from a 2000 x 1000 spread or from a padded 1000
    // x 1000 page.
    EXPECT_EQ(fieldOfEach(Endpoints::addSpread, "width"), std::vector<std::string>(6, "2048"));
    EXPECT_EQ(fieldOfEach(Endpoints::addSpread, "height"), std::vector<std::string>(6, "1024"));
    const auto spreads = service.spreadsOf(album.id);
    ASSERT_EQ(spreads.size(), 6u);
    for (size_t i = 0; i < spreads.size(); ++i) {
        SCOPED_TRACE(i);
        // Orders are stored as numbers starting at 1, in list order rather than file order.
        EXPECT_EQ(spreads[i].order, double(i + 1));
        EXPECT_EQ(QSize(spreads[i].width, spreads[i].height), QSize(2048, 1024));
        const QImage stored = storedPicture(spreads[i]);
        const QColor colour = colours[listed[qsizetype(i)]];
        // x = 512 and x = 1536 are the centres of the left and right halves of a 2048-wide
        // picture. On spread 1 the left half is the white pad; on spread 6 the right half is.
        const QColor left = stored.pixelColor(512, 512);
        const QColor right = stored.pixelColor(1536, 512);
        EXPECT_TRUE(near(left, i == 0 ? QColor(Qt::white) : colour)) << left.name().toStdString();
        EXPECT_TRUE(near(right, i == 5 ? QColor(Qt::white) : colour)) << right.name().toStdString();
    }

    // The copies stay in the user's private folder, named after the album.
    const std::optional<QString> folder = uploadCopyFolder(QDir::tempPath());
    ASSERT_TRUE(folder);
    // A copy is named after the album with its zero-based index appended, so rows 0 and 5 give
    // "…Co0.jpg" and "…Co5.jpg".
    EXPECT_TRUE(QFileInfo::exists(*folder + QStringLiteral("/Smith Café & Co0.jpg")));
    EXPECT_TRUE(QFileInfo::exists(*folder + QStringLiteral("/Smith Café & Co5.jpg")));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(*folder).constData(), &info), 0);
    // 0700 gives only the owner read, write and search on the folder.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // The client hears of the album with every placeholder merged and no copy address.
    const auto outbox = service.outbox();
    ASSERT_EQ(outbox.size(), 1u);
    const LocalService::Mail& mail = outbox.front();
    EXPECT_EQ(mail.to, "emma@client.test");
    EXPECT_EQ(mail.from, LocalService::sampleEmail);
    EXPECT_EQ(mail.subject, "Your album is ready to view!");
    EXPECT_EQ(mail.cc, "");
    const QString body = QString::fromStdString(mail.body);
    // Each part stands for a merged placeholder: greeting, login link for admin 17, the client's
    // address and password, and the signature.
    for (const QString& part : {QStringLiteral("Hi Emma,"), QStringLiteral("Please click ") + loginLink(17),
                                QStringLiteral("Email : emma@client.test"),
                                QStringLiteral("Password : rose 7"), QStringLiteral("Cheers,\nAnn")})
        EXPECT_TRUE(body.contains(part)) << part.toStdString() << "\n" << mail.body;
    // Any remaining "<<" would mean a placeholder was left unmerged.
    EXPECT_FALSE(body.contains("<<")) << mail.body;
}

TEST_F(Create, TheUploadGoesOutUprightAsTheListShowedIt) {
    // No signIn() here. Create signs in by itself with the credentials the window holds.
    storedSignIn();
    // Stored 400 x 200, shown and judged 200 x 400.
    const QString turned = writeFile(
        "turned.jpg",
        jpegfixtures::withOrientation(jpegfixtures::jpeg(jpegfixtures::cornerPicture(400, 200)), 6));
    pane->addFilesToListBox({turned});
    // The row reports the turned size. This is the size the check between rows uses.
    ASSERT_EQ(pane->rowSizeText(0), "200x400px");
    fillFields();
    pressCreate();
    ASSERT_EQ(createdCount, 1);
    const auto spreads = service.spreadsOf(newAlbums().front().id);
    ASSERT_EQ(spreads.size(), 1u);
    // Upright 200 x 400 becomes 2048 x 4096: the same 1:2 shape, with 200 scaled by 10.24 to 2048.
    EXPECT_EQ(QSize(spreads[0].width, spreads[0].height), QSize(2048, 4096));
    // A quarter turn clockwise brings the stored bottom-left corner to the top left.
    const QImage stored = storedPicture(spreads[0]);
    // (200, 200) lies near the top-left of the upload and (1848, 200) lies 200 px from the right
    // edge at the top. The colours found there show that the turn was applied.
    EXPECT_TRUE(jpegfixtures::near(stored.pixel(200, 200), jpegfixtures::bottomLeft));
    EXPECT_TRUE(jpegfixtures::near(stored.pixel(1848, 200), jpegfixtures::topLeft));
}

/// A service that refuses the third spread, then the answer to the question about the album.
class PartialUpload : public Create, public ::testing::WithParamInterface<bool> {};

TEST_P(PartialUpload, NamesTheFailedSpreadAndDeletesOrKeepsTheIncompleteAlbum) {
    const bool deleteIt = GetParam();
    // The fixture's reply to the yes/no question. true asks for the incomplete album to be
    // deleted, false keeps it.
    answer = deleteIt;
    storedSignIn();
    pane->loadthestuff(QString());
    const QStringList paths = listSpreads(QList<QSize>(6, QSize(400, 200)));
    fillFields();
    // The first two go through; the service fails the third with its error page.
    service.setFault(Endpoints::addSpread, {LocalService::FaultKind::Hold, 0, 2});
    testsupport::whenReady(
        pane, [&] { return service.held(Endpoints::addSpread) == 1; }, [&] { service.release(); });
    testsupport::whenReady(
        pane,
        [&] {
            // Two requests recorded and one held means spread 2 is waiting. The setting is swapped
            // before it is released, so the next request, spread 3, gets the error page.
            return service.requestsTo(Endpoints::addSpread).size() == 2 &&
                   service.held(Endpoints::addSpread) == 1;
        },
        [&] {
            service.setFault(Endpoints::addSpread, {LocalService::FaultKind::ServerError, 0, 1});
            service.release();
        });

    pressCreate();

    const auto made = newAlbums();
    // When the album is deleted, a second message reports how the deletion went. Otherwise only
    // the question is shown.
    ASSERT_EQ(messages.size(), deleteIt ? 2 : 1) << messages.join("|").toStdString();
    const QString question = messages.first();
    EXPECT_TRUE(question.contains("Spread 3 (spread 3.jpg)")) << question.toStdString();
    // The question names only the spread that failed, not the ones that went through.
    EXPECT_FALSE(question.contains("Spread 2")) << question.toStdString();
    EXPECT_TRUE(question.contains("delete the incomplete album")) << question.toStdString();
    EXPECT_TRUE(service.outbox().empty()) << "a partial album is never announced to the client";
    // After the failure the run still sends spreads 4 to 6, so one bad spread does not stop the
    // upload.
    EXPECT_EQ(fieldOfEach(Endpoints::addSpread, "displayorder"),
              (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
    if (deleteIt) {
        EXPECT_TRUE(made.empty()) << "deleted from the service";
        const auto deletions = service.requestsTo(Endpoints::deleteAlbum);
        ASSERT_EQ(deletions.size(), 1u);
        EXPECT_EQ(createdCount, 0);
        EXPECT_TRUE(pane->isVisible()) << "the page stays for another attempt";
        EXPECT_EQ(pane->Listbox1->count(), 6);
        EXPECT_EQ(pane->TextFieldalbumname->text(), "Smith Café");
        // Once the album is deleted the page forgets its id, so a new press inserts a new album.
        EXPECT_EQ(pane->albumid, 0);
        EXPECT_TRUE(pane->QzButtonCreateAlbum->isEnabled());
        EXPECT_FALSE(pane->LabelStatus->isVisible());
    } else {
        ASSERT_EQ(made.size(), 1u);
        // Five of six stored. The missing one is spread 3.
        EXPECT_EQ(service.spreadsOf(made.front().id).size(), 5u) << "kept, to be mended with Add Spread";
        EXPECT_TRUE(service.requestsTo(Endpoints::deleteAlbum).empty());
        EXPECT_EQ(createdCount, 1);
        EXPECT_FALSE(pane->isVisible());
        EXPECT_EQ(pane->Listbox1->count(), 0);
    }
}

// Names the two instances Delete and Keep, after the parameter.
INSTANTIATE_TEST_SUITE_P(Answers, PartialUpload, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Delete" : "Keep"; });

TEST_F(Create, AFileThatCannotBeReadAtUploadTimeIsAFailedSpreadThatIsNeverPosted) {
    // Keeps the album, so the run ends as created even with a failed spread.
    answer = false;
    storedSignIn();
    const QStringList paths = listSpreads(QList<QSize>(3, QSize(400, 200)));
    fillFields();
    // The file is spoilt while the insert waits for the service, after every check passed.
    service.setFault(insertPath, {LocalService::FaultKind::Hold, 0, 1});
    testsupport::whenReady(
        pane, [&] { return service.held(insertPath) == 1; },
        [&] {
            // Overwritten in place with bytes that are not a JPEG. The upload has to read the file
            // again and fail on it.
            writeFile(QStringLiteral("spread 2.jpg"), QByteArray("not a picture any more"));
            service.release();
        });
    pressCreate();

    // Spread 2 is never posted. Spread 3 keeps its display order of 3, so the gap shows which one
    // is missing.
    EXPECT_EQ(fieldOfEach(Endpoints::addSpread, "displayorder"), (std::vector<std::string>{"1", "3"}));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains("Spread 2 (spread 2.jpg)")) << messages.first().toStdString();
    // Counted as created, because answer is false and the incomplete album is kept.
    EXPECT_EQ(createdCount, 1);
}

TEST_F(Create, TheRunLocksThePageAndTheHostsTabsUntilItEnds) {
    storedSignIn();
    pane->loadthestuff(QString());
    listSpreads({QSize(400, 200), QSize(400, 200)});
    const QStringList late = {spreadFile(QStringLiteral("late 1.jpg"), 400, 200, colours[3]),
                              spreadFile(QStringLiteral("late 2.jpg"), 400, 200, colours[4])};
    QList<int> rowsAfterDrops;
    // Emits the list's own dropObject signal directly, as if the list handed a drop on to the page
    // even while disabled.
    const auto dropReachingThePage = [&] {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(late[0]), QUrl::fromLocalFile(late[1])});
        emit pane->Listbox1->dropObject(&mime);
    };
    fillFields();
    QList<bool> lockSignals;
    // Records every lock change so the test can check it flips exactly once each way.
    QObject::connect(pane, &CCCreateAlbum::lockChanged, [&](bool locked) { lockSignals << locked; });
    QList<QWidget*> controls = {pane->QzButtonCreateAlbum,
                                pane->QzButtonCancel,
                                pane->TextFieldalbumname,
                                pane->TextFieldclientName,
                                pane->TextFieldclientEmail,
                                pane->TextFieldClientPW,
                                pane->Listbox1,
                                pane->CanvasDrop,
                                pane->QzRadioBox1,
                                pane->CanvasETs,
                                pane->TextFieldSubject,
                                pane->TextAreaBody};
    QStringList enabledWhileRunning;
    bool labelShown = false;
    // The insert is held so the checks run while the page is locked but before any spread is sent.
    service.setFault(insertPath, {LocalService::FaultKind::Hold, 0, 1});
    testsupport::whenReady(
        pane, [&] { return service.held(insertPath) == 1; },
        [&] {
            // Collects the name of any control still enabled while the run waits. The expectation
            // at the end wants none.
            for (QWidget* control : controls) {
                if (control->isEnabled())
                    enabledWhileRunning << control->objectName();
            }
            labelShown = pane->LabelStatus->isVisible() && pane->ProgressBar1->isVisible() &&
                         pane->LabelStatus->text() == "Uploading 'Smith Café' to Velbo";
            // Files dropped meanwhile change nothing: the run works on what was listed when it began.
            // The disabled list takes no drop from the window system, and the page refuses one
            // that the list hands on all the same.
            dropFiles(pane->Listbox1->viewport(), late);
            dropReachingThePage();
            // Two drops were refused, so the count stays at the two rows listed at the press.
            rowsAfterDrops << pane->Listbox1->count();
            // Rows that reach the list by code, as the import does, are listed, but not uploaded.
            pane->addFilesToListBox({late[0]});
            rowsAfterDrops << pane->Listbox1->count();
            service.release();
        });
    testsupport::whenReady(
        pane, [&] { return service.held(Endpoints::addSpread) == 1; },
        [&] {
            dropFiles(pane->Listbox1->viewport(), late);
            dropReachingThePage();
            rowsAfterDrops << pane->Listbox1->count();
            service.release();
        });
    // Set after the insert's callback was registered but before the press, so the first upload is
    // held and the second callback runs.
    service.setFault(Endpoints::addSpread, {LocalService::FaultKind::Hold, 0, 1});
    pressCreate();

    // 2 after the first drops, 3 after the row added by code, and still 3 after the drops during
    // the upload.
    EXPECT_EQ(rowsAfterDrops, (QList<int>{2, 3, 3})) << "a drop during the run is refused";
    EXPECT_EQ(fieldOfEach(Endpoints::addSpread, "displayorder"), (std::vector<std::string>{"1", "2"}));
    const auto made = newAlbums();
    ASSERT_EQ(made.size(), 1u);
    const auto stored = service.spreadsOf(made.front().id);
    ASSERT_EQ(stored.size(), 2u);
    // (1024, 512) is the centre of a 2048 x 1024 upload. Its colour ties each stored spread to the
    // file listed at that row at the press.
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(near(storedPicture(stored[i]).pixelColor(1024, 512), colours[i]))
            << "spread " << i + 1 << " is the file listed there at the press";
    // The same drop reaches the list once the run has ended.
    dropFiles(pane->Listbox1->viewport(), late);
    EXPECT_EQ(listedNames(), (QStringList{"late 1.jpg", "late 2.jpg"}));

    EXPECT_TRUE(enabledWhileRunning.isEmpty()) << enabledWhileRunning.join(",").toStdString();
    EXPECT_TRUE(labelShown);
    // One lock at the start and one unlock at the end; no extra toggles.
    EXPECT_EQ(lockSignals, (QList<bool>{true, false}));
    EXPECT_EQ(createdCount, 1);
    for (QWidget* control : controls)
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
}

TEST_F(Create, JokeTemplateRefusesEvenWithTheTickBoxOff) {
    storedSignIn();
    // Loads the page with this template name. Create must refuse it whatever the tick box says.
    pane->loadthestuff(QStringLiteral("What you *want* to say (sometimes) but can't"));
    // Clicking the tick box turns the e-mail off.
    QTest::mouseClick(pane->QzRadioBox1, Qt::LeftButton);
    ASSERT_FALSE(pane->QzRadioBox1->state());
    listSpreads({QSize(400, 200)});
    fillFields();
    // Preset to a nonzero id, to show that the refusal leaves the page's album id untouched.
    pane->albumid = 9;
    pressCreate();
    EXPECT_EQ(messages,
              QStringList{"We know, it's been a tough day but we can't let you actually send this one ;-)"});
    EXPECT_EQ(pane->albumid, 9);
    // Refused before any request, even the sign-in.
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(Create, AnEmptyFieldIsRefusedByThePlainAlertBeforeTheListIsLookedAt) {
    storedSignIn();
    fillFields();
    // One empty field is enough for the plain alert. The list, which is also empty here, is not
    // looked at.
    pane->TextFieldClientPW->clear();
    pressCreate();
    EXPECT_EQ(alerts, QStringList{"Please enter all fields for your new album :)"});
    EXPECT_TRUE(messages.isEmpty());
    alerts.clear();
    // A single blank passes the field check. The next check, for an empty list, then refuses
    // through a message box instead.
    pane->TextFieldClientPW->setText(QStringLiteral(" "));
    pressCreate();
    EXPECT_TRUE(alerts.isEmpty()) << "blanks count as filled";
    EXPECT_EQ(messages, QStringList{"Please choose some spreads to upload before creating album"});
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(Create, LineBreaksOrNulInTheClientEmailOrSubjectAreRefusedWhileTheEmailIsTicked) {
    storedSignIn();
    listSpreads({QSize(400, 200)});
    fillFields();
    // CR LF in the address, LF in the subject and a NUL in the subject. All three get the same
    // "line break" refusal.
    const struct {
        QString email;
        QString subject;
    } cases[] = {
        {QStringLiteral("emma@client.test\r\nBcc: all@x.test"), QStringLiteral("Ready")},
        {QStringLiteral("emma@client.test"), QStringLiteral("Ready\nBcc: all@x.test")},
        {QStringLiteral("emma@client.test"), QStringLiteral("Ready") + QChar(0) + QStringLiteral("x")},
    };
    for (const auto& c : cases) {
        messages.clear();
        pane->TextFieldclientEmail->setText(c.email);
        pane->TextFieldSubject->setText(c.subject);
        pressCreate();
        ASSERT_EQ(messages.size(), 1) << c.subject.toStdString();
        EXPECT_TRUE(messages.first().contains("line break")) << messages.first().toStdString();
    }
    EXPECT_TRUE(service.requests().empty()) << "nothing is created, not even a sign-in";

    // Without the e-mail the subject is not sent, so it does not stop the album.
    QTest::mouseClick(pane->QzRadioBox1, Qt::LeftButton);
    messages.clear();
    pressCreate();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(createdCount, 1);
}

// refused, padFirst and padLast are what the page's check should report for the listed sizes.
struct SizeCase {
    const char* name;
    QList<QSize> sizes;
    bool refused;
    bool padFirst;
    bool padLast;
};

class SizeCheck : public Create, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(SizeCheck, JudgesTheListedSizesBeforeSigningIn) {
    const SizeCase& c = GetParam();
    // No stored sign-in: a list that passes goes on to the sign-in window.
    listSpreads(c.sizes);
    fillFields();
    pressCreate();
    // messages is compared whole, so a passing list must show no message at all.
    EXPECT_EQ(messages, c.refused ? QStringList{sizesText} : QStringList{});
    EXPECT_EQ(pane->padFirstSpread, c.padFirst);
    EXPECT_EQ(pane->padLastSpread, c.padLast);
    // The sign-in window exists exactly when the list passed.
    EXPECT_EQ(window->findChild<WindowSettings*>() != nullptr, !c.refused);
    EXPECT_TRUE(service.requests().empty());
}

// A 200 x 200 page is exactly half of a 400 x 200 spread. That exact half is what allows a single
// page first or last.
const QSize spreadSize(400, 200);
const QSize pageSize(200, 200);
// A 201-wide or 199-tall first page is not exactly half and is refused. The middle case fails
// because row 2 is a page. With three rows, the expected result is no refusal and no padding.
INSTANTIATE_TEST_SUITE_P(
    Lists, SizeCheck,
    ::testing::Values(
        SizeCase{"LastSinglePage", {spreadSize, spreadSize, spreadSize, pageSize}, false, false, true},
        SizeCase{"BothSinglePages", {pageSize, spreadSize, spreadSize, pageSize}, false, true, true},
        SizeCase{"MiddleRowDiffers", {pageSize, pageSize, spreadSize, spreadSize}, true, false, false},
        SizeCase{
            "FirstOnePixelWide", {QSize(201, 200), spreadSize, spreadSize, spreadSize}, true, false, false},
        SizeCase{
            "FirstOnePixelShort", {QSize(200, 199), spreadSize, spreadSize, spreadSize}, true, false, false},
        SizeCase{"ThreeRowsOfAnySize", {QSize(100, 100), spreadSize, QSize(300, 300)}, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Create, ARowWithoutASizeIsRefusedByName) {
    storedSignIn();
    listSpreads({spreadSize});
    // A row with an empty size text and a null image, as if its size was never read.
    pane->Listbox1->appendRow(files.filePath(QStringLiteral("sizeless.jpg")), QString(), QImage());
    fillFields();
    pressCreate();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains("sizeless.jpg"));
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(Create, FilesAreCheckedAgainBeforeTheAlbumIsCreated) {
    storedSignIn();
    const QStringList paths = listSpreads({spreadSize, spreadSize});
    fillFields();
    // Removed after listing. The second check before the insert reads the files again and names
    // the missing one.
    QFile::remove(paths[1]);
    pressCreate();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains("spread 2.jpg")) << messages.first().toStdString();
    EXPECT_TRUE(service.requestsTo(insertPath).empty());
    EXPECT_TRUE(newAlbums().empty());
    // The refused press leaves the list as it was for another attempt.
    EXPECT_EQ(pane->Listbox1->count(), 2);

    // Replaced by a picture of another size: the size check would have judged the wrong file.
    messages.clear();
    // Same name, new size 300 x 200, no longer 400 x 200. The check on the file as it is now
    // refuses it.
    spreadFile(QStringLiteral("spread 2.jpg"), 300, 200, Qt::red);
    pressCreate();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains("spread 2.jpg"));
    EXPECT_TRUE(service.requestsTo(insertPath).empty());
}

TEST_F(Create, WithoutAStoredPasswordOrAWorkingSignInTheSignInWindowOpens) {
    listSpreads({spreadSize});
    fillFields();
    // An address and a logged-in flag, but no stored password.
    window->userEmail = LocalService::sampleEmail;
    window->isLoggedInUser = true;
    pressCreate();
    // The flag is cleared rather than trusted, so Create opens the sign-in window instead of
    // posting.
    EXPECT_FALSE(window->isLoggedInUser) << "the sign-in is always asked afresh";
    EXPECT_TRUE(service.requests().empty());
    auto* signInWindow = window->findChild<WindowSettings*>();
    ASSERT_TRUE(signInWindow);
    // Deleted so that the next findChild finds only a window opened by the second press.
    delete signInWindow;

    // With a password the page tries one sign-in. The service refuses it, so no insert follows and
    // the sign-in window opens again.
    window->userPass = QStringLiteral("wrong password");
    pressCreate();
    EXPECT_FALSE(window->isLoggedInUser);
    EXPECT_EQ(service.requestsTo(Endpoints::signIn).size(), 1u);
    EXPECT_TRUE(service.requestsTo(insertPath).empty());
    EXPECT_TRUE(window->findChild<WindowSettings*>());
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(pane->QzButtonCreateAlbum->isEnabled());
}

TEST_F(Create, TwentyAlbumsAreTheLimitAndNineteenStillCreate) {
    storedSignIn();
    listSpreads({spreadSize});
    fillFields();
    const size_t seeded = service.albumsOf(LocalService::sampleEmail).size();
    // Fills the account up to 19 albums, so this press makes the twentieth.
    for (size_t i = seeded; i < 19; ++i)
        service.addSampleAlbum(LocalService::sampleEmail, "Filler " + std::to_string(i), 0);
    pressCreate();
    EXPECT_EQ(messages, QStringList{"Email sent ;-)"});
    ASSERT_EQ(createdCount, 1);

    messages.clear();
    listSpreads({spreadSize});
    fillFields();
    pressCreate();
    // The count comes from the sign-in before the second press. At 20 the page refuses, so no
    // second insert is sent.
    EXPECT_EQ(window->userAlbumCount, 20);
    EXPECT_EQ(messages, QStringList{limitText});
    EXPECT_EQ(service.requestsTo(insertPath).size(), 1u);
}

TEST_F(Create, InsertRepliesWithoutAnAlbumUploadNothingAndKeepThePage) {
    const struct {
        QByteArray reply;
        QString message;
    } cases[] = {
        {"", albumNotCreatedText},
        {"AlbumId=", albumNotCreatedText},
        {"No album", albumNotCreatedText},
        {"AlbumId=0", albumNotCreatedText},
        {"AlbumId=none", albumNotCreatedText},
        {"Error: database", QStringLiteral("Error: database")},
    };
    QByteArray insertReply;
    // Answers by script name found in the raw request. The admin reply gives id 17 and 3 albums,
    // well below the limit, so only the insert reply varies.
    testnet::RawListener listener([&](const testnet::Connection& connection, const QByteArray& request) {
        if (request.contains("velbogetadminid"))
            connection.send(testnet::okReply("AdminId=17,TotalAlbums=3"));
        else if (request.contains("velboinsertalbum"))
            connection.send(testnet::okReply(insertReply));
        else
            connection.send(testnet::okReply("SpreadNumber=1"));
    });
    // Points the page's requests at the listener for the rest of this test.
    qputenv("VELBO_SERVICE_URL", listener.url(QString()).toUtf8());
    storedSignIn();
    listSpreads({spreadSize});
    fillFields();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply.toStdString());
        insertReply = c.reply;
        messages.clear();
        // The empty reply is followed by a wait as long as the request's time-out; once it has
        // begun, it is abandoned as its owner may do.
        if (c.reply.isEmpty()) {
            const quint64 waitsBefore = emptyReplyWaitsStarted();
            testsupport::whenReady(
                pane, [waitsBefore] { return emptyReplyWaitsStarted() > waitsBefore; },
                [this] { pane->SocketVelboCreateAlbum.close(); });
        }
        pressCreate();
        EXPECT_EQ(messages, QStringList{c.message});
        // With no usable id the page stays at 0, keeps its list and unlocks for another press.
        EXPECT_EQ(pane->albumid, 0);
        EXPECT_EQ(createdCount, 0);
        EXPECT_TRUE(pane->isVisible());
        EXPECT_EQ(pane->Listbox1->count(), 1);
        EXPECT_TRUE(pane->QzButtonCreateAlbum->isEnabled());
        EXPECT_FALSE(pane->LabelStatus->isVisible());
    }
    for (const QByteArray& request : listener.requests())
        EXPECT_FALSE(request.contains("velboaddspread")) << "nothing is uploaded";
}
TEST_F(Create, AnUploadRequestWithoutAReplyInTimeEndsTheUploadAndTheQuestionNamesWhatWasNotSent) {
    storedSignIn();
    listSpreads(QList<QSize>(3, spreadSize));
    fillFields();
    bool cancelEnabledAtQuestion = true;
    QStringList questions;
    // Records every message. A yes/no question gets false, which keeps the album; a plain message
    // gets true.
    MsgBoxVelboWindow::setResponder([&](const QString& message, bool yesNo, bool) {
        questions << message;
        cancelEnabledAtQuestion = pane->QzButtonCancel->isEnabled();
        return yesNo ? false : true;
    });
    // Spread 1 goes through, and spread 2 then meets silence with a short time-out.
    silenceAfterTheFirstSpread({Endpoints::addSpread});
    pressCreate();

    // Spread 2 was sent and timed out. Spread 3 was never sent, since a request with no reply in
    // time ends the upload.
    EXPECT_EQ(fieldOfEach(Endpoints::addSpread, "displayorder"), (std::vector<std::string>{"1", "2"}))
        << "nothing is sent after the silence";
    ASSERT_EQ(questions.size(), 1);
    const QString& question = questions.first();
    EXPECT_TRUE(question.contains("Spread 2 (spread 2.jpg): We didn't hear back in time"))
        << question.toStdString();
    EXPECT_TRUE(question.contains("Spread 3 (spread 3.jpg): not sent")) << question.toStdString();
    EXPECT_FALSE(question.contains("Spread 1")) << question.toStdString();
    // Cancel stays disabled while the question is shown, so the run cannot be left halfway.
    EXPECT_FALSE(cancelEnabledAtQuestion);
    const auto made = newAlbums();
    ASSERT_EQ(made.size(), 1u);
    // One spread stored, since the album was kept.
    EXPECT_EQ(service.spreadsOf(made.front().id).size(), 1u);
}

TEST_F(Create, AnIncompleteAlbumThatCouldNotBeDeletedIsNamedAndThePageKeepsWhatWasEntered) {
    // Whether the deletion was carried out is unknown either way: the message claims neither.
    const struct {
        const char* name;
        LocalService::FaultKind fault;
        size_t left; ///< albums the service holds afterwards
    } cases[] = {
        {"the deletion never arrived", LocalService::FaultKind::Silence, 1},
        {"the deletion was carried out, its answer lost", LocalService::FaultKind::ActThenSilence, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before the run, so that only this case's album is counted.
        const long long lastBefore = seededLastId;
        tryAnIncompleteAlbumWhoseDeletionGetsNoAnswer(c.fault);
        size_t made = 0;
        for (const auto& album : service.albumsOf(LocalService::sampleEmail))
            made += album.id > lastBefore ? 1 : 0;
        EXPECT_EQ(made, c.left);
        // Raises the mark past this case's album, so the next case does not count it again.
        for (const auto& album : service.albumsOf(LocalService::sampleEmail))
            seededLastId = std::max(seededLastId, album.id);
    }
}

// The deletion's reply is read as the Albums page reads it: "nothing" (no such album any more) is as
// good as "completed", "done" kept the album, and a word the script never uses says nothing of it.
TEST_F(Create, TheIncompleteAlbumsDeletionIsReadAsTheAlbumsPageReadsIt) {
    // The shared start of the two messages that say the deletion failed.
    const QString couldNot =
        QStringLiteral("The incomplete album \"Smith Café\" could not be deleted from Velbo: ");
    const struct {
        const char* name;
        std::string answer; ///< in place of the script's reply; none: the album was deleted elsewhere
        QString says;
        bool forgotten; ///< the page holds no album id any more
    } cases[] = {
        {"deleted elsewhere meanwhile, so the script answers nothing", "",
         "The incomplete album was deleted from Velbo.", true},
        {"done", "done",
         couldNot + "done\n\nThe album \"Smith Café\" is still on Velbo. Please delete it from your "
                    "albums later.",
         false},
        {"a word the script never uses", "removed",
         couldNot + "removed\n\nThe album \"Smith Café\" may still be on Velbo. Please check your "
                    "albums and delete it if it is there.",
         false},
    };
    storedSignIn();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        service.clearRequests();
        // Emptied before each case, so the page lists exactly the two new files.
        pane->Listbox1->clear();
        listSpreads({spreadSize, spreadSize});
        fillFields();
        // The first spread fails, the second goes through: the album is incomplete.
        service.setFault(Endpoints::addSpread, {LocalService::FaultKind::ServerError, 0, 1});
        if (!c.answer.empty())
            service.setFault(Endpoints::deleteAlbum, {LocalService::FaultKind::Answer, 0, 1, 0, c.answer});
        qint64 created = 0;
        // In the case with no answer word, the responder deletes the album itself on the yes/no
        // question before answering yes. The page's own deletion then finds nothing.
        MsgBoxVelboWindow::setResponder([&](const QString& message, bool yesNo, bool) {
            messages << message;
            if (!yesNo || !c.answer.empty())
                return true;
            // Saved so the test can confirm that there was an album to delete behind the page's
            // back.
            created = pane->albumid;
            FormClient other;
            Form form;
            form.add(QStringLiteral("adminid"), window->userId);
            form.add(QStringLiteral("albumid"), created);
            form.add(QStringLiteral("todaysdate"), "velbodel26");
            other.setFormData(form);
            // The deletion made here must succeed, as the setup the page's deletion then meets.
            EXPECT_EQ(other.post(Endpoints::url(Endpoints::deleteAlbum), testsupport::hangSeconds),
                      "completed");
            return true;
        });

        pressCreate();

        ASSERT_EQ(messages.size(), 2) << messages.join(" | ").toStdString();
        EXPECT_TRUE(messages[0].contains("delete the incomplete album")) << messages[0].toStdString();
        EXPECT_EQ(messages[1], c.says) << messages[1].toStdString();
        EXPECT_EQ(pane->albumid == 0, c.forgotten) << pane->albumid;
        // Two deletion requests when the responder deleted too, its own and the page's; one
        // otherwise.
        EXPECT_EQ(service.requestsTo(Endpoints::deleteAlbum).size(), c.answer.empty() ? 2u : 1u);
        if (c.answer.empty()) {
            EXPECT_NE(created, 0) << "the album was deleted elsewhere while the question waited";
        }
        EXPECT_EQ(createdCount, 0);
        EXPECT_TRUE(pane->isVisible());
        // Whatever the deletion said, the page ends unlocked for another attempt.
        EXPECT_FALSE(pane->isLocked());
    }
}

// Called once for each case of the test above. It clears messages and requests first, so each call
// judges its own run.
void Create::tryAnIncompleteAlbumWhoseDeletionGetsNoAnswer(LocalService::FaultKind deletionFault) {
    messages.clear();
    service.clearRequests();
    storedSignIn();
    pane->loadthestuff(QString());
    pane->Listbox1->clear();
    listSpreads(QList<QSize>(3, spreadSize));
    fillFields();
    const QStringList listed = listedNames();
    // Answers yes to the question, so the page sends the deletion.
    answer = true;
    service.setFault(Endpoints::deleteAlbum, {deletionFault});
    // Gives the deletion a short time-out, so its silence ends quickly.
    Endpoints::setTestTimeout(Endpoints::deleteAlbum, 1);
    silenceAfterTheFirstSpread({Endpoints::addSpread});
    pressCreate();
    // Resets faults and time-outs after every run, so later requests, and the next case, get
    // normal answers.
    service.clearFaults();
    Endpoints::clearTestTimeouts();

    EXPECT_EQ(service.requestsTo(Endpoints::deleteAlbum).size(), 1u);
    ASSERT_EQ(messages.size(), 2) << messages.join(" | ").toStdString();
    EXPECT_TRUE(messages[0].contains("delete the incomplete album")) << messages[0].toStdString();
    // The second message, about the failed deletion.
    const QString& left = messages[1];
    EXPECT_TRUE(
        left.startsWith(QStringLiteral("The incomplete album \"Smith Café\" could not be deleted from "
                                       "Velbo: We didn't hear back in time")))
        << left.toStdString();
    EXPECT_TRUE(left.endsWith(QStringLiteral("The album \"Smith Café\" may still be on Velbo. Please check "
                                             "your albums and delete it if it is there.")))
        << left.toStdString();
    // The page is there again as it was when Create was pressed, and Create can be pressed again.
    EXPECT_EQ(createdCount, 0);
    EXPECT_TRUE(pane->isVisible());
    // The list and fields are compared with what was there before the press, so nothing entered is
    // lost.
    EXPECT_EQ(listedNames(), listed);
    EXPECT_EQ(pane->TextFieldalbumname->text(), "Smith Café");
    EXPECT_EQ(pane->TextFieldclientName->text(), "Emma");
    EXPECT_EQ(pane->TextFieldclientEmail->text(), "emma@client.test");
    EXPECT_EQ(pane->TextFieldClientPW->text(), "rose 7");
    EXPECT_FALSE(pane->isLocked());
    EXPECT_TRUE(pane->QzButtonCreateAlbum->isEnabled());
    EXPECT_TRUE(pane->Listbox1->isVisible());
    EXPECT_FALSE(pane->LabelStatus->isVisible());
}

TEST_F(Create, WhileTheRunWaitsTheMainWindowBeepsAtCloseLogoutAndItsTabsAndTheRunKeepsItsAccount) {
    storedSignIn();
    listSpreads({spreadSize, spreadSize});
    fillFields();
    answer = true;
    int beepsWhileRunning = 0;
    bool stillSignedIn = false;
    service.setFault(Endpoints::addSpread, {LocalService::FaultKind::Hold, 0, 1});
    testsupport::whenReady(
        pane, [&] { return service.held(Endpoints::addSpread) == 1; },
        [&] {
            // Beeps are counted only across the four attempts that follow.
            const int before = beeps;
            // Close, logout and the two tab buttons are each refused with one beep while the run
            // waits.
            window->close();
            MainMenuBar::instance()->item(QStringLiteral("FileLogout"))->trigger();
            QTest::mouseClick(window->QzButtonAlbums1, Qt::LeftButton);
            QTest::mouseClick(window->QzButtonNewAlbum1, Qt::LeftButton);
            beepsWhileRunning = beeps - before;
            // The window stays open and signed in, with the id the run started with.
            stillSignedIn = window->isVisible() && window->isLoggedInUser && window->userId == 17;
            // Whatever the window's session does meanwhile, the run's requests name its account.
            window->userId = 99;
            // The second spread fails, so that the incomplete album's deletion is sent too.
            service.setFault(Endpoints::addSpread, {LocalService::FaultKind::ServerError, 0, 1});
            service.release();
        });
    pressCreate();

    EXPECT_EQ(beepsWhileRunning, 4);
    EXPECT_TRUE(stillSignedIn);
    // Both uploads name the account the run started with, 17, despite the change to 99.
    EXPECT_EQ(fieldOfEach(Endpoints::addSpread, "adminid"), (std::vector<std::string>{"17", "17"}));
    EXPECT_EQ(fieldOfEach(Endpoints::deleteAlbum, "adminid"), std::vector<std::string>{"17"});
    EXPECT_TRUE(newAlbums().empty());
    // Afterwards the window takes a close again.
    const int before = beeps;
    // After the run the window logs off without a beep.
    window->Logoff();
    EXPECT_EQ(beeps, before);
    EXPECT_FALSE(window->isLoggedInUser);
}
// A page or a reply cut off in place of the insert's or an upload's answer: the box says what came,
// never the markup, and the upload goes on after a reply that came, even a bad one. A deletion of
// the incomplete album that meets the same says so too.
TEST_F(Create, PagesAndCutRepliesToTheInsertAndTheUploadsAreNamedNeverShown) {
    // The upload script's path as a std::string, so it compares with each case's script.
    const std::string upload = Endpoints::addSpread;
    const struct {
        std::string script;
        LocalService::FaultKind kind;
        QString says;
    } cases[] = {
        {insertPath, LocalService::FaultKind::ServerError, "an error page: 500 Internal Server Error"},
        {insertPath, LocalService::FaultKind::SignInPage, "an error page: Guest Wi-Fi & Sign-in"},
        {insertPath, LocalService::FaultKind::CutAt, "cut off"},
        {upload, LocalService::FaultKind::ServerError, "an error page: 500 Internal Server Error"},
        {upload, LocalService::FaultKind::SignInPage, "an error page: Guest Wi-Fi & Sign-in"},
        {upload, LocalService::FaultKind::CutAt, "cut off"},
    };
    storedSignIn();
    listSpreads({spreadSize, spreadSize});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script + " " + c.says.toStdString());
        fillFields();
        messages.clear();
        service.clearRequests();
        service.clearFaults();
        answer = true;
        const bool onInsert = c.script == insertPath;
        // Cut where the part that came would read as a reply of its own: "AlbumId=" (the bare
        // prefix), "SpreadNumber=1" (an id one digit short), "comp".
        LocalService::Fault fault{c.kind, 0, 1, onInsert ? 8u : 14u};
        service.setFault(c.script, fault);
        if (!onInsert) {
            // The delete reply is cut after 4 bytes, "comp", so it also reads like a short word.
            fault.bytes = 4;
            service.setFault(Endpoints::deleteAlbum, fault);
        }

        pressCreate();

        // No message may contain '<', so markup from a page never reaches the user.
        for (const QString& message : messages)
            EXPECT_FALSE(message.contains('<')) << message.toStdString();
        if (onInsert) {
            EXPECT_EQ(pane->albumid, 0);
            EXPECT_TRUE(pane->isVisible());
            ASSERT_EQ(messages.size(), 1) << messages.join("|").toStdString();
            EXPECT_TRUE(messages.first().startsWith(albumNotCreatedText)) << messages.first().toStdString();
            EXPECT_TRUE(messages.first().contains(c.says)) << messages.first().toStdString();
            EXPECT_TRUE(service.requestsTo(upload).empty()) << "nothing is uploaded";
            // An insert failure uploads nothing, so the questions about the incomplete album do
            // not apply.
            continue;
        }
        // The question about the incomplete album, then the failed deletion of it.
        ASSERT_EQ(messages.size(), 2) << messages.join("|").toStdString();
        // Spread 1 is named with what came instead of its answer. Spread 2 went through and is not
        // named.
        EXPECT_TRUE(messages[0].contains("Spread 1 (spread 1.jpg): ")) << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(c.says)) << messages[0].toStdString();
        EXPECT_FALSE(messages[0].contains("Spread 2")) << messages[0].toStdString();
        // Both spreads were sent. A bad reply to spread 1 did not stop spread 2.
        EXPECT_EQ(fieldOfEach(upload, "displayorder"), (std::vector<std::string>{"1", "2"}))
            << "a reply that came, however bad, does not stop the run";
        EXPECT_TRUE(
            messages[1].startsWith("The incomplete album \"Smith Café\" could not be deleted from Velbo: "))
            << messages[1].toStdString();
        EXPECT_TRUE(messages[1].contains(c.says)) << messages[1].toStdString();
        // The deletion was sent once, and its cut or error reply is reported in the second
        // message.
        EXPECT_EQ(service.requestsTo(Endpoints::deleteAlbum).size(), 1u);
        // The page stays with what was entered, for another attempt.
        EXPECT_TRUE(pane->isVisible());
        EXPECT_EQ(pane->Listbox1->count(), 2);
    }
}

} // namespace

// The main window holds another account's credentials; Create's own sign-in takes them. The page
// was filled, and its e-mail written, for the account before: nothing is created or sent.
TEST_F(Create, ASilentSignInAsAnotherAccountCreatesNothingAndWritesTheEmailAgainForIt) {
    // Credentials of the second account. The window signs in with them before the page is filled.
    window->userEmail = LocalService::secondEmail;
    window->userPass = LocalService::secondPassword;
    ASSERT_TRUE(window->LogIntoVelbo(false));
    window->LoadUserName();
    // The admin id of the second account, used in the body's login link.
    const qint64 before = window->userId;
    pane->loadthestuff(QString());
    listSpreads({spreadSize});
    fillFields();
    // The body was written for the second account: its login link and the signature "Ben".
    ASSERT_TRUE(pane->TextAreaBody->toPlainText().contains(loginLink(before)));
    ASSERT_TRUE(pane->TextAreaBody->toPlainText().contains(QStringLiteral("Cheers,\nBen")));

    // Switches the stored credentials without signing in, so the window still holds the second
    // account's id.
    window->userEmail = LocalService::sampleEmail;
    window->userPass = LocalService::samplePassword;
    ASSERT_EQ(window->userId, before);

    messages.clear();
    service.clearRequests();
    pressCreate();
    // Create's own sign-in took the sample account and updated the window's id to it.
    const qint64 now = service.adminIdOf(LocalService::sampleEmail);
    ASSERT_EQ(window->userId, now);
    // Nothing is inserted or mailed. The page stops so the body can be written again for the new
    // account.
    EXPECT_TRUE(service.requestsTo(insertPath).empty());
    EXPECT_TRUE(service.outbox().empty());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(
        messages.front().startsWith(QStringLiteral("You are now signed in as ") + LocalService::sampleEmail))
        << messages.front().toStdString();
    const QString body = pane->TextAreaBody->toPlainText();
    // The body now links the new account and no longer the old one.
    EXPECT_TRUE(body.contains(loginLink(now))) << body.toStdString();
    EXPECT_FALSE(body.contains(loginLink(before))) << body.toStdString();
    EXPECT_TRUE(pane->QzButtonCreateAlbum->isEnabled());

    // Pressed again, Create makes the album for the account now signed in.
    pressCreate();
    // The second press inserts once, under the account now signed in.
    ASSERT_EQ(service.requestsTo(insertPath).size(), 1u);
    EXPECT_EQ(service.requestsTo(insertPath).front().field("adminid"), std::to_string(now));
}
