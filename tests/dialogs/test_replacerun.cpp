// The Replace action and the replacement run of the "Replace Spreads" dialog: the checks before
// anything is sent, what reaches the service, and how a run that cannot finish stops.
#include <QLabel>
#include <QSet>
#include <QTimer>

#include "deletespread.h"
#include "dialogfixture.h"
#include "dialogrun.h"
#include "endpoints.h"
#include "jpegcodec.h"
#include "qzbutton.h"
#include "qzprogressbar.h"
#include "replacelistbox.h"
#include "windowreplaceallspreads.h"

namespace {
// The opening words of the message shown when renumbering fails; QStringList::contains compares
// whole strings, so the check only catches a message that is exactly this text.
const QString unableToReorder = QStringLiteral("We were unable to reorder the spreads");

// Fixture for the Replace action and its run; the tests drive a local service whose recorded
// requests, faults and stored pictures show what the dialog sent.
class ReplaceRun : public DialogTest {
protected:
    /// The dialog as the button opens it, with the files listed in its new-files list.
    QPointer<WindowReplaceAllSpreads> openWith(const QStringList& paths) {
        // Files are added only if the opener returned a dialog; a refused open gives a null
        // pointer and adds nothing.
        QPointer<WindowReplaceAllSpreads> dialog(DialogOpeners::openReplaceAllSpreads(*window));
        if (dialog)
            dialog->addFilesToListBox(paths);
        return dialog;
    }

    /// A new album of 2048 x 1024 spreads on show in place of the last case's.
    AlbumPtr showAnotherAlbum(int spreads) {
        // The cells of ImageBrowser1 are cleared first, so that cells from an earlier case in the
        // same test do not stay in the strip that stripIds reads.
        window->ImageBrowser1->cells.clear();
        return showAlbum(spreads, 2048, 1024);
    }

    // Writes count JPEGs named stem0.jpg, stem1.jpg and so on; the default 2000x1000 has the same
    // 2:1 shape as the 2048x1024 albums.
    QStringList files(int count, int width = 2000, int height = 1000,
                      const QString& stem = QStringLiteral("f")) {
        QStringList paths;
        for (int i = 0; i < count; ++i)
            paths << writeJpeg(QStringLiteral("%1%2.jpg").arg(stem).arg(i), width, height);
        return paths;
    }

    QImage stored(long long spreadId) const {
        const auto decoded = jpegcodec::decode(service.spreadJpeg(spreadId), 1);
        // A picture the codec cannot decode gives a null QImage.
        return decoded ? decoded->image : QImage();
    }

    /// Whether the service holds the generated sample picture for the spread, not one of ours: ours
    /// are red at the top left.
    bool untouched(long long spreadId) const {
        const QImage picture = stored(spreadId);
        // A null picture counts as touched, so a spread whose stored JPEG is missing or unreadable
        // never passes as untouched.
        return !picture.isNull() && !jpegfixtures::near(picture.pixel(4, 4), jpegfixtures::topLeft);
    }

    static bool closed(const QPointer<WindowReplaceAllSpreads>& dialog) {
        // A deleted dialog and a hidden one both count as closed.
        return dialog.isNull() || !dialog->isVisible();
    }

