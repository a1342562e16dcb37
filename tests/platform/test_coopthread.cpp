// Cooperative threads: interleaving with the event loop, wait loops, kill, priority, failures.
#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include "application.h"
#include "coopthread.h"
#include "events.h"
#include "failure.h"
#include "testsupport.h"

namespace {

/// Sets a flag when destroyed, to see that a killed thread's stack was unwound.
struct UnwindProbe {
    bool* destroyed;
    ~UnwindProbe() { *destroyed = true; }
};

/// Gives the threads slices until none of them is running any more.
void runToEnd(std::initializer_list<const CoopThread*> threads) {
    // Checks every listed thread on each pass. A thread that is Running or Waiting, that is
    // anything but NotRunning, keeps the loop going.
    auto anyRunning = [&] {
        for (const CoopThread* thread : threads) {
            if (thread->state() != CoopThread::State::NotRunning)
                return true;
        }
        return false;
    };
    // The 10000-slice cap makes a body that never ends fail the assertion below instead of hanging
    // the test. ASSERT_FALSE in a void helper returns only from the helper, so the calling test
    // goes on after a failure.
    for (int i = 0; i < 10000 && anyRunning(); ++i)
        CoopThread::runSlice();
    ASSERT_FALSE(anyRunning());
}

} // namespace

TEST(CoopThread, StatesFollowTheLifeOfTheBody) {
    CoopThread thread;
    std::vector<CoopThread::State> seenInside;
    std::vector<bool> onFiberInside;
    thread.Run = [&] {
        seenInside.push_back(thread.state());
        onFiberInside.push_back(CoopThread::onFiber());
        CoopThread::yieldNow();
        seenInside.push_back(thread.state());
    };
    EXPECT_EQ(thread.state(), CoopThread::State::NotRunning);

    // run() does not enter the body. The state goes straight to Waiting, and the body records
    // nothing until the first runSlice.
    thread.run();
    EXPECT_EQ(thread.state(), CoopThread::State::Waiting);
    // The first slice runs the body up to its yield and comes back with the thread Waiting. The
    // second slice resumes it past the yield to its end.
    CoopThread::runSlice();
    EXPECT_EQ(thread.state(), CoopThread::State::Waiting);
    // Once runSlice returns, control is back on the main stack, so onFiber reads false here while
    // the body read true.
    EXPECT_FALSE(CoopThread::onFiber());
    CoopThread::runSlice();
    EXPECT_EQ(thread.state(), CoopThread::State::NotRunning);
    EXPECT_EQ(seenInside, (std::vector{CoopThread::State::Running, CoopThread::State::Running}));
    EXPECT_EQ(onFiberInside, std::vector{true});

    // An ended thread starts again from the top.
    thread.run();
    // The second run appends two more states, so 2 + 2 = 4 shows that the body ran again from its
    // first line rather than resuming after the yield.
    runToEnd({&thread});
    EXPECT_EQ(seenInside.size(), 4u);
}

TEST(CoopThread, RunWhileRunningDoesNotStartASecondBody) {
    CoopThread thread;
    int starts = 0;
    thread.Run = [&] {
        ++starts;
        CoopThread::yieldNow();
    };
    thread.run();
    CoopThread::runSlice();
    // This run() comes while the body is parked at its yield. starts staying 1 shows that it
    // neither restarts nor queues a second copy of the body.
    thread.run();
    runToEnd({&thread});
    EXPECT_EQ(starts, 1);
}

