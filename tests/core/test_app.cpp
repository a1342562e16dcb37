/*
 * Tests App's helpers and its crash path. The helpers covered are the palette set by Open, parsing
 * of "year-month-day hour:minute:second" text with range checks, hex colour text, base64 of image
 * files, the operating system text and the crash report layout. CrashReportTest points
 * VELBO_SERVICE_URL at a LocalService and replaces app.quitHandler with a recorder, so a crash
 * mails its report locally and the process keeps running. Each crash test waits for a recorded
 * quit code to know the report path has finished. It then clears the Application exception
 * handler, so a later throw cannot reach this test's app.
 */
#include <thread>

#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include "application.h"
#include "corefixture.h"
#include "failure.h"
#include "localservice.h"
#include "testsupport.h"

namespace {
using AppTest = CoreTest;

// The first check runs before Open, so the grey day-mode colour below is shown to come from Open.
// The setFontStyle call is ignored: FontStyle stays "helvetica neue".
TEST_F(AppTest, OpenSetsThePaletteAndFontStyleCannotBeChanged) {
    EXPECT_EQ(app.dayModeColor, QColor(Qt::black));
    app.Open();
    EXPECT_EQ(app.brandColor, QColor(0xFF, 0xCC, 0x00));
    EXPECT_EQ(app.dayModeColor, QColor(0xDE, 0xDE, 0xDE));
    EXPECT_EQ(app.dayModeControlBackground, QColor(0xF2, 0xF2, 0xF2));
    EXPECT_EQ(app.dayModeTextColor, QColor(35, 35, 35));
    app.setFontStyle("Comic");
    EXPECT_EQ(app.FontStyle(), "helvetica neue");
    EXPECT_TRUE(QApplication::quitOnLastWindowClosed());
    // Open turns quitting on the last closed window on. It is turned off again so that windows
    // closed by later tests in the same process do not end the application.
    QApplication::setQuitOnLastWindowClosed(false);
}

struct DateCase {
    const char* text;
    // An invalid value means convertStrToDate must return no value at all.
    QDateTime expected; // invalid: no date
};

TEST_F(AppTest, ConvertStrToDate) {
    // Blanks around the text are trimmed and one-digit fields are accepted. Fractional seconds are
    // dropped, so 22.9 reads as 22. A doubled inner space, a T separator, a missing day or missing
    // seconds, and empty or blank text all give no date.
    const DateCase cases[] = {
        {"2019-09-19 10:00:22", QDateTime(QDate(2019, 9, 19), QTime(10, 0, 22))},
        {"  2019-09-19 10:00:22 ", QDateTime(QDate(2019, 9, 19), QTime(10, 0, 22))},
        {"2019-9-5 7:3:2", QDateTime(QDate(2019, 9, 5), QTime(7, 3, 2))},
        {"2019-09-19 10:00:22.9", QDateTime(QDate(2019, 9, 19), QTime(10, 0, 22))},
        {"2019-09-19  10:00:22", {}},
        {"2019-09-19T10:00:22", {}},
        {"2019-09 10:00:22", {}},
        {"2019-09-19 10:00", {}},
        {"", {}},
        {"    ", {}},
    };
    for (const DateCase& c : cases) {
        const auto date = App::convertStrToDate(c.text);
        if (c.expected.isValid()) {
            // The assertion stops the case before an empty optional is dereferenced; the streamed
            // text names the failing input.
            ASSERT_TRUE(date.has_value()) << c.text;
            EXPECT_EQ(*date, c.expected) << c.text;
        } else {
            EXPECT_FALSE(date.has_value()) << c.text;
        }
    }
}

struct DateRangeCase {
    const char* text;
    QDateTime expected; // invalid: no date
};

// Lets gtest print a failing parameter as its quoted text rather than as raw bytes of the struct.
void PrintTo(const DateRangeCase& c, std::ostream* out) {
    *out << '"' << c.text << '"';
}

class DateFields : public ::testing::TestWithParam<DateRangeCase> {};

// A field out of range is no date at all: neither a neighbouring day nor midnight, and a huge
// number is not cut down to a plausible one.
TEST_P(DateFields, OutOfRangeGivesNoDate) {
    const auto date = App::convertStrToDate(QString::fromUtf8(GetParam().text));
    if (GetParam().expected.isValid()) {
        ASSERT_TRUE(date.has_value());
        EXPECT_EQ(*date, GetParam().expected);
    } else {
        // The streamed message is evaluated only when the expectation fails, that is when date
        // holds a value, so the dereference is reached only then.
        EXPECT_FALSE(date.has_value()) << date->toString(Qt::ISODate).toStdString();
    }
}

// The valid cases include the leap day of 2024 and the bounds of years 1 and 9999. The invalid
// ones include 2023-02-29, April 31, hour 24, minute or second 60, a negative field, and month or
// day 0. The last case is near 10^23, past even a 64-bit integer.
INSTANTIATE_TEST_SUITE_P(
    App, DateFields,
    ::testing::Values(
        DateRangeCase{"2019-9-5 7:3:2", QDateTime(QDate(2019, 9, 5), QTime(7, 3, 2))},
        DateRangeCase{"2019-09-19 10:00:22.9", QDateTime(QDate(2019, 9, 19), QTime(10, 0, 22))},
        DateRangeCase{"2024-02-29 23:59:59", QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59))},
        DateRangeCase{"9999-12-31 00:00:00", QDateTime(QDate(9999, 12, 31), QTime(0, 0, 0))},
        DateRangeCase{"0001-01-01 0:0:0", QDateTime(QDate(1, 1, 1), QTime(0, 0, 0))},
        DateRangeCase{"2024-05-30 50:11:12", {}}, DateRangeCase{"2024-05-30 24:00:00", {}},
        DateRangeCase{"2024-05-30 10:60:12", {}}, DateRangeCase{"2024-05-30 10:11:60", {}},
        DateRangeCase{"2024-05-30 10:-1:12", {}}, DateRangeCase{"2024-00-30 10:11:12", {}},
        DateRangeCase{"2024-13-30 10:11:12", {}}, DateRangeCase{"2024-05-00 10:11:12", {}},
        DateRangeCase{"2024-05-32 10:11:12", {}}, DateRangeCase{"2024-04-31 10:11:12", {}},
        DateRangeCase{"2023-02-29 10:11:12", {}}, DateRangeCase{"10000-01-01 10:11:12", {}},
        DateRangeCase{"0000-05-30 10:11:12", {}},
        // 2^32 + 2024, 2^32 + 5, 2^32 + 30 and 2^32 + 10: an int would wrap each to a fine value.
        DateRangeCase{"4294969320-05-30 10:11:12", {}}, DateRangeCase{"2024-4294967301-30 10:11:12", {}},
        DateRangeCase{"2024-05-4294967326 10:11:12", {}}, DateRangeCase{"2024-05-30 4294967306:11:12", {}},
        DateRangeCase{"2024-05-30 10:11:99999999999999999999999", {}}));