    // The recorded requests to one endpoint, in the order they were sent.
    std::vector<LocalService::Request> requests(const char* path) const { return service.requestsTo(path); }
};

TEST_F(ReplaceRun, TheReplaceActionChecksCountsAndCommentsBeforeAnythingIsSent) {
    struct Case {
        const char* name;
        int spreads;
        int files;
        bool comments;
        bool answer;
        QStringList shown; ///< the messages and questions, in order
        bool runs;
    };
    // Expected outcomes: no files always gives noFilesMessage; with comments only equal counts
    // run, and other counts give a message with no question; without comments an unequal count
    // asks a question, and declining it sends nothing; an album of 0 spreads with 1 file asks the
    // more-files question.
    const Case cases[] = {
        {"no new files", 2, 0, false, true, {WindowReplaceAllSpreads::noFilesMessage}, false},
        {"no new files, with comments", 2, 0, true, true, {WindowReplaceAllSpreads::noFilesMessage}, false},
        {"comments, fewer files", 3, 2, true, true, {WindowReplaceAllSpreads::commentsFewerMessage()}, false},
        {"comments, more files",
         2,
         3,
         true,
         true,
         {WindowReplaceAllSpreads::commentsDifferentMessage()},
         false},
        {"comments, as many files", 2, 2, true, true, {}, true},
        {"fewer files, declined", 3, 2, false, false, {WindowReplaceAllSpreads::fewerQuestion}, false},
        {"more files, declined", 2, 3, false, false, {WindowReplaceAllSpreads::moreQuestion}, false},
        {"an empty album", 0, 1, false, false, {WindowReplaceAllSpreads::moreQuestion}, false},
        {"as many files, no comments", 2, 2, false, false, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh album, and comments go on its first spread when the case calls
        // for them.
        const AlbumPtr shown = showAnotherAlbum(c.spreads);
        if (c.comments)
            shown->spreads[0]->comments = {std::make_shared<comment>()};
        QPointer<WindowReplaceAllSpreads> dialog = openWith(files(c.files));
        ASSERT_TRUE(dialog);
        // Messages from opening the dialog are dropped so that only what the Replace click shows
        // is compared.
        messages.clear();
        // answer is the reply to any question asked during the click.
        answer = c.answer;
        click(dialog->QzButtonEditAlbum);
        EXPECT_EQ(messages, c.shown);
        // A run counts as started once any replacement or addition was sent; the cases that run
        // have equal counts, so they send replacements.
        const bool sent =
            !requests(Endpoints::updateSpreadImage).empty() || !requests(Endpoints::addSpread).empty();
        EXPECT_EQ(sent, c.runs);
        EXPECT_EQ(closed(dialog), c.runs);
        // A run that started ends in a reload of the album, which is waited for so that it does
        // not spill into the next case.
        if (c.runs) {
            ASSERT_TRUE(waitForLoad());
        }
        // Dialogs that stayed open are closed so that the next case opens a fresh one.
        if (dialog)
            dialog->close();
    }
}

TEST_F(ReplaceRun, SpreadsOfDifferentSizesAreRefused) {
    showAlbum(4, 2048, 1024);
    QStringList paths = files(4);
    // One file is 2000x1001 among three at 2000x1000.
    paths[2] = writeJpeg(QStringLiteral("odd.jpg"), 2000, 1001);
    QPointer<WindowReplaceAllSpreads> dialog = openWith(paths);
    ASSERT_TRUE(dialog);
    click(dialog->QzButtonEditAlbum);
    // The dialog stays open and the service got no request of any kind, so the sizes are checked
    // before anything is sent.
    EXPECT_EQ(messages, QStringList{WindowReplaceAllSpreads::sizesDifferMessage});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(ReplaceRun, ProgressFollowsTheReplacementsAndThenTheAdditions) {
    const AlbumPtr shown = showAlbum(2, 2048, 1024);
    QPointer<WindowReplaceAllSpreads> dialog = openWith(files(4));
    ASSERT_TRUE(dialog);
    // Each upload is held until the progress it was sent under is read.
    service.setFault(Endpoints::updateSpreadImage, {LocalService::FaultKind::Hold});
    service.setFault(Endpoints::addSpread, {LocalService::FaultKind::Hold});
    QStringList texts;
    QList<int> values;
    QTimer reader;
    // The timer fires about every millisecond but acts only while exactly one request is held and
    // the dialog still exists, so each upload is read once, then let through.
    QObject::connect(&reader, &QTimer::timeout, [&] {
        if (service.held() != 1 || !dialog)
            return;
        texts << dialog->LabelProgress->text();
        values << dialog->QzProgressBar1->value();
        EXPECT_TRUE(dialog->QzProgressBar1->isVisible());
        service.release();
    });
    reader.start(1);
    answer = true;
    // The assertions after click expect the whole run to be over by the time click returns.
    click(dialog->QzButtonEditAlbum);
    reader.stop();
    service.clearFaults();
    // Replacements show how many were done before the held one (0, then 1); additions show 3 and 4
    // of 4.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Replacing spreads... 0 of 4"),
                                  QStringLiteral("Replacing spreads... 1 of 4"),
                                  QStringLiteral("Adding new spreads... 3 of 4"),
                                  QStringLiteral("Adding new spreads... 4 of 4")}));
    // The bar is the shown count as a percentage of 4: 0/4 = 0, 1/4 = 25, 3/4 = 75, 4/4 = 100.
    EXPECT_EQ(values, (QList<int>{0, 25, 75, 100}));
    EXPECT_TRUE(closed(dialog));
    ASSERT_TRUE(waitForLoad());
    // The additions go up with their place as their order and no renumbering request.
    const auto adds = requests(Endpoints::addSpread);
    ASSERT_EQ(adds.size(), 2u);
    // The two additions follow the two replaced spreads, so they take orders 3 and 4, and no
    // renumbering is needed.
    EXPECT_EQ(adds[0].field("displayorder"), "3");
    EXPECT_EQ(adds[1].field("displayorder"), "4");
    EXPECT_TRUE(requests(Endpoints::reindexAlbum).empty());
    EXPECT_TRUE(requests(Endpoints::deleteSpread).empty());
    EXPECT_EQ(serviceOrders(shown->albumid), oneTo(4));
    // After the reload, the strip shows the service's spreads in the service's order.
    EXPECT_EQ(stripIds(), serviceIds(shown->albumid));
}

