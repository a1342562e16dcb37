// The spread dialogs and the strip on an album whose spread list did not come: the main window's
// buttons and a drop say why and change nothing, and a dialog already open sends nothing; while the
// list is still coming in, the buttons keep their beep.
#include <QApplication>

#include "dialogfixture.h"
#include "endpoints.h"
#include "imagebrowser.h"
#include "qzbutton.h"
#include "replacelistbox.h"
#include "windowreplaceallspreads.h"

namespace {
const QString loadFailedPrefix = QStringLiteral("Error loading the spreads of Failing: ");

class FailedSpreadList : public DialogTest {
protected:
    void TearDown() override {
        Endpoints::clearTestTimeouts();
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<WindowAddSpread*>(widget) || qobject_cast<WindowReplaceAllSpreads*>(widget))
                delete widget;
        DialogTest::TearDown();
    }

    /// The album of count spreads, listed and on show with the album page, its spreads loaded.
    AlbumPtr showLoadedAlbum(int count = 3) {
        albumId = service.addSampleAlbum(LocalService::sampleEmail, "Failing", count, 2048, 1024);
        const AlbumPtr shown = loadAlbum(albumId);
        window->ShowMainPageStuff(true);
        return shown;
    }

    /// Picks the album in the selector again while the service answers its spread list with the
    /// fault; returns why the window said the list failed.
    QString reloadFailing(const AlbumPtr& shown, LocalService::FaultKind fault) {
        service.setFault(Endpoints::spreads, {fault});
        // Only the silent list waits out a time-out, and a short one.
        Endpoints::setTestTimeout(Endpoints::spreads, fault == LocalService::FaultKind::Silence ? 1 : 0);
        messages.clear();
        window->selectAlbum(int(window->userAlbums.indexOf(shown)));
        service.clearFaults();
        Endpoints::clearTestTimeouts();
        EXPECT_EQ(messages.size(), 1) << messages.join(" | ").toStdString();
        const QString said = messages.value(0);
        EXPECT_TRUE(said.startsWith(loadFailedPrefix)) << said.toStdString();
        messages.clear();
        service.clearRequests();
        return said.mid(loadFailedPrefix.size());
    }

    template <typename T> int shownDialogs() const {
        int count = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<T*>(widget) && widget->isVisible())
                ++count;
        return count;
    }

    bool nothingSent() const {
        return service.requestsTo(Endpoints::addSpread).empty() &&
               service.requestsTo(Endpoints::updateSpreadImage).empty() &&
               service.requestsTo(Endpoints::deleteSpread).empty() &&
               service.requestsTo(Endpoints::reindexAlbum).empty();
    }

    long long albumId = 0;
};

TEST_F(FailedSpreadList, TheSpreadButtonsSayWhyAndOpenNothing) {
    struct Case {
        const char* name;
        LocalService::FaultKind fault;
    };
    const Case cases[] = {{"no reply", LocalService::FaultKind::Silence},
                          {"an error page", LocalService::FaultKind::ServerError},
                          {"a network's sign-in page", LocalService::FaultKind::SignInPage}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        beeps = 0;
        const AlbumPtr shown = showLoadedAlbum();
        ASSERT_TRUE(shown);
        const QString why = reloadFailing(shown, c.fault);
        ASSERT_FALSE(why.isEmpty());
        ASSERT_TRUE(shown->spreads.isEmpty()) << "the failed list leaves the album without spreads";

        click(window->QzButtonAddSpread);
        click(window->QzButtonreplaceall);
        // A file dropped on the strip, which is empty now, as the strip hands it over.
        auto dropped = std::make_shared<spread>();
        dropped->id = -1;
        QImage picture(2048, 1024, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        dropped->pic = picture;
        EXPECT_FALSE(window->ImageBrowser1->spreadInserted(0, dropped));

        const QString refusal = DialogOpeners::spreadsNotLoadedMessage(QStringLiteral("Failing"), why);
        EXPECT_TRUE(refusal.contains(why));
        EXPECT_EQ(messages, (QStringList{refusal, refusal, refusal}));
        EXPECT_EQ(beeps, 0);
        EXPECT_EQ(shownDialogs<WindowAddSpread>(), 0);
        EXPECT_EQ(shownDialogs<WindowReplaceAllSpreads>(), 0);
        EXPECT_TRUE(nothingSent());
        EXPECT_EQ(serviceIds(albumId).size(), 3);

        // A load that brings the list ends the refusal.
        window->selectAlbum(int(window->userAlbums.indexOf(shown)));
        ASSERT_TRUE(waitForLoad());
        messages.clear();
        QPointer<WindowReplaceAllSpreads> replace(DialogOpeners::openReplaceAllSpreads(*window));
        ASSERT_TRUE(replace);
        EXPECT_EQ(replace->Listboxexisting->ListCount(), 3);
        EXPECT_TRUE(messages.isEmpty());
        delete replace;
    }
}

TEST_F(FailedSpreadList, WhileTheListIsStillComingInTheButtonsOnlyBeep) {
    const AlbumPtr shown = showLoadedAlbum();
    ASSERT_TRUE(shown);
    service.setFault(Endpoints::spreads, {LocalService::FaultKind::Hold});
    bool pressed = false;
    testsupport::whenReady(
        window, [&] { return service.held(Endpoints::spreads) == 1; },
        [&] {
            click(window->QzButtonAddSpread);
            click(window->QzButtonreplaceall);
            pressed = true;
            service.clearFaults();
            service.release();
        });
    window->selectAlbum(int(window->userAlbums.indexOf(shown)));
    ASSERT_TRUE(pressed);
    EXPECT_EQ(beeps, 2);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
    EXPECT_EQ(shownDialogs<WindowAddSpread>(), 0);
    EXPECT_EQ(shownDialogs<WindowReplaceAllSpreads>(), 0);
    ASSERT_TRUE(waitForLoad());
}

TEST_F(FailedSpreadList, ADialogOpenedBeforeTheListFailedSendsNothing) {
    // An album that had no spreads: the failed list leaves it looking just as it was listed.
    const AlbumPtr shown = showLoadedAlbum(0);
    ASSERT_TRUE(shown);
    QPointer<WindowAddSpread> add(DialogOpeners::openAddSpread(*window));
    QPointer<WindowReplaceAllSpreads> replace(DialogOpeners::openReplaceAllSpreads(*window));
    ASSERT_TRUE(add && replace);
    replace->addFilesToListBox({writeJpeg(QStringLiteral("one.jpg"), 2048, 1024)});
    choose({writeJpeg(QStringLiteral("added.jpg"), 2048, 1024)});
    click(add->CanvasDrop1);
    add->currentPositionIndex = 0;
    reloadFailing(shown, LocalService::FaultKind::ServerError);

    click(add->QzButtonEditAlbum);
    EXPECT_EQ(beeps, 1);
    answer = true;
    click(replace->QzButtonEditAlbum);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("The album on the main window has changed")))
        << messages.join(" | ").toStdString();
    EXPECT_TRUE(nothingSent());
    EXPECT_TRUE(serviceIds(albumId).isEmpty());
}
} // namespace
