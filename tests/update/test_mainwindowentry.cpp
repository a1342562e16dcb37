// The entry points the main window calls, on the real main window.
#include <QLabel>

#include "../mainwindow/windowfixture.h"
#include "softwareupdate.h"
#include "threaddownloadupdate.h"
#include "updatefiles.h"
#include "updatefixture.h"
#include "windowupdate.h"

namespace {

// Resets the update state both before and after each test, so one test's leftover state cannot
// reach the next. It also points the install hooks' executable path at a fake bundle in a
// temporary folder.
class MainWindowUpdateTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        SoftwareUpdate::resetState();
        SoftwareUpdate::installHooks().executablePath = updatetest::fakeBundle(bundleHome.path());
        // The window's own download thread, which the first test expects
        // SoftwareUpdate::downloadThread to answer.
        thread = window->ThreadDownloadUpdate1;
    }
    void TearDown() override {
        // Deletes any update window a test left open, before the hooks and state are cleared.
        if (SoftwareUpdate::wu)
            delete SoftwareUpdate::wu.data();
        SoftwareUpdate::installHooks().executablePath.clear();
        SoftwareUpdate::resetState();
        WindowTest::TearDown();
    }
    QTemporaryDir bundleHome;
    ThreadDownloadUpdate* thread = nullptr;
};

// The first call only starts the download on the window's thread and shows nothing. Once the
// thread has stopped, the second call opens the update window.
TEST_F(MainWindowUpdateTest, TheDelayedCheckDownloadsOnTheWindowsThreadThenOffersTheUpdate) {
    ASSERT_TRUE(updatefiles::setVersionFile(service, updatefiles::versionFileText(1, 1, 4)));
    ASSERT_TRUE(updatefiles::setArchive(service, updatetest::stubArchive(QStringLiteral("1.1.4"))));
    window->userEmail = QString::fromLatin1(LocalService::sampleEmail);
    ASSERT_EQ(SoftwareUpdate::downloadThread(), thread);

    SoftwareUpdate::TimerDelaySoftwareUpdate_Action(*window);
    EXPECT_FALSE(SoftwareUpdate::wu);
    EXPECT_NE(thread->state(), CoopThread::State::NotRunning);
    ASSERT_TRUE(testsupport::waitUntil([this] { return thread->state() == CoopThread::State::NotRunning; }));

    SoftwareUpdate::TimerDelaySoftwareUpdate_Action(*window);
    ASSERT_TRUE(SoftwareUpdate::wu);
    EXPECT_EQ(SoftwareUpdate::wu->LabelTitle->text(), QStringLiteral("Good news all round."));
}

// The 1.1.4 archive is already in the product folder, so nothing needs downloading. With the
// answer set to no, UpdateClose answers false and shows the question exactly once.
TEST_F(MainWindowUpdateTest, TheQuitOfferAsksThroughTheApplicationsMessageBox) {
    ASSERT_TRUE(updatefiles::setVersionFile(service, updatefiles::versionFileText(1, 1, 4)));
    updatetest::writeFile(QDir(SoftwareUpdate::productFolder()).filePath(QStringLiteral("VBOupdate_114.zip")),
                          updatetest::stubArchive(QStringLiteral("1.1.4")));
    answer = false;
    EXPECT_FALSE(SoftwareUpdate::UpdateClose());
    EXPECT_EQ(messages, QStringList{QStringLiteral(
                            "There is a free update available, would you like to install now?")});
}

} // namespace