TEST_F(ReplaceRun, AsManyFilesAsSpreadsReplaceEveryPictureAndNothingElse) {
    const AlbumPtr shown = showAlbum(3, 2048, 1024);
    const QList<qint64> ids = serviceIds(shown->albumid);
    QPointer<WindowReplaceAllSpreads> dialog = openWith(files(3));
    ASSERT_TRUE(dialog);
    click(dialog->QzButtonEditAlbum);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
    const auto replaced = requests(Endpoints::updateSpreadImage);
    ASSERT_EQ(replaced.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // Each replacement names the spread it overwrites, in album order, with the display order
        // it already had.
        EXPECT_EQ(replaced[i].field("spreadnumber"), std::to_string(ids[i]));
        EXPECT_EQ(replaced[i].field("displayorder"), std::to_string(i + 1));
        // The width sent is the album's 2048, not the file's 2000.
        EXPECT_EQ(replaced[i].field("width"), "2048");
        EXPECT_FALSE(untouched(ids[i]));
    }
    EXPECT_TRUE(requests(Endpoints::deleteSpread).empty());
    EXPECT_TRUE(requests(Endpoints::addSpread).empty());
    ASSERT_TRUE(waitForLoad());
    // Replacing in place keeps every spread id, on the service and in the strip.
    EXPECT_EQ(serviceIds(shown->albumid), ids);
    EXPECT_EQ(stripIds(), ids);
}

TEST_F(ReplaceRun, SurplusSpreadsAreDeletedAndExactlyTheKeptOnesRenumbered) {
    const AlbumPtr shown = showAlbum(5, 2048, 1024);
    const QList<qint64> ids = serviceIds(shown->albumid);
    QPointer<WindowReplaceAllSpreads> dialog = openWith(files(2));
    ASSERT_TRUE(dialog);
    answer = true;
    click(dialog->QzButtonEditAlbum);
    const auto deletions = requests(Endpoints::deleteSpread);
    ASSERT_EQ(deletions.size(), 1u);
    // The deletion request lists the two spreads to keep, not the three to delete, as one
    // comma-joined field.
    EXPECT_EQ(deletions[0].field("spreadnumber"), std::to_string(ids[0]) + "," + std::to_string(ids[1]));
    const auto renumbers = requests(Endpoints::reindexAlbum);
    ASSERT_EQ(renumbers.size(), 1u);
    // The renumbering names the same two kept spreads and gives them orders 1 and 2.
    EXPECT_EQ(renumbers[0].field("spreadnumbers"), std::to_string(ids[0]) + "," + std::to_string(ids[1]));
    EXPECT_EQ(renumbers[0].field("displayorders"), "1,2");
    EXPECT_FALSE(messages.contains(unableToReorder)) << messages.join(" | ").toStdString();
    EXPECT_TRUE(requests(Endpoints::addSpread).empty());
    ASSERT_TRUE(waitForLoad());
    EXPECT_EQ(serviceIds(shown->albumid), ids.mid(0, 2));
    EXPECT_EQ(serviceOrders(shown->albumid), oneTo(2));
    EXPECT_EQ(stripIds(), ids.mid(0, 2));
}

// The keep list of the surplus deletion is made from Velbo's list, read just before it: a spread
// added elsewhere since the album was shown stays, and the album is numbered in Velbo's order.
TEST_F(ReplaceRun, ASpreadAddedElsewhereSinceTheAlbumWasShownIsKept) {
    const AlbumPtr shown = showAlbum(4, 2048, 1024);
    const QList<qint64> ids = serviceIds(shown->albumid);
    QPointer<WindowReplaceAllSpreads> dialog = openWith(files(2));
    ASSERT_TRUE(dialog);
    // The extra spread is added on the service after the album was shown, so the dialog's own
    // records do not hold it.
    const qint64 added = addedElsewhere(shown->albumid, 1, 2048, 1024);
    answer = true;
    click(dialog->QzButtonEditAlbum);

    const auto deletions = requests(Endpoints::deleteSpread);
    ASSERT_EQ(deletions.size(), 1u);
    const auto renumbers = requests(Endpoints::reindexAlbum);
    ASSERT_EQ(renumbers.size(), 1u);
    // The renumbering and the deletion's keep list are expected to be the same string: the kept
    // spreads in the service's order.
    EXPECT_EQ(renumbers[0].field("spreadnumbers"), deletions[0].field("spreadnumber"))
        << "exactly the spreads kept, in Velbo's order";
    const QList<qint64> held = serviceIds(shown->albumid);
    // Compared as a set because the test does not fix where the added spread falls in the
    // service's order; that order is checked against the renumbering below.
    EXPECT_EQ(QSet<qint64>(held.begin(), held.end()), (QSet<qint64>{ids[0], ids[1], added}));
    EXPECT_EQ(serviceOrders(shown->albumid), oneTo(3));
    QStringList heldText;
    for (qint64 id : held)
        heldText << QString::number(id);
    EXPECT_EQ(renumbers[0].field("spreadnumbers"), heldText.join(',').toStdString());
    // The closing message reports that a spread added elsewhere was kept.
    EXPECT_EQ(messages.last(), DeletionMessages::keptAddedElsewhere) << "the run's one closing message";
    ASSERT_TRUE(waitForLoad());
    EXPECT_EQ(stripIds(), held);
}