TEST(CoopThread, FiberLoopInterleavesWithAMainThreadTimer) {
    constexpr int kLoops = 40;
    int loops = 0;
    std::vector<int> loopsSeenByTimer;
    std::vector<int> ticksSeenByThread;

    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] { loopsSeenByTimer.push_back(loops); });
    ticker.start();

    CoopThread thread;
    thread.Run = [&] {
        // Each pass records how many ticks have fired so far and then yields, so the vector shows
        // whether ticks arrived between passes.
        for (; loops < kLoops; ++loops) {
            ticksSeenByThread.push_back(static_cast<int>(loopsSeenByTimer.size()));
            CoopThread::yieldNow();
        }
    };
    // Nothing here calls runSlice. waitUntil only spins the event loop, so the body advances only
    // if that loop hands out slices.
    thread.run();
    // Only the event loop runs here: the thread must get its slices from it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return thread.state() == CoopThread::State::NotRunning; }));
    ticker.stop();

    EXPECT_EQ(loops, kLoops);
    // The timer fired while the thread was in the middle of its loop...
    const auto midLoop = std::count_if(loopsSeenByTimer.begin(), loopsSeenByTimer.end(),
                                       [](int seen) { return seen > 0 && seen < kLoops; });
    EXPECT_GT(midLoop, 1);
    // ...and the thread saw the timer's ticks advance between its yields.
    EXPECT_GT(ticksSeenByThread.back(), ticksSeenByThread.front());
}

TEST(CoopThread, FiberProgressesWhileMainThreadSitsInAWaitLoop) {
    // The main thread waits like a blocking post: it only calls waitPass until the thread is done.
    std::vector<int> progress;
    CoopThread thread;
    thread.Run = [&] {
        for (int step = 0; step < 20; ++step) {
            progress.push_back(step);
            // The loop gets through 20 steps only if each waitPass from the fiber hands control
            // back instead of blocking.
            waitPass(true);
        }
    };
    bool timerRan = false;
    // This zero-delay timer is queued before the wait loop. timerRan shows that the main thread's
    // waitPass also dispatched ordinary events, not just fiber slices.
    QTimer::singleShot(0, [&] { timerRan = true; });
    thread.run();

    QElapsedTimer clock;
    clock.start();
    // Bounded by hangMs, so a fiber that never finishes shows up as a failed expectation rather
    // than a hung test.
    while (thread.state() != CoopThread::State::NotRunning && clock.elapsed() < testsupport::hangMs)
        waitPass(true);

    EXPECT_EQ(progress.size(), 20u);
    EXPECT_TRUE(timerRan) << "waitPass(true) processes events";
}

TEST(CoopThread, FiberWaitLoopLetsTheMainThreadDeliverItsEvents) {
    // The other direction: a thread waits (as a post from a fiber does) for something that only
    // an event on the main thread brings.
    bool replyArrived = false;
    int passes = 0;
    CoopThread thread;
    thread.Run = [&] {
        while (!replyArrived) {
            ++passes;
            waitPass(true);
        }
    };
    // The reply comes from a main-thread timer once the thread is seen waiting, not after a guessed
    // delay that a busy machine could outlast before the thread's first pass.
    QTimer reply;
    // A tick counts as the reply only after two or more passes. Earlier ticks store false, and the
    // one-millisecond timer keeps firing until a later tick stores true.
    QObject::connect(&reply, &QTimer::timeout, [&] { replyArrived = passes > 1; });
    reply.start(1);
    thread.run();
    ASSERT_TRUE(testsupport::waitUntil([&] { return thread.state() == CoopThread::State::NotRunning; }));
    EXPECT_GT(passes, 1);
}

TEST(CoopThread, LetEventsRunGivesSlicesOnTheMainThreadAndYieldsOnAFiber) {
    int loops = 0;
    int fiberCallsReturned = 0;
    CoopThread thread;
    // Would block the main thread for a minute a call if it did not yield.
    constexpr int kFiberWaitMs = 60'000;
    thread.Run = [&] {
        for (; loops < 5; ++loops) {
            letEventsRun(kFiberWaitMs);
            ++fiberCallsReturned;
        }
    };
    thread.run();
    QElapsedTimer clock;
    clock.start();
    // The main thread's letEventsRun must still take its full 50 ms while a fiber is runnable.
    letEventsRun(50);
    EXPECT_GE(clock.elapsed(), 50);
    while (thread.state() != CoopThread::State::NotRunning && clock.elapsed() < testsupport::slackMs)
        letEventsRun(10);
    // Reaching slackMs means one of the fiber's calls held the main thread instead of yielding.
    EXPECT_LT(clock.elapsed(), testsupport::slackMs) << "the thread's letEventsRun blocked the main thread";
    EXPECT_EQ(thread.state(), CoopThread::State::NotRunning);
    EXPECT_EQ(fiberCallsReturned, 5);
}

