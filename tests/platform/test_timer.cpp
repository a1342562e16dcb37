// The timer wrapper's modes. A check that the timer stayed silent waits for a later timer to fire,
// so it holds however late the event loop gets round to either.
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "testsupport.h"
#include "timer.h"

// The mode drops to Off by itself after the one firing, and the wait past later timers then finds
// no second firing.
TEST(Timer, SingleFiresOnceAndTurnsItselfOff) {
    Timer timer;
    timer.setPeriod(5);
    QSignalSpy fired(&timer, &Timer::Action);
    timer.setMode(Timer::Mode::Single);
    ASSERT_TRUE(testsupport::waitUntil([&] { return fired.count() >= 1; }));
    EXPECT_EQ(timer.mode(), Timer::Mode::Off);
    testsupport::waitPastTimers(50);
    EXPECT_EQ(fired.count(), 1);
}

TEST(Timer, MultipleKeepsFiringUntilSwitchedOff) {
    Timer timer;
    timer.setPeriod(5);
    QSignalSpy fired(&timer, &Timer::Action);
    timer.setMode(Timer::Mode::Multiple);
    // Three firings show that it repeats, with the mode still Multiple.
    ASSERT_TRUE(testsupport::waitUntil([&] { return fired.count() >= 3; }));
    EXPECT_EQ(timer.mode(), Timer::Mode::Multiple);

    timer.setMode(Timer::Mode::Off);
    // The count is taken after switching off, so only firings after Off would fail the check.
    const auto firedBeforeOff = fired.count();
    testsupport::waitPastTimers(50);
    EXPECT_EQ(fired.count(), firedBeforeOff);
}

TEST(Timer, HandlerCanArmASingleTimerAgain) {
    Timer timer;
    timer.setPeriod(5);
    int fired = 0;
    // The handler re-arms Single from inside Action on the first two firings only, so the third
    // leaves the timer Off.
    QObject::connect(&timer, &Timer::Action, [&] {
        if (++fired < 3)
            timer.setMode(Timer::Mode::Single);
    });
    timer.setMode(Timer::Mode::Single);
    ASSERT_TRUE(testsupport::waitUntil([&] { return fired == 3; }));
    EXPECT_EQ(timer.mode(), Timer::Mode::Off);
}

TEST(Timer, NewPeriodCountsFromWhenItIsSet) {
    Timer timer;
    timer.setPeriod(10);
    QSignalSpy fired(&timer, &Timer::Action);
    timer.setMode(Timer::Mode::Single);
    // Setting the period while armed restarts the countdown: after 80 ms the 10 ms period has not
    // fired, and the mode is still Single.
    timer.setPeriod(60000);
    testsupport::waitPastTimers(80);
    EXPECT_EQ(fired.count(), 0);
    EXPECT_EQ(timer.mode(), Timer::Mode::Single);
}

TEST(Timer, OffTimerStaysSilentWhenThePeriodChanges) {
    Timer timer;
    QSignalSpy fired(&timer, &Timer::Action);
    // A period set on a timer that is Off does not start it.
    timer.setPeriod(1);
    testsupport::waitPastTimers(30);
    EXPECT_EQ(fired.count(), 0);
}
