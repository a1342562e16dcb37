// While a dialog's run waits for the service, the main window answers the user with the beep and
// cannot be closed; afterwards it is as before.
#include <QCloseEvent>
#include <QPushButton>

#include "albumdetailsrequest.h"
#include "dialogfixture.h"
#include "dialogrun.h"
#include "qzbutton.h"
#include "windoweditalbumdetails.h"

namespace {
class DialogRunHold : public DialogTest {};

TEST_F(DialogRunHold, TheMainWindowBeepsAtClicksKeysAndACloseWhileARunWaits) {
    showAlbum(1);
    // A control of the main window's own page, standing for its selector and spread commands.
    auto* probe = new QPushButton(QStringLiteral("probe"), window->centralWidget());
    probe->show();
    int clicks = 0;
    QObject::connect(probe, &QPushButton::clicked, [&] { ++clicks; });
    int busyChanges = 0;
    const QMetaObject::Connection watch =
        QObject::connect(&DialogRun::notifier(), &DialogRun::busyChanged, [&](bool) { ++busyChanges; });

    QPointer<WindowEditAlbumDetails> dialog = DialogOpeners::openEditAlbumDetails(*window);
    ASSERT_TRUE(dialog);
    service.setFault(AlbumDetailsRequest::path, {LocalService::FaultKind::Hold});
    bool checked = false;
    testsupport::whenReady(
        dialog, [&] { return service.held(AlbumDetailsRequest::path) == 1; },
        [&] {
            beeps = 0;
            QTest::mouseClick(probe, Qt::LeftButton);
            EXPECT_EQ(clicks, 0);
            EXPECT_EQ(beeps, 1);
            QTest::keyClick(probe, Qt::Key_Space);
            EXPECT_EQ(clicks, 0);
            EXPECT_EQ(beeps, 2);
            QCloseEvent close;
            QApplication::sendEvent(window, &close);
            EXPECT_FALSE(close.isAccepted());
            EXPECT_EQ(beeps, 3);
            EXPECT_TRUE(window->isVisible());
            checked = true;
            service.clearFaults();
            service.release();
        });
    click(dialog->QzButtonEditAlbum);
    QObject::disconnect(watch);
    ASSERT_TRUE(checked);
    EXPECT_EQ(busyChanges, 2);
    EXPECT_FALSE(DialogRun::busy());

    beeps = 0;
    QTest::mouseClick(probe, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(beeps, 0);
}
} // namespace