// Each channel becomes two digits with a leading zero, so 1 gives "01". Alpha is dropped: (ab, cd,
// ef, 10) gives "ABCDEF".
TEST_F(AppTest, HexColourIsSixUpperCaseDigits) {
    EXPECT_EQ(App::get6digitHexColor(QColor(1, 2, 3)), "010203");
    EXPECT_EQ(App::get6digitHexColor(app.brandColor), "FFCC00");
    EXPECT_EQ(App::get6digitHexColor(QColor(0xab, 0xcd, 0xef, 10)), "ABCDEF");
}

TEST_F(AppTest, ImageToBase64) {
    QTemporaryDir dir;
    const QString empty = dir.filePath("empty.jpg");
    const QString hundred = dir.filePath("hundred.jpg");
    // Creates a zero-byte file; the temporary QFile closes at the end of the statement.
    QFile(empty).open(QIODevice::WriteOnly);
    {
        QFile file(hundred);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(100, 'x'));
    }
    // An empty path and an empty file both give empty text without raising an alert.
    EXPECT_EQ(App::imageToBase64(QString()), "");
    EXPECT_EQ(App::imageToBase64(empty), "");
    // 100 bytes make 34 groups of 4, so 136 base64 characters. Broken at 76, they give lines of 76
    // and 60 joined by CRLF with none at the end, hence exactly two parts.
    const QStringList lines = App::imageToBase64(hundred).split("\r\n");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].size(), 76);
    EXPECT_TRUE(alerts.isEmpty());

    // Of the files tried here, only the missing one raises an alert, and it goes through the
    // handler the fixture captures.
    EXPECT_EQ(App::imageToBase64(dir.filePath("missing.jpg")), "");
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts[0].startsWith("An error occurred while reading from your drive. "));
}

