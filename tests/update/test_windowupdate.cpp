// The "Update" window: what it shows for each outcome, its link and its buttons.
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "qzbutton.h"
#include "updatefixture.h"
#include "windowupdate.h"

namespace {

// Adds helpers to the updater fixture: opening the window as the Help menu does, getting an
// archive fully downloaded, saving a screenshot and clicking a widget.
class WindowUpdateTest : public UpdateTest {
protected:
    /// Opens the window the way Help > Software Update does.
    WindowUpdate* openFromHelpMenu() {
        // EXPECT rather than ASSERT is used because gtest's ASSERT macros only work in functions
        // that return void, and this one returns the window.
        EXPECT_TRUE(SoftwareUpdate::HelpSoftwareUpdate());
        WindowUpdate* window = SoftwareUpdate::wu;
        EXPECT_NE(window, nullptr);
        return window;
    }

    // Publishes a version and its archive, reports an update, then waits for the download thread
    // to stop and requires the status "finished"; for example, 1, 1, 4 publishes the archive named
    // "1.1.4".
    void downloadArchive(int major, int minor, int bug) {
        publish(major, minor, bug);
        publishArchive(updatetest::stubArchive(QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(bug)));
        SoftwareUpdate::UpdateIsAvailable();
        ASSERT_TRUE(waitForDownload());
        ASSERT_EQ(SoftwareUpdate::downloadStatus, QStringLiteral("finished"));
    }

    static void saveScreen(QWidget* window, const char* name) {
        // The folder is created first so that saving works on a fresh tree.
        QDir().mkpath(QStringLiteral(VELBO_SCREENS_DIR));
        window->grab().save(QStringLiteral(VELBO_SCREENS_DIR "/%1.png").arg(QLatin1String(name)));
    }

    // The click lands at (5, 5) inside the widget instead of at gtest's default, its centre.
    static void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(5, 5)); }
};

TEST_F(WindowUpdateTest, UpToDateShowsOkAndADisabledLaunchIcon) {
    publish(1, 1, 3);
    QPointer<WindowUpdate> window = openFromHelpMenu();
    EXPECT_FALSE(SoftwareUpdate::DoUpdateCheckOnWinOpen);
    // One Help command makes exactly one request for the version file.
    EXPECT_EQ(versionRequests(), 1u);
    EXPECT_EQ(window->LabelTitle->text(), QStringLiteral("Happy Days."));
    EXPECT_EQ(window->Label1->text(), SoftwareUpdate::message);
    EXPECT_EQ(window->Label3->text(), QStringLiteral("You're running version 1.13"));
    EXPECT_TRUE(window->Label2->text().isEmpty());
    EXPECT_TRUE(window->QzButtonOkNoUpdate->isVisible());
    EXPECT_FALSE(window->QzButtonOk->isVisible());
    EXPECT_TRUE(window->QzButtonOk1->isVisible());
    EXPECT_FALSE(window->QzButtonOk1->isEnabled());
    saveScreen(window, "update_window_up_to_date");

    // An empty link does nothing.
    click(window->Label2);
    // The QPointer is still set, so clicking an empty link left the window open.
    EXPECT_TRUE(window);
    EXPECT_TRUE(openedUrls.isEmpty());

    click(window->QzButtonOkNoUpdate);
    // The window does not vanish at once, so the test polls until the QPointer becomes null.
    ASSERT_TRUE(testsupport::waitUntil([&] { return window.isNull(); }));
    // Closing the window clears the updater's reference to it.
    EXPECT_FALSE(SoftwareUpdate::wu);
}

TEST_F(WindowUpdateTest, AFailedCheckShowsTheFailureWithTheNoUpdateLook) {
    // The version file answers with a server error, so the check fails.
    service.setFault(updatefiles::versionFilePath, {LocalService::FaultKind::ServerError});
    QPointer<WindowUpdate> window = openFromHelpMenu();
    EXPECT_EQ(window->LabelTitle->text(), QStringLiteral("Update check failed."));
    EXPECT_TRUE(window->QzButtonOkNoUpdate->isVisible());
    // Cancel closes the window just as the OK button does.
    click(window->QzButtonCancel);
    ASSERT_TRUE(testsupport::waitUntil([&] { return window.isNull(); }));
}

TEST_F(WindowUpdateTest, APaidUpgradeLinksToTheUpgradePage) {
    publish(2, 0, 0);
    QPointer<WindowUpdate> window = openFromHelpMenu();
    EXPECT_EQ(window->LabelTitle->text(), QStringLiteral("News Flash!"));
    EXPECT_TRUE(window->QzButtonOk->isVisible());
    EXPECT_TRUE(window->QzButtonOk1->isEnabled());
    EXPECT_FALSE(window->QzButtonOkNoUpdate->isVisible());
    // The link is the secure service address plus the upgrade path.
    const QString page = service.secureBaseUrl() + QStringLiteral("/velbodesktop/upgrade");
    EXPECT_EQ(window->Label2->text(), page);

    // Sending Enter and then Leave shows that hovering turns the link's underline on and off.
    QTest::mouseMove(window->Label2);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(window->Label2, &enter);
    EXPECT_TRUE(window->Label2->font().underline());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(window->Label2, &leave);
    EXPECT_FALSE(window->Label2->font().underline());

    // The click goes through the fixture's URL handler, so it is recorded in openedUrls and no
    // browser opens.
    click(window->Label2);
    EXPECT_EQ(openedUrls, QStringList{page});
    ASSERT_TRUE(testsupport::waitUntil([&] { return window.isNull(); }));
    // Waits for the download thread to stop before the fixture tears down.
    ASSERT_TRUE(waitForDownload());
}