TEST(CoopThread, HigherPriorityGetsItsSliceFirst) {
    std::vector<std::string> order;
    struct Entry {
        const char* name;
        int priority;
    };
    // Started in the order low, high, midA, midB, with priorities 1, 9, 5 and 5.
    const std::vector<Entry> entries{{"low", 1}, {"high", 9}, {"midA", 5}, {"midB", 5}};
    std::vector<std::unique_ptr<CoopThread>> threads;
    for (const Entry& entry : entries) {
        auto thread = std::make_unique<CoopThread>();
        thread->setPriority(entry.priority);
        thread->Run = [&order, name = std::string(entry.name)] {
            for (int round = 0; round < 2; ++round) {
                order.push_back(name);
                CoopThread::yieldNow();
            }
        };
        thread->run();
        threads.push_back(std::move(thread));
    }
    // The expected order has each slice run every runnable thread once, highest priority first, so
    // each slice appends four names.
    CoopThread::runSlice();
    CoopThread::runSlice();
    // Equal priorities keep the order in which they were started.
    EXPECT_EQ(order,
              (std::vector<std::string>{"high", "midA", "midB", "low", "high", "midA", "midB", "low"}));
    // After two slices each body is parked at its second yield. kill ends them before the
    // unique_ptrs destroy the threads at scope exit.
    for (const auto& thread : threads)
        thread->kill();
}

TEST(CoopThread, FailureInTheBodyIsRethrownWhereTheSliceWasGiven) {
    CoopThread thread;
    thread.Run = [] {
        CoopThread::yieldNow();
        throw IOError("disk gone", 5);
    };
    thread.run();
    // The first slice only reaches the yield, so nothing is thrown yet.
    EXPECT_NO_THROW(CoopThread::runSlice());
    try {
        // The second slice resumes the body, which throws. The test expects the same IOError type,
        // message and number to come out of runSlice on the main thread.
        CoopThread::runSlice();
        FAIL() << "the failure was lost";
    } catch (const IOError& error) {
        EXPECT_STREQ(error.what(), "disk gone");
        EXPECT_EQ(error.errorNumber(), 5);
    }
    // After the rethrow the thread is NotRunning, and a further slice has nothing left to rethrow.
    EXPECT_EQ(thread.state(), CoopThread::State::NotRunning);
    EXPECT_NO_THROW(CoopThread::runSlice());
}

TEST(CoopThread, FailureInTheBodyReachesTheApplicationWhileTheMainThreadWaits) {
    // However the main thread waits, the failure arrives at the application's handler, and a wait
    // loop that has nothing to do with the thread is not torn down by it.
    struct Case {
        const char* name;
        std::function<void(const std::function<bool()>&)> waitUntil;
    };
    // The three ways to wait are a plain event loop, a waitPass(true) loop and a letEventsRun(10)
    // loop. The last two are bounded by hangMs.
    const Case cases[] = {
        {"event loop", [](const auto& done) { testsupport::waitUntil(done); }},
        {"waitPass loop",
         [](const auto& done) {
             QElapsedTimer clock;
             clock.start();
             while (!done() && clock.elapsed() < testsupport::hangMs)
                 waitPass(true);
         }},
        {"letEventsRun",
         [](const auto& done) {
             QElapsedTimer clock;
             clock.start();
             while (!done() && clock.elapsed() < testsupport::hangMs)
                 letEventsRun(10);
         }},
    };
    for (const Case& c : cases) {
        std::vector<std::string> reported;
        // The handler turns each exception_ptr back into its message and returns true. The
        // expectation below requires exactly one report per case.
        Application::setUnhandledExceptionHandler([&](const std::exception_ptr& error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                reported.push_back(e.what());
            }
            return true;
        });
        CoopThread thread;
        thread.Run = [] {
            CoopThread::yieldNow();
            throw std::runtime_error("from the fiber");
        };
        thread.run();
        // The wait itself must not throw: the failure goes to the handler, and done() turns true
        // once it has been reported.
        EXPECT_NO_THROW(c.waitUntil([&] { return !reported.empty(); })) << c.name;
        // Cleared before the next case, so the handler holding this iteration's reported vector is
        // not called after that vector goes out of scope.
        Application::setUnhandledExceptionHandler(nullptr);
        EXPECT_EQ(reported, std::vector<std::string>{"from the fiber"}) << c.name;
    }
}

