// A control pressed again while its request still waits, and the main window closed meanwhile.
#include <functional>

#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "endpoints.h"
#include "qzbutton.h"
#include "qztextfield.h"
#include "test_spreads_fixture.h"

namespace {
class WaitingPresses;

/// A press whose request the service holds, the same press again while it waits, and what the
/// service must have received once everything has settled.
struct PressCase {
    const char* name;
    const char* path;
    std::function<void(WaitingPresses&)> press;
    std::function<size_t(WaitingPresses&)> sent;
};

void PrintTo(const PressCase& c, std::ostream* out) {
    *out << c.name;
}

class WaitingPresses : public SpreadWindowTest, public ::testing::WithParamInterface<PressCase> {
public:
    using SpreadWindowTest::messages;
    using SpreadWindowTest::service;
    using SpreadWindowTest::window;

    void SetUp() override {
        SpreadWindowTest::SetUp();
        shown = showAlbum(1);
        window->ImageBrowser1->cells[0]->selected = true;
        window->ImageBrowser1->fireCellSelected(window->ImageBrowser1->cells[0], 0);
        window->TextFieldComment->setText(QStringLiteral("once"));
        service.clearRequests();
    }

    void TearDown() override {
        // The test closed the window, and it deleted itself.
        window = nullptr;
        SpreadWindowTest::TearDown();
    }

    AlbumPtr shown;
};

const PressCase pressCases[] = {
    {"SendButton", Endpoints::insertComment,
     [](WaitingPresses& t) { QTest::mouseClick(t.window->QzButton2, Qt::LeftButton); },
     [](WaitingPresses& t) { return t.service.commentsOf(t.shown->spreads[0]->id).size(); }},
    {"ReturnInTheCommentField", Endpoints::insertComment,
     [](WaitingPresses& t) { QTest::keyClick(t.window->TextFieldComment, Qt::Key_Return); },
     [](WaitingPresses& t) { return t.service.commentsOf(t.shown->spreads[0]->id).size(); }},
    {"DeleteAlbum", Endpoints::deleteAlbum, [](WaitingPresses& t) { t.window->deleteAlbum(); },
     [](WaitingPresses& t) { return t.service.requestsTo(Endpoints::deleteAlbum).size(); }},
};

TEST_P(WaitingPresses, TheSecondPressIsIgnoredAndTheWindowOutlivesTheWait) {
    const PressCase& c = GetParam();
    service.setFault(c.path, {LocalService::FaultKind::Hold, 0, 0});
    QPointer<WindowMain> alive(window);
    bool aliveAfterClose = false;
    int messagesWhileWaiting = -1;
    testsupport::whenReady(
        window, [&] { return service.held(c.path) == 1; },
        [&] {
            c.press(*this);
            messagesWhileWaiting = int(messages.size());
            // The window deletes itself on close; the handler that waits still needs it.
            window->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            aliveAfterClose = !alive.isNull();
            service.clearFaults();
            service.release();
        });
    c.press(*this);
    EXPECT_TRUE(aliveAfterClose);
    // The close abandoned the held request, so the service may still be acting on it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return c.sent(*this) >= 1; }));
    EXPECT_EQ(c.sent(*this), 1u) << "one request, and so one comment or one deletion";
    EXPECT_EQ(service.requestsTo(c.path).size(), 1u);
    EXPECT_EQ(messagesWhileWaiting, c.path == std::string(Endpoints::deleteAlbum) ? 1 : 0)
        << "the second press asked nothing";
    EXPECT_EQ(beeps, 0);
    // Once the handler has returned, the close takes effect.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

INSTANTIATE_TEST_SUITE_P(MainWindow, WaitingPresses, ::testing::ValuesIn(pressCases),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace
