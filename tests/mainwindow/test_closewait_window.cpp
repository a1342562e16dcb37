// A close of the main window while one of its handlers waits for the service.
#include <QElapsedTimer>
#include <QPointer>

#include "endpoints.h"
#include "progresswheel.h"
#include "windowfixture.h"

namespace {
class CloseWhileWaiting : public WindowTest {};

TEST_F(CloseWhileWaiting, TheAlbumListWaitShowsTheWheelAndACloseAbandonsItWithoutAMessage) {
    ASSERT_TRUE(signIn());
    // Held for good, and the request's own time-out lies past the hang bound: only the close can
    // end the wait within it.
    window->testTimeoutSeconds = 2 * testsupport::hangSeconds;
    service.setFault(Endpoints::albums, {LocalService::FaultKind::Hold, 0, 0});
    QPointer<WindowMain> shown(window);
    bool wheelWhileWaiting = false;
    testsupport::whenReady(
        window, [&] { return service.held(Endpoints::albums) == 1; },
        [&] {
            wheelWhileWaiting = window->ProgressWheel1->isVisible();
            window->close();
        });
    QElapsedTimer waited;
    waited.start();
    window->LoadUser();
    EXPECT_LT(waited.elapsed(), testsupport::hangMs) << "the close ended the wait, not the time-out";
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown.isNull(); })) << "the window closes";
    window = nullptr;
    EXPECT_TRUE(wheelWhileWaiting);
    EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join("|").toStdString();
    EXPECT_TRUE(service.requestsTo(Endpoints::userName).empty()) << "nothing is asked on the way out";
}
} // namespace