TEST(CoopThread, YieldingInsideCatchBlocksKeepsEachThreadsOwnException) {
    // Both threads sit inside a catch block across yields; each must rethrow its own exception.
    std::string seenByA;
    std::string seenByB;
    auto body = [](const char* name, std::string& seen) {
        return [name, &seen] {
            try {
                try {
                    throw std::runtime_error(name);
                } catch (...) {
                    // These yields happen while the exception is being handled, so the other
                    // thread throws and catches in between. The bare throw must still find this
                    // thread's own exception.
                    CoopThread::yieldNow();
                    CoopThread::yieldNow();
                    throw;
                }
            } catch (const std::exception& error) {
                seen = error.what();
            }
        };
    };
    CoopThread a;
    CoopThread b;
    a.Run = body("A", seenByA);
    b.Run = body("B", seenByB);
    a.run();
    b.run();
    // With both threads running, each one's yields inside its handler give the other a turn while
    // its own exception is still active.
    runToEnd({&a, &b});
    EXPECT_EQ(seenByA, "A");
    EXPECT_EQ(seenByB, "B");
    // Once both bodies have caught their exceptions, none may still count as in flight on the main
    // thread.
    EXPECT_EQ(std::uncaught_exceptions(), 0);
}

class CoopThreadKill : public ::testing::Test {
protected:
    // These flags record how far a probed body got and whether its stack was unwound.
    bool probeDestroyed = false;
    bool beforeYield = false;
    bool afterYield = false;

    /// A body that holds a probe on its stack and yields once in the middle.
    std::function<void()> probedBody() {
        // Captures this, so the body writes the fixture's flags, and the fixture must outlive any
        // thread running it.
        return [this] {
            UnwindProbe probe{&probeDestroyed};
            beforeYield = true;
            CoopThread::yieldNow();
            afterYield = true;
        };
    }
};

TEST_F(CoopThreadKill, UnwindsAParkedThreadAtItsYield) {
    CoopThread thread;
    thread.Run = probedBody();
    thread.run();
    CoopThread::runSlice();
    ASSERT_TRUE(beforeYield);
    ASSERT_FALSE(probeDestroyed);

    // Killing a thread parked at its yield must destroy the probe without setting afterYield. The
    // yield therefore exits by unwinding, not by returning.
    thread.kill();
    EXPECT_EQ(thread.state(), CoopThread::State::NotRunning);
    EXPECT_TRUE(probeDestroyed);
    EXPECT_FALSE(afterYield);
    // A later slice must not resume the killed body.
    EXPECT_NO_THROW(CoopThread::runSlice());
    EXPECT_FALSE(afterYield);
}

TEST_F(CoopThreadKill, BeforeTheFirstSliceTheBodyNeverRuns) {
    CoopThread thread;
    thread.Run = probedBody();
    thread.run();
    // Killed between run() and the first slice, the body never starts, so beforeYield stays false.
    thread.kill();
    EXPECT_EQ(thread.state(), CoopThread::State::NotRunning);
    CoopThread::runSlice();
    EXPECT_FALSE(beforeYield);
}

TEST_F(CoopThreadKill, FromTheThreadItselfTakesEffectAtItsNextYield) {
    CoopThread thread;
    bool betweenKillAndYield = false;
    thread.Run = [&] {
        UnwindProbe probe{&probeDestroyed};
        // The thread kills itself. The code up to the next yield still runs, and the unwinding
        // starts at that yield.
        thread.kill();
        betweenKillAndYield = true;
        CoopThread::yieldNow();
        afterYield = true;
    };
    thread.run();
    CoopThread::runSlice();
    EXPECT_TRUE(betweenKillAndYield);
    EXPECT_FALSE(afterYield);
    EXPECT_TRUE(probeDestroyed);
    EXPECT_EQ(thread.state(), CoopThread::State::NotRunning);
}