TEST_F(ReplaceRun, AListThatCannotBeReadBeforeTheDeletionDeletesNothing) {
    // Every expected message is lead + reason + rest, so each case supplies only the reason.
    const QString lead = QStringLiteral("Nothing was sent to delete the spreads after the replaced ones: ");
    const QString rest = QStringLiteral(". 2 of 2 spreads were replaced; nothing was deleted or added. The "
                                        "album now shows what Velbo holds.");
    struct Case {
        const char* name;
        LocalService::Fault fault;
        QString why;
    };
    const Case cases[] = {
        {"an error page",
         {.kind = LocalService::FaultKind::ServerError, .count = 1},
         QStringLiteral(
             "the spreads of \"Proofs\" could not be read from Velbo (Velbo answered with an error "
             "page: 500 Internal Server Error)")},
        {"a record of four fields",
         {.kind = LocalService::FaultKind::Answer,
          .count = 1,
          .text = "1<<divider>>0<<divider>>1<<divider>>2048<<divider>>1024<<endder>>"
                  "2<<divider>>0<<divider>>2<<divider>>2048<<endder>>"},
         QStringLiteral("Velbo's list of this album holds a spread that Velbo Desktop cannot read")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AlbumPtr shown = showAnotherAlbum(3);
        const QList<qint64> ids = serviceIds(shown->albumid);
        QPointer<WindowReplaceAllSpreads> dialog = openWith(files(2));
        ASSERT_TRUE(dialog);
        // The fault is set after the dialog opens, and count 1 limits it to one answer from the
        // spreads list.
        service.setFault(Endpoints::spreads, c.fault);
        messages.clear();
        answer = true;
        click(dialog->QzButtonEditAlbum);
        service.clearFaults();
        // The question is answered, then one message: two replacements went out, and no deletion
        // or renumbering followed.
        EXPECT_EQ(messages, (QStringList{WindowReplaceAllSpreads::fewerQuestion, lead + c.why + rest}));
        EXPECT_EQ(requests(Endpoints::updateSpreadImage).size(), 2u);
        EXPECT_TRUE(requests(Endpoints::deleteSpread).empty());
        EXPECT_TRUE(requests(Endpoints::reindexAlbum).empty());
        EXPECT_TRUE(closed(dialog));
        ASSERT_TRUE(waitForLoad());
        // With nothing deleted, the three spreads remain on the service and in the strip.
        EXPECT_EQ(serviceIds(shown->albumid), ids);
        EXPECT_EQ(stripIds(), ids);
        // Recorded requests are cleared so the next case counts only its own.
        service.clearRequests();
    }
}

TEST_F(ReplaceRun, SurplusSpreadsAlreadyGoneFromVelboAreNotDeletedAgain) {
    struct Case {
        const char* name;
        int goneElsewhere; ///< of the two surplus spreads, deleted from elsewhere
    };
    const Case cases[] = {{"both gone", 2}, {"one gone", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AlbumPtr shown = showAnotherAlbum(4);
        const QList<qint64> ids = serviceIds(shown->albumid);
        QPointer<WindowReplaceAllSpreads> dialog = openWith(files(2));
        ASSERT_TRUE(dialog);
        // The case's ids are passed to deletedElsewhere: the first two for "both gone", the first
        // three for "one gone".
        deletedElsewhere(shown->albumid, ids.mid(0, 4 - c.goneElsewhere));
        messages.clear();
        answer = true;
        click(dialog->QzButtonEditAlbum);
        // Only the question is shown: no error and no kept-elsewhere message.
        EXPECT_EQ(messages, QStringList{WindowReplaceAllSpreads::fewerQuestion}) << "the run went through";
        // A deletion is sent only while a surplus spread is still on the service: none when both
        // are gone, one when one remains.
        EXPECT_EQ(requests(Endpoints::deleteSpread).size(), c.goneElsewhere == 2 ? 0u : 1u);
        // Either way the service ends with exactly the two replaced spreads.
        EXPECT_EQ(serviceIds(shown->albumid), ids.mid(0, 2));
        ASSERT_TRUE(waitForLoad());
        EXPECT_EQ(stripIds(), ids.mid(0, 2));
        service.clearRequests();
    }
}

TEST_F(ReplaceRun, AnEmptyAlbumGetsEveryFileAddedInListOrder) {
    const AlbumPtr shown = showAlbum(0);
    QPointer<WindowReplaceAllSpreads> dialog = openWith(files(3));
    ASSERT_TRUE(dialog);
    answer = true;
    click(dialog->QzButtonEditAlbum);
    const auto adds = requests(Endpoints::addSpread);
    ASSERT_EQ(adds.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(adds[i].field("displayorder"), std::to_string(i + 1));
    EXPECT_TRUE(requests(Endpoints::updateSpreadImage).empty());
    ASSERT_TRUE(waitForLoad());
    EXPECT_EQ(serviceIds(shown->albumid).size(), 3);
    EXPECT_EQ(stripIds(), serviceIds(shown->albumid));
}

TEST_F(ReplaceRun, SinglePagesAtEitherEndArePaddedOntoAWhiteSpread) {
    struct Case {
        const char* name;
        int spreads;
    };
    // Fewer files than spreads: the last page replaces a spread; more: it is added.
    const Case cases[] = {{"the last page replaces", 5}, {"the last page is added", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AlbumPtr shown = showAnotherAlbum(c.spreads);
        QStringList paths = files(4, 2000, 1000, QStringLiteral("full"));
        // The first and last pages are square, 1000x1000, half the width of the 2000x1000 middle
        // files.
        paths.first() = writeJpeg(QStringLiteral("first page.jpg"), 1000, 1000);
        paths.last() = writeJpeg(QStringLiteral("last page.jpg"), 1000, 1000);
        QPointer<WindowReplaceAllSpreads> dialog = openWith(paths);
        ASSERT_TRUE(dialog);
        answer = true;
        click(dialog->QzButtonEditAlbum);
        ASSERT_TRUE(waitForLoad());
        const QList<qint64> ids = serviceIds(shown->albumid);
        ASSERT_EQ(ids.size(), 4);
        const QImage first = stored(ids.first());
        const QImage last = stored(ids.last());
        // Both padded spreads are stored at the album's 2048x1024.
        ASSERT_EQ(first.size(), QSize(2048, 1024));
        ASSERT_EQ(last.size(), QSize(2048, 1024));
        // The first page on the right half, the last on the left, white beside each.
        EXPECT_TRUE(jpegfixtures::near(first.pixel(500, 500), 0xFFFFFFFF));
        // 1024 + 20 lies 20 pixels into the right half, where the first page's red top-left corner
        // is expected.
        EXPECT_TRUE(jpegfixtures::near(first.pixel(1024 + 20, 20), jpegfixtures::topLeft));
        EXPECT_TRUE(jpegfixtures::near(last.pixel(20, 20), jpegfixtures::topLeft));
        // 1524 = 1024 + 500 lies in the middle of the right half, which is expected white beside
        // the last page.
        EXPECT_TRUE(jpegfixtures::near(last.pixel(1524, 500), 0xFFFFFFFF));
        // A middle spread is also stored at 2048x1024, scaled from its 2000x1000 file.
        EXPECT_EQ(stored(ids[1]).size(), QSize(2048, 1024));
    }
}

TEST_F(ReplaceRun, ANewFileThatChangedSinceItWasListedStopsTheRunBeforeAnythingIsSent) {
    struct Case {
        const char* name;
        std::function<void(const QString& path)> change;
    };
    const Case cases[] = {
        {"removed", [](const QString& path) { QFile::remove(path); }},
        {"another size",
         [this](const QString& path) {
             // The file keeps its name but becomes 2000x999, so its listed size no longer holds.
             writeBytes(QFileInfo(path).fileName(),
                        jpegfixtures::jpeg(jpegfixtures::cornerPicture(2000, 999)));
         }},
        {"no longer a picture",
         [this](const QString& path) { writeBytes(QFileInfo(path).fileName(), "gone"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        showAnotherAlbum(2);
        const QStringList paths = files(2);
        QPointer<WindowReplaceAllSpreads> dialog = openWith(paths);
        ASSERT_TRUE(dialog);
        // The second file changes after it was listed but before Replace is clicked.
        c.change(paths[1]);
        messages.clear();
        click(dialog->QzButtonEditAlbum);
        // One message, naming the changed file f1.jpg; no request of any kind is sent, and the
        // dialog stays open.
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(QStringLiteral("f1.jpg"))) << messages[0].toStdString();
        EXPECT_TRUE(service.requests().empty());
        EXPECT_TRUE(dialog->isVisible());
        dialog->close();
    }
}

TEST_F(ReplaceRun, TheFirstFailedReplacementStopsTheRunAndSaysHowFarItGot) {
    struct Case {
        const char* name;
        /// Done while the first upload waits.
        std::function<void(const QStringList& paths)> fail;
        int failedSpread;
        QString message;
    };
    const Case cases[] = {
        {"the service refuses the second upload",
         [this](const QStringList&) {
             service.setFault(Endpoints::updateSpreadImage, {LocalService::FaultKind::ServerError});
         },
         2,
         QStringLiteral(
             "Spread 2 could not be replaced, so the replacement stopped there. 2 of 3 replacements "
             "were sent and 1 of them confirmed; nothing was deleted or added. The album now "
             "shows what Velbo holds.")},
        // Each file is read just before the upload ahead of its own; the third is read after the first.
        // Its replacement is never sent.
        {"the third file no longer decodes",
         [this](const QStringList& paths) { writeBytes(QFileInfo(paths[2]).fileName(), "gone"); }, 3,
         QStringLiteral("Spread 3 could not be replaced, so the replacement stopped there. 2 of 3 spreads "
                        "were replaced; nothing was deleted or added. The album now shows what Velbo "
                        "holds.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // More spreads than files, so a run that went on would delete, and more files would add.
        const AlbumPtr shown = showAnotherAlbum(4);
        const QList<qint64> ids = serviceIds(shown->albumid);
        const QStringList paths = files(3);
        QPointer<WindowReplaceAllSpreads> dialog = openWith(paths);
        ASSERT_TRUE(dialog);
        // The first replacement upload is held so that the failure can be put in place while it
        // waits.
        service.setFault(Endpoints::updateSpreadImage, {LocalService::FaultKind::Hold});
        testsupport::whenReady(
            dialog, [&] { return service.held(Endpoints::updateSpreadImage) == 1; },
            [&] {
                // The hold is cleared before the failure is set, so later uploads are not held
                // too.
                service.clearFaults();
                c.fail(paths);
                service.release();
            });
        messages.clear();
        answer = true;
        click(dialog->QzButtonEditAlbum);
        service.clearFaults();
        // For the refused second upload replaced = 1: only spread 1 has a new picture, and spreads
        // 2 to 4 stay untouched, as the loop below checks.
        const int replaced = c.failedSpread - 1;
        EXPECT_EQ(messages, (QStringList{WindowReplaceAllSpreads::fewerQuestion, c.message}));
        // At most failedSpread replacement requests are expected, since the failed one may never
        // be sent.
        EXPECT_LE(requests(Endpoints::updateSpreadImage).size(), size_t(c.failedSpread));
        EXPECT_TRUE(requests(Endpoints::deleteSpread).empty());
        EXPECT_TRUE(requests(Endpoints::addSpread).empty());
        EXPECT_TRUE(closed(dialog));
        ASSERT_TRUE(waitForLoad());
        // No deletion or addition runs, so all four spread ids remain.
        EXPECT_EQ(serviceIds(shown->albumid), ids);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(untouched(ids[i]), i >= replaced) << "spread " << i + 1;
        EXPECT_EQ(stripIds(), ids);
    }
}

TEST_F(ReplaceRun, AFailedDeletionRenumberingOrAdditionStopsTheRunAndSaysWhatWasSentAndConfirmed) {
    struct Case {
        const char* name;
        int spreads;
        int files;
        const char* path;
        LocalService::FaultKind fault;
        QString message;
        int stored; ///< the spreads the service holds afterwards
    };
    // stored: a deletion that got no answer leaves 3 spreads; a refused or unanswered renumbering
    // comes after the deletion, so 2 remain; a failed addition leaves the single replaced spread.
    const Case cases[] = {
        {"the deletion gets no answer", 3, 2, Endpoints::deleteSpread, LocalService::FaultKind::Silence,
         QStringLiteral(
             "The spreads after the replaced ones could not be deleted for certain: We didn't hear "
             "back in time, Please check your Connection. 2 of 2 spreads were replaced; the "
             "deletion of the 1 spreads after them was sent but not confirmed. The album now "
             "shows what Velbo holds."),
         3},
        {"the renumbering is refused", 3, 2, Endpoints::reindexAlbum, LocalService::FaultKind::ServerError,
         QStringLiteral("We were unable to reorder the spreads after the deletion. 2 of 2 spreads were "
                        "replaced; the 1 spreads after them were deleted; the new order was sent but not "
                        "confirmed. The album now shows what Velbo holds."),
         2},
        {"the renumbering is carried out but its answer is lost", 3, 2, Endpoints::reindexAlbum,
         LocalService::FaultKind::ActThenSilence,
         QStringLiteral("We didn't hear back in time, Please check your Connection. 2 of 2 spreads were "
                        "replaced; the 1 spreads after them were deleted; the new order was sent but not "
                        "confirmed. The album now shows what Velbo holds."),
         2},
        {"an addition fails", 1, 3, Endpoints::addSpread, LocalService::FaultKind::ServerError,
         QStringLiteral("Spread 2 could not be added, so the replacement stopped there. 1 of 1 spreads were "
                        "replaced; 1 of 2 new spreads were sent and 0 of them confirmed. The album now shows "
                        "what Velbo holds."),
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AlbumPtr shown = showAnotherAlbum(c.spreads);
        QPointer<WindowReplaceAllSpreads> dialog = openWith(files(c.files));
        ASSERT_TRUE(dialog);
        service.setFault(c.path, {c.fault});
        // Only the silent request waits out its time-out, once for the reply and once more for an empty one.
        const bool silent =
            c.fault == LocalService::FaultKind::Silence || c.fault == LocalService::FaultKind::ActThenSilence;
        // Silent faults get a time-out of 1; the others keep 0.
        Endpoints::setTestTimeout(c.path, silent ? 1 : 0);
        messages.clear();
        answer = true;
        click(dialog->QzButtonEditAlbum);
        // Test time-outs and faults are cleared after the run so they do not reach the next case.
        Endpoints::clearTestTimeouts();
        service.clearFaults();
        ASSERT_FALSE(messages.isEmpty());
        EXPECT_EQ(messages.last(), c.message);
        // Each failing endpoint gets exactly one request, so a failed step is not sent again.
        EXPECT_EQ(requests(c.path).size(), 1u);
        // The renumbering request is sent only in the two renumbering cases; after a failed
        // deletion or addition, nothing is renumbered.
        EXPECT_EQ(requests(Endpoints::reindexAlbum).size(),
                  std::string(c.path) == Endpoints::reindexAlbum ? 1u : 0u);
        EXPECT_TRUE(closed(dialog));
        ASSERT_TRUE(waitForLoad());
        EXPECT_EQ(serviceIds(shown->albumid).size(), c.stored);
        EXPECT_EQ(stripIds(), serviceIds(shown->albumid));
    }
}

TEST_F(ReplaceRun, AnotherAlbumOpenedDuringTheRunStopsItAndTheMessageCountsWhatWasDone) {
    struct Case {
        const char* name;
        int spreads;
        int files;
        const char* held; ///< the album changes while the first request to this script waits
        QString done;     ///< what the message says was done
        int stored;       ///< the spreads the service holds afterwards
        size_t replacements;
        size_t deletions;
        size_t additions;
        size_t listReads = 0; ///< the list read before the deletion; nothing reloads an album not on show
        bool addedElsewhere = false; ///< a spread is added from a second computer before the run
    };
    const QString stopped = QStringLiteral(
        "Another album was opened while the spreads were being replaced, so the replacement stopped. ");
    // Each case holds a different step. The held request is still let through after the switch, so
    // its effect counts, and the run stops before the next step: no renumbering is ever sent.
    const Case cases[] = {
        {"during a replacement", 4, 3, Endpoints::updateSpreadImage,
         QStringLiteral("1 of 3 spreads were replaced; nothing was deleted or added."), 4, 1, 0, 0},
        {"while the list is read before the deletion", 3, 2, Endpoints::spreads,
         QStringLiteral("2 of 2 spreads were replaced; nothing was deleted or added."), 3, 2, 0, 0, 1},
        {"during the deletion", 3, 2, Endpoints::deleteSpread,
         QStringLiteral("2 of 2 spreads were replaced; the 1 spreads after them were deleted; the new order "
                        "was not sent."),
         2, 2, 1, 0, 1},
        // The album is no longer on show, so the message cannot say that it shows what Velbo holds.
        {"during a deletion that keeps a spread added elsewhere", 3, 2, Endpoints::deleteSpread,
         QStringLiteral("2 of 2 spreads were replaced; the 1 spreads after them were deleted; the new order "
                        "was not sent. ") +
             DeletionMessages::keptAddedElsewhereOffShow,
         3, 2, 1, 0, 1, true},
        {"during the additions", 1, 3, Endpoints::addSpread,
         QStringLiteral("1 of 1 spreads were replaced; 1 of 2 new spreads were added."), 2, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AlbumPtr shown = showAnotherAlbum(c.spreads);
        QPointer<WindowReplaceAllSpreads> dialog = openWith(files(c.files));
        ASSERT_TRUE(dialog);
        if (c.addedElsewhere)
            addedElsewhere(shown->albumid, 1, 2048, 1024);
        // The other album needs only an id that differs from the shown one; making it current
        // while a request is held stands for opening another album.
        auto other = std::make_shared<album>();
        other->albumid = shown->albumid + 1000;
        service.setFault(c.held, {LocalService::FaultKind::Hold});
        testsupport::whenReady(
            dialog, [&] { return service.held(c.held) == 1; },
            [&] {
                window->currentAlbum = other;
                service.clearFaults();
                service.release();
            });
        messages.clear();
        answer = true;
        click(dialog->QzButtonEditAlbum);
        // The faults are cleared again after the run, since one set by this case may still be in
        // place.
        service.clearFaults();
        EXPECT_EQ(requests(Endpoints::updateSpreadImage).size(), c.replacements);
        EXPECT_EQ(requests(Endpoints::deleteSpread).size(), c.deletions);
        EXPECT_EQ(requests(Endpoints::addSpread).size(), c.additions);
        EXPECT_TRUE(requests(Endpoints::reindexAlbum).empty());
        // The list is read only once the run has got as far as the deletion.
        EXPECT_EQ(requests(Endpoints::spreads).size(), c.listReads);
        EXPECT_EQ(serviceIds(shown->albumid).size(), c.stored);
        ASSERT_FALSE(messages.isEmpty());
        // No waitForLoad here: the album is no longer on show, so nothing reloads it.
        EXPECT_EQ(messages.last(), stopped + c.done);
        EXPECT_TRUE(closed(dialog));
        service.clearRequests();
    }
}

TEST_F(ReplaceRun, ARunDoesNotStartOnAnAlbumThatChangedSinceTheDialogOpened) {
    const AlbumPtr shown = showAlbum(2, 2048, 1024);
    QPointer<WindowReplaceAllSpreads> dialog = openWith(files(2));
    ASSERT_TRUE(dialog);
    // The album was read afresh: new records, which the left list does not show.
    shown->spreads = {std::make_shared<spread>(*shown->spreads[0]),
                      std::make_shared<spread>(*shown->spreads[1])};
    click(dialog->QzButtonEditAlbum);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("The album on the main window has changed")));
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(ReplaceRun, WhileARunWaitsNothingStartsAnotherOrClosesTheDialogAndTheRunIsBusy) {
    const AlbumPtr shown = showAlbum(2, 2048, 1024);
    QPointer<WindowReplaceAllSpreads> dialog = openWith(files(2));
    ASSERT_TRUE(dialog);
    // The first replacement upload is held, so the checks below run while the run is waiting.
    service.setFault(Endpoints::updateSpreadImage, {LocalService::FaultKind::Hold});
    bool checked = false;
    testsupport::whenReady(
        dialog, [&] { return service.held(Endpoints::updateSpreadImage) == 1; },
        [&] {
            // While the run waits, it is expected to be busy, with Replace, Cancel and the
            // new-files list disabled.
            EXPECT_TRUE(DialogRun::busy());
            EXPECT_TRUE(dialog->runUnderWay());
            EXPECT_FALSE(dialog->QzButtonEditAlbum->isEnabled());
            EXPECT_FALSE(dialog->QzButtonCancel->isEnabled());
            EXPECT_FALSE(dialog->Listbox1->isEnabled());
            // Calling the handlers directly gets past the disabled buttons; they must do nothing,
            // as the two replacement requests counted after the run show.
            dialog->QzButtonEditAlbum_action();
            dialog->QzButtonCancel_action();
            // close() is expected to return false and reject() to leave the dialog visible while
            // the run waits.
            EXPECT_FALSE(dialog->close());
            dialog->reject();
            EXPECT_TRUE(dialog->isVisible());
            // Files dropped now would not be part of this run.
            drop(dialog->Listbox1->viewport(), {writeJpeg(QStringLiteral("late.jpg"), 2000, 1000)});
            EXPECT_EQ(dialog->Listbox1->ListCount(), 2);
            checked = true;
            // Faults are cleared before the release, so the second upload is not held.
            service.clearFaults();
            service.release();
        });
    click(dialog->QzButtonEditAlbum);
    ASSERT_TRUE(checked);
    // Once the run ends it is no longer busy; it sent its two replacements and the dialog closed.
    EXPECT_FALSE(DialogRun::busy());
    EXPECT_EQ(requests(Endpoints::updateSpreadImage).size(), 2u);
    EXPECT_TRUE(closed(dialog));
    ASSERT_TRUE(waitForLoad());
    EXPECT_EQ(stripIds(), serviceIds(shown->albumid));
}

TEST_F(ReplaceRun, CancelClosesTheDialogAndSendsNothing) {
    showAlbum(2, 2048, 1024);
    QPointer<WindowReplaceAllSpreads> dialog = openWith(files(1));
    ASSERT_TRUE(dialog);
    // One file for two spreads asks the fewer-files question; declining it sends nothing, and
    // Cancel then closes the dialog.
    answer = false;
    click(dialog->QzButtonEditAlbum);
    click(dialog->QzButtonCancel);
    EXPECT_TRUE(closed(dialog));
    EXPECT_TRUE(service.requests().empty());
}
} // namespace
