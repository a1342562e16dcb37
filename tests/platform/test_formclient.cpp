// The blocking form POST: bytes on the wire, reply collection, inactivity timeout, yielding,
// close, re-entrant posts, and the empty-reply wait.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include "coopthread.h"
#include "formclient.h"
#include "rawlistener.h"
#include "testsupport.h"

namespace {
using testnet::Connection;
using testnet::okReply;
using testnet::RawListener;

// A header block with no Content-Length, so the body is delimited by the connection ending.
const char kReplyHeadersWithoutLength[] = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n";
// Posts whose time-out is not what a test is about wait this long: only a hang reaches it.
constexpr int kNoTimeout = testsupport::hangSeconds;
// slackMs in seconds, for comparison with secondsSince.
constexpr double kSlackSeconds = testsupport::slackMs / 1000.0;

// Elapsed milliseconds divided by 1000, so 1250 ms gives 1.25.
double secondsSince(const QElapsedTimer& clock) {
    return double(clock.elapsed()) / 1000.0;
}

// Everything after the first blank line. Without one, indexOf gives -1 and the +4 starts mid at 3,
// so callers need a complete header block.
QByteArray bodyOf(const QByteArray& request) {
    return request.mid(request.indexOf("\r\n\r\n") + 4);
}

// The header block including its blank line. Without one, this gives left(3).
QByteArray headerBlockOf(const QByteArray& request) {
    return request.left(request.indexOf("\r\n\r\n") + 4);
}

Form oneField(const QString& key, const QString& value) {
    Form form;
    form.add(key, value);
    return form;
}

/// Counts the passes of the main thread's event loop while it lives: a zero timer ticks on every
/// pass. A listener's thread may read the count.
class TickCounter {
public:
    // A zero-interval timer fires on each pass of the main event loop, so ticks counts passes only
    // while something runs that loop.
    TickCounter() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { ++m_ticks; });
        m_timer.start(0);
    }
    int ticks() const { return m_ticks; }

private:
    QTimer m_timer;
    // Atomic because a listener's thread polls ticks() while the main thread increments it.
    std::atomic<int> m_ticks = 0;
};

TEST(FormClientWire, WritesTheRequestLineHeadersAndBodyExactly) {
    RawListener server([](const Connection& c, const QByteArray&) { c.send(okReply("done")); });
    Form form;
    form.add("adminemail", "anna.smith@example.com");
    form.add("adminpasscode", "p%ss w-rd");
    FormClient client;
    client.setFormData(form);

    // post returns the reply body. The whole request is then compared byte for byte, including
    // header order, spelling and HTTP/1.0.
    ASSERT_EQ(client.post(server.url("/crm_scripts/velbo/velbogetadminid.php"), kNoTimeout), "done");

    // In the passcode, % becomes %25, the blank becomes + and the hyphen becomes %2D. The address
    // passes unchanged.
    const QByteArray body = "adminemail=anna.smith@example.com&adminpasscode=p%25ss+w%2Drd";
    const QByteArray expected = "POST /crm_scripts/velbo/velbogetadminid.php HTTP/1.0\r\n"
                                "Accept: */*\r\n"
                                "Accept-Language: en\r\n"
                                "Host: 127.0.0.1:" +
                                QByteArray::number(server.port()) +
                                "\r\n"
                                "Content-type: application/x-www-form-urlencoded\r\n"
                                "Content-length: " +
                                QByteArray::number(body.size()) + "\r\n\r\n" + body;
    EXPECT_EQ(server.lastRequest(), expected);
}

struct WireBodyCase {
    const char* name;
    QString value;
    QByteArray encoded;
};

class FormClientWireBody : public ::testing::TestWithParam<WireBodyCase> {};

TEST_P(FormClientWireBody, SendsTheEncodedValueWithItsLength) {
    RawListener server([](const Connection& c, const QByteArray&) { c.send(okReply("ok")); });
    FormClient client;
    client.setFormData(oneField("comment", GetParam().value));
    ASSERT_EQ(client.post(server.url(), kNoTimeout), "ok");

    const QByteArray request = server.lastRequest();
    const QByteArray body = "comment=" + GetParam().encoded;
    EXPECT_EQ(bodyOf(request), body);
    // The header must carry the encoded body's length. For Blanks, "comment=two+words+here" is 8 +
    // 14 = 22 bytes.
    EXPECT_TRUE(
        headerBlockOf(request).contains("\r\nContent-length: " + QByteArray::number(body.size()) + "\r\n"));
}