// The notice arrives through app.messageBox. The double spaces and the blank before the line feed
// are part of the expected text.
TEST_F(AppTest, DravkoNoticeGoesThroughTheMessageBox) {
    app.AlertDravkoProject();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], "This album was loaded using Dravko.  Some features will be disabled. \n"
                           "Please use Dravko to update spreads and sync with Velbo");
}

// Version 10.6 adds the name Snow Leopard and 10.14 adds none. Major version 11 reads "Mac OS"
// without the X, and 10.0 adds "Chetaah" as spelled.
TEST_F(AppTest, OperatingSystemText) {
    EXPECT_EQ(App::operatingSystemText(10, 6, 8), "Mac OSX Snow Leopard 10.6.8");
    EXPECT_EQ(App::operatingSystemText(10, 14, 6), "Mac OSX 10.14.6");
    EXPECT_EQ(App::operatingSystemText(11, 2, 1), "Mac OS 11.2.1");
    EXPECT_EQ(App::operatingSystemText(10, 0, 0), "Mac OSX Chetaah 10.0.0");
}

// The kernel release is joined to the distribution name by ", ". PRETTY_NAME wins over NAME, and
// all three quoting forms are read. Backslash escapes inside double quotes are undone. Comment
// lines and keys that merely end in PRETTY_NAME are skipped. UTF-8 is decoded, and empty contents
// leave the kernel text alone.
TEST_F(AppTest, LinuxSystemTextNamesTheKernelAndTheDistribution) {
    struct Case {
        const char* name;
        QByteArray osRelease;
        QString expected;
    };
    const Case cases[] = {
        {"double quotes",
         "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n",
         "Linux 6.1.0-18-amd64, Debian GNU/Linux 12 (bookworm)"},
        {"single quotes", "PRETTY_NAME='Fedora Linux 40 (Workstation Edition)'\n",
         "Linux 6.1.0-18-amd64, Fedora Linux 40 (Workstation Edition)"},
        {"bare value", "PRETTY_NAME=Alpine\n", "Linux 6.1.0-18-amd64, Alpine"},
        {"escapes in double quotes", "PRETTY_NAME=\"Say \\\"hi\\\" \\$HOME\"",
         "Linux 6.1.0-18-amd64, Say \"hi\" $HOME"},
        {"name when there is no pretty name", "NAME=Gentoo\nVERSION_ID=2.15\n",
         "Linux 6.1.0-18-amd64, Gentoo"},
        {"comments and look-alike keys are not the name",
         "# PRETTY_NAME=\"wrong\"\nMY_PRETTY_NAME=wrong\nPRETTY_NAME=\"Arch Linux\"\n",
         "Linux 6.1.0-18-amd64, Arch Linux"},
        {"utf-8 name", "PRETTY_NAME=\"Ub\xC3\xBCntu\"\n",
         QStringLiteral(u"Linux 6.1.0-18-amd64, Ub\u00FCntu")},
        {"no file", "", "Linux 6.1.0-18-amd64"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(App::linuxSystemText(QStringLiteral("6.1.0-18-amd64"), c.osRelease), c.expected) << c.name;
}

TEST_F(AppTest, CrashReportNamesLinuxWithItsKernelRelease) {
    const QStringList lines = App::crashReportText({"X", "m", {}}, QDateTime::currentDateTime()).split('\n');
    ASSERT_GT(lines.size(), 5);
    EXPECT_TRUE(lines[5].startsWith(QStringLiteral("Operating System Linux ") + QSysInfo::kernelVersion()))
        << lines[5].toStdString();
    EXPECT_FALSE(lines[5].contains(QStringLiteral("Mac"))) << lines[5].toStdString();
    // The exact comparison runs only where /etc/os-release can be read; otherwise only the prefix
    // is checked.
    QFile osRelease(QStringLiteral("/etc/os-release"));
    if (osRelease.open(QIODevice::ReadOnly)) {
        EXPECT_EQ(lines[5], QStringLiteral("Operating System ") +
                                App::linuxSystemText(QSysInfo::kernelVersion(), osRelease.readAll()));
    }
}

TEST_F(AppTest, CrashReportTextLines) {
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
    const QStringList lines =
        App::crashReportText({"NilObjectError", "", {"frame one", "frame two"}}, when).split('\n');
    ASSERT_EQ(lines.size(), 13); // 12 lines, each ending in a line feed
    EXPECT_EQ(lines[0], "Date: 2026-03-04 05:06:07");
    EXPECT_EQ(lines[1], "Error NilObjectError occured.");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[4], "System Information:");
    EXPECT_TRUE(lines[5].startsWith("Operating System "));
    EXPECT_TRUE(lines[6].startsWith("Myapp Version "));
    EXPECT_TRUE(lines[7].startsWith("Build Date "));
    EXPECT_EQ(lines[9], "Call Stack:");
    EXPECT_EQ(lines[10], "frame one");
    EXPECT_EQ(lines[12], "");

    // With no frames, the report ends straight after the Call Stack heading.
    const QString noStack = App::crashReportText({"X", "m", {}}, when);
    EXPECT_TRUE(noStack.endsWith("Call Stack:\n"));
}

/// A local service for the crash script, and a quit hook that records instead of quitting.
class CrashReportTest : public CoreTest {
protected:
    // start must report a positive result before the service URL is published to the environment.
    void SetUp() override {
        CoreTest::SetUp();
        ASSERT_GT(service.start(0), 0);
        qputenv("VELBO_SERVICE_URL", service.baseUrl().toUtf8());
        // Records each exit code instead of ending the test process.
        app.quitHandler = [this](int code) { quitCodes.push_back(code); };
    }
    void TearDown() override {
        // Points later tests at the same unreachable address UnreachableHostStillQuits uses, so
        // nothing posts to the stopped service.
        qputenv("VELBO_SERVICE_URL", "http://127.0.0.1:9");
        service.stop();
        CoreTest::TearDown();
    }

    // Declared before service because members are built in declaration order and service is built
    // from data.path().
    QTemporaryDir data;
    LocalService service{data.path()};
    std::vector<int> quitCodes;
};

TEST_F(CrashReportTest, FailureInAnEventHandlerPostsOneReportAndQuitsWithZero) {
    Application::setUnhandledExceptionHandler(
        [this](const std::exception_ptr& e) { return app.UnhandledException(e); });
    // The throw happens inside the event loop, so it reaches the Application handler installed
    // just above.
    QTimer::singleShot(0, [] { throw NilObjectError("no album"); });
    // A timeout fails the test here instead of letting the checks below run on empty results.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !quitCodes.empty(); }));
    Application::setUnhandledExceptionHandler({});

    EXPECT_EQ(quitCodes, std::vector<int>({0}));
    // The crash path also sets skipUpdateCheck.
    EXPECT_TRUE(app.skipUpdateCheck);
    const auto mails = service.outbox();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].subject, "AUTO - VBO Crashlog Version: 1.13");
    EXPECT_NE(mails[0].body.find("Error NilObjectError occured.\nno album\n"), std::string::npos);
    const auto requests = service.requestsTo("/crm_scripts/common/emailwithfrom.php");
    ASSERT_EQ(requests.size(), 1u);
    std::vector<std::string> keys;
    for (const auto& field : requests[0].form)
        keys.push_back(field.first);
    // The form fields must be posted in exactly this order.
    EXPECT_EQ(keys, std::vector<std::string>({"to_email", "testing", "subject", "body", "from_email"}));
    // Only the length of the testing field is checked, not its value.
    EXPECT_EQ(requests[0].field("testing").size(), 10u);
}

