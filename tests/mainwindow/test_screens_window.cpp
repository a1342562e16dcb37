// Pictures of the main window's three pages, saved for people to look at.
#include <QDir>
#include <QTest>

#include "cccreatealbum.h"
#include "imagebrowser.h"
#include "qzcyborgbutton.h"
#include "windowfixture.h"
#include "windowsettings.h"

namespace {
class WindowScreens : public WindowTest {
protected:
    void save(const char* name) {
        QDir().mkpath(QStringLiteral(VELBO_SCREENS_DIR));
        EXPECT_TRUE(window->grab().save(QStringLiteral(VELBO_SCREENS_DIR "/") + QLatin1String(name)));
    }
};

TEST_F(WindowScreens, AlbumPageNewAlbumPageAndPlacard) {
    // Opened with nothing stored, as at a first start, then signed in through "My Account".
    window->Open();
    qDeleteAll(window->findChildren<WindowSettings*>());
    ASSERT_TRUE(signIn());
    window->LoadUser();
    ASSERT_TRUE(window->currentAlbum);
    const auto spreads = service.spreadsOf(window->currentAlbum->albumid);
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return window->ImageBrowser1->cells.size() == qsizetype(spreads.size()) && !window->Loading();
    }));
    EXPECT_TRUE(window->CanvasPreview->isVisible());
    save("main_album_page.png");

    QTest::mouseClick(window->QzButtonNewAlbum1, Qt::LeftButton);
    EXPECT_TRUE(window->CCCreateAlbum1->isVisible());
    save("main_new_album_page.png");

    window->Logoff();
    QTest::mouseClick(window->QzButtonAlbums1, Qt::LeftButton);
    EXPECT_TRUE(window->Canvas1->isVisible());
    save("main_placard.png");
}
} // namespace