TEST_F(WindowUpdateTest, TheTimerOpensTheOfferWithoutCheckingAgain) {
    // Gets the 1.1.4 archive downloaded first, so the later check finds it ready to install.
    downloadArchive(1, 1, 4);
    const size_t before = versionRequests();
    SoftwareUpdate::delayedUpdateCheck(LocalService::sampleEmail, thread);
    QPointer<WindowUpdate> window = SoftwareUpdate::wu.data();
    ASSERT_TRUE(window);
    // The delayed check makes exactly one more request for the version file than were made before
    // it.
    EXPECT_EQ(versionRequests(), before + 1);
    EXPECT_EQ(window->LabelTitle->text(), QStringLiteral("Good news all round."));
    EXPECT_EQ(window->Label2->text(), QStringLiteral("Launch Installer"));
    EXPECT_TRUE(window->QzButtonOk->isVisible());
    EXPECT_TRUE(window->QzButtonOk1->isEnabled());
    saveScreen(window, "update_window_offer");
    window->close();
}

TEST_F(WindowUpdateTest, ACopyThatMayNotUpdateSaysWhyAndFetchesNothing) {
    const QString insecure = QStringLiteral("http://updates.velbo.example");
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* title;
        QString message;
    };
    // In each case one setting makes updating impossible: an executable outside the bundle, or a
    // plain-HTTP secure address.
    const Case cases[] = {
        {"a copy outside a bundle",
         [] { SoftwareUpdate::installHooks().executablePath = QStringLiteral("/usr/bin/velbo"); },
         "This copy does not update itself.",
         QStringLiteral("Velbo Desktop updates itself only when it runs from a Velbo bundle. Please install "
                        "newer versions the same way as this copy.")},
        {"a plain-HTTP update address off this machine",
         [&] { qputenv("VELBO_SECURE_SERVICE_URL", insecure.toUtf8()); }, "Update address not secure.",
         QStringLiteral("Updates are fetched only over HTTPS, and the update address is not: ") + insecure +
             QStringLiteral(". Please correct the VELBO_SECURE_SERVICE_URL setting.")},
    };
    // A newer version and its archive are published, so the zero request counts below show that
    // nothing was fetched even though something could have been.
    publish(1, 1, 4);
    const QByteArray archive = updatetest::stubArchive(QStringLiteral("1.1.4"));
    publishArchive(archive);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The executable path is saved so that it can be restored for the next case.
        const QString executable = SoftwareUpdate::installHooks().executablePath;
        // A downloaded archive is neither offered nor deleted.
        updatetest::writeFile(
            QDir(SoftwareUpdate::productFolder()).filePath(QStringLiteral("VBOupdate_114.zip")), archive);
        c.arrange();
        // The counters are cleared so that the checks below see only this case's requests.
        service.clearRequests();

        QPointer<WindowUpdate> window = openFromHelpMenu();
        EXPECT_EQ(window->LabelTitle->text(), QLatin1String(c.title));
        EXPECT_EQ(window->Label1->text(), c.message);
        EXPECT_TRUE(window->Label2->text().isEmpty());
        EXPECT_TRUE(window->QzButtonOkNoUpdate->isVisible());
        EXPECT_FALSE(window->QzButtonOk1->isEnabled());
        window->close();
        ASSERT_TRUE(testsupport::waitUntil([&] { return window.isNull(); }));

        // The start-up check and the quit stay silent, and nothing starts.
        SoftwareUpdate::delayedUpdateCheck(LocalService::sampleEmail, thread);
        // The start-up check opens no window, shows no message and starts no thread, and the
        // archive written above is left in place.
        EXPECT_FALSE(SoftwareUpdate::wu);
        EXPECT_FALSE(SoftwareUpdate::UpdateClose());
        EXPECT_TRUE(messages.isEmpty());
        EXPECT_EQ(thread->state(), CoopThread::State::NotRunning);
        EXPECT_EQ(versionRequests(), 0u);
        EXPECT_EQ(archiveRequests(), 0u);
        EXPECT_EQ(updatetest::productFiles(QStringLiteral("VBOupdate")),
                  QStringList{QStringLiteral("VBOupdate_114.zip")});

        // Both settings are restored so that the next case starts with only its own change.
        SoftwareUpdate::installHooks().executablePath = executable;
        qputenv("VELBO_SECURE_SERVICE_URL", service.secureBaseUrl().toUtf8());
    }
}

// Each Help command creates a new window; wu follows the newest one while the earlier window stays
// visible.
TEST_F(WindowUpdateTest, EachHelpCommandOpensAWindowOfItsOwn) {
    publish(1, 1, 3);
    QPointer<WindowUpdate> first = openFromHelpMenu();
    QPointer<WindowUpdate> second = openFromHelpMenu();
    EXPECT_NE(first, second);
    EXPECT_EQ(SoftwareUpdate::wu, second);
    EXPECT_TRUE(first && first->isVisible());
    first->close();
    second->close();
}

} // namespace