TEST_F(CrashReportTest, NothingRedrawsOrRunsWhileTheReportGoesOut) {
    struct Painted final : QWidget {
        int paints = 0;
        void paintEvent(QPaintEvent*) override { ++paints; }
    } window;
    window.resize(60, 40);
    window.show();
    // Waiting for the first paint means any later change in the count comes only from repaints
    // asked for after this point.
    ASSERT_TRUE(testsupport::waitUntil([&] { return window.paints > 0; }));
    // The report takes a while to go out, time enough for the pending work below to run if it may.
    service.setFault("/crm_scripts/common/emailwithfrom.php", {LocalService::FaultKind::Delay, 300, 1});
    bool queuedRan = false;
    int paintsAtQuit = -1;
    // The starting values are the opposite of the expected ones, so the checks pass only if the
    // quit hook really copied the state.
    bool queuedRanAtQuit = true;
    app.quitHandler = [&](int code) {
        quitCodes.push_back(code);
        paintsAtQuit = window.paints;
        queuedRanAtQuit = queuedRan;
    };
    int paintsBefore = 0;
    Application::setUnhandledExceptionHandler(
        [this](const std::exception_ptr& e) { return app.UnhandledException(e); });
    // By the time of the throw, a repaint and a queued call are both pending; neither may run
    // before the quit hook.
    QTimer::singleShot(0, [&] {
        paintsBefore = window.paints;
        window.update();
        // A call queued by a worker thread, as the picture downloads queue theirs.
        std::thread([&] {
            // The thread is joined before the throw, so the queued call is surely posted before
            // the crash path starts.
            QMetaObject::invokeMethod(
                &window, [&] { queuedRan = true; }, Qt::QueuedConnection);
        }).join();
        throw NilObjectError("broken");
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return !quitCodes.empty(); }));
    Application::setUnhandledExceptionHandler({});

    EXPECT_EQ(service.outbox().size(), 1u);
    // Equal counts mean the update() asked for before the throw never painted before quitting.
    EXPECT_EQ(paintsAtQuit, paintsBefore) << "a window redrew";
    EXPECT_FALSE(queuedRanAtQuit) << "a queued call ran";
}

// The second failure is still handed to the quit hook with 0, but it adds no mail to the outbox.
TEST_F(CrashReportTest, LaterFailureQuitsAtOnceWithoutASecondReport) {
    app.UnhandledException(std::make_exception_ptr(std::runtime_error("first")));
    app.UnhandledException(std::make_exception_ptr(std::runtime_error("second")));
    EXPECT_EQ(quitCodes, std::vector<int>({0, 0}));
    EXPECT_EQ(service.outbox().size(), 1u);
}

// The post fails at this address, yet the quit hook still receives 0.
TEST_F(CrashReportTest, UnreachableHostStillQuits) {
    qputenv("VELBO_SERVICE_URL", "http://127.0.0.1:9");
    app.UnhandledException(std::make_exception_ptr(std::runtime_error("offline")));
    EXPECT_EQ(quitCodes, std::vector<int>({0}));
}
} // namespace