TEST_F(CoopThreadKill, PassesThroughTheBodysOwnHandlers) {
    CoopThread thread;
    bool handlerSawIt = false;
    thread.Run = [&] {
        try {
            // probedBody() builds the lambda and the trailing () calls it, so the probe's yield
            // runs inside the try.
            probedBody()();
        } catch (const std::exception&) {
            handlerSawIt = true;
        }
        afterYield = true;
    };
    thread.run();
    CoopThread::runSlice();
    thread.kill();
    // The unwinding from kill must not be caught by the body's std::exception handler, and the
    // code after the try must not run.
    EXPECT_FALSE(handlerSawIt);
    EXPECT_FALSE(afterYield);
}

TEST_F(CoopThreadKill, DestructorThatYieldsWhileUnwindingStillCompletes) {
    // Cleanup on a killed thread may wait for something (closing a connection) and so yield.
    struct YieldingCleanup {
        bool* done;
        ~YieldingCleanup() {
            // These waitPass calls run during the unwinding that kill starts. cleanupDone being
            // set once kill returns shows that kill waits for the destructor's yields to finish.
            waitPass(true);
            waitPass(true);
            *done = true;
        }
    };
    bool cleanupDone = false;
    CoopThread thread;
    thread.Run = [&] {
        YieldingCleanup cleanup{&cleanupDone};
        // The body never ends on its own, so only the kill stops it.
        for (;;)
            CoopThread::yieldNow();
    };
    thread.run();
    CoopThread::runSlice();
    thread.kill();
    EXPECT_TRUE(cleanupDone);
    EXPECT_EQ(thread.state(), CoopThread::State::NotRunning);
}

TEST_F(CoopThreadKill, DestroyingAParkedThreadUnwindsIt) {
    auto thread = std::make_unique<CoopThread>();
    thread->Run = probedBody();
    thread->run();
    CoopThread::runSlice();
    // Destroying the object of a parked thread unwinds its body as kill does.
    thread.reset();
    EXPECT_TRUE(probeDestroyed);
    EXPECT_FALSE(afterYield);
    EXPECT_NO_THROW(CoopThread::runSlice());
}

TEST_F(CoopThreadKill, ThreadDestroyingItsOwnObjectEndsAtItsNextYield) {
    auto* thread = new CoopThread;
    bool betweenDeleteAndYield = false;
    thread->Run = [&] {
        UnwindProbe probe{&probeDestroyed};
        // The body deletes its own CoopThread. The test expects it to carry on until its next
        // yield and to unwind there.
        delete thread;
        betweenDeleteAndYield = true;
        CoopThread::yieldNow();
        afterYield = true;
    };
    thread->run();
    CoopThread::runSlice();
    EXPECT_TRUE(betweenDeleteAndYield);
    EXPECT_TRUE(probeDestroyed);
    EXPECT_FALSE(afterYield);
    EXPECT_NO_THROW(CoopThread::runSlice());
}

TEST_F(CoopThreadKill, OneThreadKillingAnotherUnwindsItAtOnce) {
    CoopThread victim;
    victim.Run = probedBody();
    CoopThread killer;
    bool victimEndedInsideKill = false;
    killer.Run = [&] {
        victim.kill();
        // Checked inside the killer's body right after kill returns: the victim must already be
        // NotRunning and unwound, not just marked.
        victimEndedInsideKill = victim.state() == CoopThread::State::NotRunning && probeDestroyed;
    };
    // The victim has the higher priority, so it runs first in the slice and parks at its yield
    // before the killer runs.
    victim.setPriority(9);
    killer.setPriority(1);
    victim.run();
    killer.run();
    CoopThread::runSlice();
    EXPECT_TRUE(victimEndedInsideKill);
    EXPECT_FALSE(afterYield);
    EXPECT_EQ(killer.state(), CoopThread::State::NotRunning);
}
