// Waits that must not let the user act: the windows still repaint, while input waits for later and
// no timer fires.
#include <functional>

#include <QPaintEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

#include "formclient.h"
#include "rawlistener.h"
#include "testsupport.h"

namespace {
/// A window that counts what reaches it.
class Probe final : public QWidget {
public:
    // Both counters are read directly by the test; paints is reset once the window is exposed.
    int paints = 0;
    int clicks = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
    void mousePressEvent(QMouseEvent*) override { ++clicks; }
};

/// A press and release queued the way a platform plugin queues them: for the event loop to pick up.
void queueClick(Probe& probe) {
    // The native window exists only once the widget is shown, so this runs after show().
    QWindow* window = probe.windowHandle();
    const QPointF local(10, 10);
    const QPointF global = probe.mapToGlobal(local.toPoint());
    // Asynchronous delivery puts the events in the window system queue instead of handling them
    // now, so only an event loop that takes input will deliver them.
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
        window, local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
        window, local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
}

struct WaitCase {
    const char* name;
    std::function<void()> wait;
};

// Lets GoogleTest print a case by its name.
void PrintTo(const WaitCase& c, std::ostream* out) {
    *out << c.name;
}

class WaitWithoutInput : public ::testing::TestWithParam<WaitCase> {};

TEST_P(WaitWithoutInput, RepaintsButHoldsInputAndTimersBack) {
    Probe probe;
    probe.resize(200, 100);
    probe.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&probe));
    // Paints from showing the window are handled here and then zeroed, so any paint counted later
    // comes from the update during the wait.
    QCoreApplication::processEvents();
    probe.paints = 0;

    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    // The repaint request, the click and the running 10 ms ticker are all pending before the wait
    // starts; the wait must handle only the paint.
    probe.update();
    queueClick(probe);
    GetParam().wait();
    ticker.stop();

    EXPECT_GT(probe.paints, 0) << "the window was left unpainted";
    EXPECT_EQ(probe.clicks, 0) << "the user acted during the wait";
    EXPECT_EQ(ticks, 0) << "a timer fired during the wait";
    // Once a normal loop runs again, the held click must arrive, bringing the count to one.
    EXPECT_TRUE(testsupport::waitUntil([&] { return probe.clicks == 1; })) << "the click was lost";
}

INSTANTIATE_TEST_SUITE_P(
    Waits, WaitWithoutInput,
    ::testing::Values(WaitCase{"EmptyReplyWait", [] { emptyReplyWait({}, 1, ReplyWaitMode::WithoutInput); }},
                      WaitCase{"PostWithYieldOff",
                               [] {
                                   // The listener holds each connection open and answers nothing,
                                   // so the post waits with no reply.
                                   testnet::RawListener silent(
                                       [](const testnet::Connection& c, const QByteArray&) { c.holdOpen(); });
                                   FormClient client;
                                   Form form;
                                   form.add(QStringLiteral("a"), 1);
                                   client.setFormData(form);
                                   // With yield off, the post waits through the path under test.
                                   client.setYield(false);
                                   client.post(silent.url(), 1);
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

// Only a wait on an empty reply adds to the count: a "done" reply in either mode leaves it
// unchanged, while an empty reply adds one.
TEST(EmptyReplyWaitCount, CountsTheWaitsOnAnEmptyReplyOnly) {
    const quint64 before = emptyReplyWaitsStarted();
    emptyReplyWait("done", 1, ReplyWaitMode::WithoutInput);
    emptyReplyWait("done", 1, ReplyWaitMode::EventLoop);
    EXPECT_EQ(emptyReplyWaitsStarted(), before);
    emptyReplyWait({}, 0, ReplyWaitMode::WithoutInput);
    EXPECT_EQ(emptyReplyWaitsStarted(), before + 1);
}
} // namespace