const WireBodyCase kWireBodyCases[] = {
    {"Blanks", "two words here", "two+words+here"},
    {"HyphenUnderscore", "a-b_c", "a%2Db%5Fc"},
    {"AmpersandEquals", "a&b=c", "a%26b%3Dc"},
    {"PlusPercent", "1+1 is 100%", "1%2B1+is+100%25"},
    {"LineBreaks", "line1\r\nline2", "line1%0D%0Aline2"},
    {"Utf8", QString::fromUtf8("Grüße"),
     QByteArray("Gr\xC3\xBC\xC3\x9F"
                "e")},
    {"EmptyValue", "", ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, FormClientWireBody, ::testing::ValuesIn(kWireBodyCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct UrlCase {
    const char* name;
    QString path;
    QByteArray requestLine;
};

class FormClientUrl : public ::testing::TestWithParam<UrlCase> {};

TEST_P(FormClientUrl, TakesThePathAsWritten) {
    RawListener server([](const Connection& c, const QByteArray&) { c.send(okReply("ok")); });
    FormClient client;
    client.setFormData(oneField("a", "1"));
    ASSERT_EQ(client.post(server.url(GetParam().path), kNoTimeout), "ok");
    EXPECT_TRUE(server.lastRequest().startsWith(GetParam().requestLine + "\r\n"))
        << server.lastRequest().constData();
}

// The path goes out as given: an empty path becomes /, the query stays, and dot segments are not
// collapsed.
const UrlCase kUrlCases[] = {
    {"NoPathMeansRoot", "", "POST / HTTP/1.0"},
    {"QueryKept", "/crm/x.php?mode=2", "POST /crm/x.php?mode=2 HTTP/1.0"},
    {"DotSegmentsKept", "/a/../b.php", "POST /a/../b.php HTTP/1.0"},
};

INSTANTIATE_TEST_SUITE_P(Cases, FormClientUrl, ::testing::ValuesIn(kUrlCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One scripted server, the time-out in seconds passed to post, and the expected reply and timedOut
// flag.
struct ReplyCase {
    const char* name;
    RawListener::Script script;
    int timeoutSeconds;
    QByteArray reply;
    bool timedOut;
};

class FormClientReply : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(FormClientReply, ReturnsTheBodyAsReceived) {
    RawListener server(GetParam().script);
    FormClient client;
    client.setFormData(oneField("a", "1"));
    EXPECT_EQ(client.post(server.url(), GetParam().timeoutSeconds), GetParam().reply);
    EXPECT_EQ(client.timedOut(), GetParam().timedOut);
}

const ReplyCase kReplyCases[] = {
    // The server keeps the connection open: only the Content-Length can end the reply in time.
    {"EndsAtContentLength",
     [](const Connection& c, const QByteArray&) {
         // The bytes after the 9-byte body must not reach the reply. Since the connection stays
         // open, the post can end in time only by honouring Content-Length.
         c.send(okReply("completed") + "trailing junk");
         c.holdOpen();
     },
     kNoTimeout, "completed", false},
    {"UntilCloseWithoutLength",
     [](const Connection& c, const QByteArray&) {
         c.send(kReplyHeadersWithoutLength);
         c.send("<<endder>>first");
         // The pause splits the body across two reads, and the post must join both pieces.
         c.pause(100);
         c.send(" second");
     },
     kNoTimeout, "<<endder>>first second", false},
    {"BytesUnconverted",
     [](const Connection& c, const QByteArray&) { c.send(okReply(QByteArray("\xff\xfe\x00 caf\xe9", 8))); },
     kNoTimeout, QByteArray("\xff\xfe\x00 caf\xe9", 8), false},
    {"ErrorPageBodyIsTheReply",
     [](const Connection& c, const QByteArray&) {
         // An error status still yields its body as the reply.
         c.send("HTTP/1.0 500 Internal Server Error\r\nContent-Length: 13\r\n\r\n<h1>oops</h1>");
     },
     kNoTimeout, "<h1>oops</h1>", false},
    {"HeadersWithoutBody",
     [](const Connection& c, const QByteArray&) { c.send("HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n"); },
     kNoTimeout, "", false},
    // The server stays silent for good, so only the time-out can end the post.
    {"PartialBodyOnTimeout",
     [](const Connection& c, const QByteArray&) {
         // Content-Length promises 100 bytes but only 4 arrive. After the 1-second time-out, post
         // returns those 4 and sets timedOut.
         c.send("HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\npart");
         c.holdOpen();
     },
     1, "part", true},
};

INSTANTIATE_TEST_SUITE_P(Cases, FormClientReply, ::testing::ValuesIn(kReplyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FormClientTimeout, SilentServerGivesEmptyReplyAfterTheTimeout) {
    RawListener server([](const Connection& c, const QByteArray&) { c.holdOpen(); });
    FormClient client;
    client.setFormData(oneField("a", "1"));
    QElapsedTimer clock;
    clock.start();
    // Empty reply and timedOut set, while unreachable stays empty because the connection itself
    // succeeded.
    EXPECT_EQ(client.post(server.url(), 1), "");
    EXPECT_TRUE(client.timedOut());
    EXPECT_TRUE(client.unreachable().isEmpty()) << "the server was reached, and kept silent";
    // The post must last most of the one-second time-out, but not much beyond it.
    EXPECT_GT(secondsSince(clock), 0.8);
    EXPECT_LT(secondsSince(clock), 1.0 + kSlackSeconds);
}

TEST(FormClientTimeout, SlowReplyThatKeepsArrivingIsNotCutOff) {
    // Pieces a hundredth of the time-out apart, for one and a half time-outs: a deadline that did
    // not move would cut the reply, and no scheduling delay comes near the time-out between two.
    constexpr int kTimeoutSeconds = 2;
    // 2000 ms / 100 = 20 ms between bytes.
    constexpr int kGapMs = kTimeoutSeconds * 1000 / 100;
    std::atomic<int> sent = 0;
    RawListener server([&sent](const Connection& c, const QByteArray&) {
        c.send(kReplyHeadersWithoutLength);
        QElapsedTimer sending;
        sending.start();
        // Sends for 3000 ms, 1.5 time-outs, or until pause reports that the connection is gone.
        // Each byte cycles through a to z.
        while (sending.elapsed() < kTimeoutSeconds * 1500 && c.pause(kGapMs)) {
            c.send(QByteArray(1, char('a' + sent % 26)));
            ++sent;
        }
    });
    FormClient client;
    client.setFormData(oneField("a", "1"));
    QElapsedTimer clock;
    clock.start();
    const QByteArray reply = client.post(server.url(), kTimeoutSeconds);
    EXPECT_FALSE(client.timedOut());
    // Running past 3 seconds without timedOut shows that the deadline restarts with each received
    // byte.
    EXPECT_GT(secondsSince(clock), kTimeoutSeconds * 1.5);
    // Every byte the server counted must arrive, in order.
    ASSERT_EQ(reply.size(), sent.load());
    for (qsizetype i = 0; i < reply.size(); ++i)
        ASSERT_EQ(reply[i], char('a' + i % 26)) << i;
}

TEST(FormClientTimeout, SendingTheRequestDoesNotCountAsActivity) {
    // The server takes the upload slowly and never answers, so request bytes keep going out for
    // a minute or more after the timeout, beyond what socket buffers hold.
    RawListener server(
        [](const Connection& c, const QByteArray&) {
            // Reading::Skip leaves the request to the script, which drains 4 KiB every 20 ms. That
            // is about 200 KiB per second, far slower than a 20 Mi-character field can go out.
            while (c.pause(20))
                c.drain(4 * 1024);
        },
        RawListener::Reading::Skip);
    FormClient client;
    client.setFormData(oneField("picture", QString(20 * 1024 * 1024, u'a')));
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(client.post(server.url(), 1), "");
    EXPECT_TRUE(client.timedOut());
    EXPECT_TRUE(client.unreachable().isEmpty()) << "the server was reached, and kept silent";
    // Ending within 1 second plus slack shows that outgoing bytes did not push the deadline back.
    EXPECT_LT(secondsSince(clock), 1.0 + kSlackSeconds);
}

TEST(FormClientTimeout, RefusedConnectionGivesEmptyReplyWithoutWaiting) {
    FormClient client;
    client.setFormData(oneField("a", "1"));
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(client.post(QStringLiteral("http://127.0.0.1:%1/x.php").arg(testnet::closedPort()), kNoTimeout),
              "");
    EXPECT_FALSE(client.timedOut());
    // A refused connect returns at once and is not a time-out. unreachable carries the system's
    // message for ECONNREFUSED.
    EXPECT_LT(secondsSince(clock), kSlackSeconds);
    EXPECT_TRUE(client.unreachable().contains(QString::fromLocal8Bit(std::strerror(ECONNREFUSED))))
        << client.unreachable().toStdString();
}

struct YieldCase {
    const char* name;
    bool yield;
    bool timerRuns;
};

class FormClientYield : public ::testing::TestWithParam<YieldCase> {};

TEST_P(FormClientYield, TimersAndCooperativeThreadsRunOnlyWithYieldOn) {
    RawListener server([](const Connection& c, const QByteArray&) { c.holdOpen(); });
    FormClient client;
    client.setFormData(oneField("a", "1"));
    client.setYield(GetParam().yield);
    // The fiber and the timer take turns while the main thread sits in the post: record the order.
    std::vector<char> turns;
    bool posting = true;
    CoopThread thread;
    thread.Run = [&] {
        // posting is cleared only after post returns, so the body keeps stepping for as long as
        // the post runs.
        while (posting) {
            turns.push_back('f');
            CoopThread::yieldNow();
        }
    };
    // With yield on, the post ends once a tick has been followed by a fiber step; with it off,
    // nothing runs and the time-out ends it.
    const auto fiberRanAfterATick = [&] {
        const auto firstTick = std::find(turns.begin(), turns.end(), 't');
        return std::find(firstTick, turns.end(), 'f') != turns.end();
    };
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        turns.push_back('t');
        // close ends the post once the fiber has stepped after some tick. Without yield the timer
        // never fires here, and the 1-second time-out ends the post instead.
        if (fiberRanAfterATick())
            client.close();
    });
    ticker.start(20);
    thread.run();
    // With yield on, the time-out is the hang limit, so close must end the post. With yield off, a
    // 1-second time-out keeps the test short.
    client.post(server.url(), GetParam().yield ? kNoTimeout : 1);
    posting = false;
    ticker.stop();

    const auto count = [&](char which) { return std::count(turns.begin(), turns.end(), which); };
    EXPECT_EQ(count('t') > 0, GetParam().timerRuns) << count('t') << " ticks";
    EXPECT_EQ(count('f') > 0, GetParam().timerRuns) << count('f') << " fiber steps";
    if (GetParam().timerRuns) {
        EXPECT_TRUE(fiberRanAfterATick()) << "the fiber ran on after a tick";
    }
    // Lets the body see posting cleared and leave its loop before the test ends.
    EXPECT_TRUE(testsupport::waitUntil([&] { return thread.state() == CoopThread::State::NotRunning; }));
}

INSTANTIATE_TEST_SUITE_P(Cases, FormClientYield,
                         ::testing::Values(YieldCase{"On", true, true}, YieldCase{"Off", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FormClientClose, AbortsThePostInFlightAndAllowsAnother) {
    RawListener silent([](const Connection& c, const QByteArray&) { c.holdOpen(); });
    RawListener answering([](const Connection& c, const QByteArray&) { c.send(okReply("again")); });
    FormClient client;
    client.setFormData(oneField("a", "1"));
    // close runs from a timer while post waits on a silent server. The post must return empty,
    // without timedOut, well before the hang limit.
    QTimer::singleShot(200, [&client] { client.close(); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(client.post(silent.url(), kNoTimeout), "");
    EXPECT_FALSE(client.timedOut());
    EXPECT_LT(secondsSince(clock), kSlackSeconds);

    // The same client posts again afterwards and gets a full reply.
    EXPECT_EQ(client.post(answering.url(), kNoTimeout), "again");
}

TEST(FormClientReentrancy, NestedPostOnTheSameClientLeavesTheOuterOneIntact) {
    RawListener quick([](const Connection& c, const QByteArray&) { c.send(okReply("inner reply")); });
    // The outer reply comes only once the inner request is in, so the inner post always runs
    // while the outer one waits.
    RawListener slow([&quick](const Connection& c, const QByteArray&) {
        while (quick.requests().empty() && c.pause(5)) {
        }
        c.send(okReply("outer reply"));
    });
    FormClient client;
    client.setFormData(oneField("which", "outer"));
    std::vector<QByteArray> finished;
    // Runs from a timer dispatched while the outer post waits. It reuses the same client after
    // replacing its form data.
    QTimer::singleShot(100, [&] {
        client.setFormData(oneField("which", "inner"));
        finished.push_back(client.post(quick.url(), kNoTimeout));
    });

    finished.push_back(client.post(slow.url(), kNoTimeout));

    // The inner post finishes first because the outer reply waits for it. Each server received the
    // form data that was current when its post started.
    EXPECT_EQ(finished, (std::vector<QByteArray>{"inner reply", "outer reply"}));
    EXPECT_EQ(bodyOf(slow.lastRequest()), "which=outer");
    EXPECT_EQ(bodyOf(quick.lastRequest()), "which=inner");
}

TEST(FormClientCoop, PostOnACooperativeThreadLetsTheMainThreadRun) {
    TickCounter counter;
    // The reply waits for the main thread's event loop to have run while the fiber posts.
    RawListener server([&counter](const Connection& c, const QByteArray&) {
        // Holds the reply until at least one tick, that is, until the main event loop has run
        // during the fiber's post.
        while (counter.ticks() == 0 && c.pause(5)) {
        }
        c.send(okReply("from fiber"));
    });
    FormClient client;
    client.setFormData(oneField("a", "1"));
    QByteArray reply;
    bool done = false;
    CoopThread thread;
    thread.Run = [&] {
        reply = client.post(server.url(), kNoTimeout);
        done = true;
    };
    thread.run();
    // waitUntil runs the main event loop, which produces the ticks and also lets the fiber's post
    // proceed.
    ASSERT_TRUE(testsupport::waitUntil([&] { return done; }));
    EXPECT_EQ(reply, "from fiber");
    EXPECT_GT(counter.ticks(), 0);
}

struct WaitCase {
    const char* name;
    ReplyWaitMode mode;
    bool timerRuns;
};

class EmptyReplyWait : public ::testing::TestWithParam<WaitCase> {};

TEST_P(EmptyReplyWait, WaitsTheFullTimeAfterAnEmptyReply) {
    TickCounter counter;
    QElapsedTimer clock;
    clock.start();
    // An empty reply with a 1-second time-out must wait close to the full second in both modes.
    // Only EventLoop lets the timer tick meanwhile.
    emptyReplyWait({}, 1, GetParam().mode);
    EXPECT_GT(secondsSince(clock), 0.95);
    EXPECT_LT(secondsSince(clock), 1.0 + kSlackSeconds);
    EXPECT_EQ(counter.ticks() > 0, GetParam().timerRuns) << counter.ticks() << " ticks";
}

TEST_P(EmptyReplyWait, ReturnsAtOnceAfterAReply) {
    TickCounter counter;
    QElapsedTimer clock;
    clock.start();
    // A non-empty reply returns at once, so there are no ticks even in EventLoop mode.
    emptyReplyWait("done", kNoTimeout, GetParam().mode);
    EXPECT_LT(secondsSince(clock), kSlackSeconds);
    EXPECT_EQ(counter.ticks(), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, EmptyReplyWait,
                         ::testing::Values(WaitCase{"EventLoop", ReplyWaitMode::EventLoop, true},
                                           WaitCase{"WithoutInput", ReplyWaitMode::WithoutInput, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
