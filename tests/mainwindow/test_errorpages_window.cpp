// A page, or a reply cut off, in place of a script's answer, for each request of the main window
// whose box shows what the service said: the box says what came instead, and never shows markup.
#include <functional>

#include <QTest>

#include "endpoints.h"
#include "qzbutton.h"
#include "qzradiobox.h"
#include "qztextfield.h"
#include "test_spreads_fixture.h"

namespace {
class ErrorPageWindow;

/// A control's request, and where its words end up.
struct RequestCase {
    const char* name;
    const char* path;
    std::function<void(ErrorPageWindow&)> press;
    bool plainAlert; ///< the platform's plain alert rather than the message box
};

void PrintTo(const RequestCase& c, std::ostream* out) {
    *out << c.name;
}

class ErrorPageWindow : public SpreadWindowTest, public ::testing::WithParamInterface<RequestCase> {
public:
    using SpreadWindowTest::newSpread;
    using SpreadWindowTest::solid;
    using SpreadWindowTest::window;
};

const RequestCase requestCases[] = {
    {"DeleteAlbumButton", Endpoints::deleteAlbum,
     [](ErrorPageWindow& t) { QTest::mouseClick(t.window->QzButtonDeleteAlbum, Qt::LeftButton); }, false},
    {"ApproveAlbumTick", Endpoints::approveAlbum,
     [](ErrorPageWindow& t) { QTest::mouseClick(t.window->QzRadioBox1, Qt::LeftButton); }, true},
    {"SpreadInsertedInTheStrip", Endpoints::addSpread,
     [](ErrorPageWindow& t) {
         t.window->ImageBrowser1->spreadInserted(
             1, ErrorPageWindow::newSpread(ErrorPageWindow::solid(800, 400)));
     },
     false},
    {"CommentSendButton", Endpoints::insertComment,
     [](ErrorPageWindow& t) {
         t.window->TextFieldComment->setText(QStringLiteral("Lighter, please"));
         QTest::mouseClick(t.window->QzButton2, Qt::LeftButton);
     },
     false},
};

TEST_P(ErrorPageWindow, TheBoxSaysWhatCameInsteadOfTheReplyAndShowsNoMarkup) {
    const RequestCase& c = GetParam();
    LocalService::Fault cut{LocalService::FaultKind::CutAt};
    cut.bytes = 3;
    const struct {
        const char* name;
        LocalService::Fault fault;
        QString shown;
    } faults[] = {
        {"status 500 with an error page",
         {LocalService::FaultKind::ServerError},
         "Velbo answered with an error page: 500 Internal Server Error"},
        {"status 200 with a network's sign-in page",
         {LocalService::FaultKind::SignInPage},
         "Velbo answered with an error page: Guest Wi-Fi & Sign-in"},
        {"a reply cut off after three bytes", cut,
         "The reply from Velbo was cut off, Please check your Connection"},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.name);
        const AlbumPtr shown = showAlbum(2);
        // The tick box takes a click only once the album's approval is known.
        window->checkForAlbumApproval(shown);
        ASSERT_TRUE(testsupport::waitUntil([&] { return window->approvalKnown(); }));
        // The comment goes on a selected spread, as a click in the strip leaves it.
        window->ImageBrowser1->cells[0]->selected = true;
        window->ImageBrowser1->fireCellSelected(window->ImageBrowser1->cells[0], 0);
        messages.clear();
        alerts.clear();
        service.clearRequests();
        service.setFault(c.path, f.fault);

        c.press(*this);
        service.clearFaults();

        EXPECT_EQ(service.requestsTo(c.path).size(), 1u);
        // The delete asks first; after the box, the list is read again without a word.
        QStringList boxes = c.plainAlert ? alerts : messages;
        if (c.path == std::string(Endpoints::deleteAlbum) && !boxes.isEmpty())
            boxes.removeFirst();
        EXPECT_EQ(boxes.join(QStringLiteral(" | ")).toStdString(), f.shown.toStdString());
        for (const QString& each : messages + alerts)
            EXPECT_FALSE(each.contains(QLatin1Char('<'))) << each.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(MainWindow, ErrorPageWindow, ::testing::ValuesIn(requestCases),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace
