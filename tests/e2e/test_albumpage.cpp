/*
 * Runs the program's start-up against the local service with a sign-in already stored, and checks
 * that the first album of the account reaches the strip with every spread's picture fetched over
 * HTTPS. The environment variables point the program at the service's plain, image and secure
 * addresses and at its certificate. Message boxes are answered by a recorder, so nothing waits for
 * a click. A screenshot of the result is saved afterwards.
 */
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app.h"
#include "files.h"
#include "globals.h"
#include "imagebrowser.h"
#include "localservice.h"
#include "msgboxvelbowindow.h"
#include "preferences.h"
#include "system.h"
#include "testsupport.h"
#include "windowmain.h"

namespace {
/// The whole start-up against the local service: stored sign-in, album list, first album loaded
/// into the strip with its pictures over HTTPS.
TEST(AlbumPage, StoredSignInOpensTheFirstSampleAlbumWithAllItsSpreads) {
    // Clears any stored preferences, so the only sign-in is the one written below.
    QDir(preferencesFolder()).removeRecursively();
    QTemporaryDir data;
    LocalService service(data.path());
    // start must report a positive value before any of the service's addresses are read from it.
    ASSERT_GT(service.start(0), 0);
    qputenv("VELBO_SERVICE_URL", service.baseUrl().toUtf8());
    qputenv("VELBO_IMAGE_URL", service.imageBaseUrl().toUtf8());
    qputenv("VELBO_SECURE_SERVICE_URL", service.secureBaseUrl().toUtf8());
    // Downloads from the secure address are checked against the service's own certificate file.
    qputenv("VELBO_CA_FILE", service.certificatePath().toUtf8());
    QStringList messages;
    // Each message box text is kept and answered with true, so the run never blocks and the end of
    // the test can require that none appeared.
    MsgBoxVelboWindow::setResponder([&](const QString& message, bool, bool) {
        messages << message;
        return true;
    });
    {
        Preferences prefs;
        prefs.setValue("email", LocalService::sampleEmail);
        prefs.setValue("password", Globals::PWencryption(LocalService::samplePassword, "encrypt"));
        prefs.save();
    }

    App app;
    app.Open();
    // Deleting the window at the end must not quit the application.
    QApplication::setQuitOnLastWindowClosed(false);
    auto* window = new WindowMain;
    window->resize(1200, 800);
    window->show();
    window->Open();

    ASSERT_TRUE(window->isLoggedInUser);
    ASSERT_TRUE(window->currentAlbum);
    const auto albums = service.albumsOf(LocalService::sampleEmail);
    ASSERT_FALSE(albums.empty());
    EXPECT_EQ(window->currentAlbum->albumid, albums.front().id);
    const auto spreads = service.spreadsOf(albums.front().id);
    // Pictures arrive asynchronously, so this polls until the strip holds one cell per stored
    // spread and loading has ended; with 4 stored spreads it waits for 4 cells.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return window->ImageBrowser1->cells.size() == qsizetype(spreads.size()) && !window->Loading();
    }));
    for (size_t i = 0; i < spreads.size(); ++i) {
        const SpreadPtr& shown = window->ImageBrowser1->cells[qsizetype(i)]->theSpread;
        EXPECT_EQ(shown->id, spreads[i].id);
        // The decoded picture must have the size the service stores for that spread.
        EXPECT_EQ(shown->pic.size(), QSize(spreads[i].width, spreads[i].height)) << "spread " << i;
    }
    ASSERT_TRUE(window->currentSpread);
    EXPECT_EQ(window->currentSpread->id, spreads.front().id);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();

    QDir().mkpath(QStringLiteral(VELBO_SCREENS_DIR));
    window->grab().save(QStringLiteral(VELBO_SCREENS_DIR "/album_page.png"));

    // The window is deleted before the responder is cleared and the addresses are moved away from
    // the service, so later tests do not reach this stopped service.
    delete window;
    MsgBoxVelboWindow::setResponder({});
    qputenv("VELBO_SERVICE_URL", "http://127.0.0.1:9");
    qputenv("VELBO_IMAGE_URL", "http://127.0.0.1:9");
    qputenv("VELBO_SECURE_SERVICE_URL", "http://127.0.0.1:9");
    qunsetenv("VELBO_CA_FILE");
    service.stop();
}
} // namespace
