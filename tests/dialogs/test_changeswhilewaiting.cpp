// While one change of an album's spreads waits for Velbo, no other starts: Replace Spreads and Add
// Spread neither open nor run, and a deletion asked about meanwhile stops at the beep.
#include <optional>

#include "dialogfixture.h"
#include "dialogrun.h"
#include "endpoints.h"
#include "qzbutton.h"
#include "replacelistbox.h"
#include "windowreplaceallspreads.h"

namespace {
class ChangesWhileWaiting : public DialogTest {
protected:
    template <class Dialog> QList<Dialog*> openDialogs() const {
        QList<Dialog*> open;
        for (Dialog* dialog : window->findChildren<Dialog*>()) {
            if (dialog->isVisible())
                open << dialog;
        }
        return open;
    }
    QList<WindowReplaceAllSpreads*> openReplaceDialogs() const {
        return openDialogs<WindowReplaceAllSpreads>();
    }
    QList<WindowAddSpread*> openAddDialogs() const { return openDialogs<WindowAddSpread>(); }

    QStringList newFiles(int count) {
        QStringList paths;
        for (int i = 0; i < count; ++i)
            paths << writeJpeg(QStringLiteral("new%1.jpg").arg(i), 2000, 1000);
        return paths;
    }
};

// Every step of a spread delete, from its list read to the read-back of an unknown outcome.
TEST_F(ChangesWhileWaiting, NoOtherChangeOfTheSpreadsStartsWhileADeleteWaits) {
    using Kind = LocalService::FaultKind;
    struct Case {
        const char* name;
        const char* held;    ///< the delete waits here while the commands are tried
        int heldAfter;       ///< requests to that path that pass before the one held
        const char* unknown; ///< a request whose outcome is made unknown, or null
    };
    const Case cases[] = {
        {"its list read", Endpoints::spreads, 0, nullptr},
        {"its delete", Endpoints::deleteSpread, 0, nullptr},
        {"its renumbering", Endpoints::reindexAlbum, 0, nullptr},
        {"the read-back of an unknown outcome", Endpoints::spreads, 1, Endpoints::deleteSpread},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->ImageBrowser1->cells.clear();
        const AlbumPtr shown = showAlbum(3, 2048, 1024);
        const QList<qint64> ids = albumIds();
        // Opened before the delete, as a window that was left open: their buttons are pressed
        // while it waits.
        QPointer<WindowReplaceAllSpreads> replaceOpen(DialogOpeners::openReplaceAllSpreads(*window));
        ASSERT_TRUE(replaceOpen);
        replaceOpen->addFilesToListBox(newFiles(3));
        selectCell(0);
        QPointer<WindowAddSpread> addOpen(DialogOpeners::openAddSpread(*window));
        ASSERT_TRUE(addOpen);
        choose({writeJpeg(QStringLiteral("added.jpg"), 1024, 512)});
        click(addOpen->CanvasDrop1);

        if (c.unknown)
            service.setFault(c.unknown, {Kind::ActThenError, 0, 1});
        service.setFault(c.held, {.kind = Kind::Hold, .count = 1, .after = c.heldAfter});
        bool tried = false;
        testsupport::whenReady(
            window, [&] { return service.held(c.held) == 1; },
            [&] {
                beeps = 0;
                click(window->QzButtonreplaceall);
                click(window->QzButtonAddSpread);
                EXPECT_EQ(openReplaceDialogs(), QList<WindowReplaceAllSpreads*>{replaceOpen.data()})
                    << "Replace Spreads opened";
                EXPECT_EQ(openAddDialogs(), QList<WindowAddSpread*>{addOpen.data()}) << "Add Spread opened";
                click(replaceOpen->QzButtonEditAlbum);
                click(addOpen->QzButtonEditAlbum);
                EXPECT_EQ(beeps, 4);
                tried = true;
                service.release();
            });
        selectCell(1);
        messages.clear();
        window->deleteSpread();
        ASSERT_TRUE(tried);
        ASSERT_TRUE(waitForLoad());
        service.clearFaults();

        EXPECT_TRUE(service.requestsTo(Endpoints::updateSpreadImage).empty()) << "Replace Spreads sent";
        EXPECT_TRUE(service.requestsTo(Endpoints::addSpread).empty()) << "Add Spread sent";
        const QList<qint64> kept = {ids[0], ids[2]};
        EXPECT_EQ(serviceIds(shown->albumid), kept);
        EXPECT_EQ(serviceOrders(shown->albumid), oneTo(2));
        EXPECT_EQ(stripIds(), kept);

        // The dialogs left open list what the album held before: they still send nothing.
        messages.clear();
        click(replaceOpen->QzButtonEditAlbum);
        click(addOpen->QzButtonEditAlbum);
        ASSERT_EQ(messages.size(), 2);
        EXPECT_TRUE(messages[0].startsWith(QStringLiteral("The album on the main window has changed")));
        EXPECT_EQ(messages[1], WindowAddSpread::albumChangedMessage);
        EXPECT_TRUE(service.requestsTo(Endpoints::updateSpreadImage).empty());
        EXPECT_TRUE(service.requestsTo(Endpoints::addSpread).empty());
        replaceOpen->close();
        addOpen->close();

        // Once the delete has ended, Replace Spreads opens on what Velbo now holds.
        beeps = 0;
        click(window->QzButtonreplaceall);
        const QList<WindowReplaceAllSpreads*> reopened = openReplaceDialogs();
        ASSERT_EQ(reopened.size(), 1);
        EXPECT_EQ(beeps, 0);
        EXPECT_EQ(reopened[0]->Listboxexisting->ListCount(), 2);
        reopened[0]->close();
        service.clearRequests();
    }
}

TEST_F(ChangesWhileWaiting, ADeleteStopsWhenAnotherChangeStartedWhileItsQuestionWaited) {
    const AlbumPtr shown = showAlbum(3, 2048, 1024);
    const QList<qint64> ids = albumIds();
    selectCell(1);
    std::optional<DialogRun::Scope> otherRun;
    MsgBoxVelboWindow::setResponder([&](const QString& message, bool, bool) {
        messages << message;
        otherRun.emplace();
        return true;
    });
    window->deleteSpread();
    otherRun.reset();
    EXPECT_EQ(messages.size(), 1) << "only the question";
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(service.requests().empty());
    EXPECT_EQ(serviceIds(shown->albumid), ids);
    EXPECT_EQ(stripIds(), ids);
}
} // namespace
