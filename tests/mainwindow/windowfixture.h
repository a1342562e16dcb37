#pragma once

#include <algorithm>

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include "programfixture.h"
#include "testsupport.h"
#include "windowmain.h"

/// The width of the preview's grey message text (colour 666666) on a picture of it; 0 for none.
inline int greyInkWidth(const QImage& shot) {
    int left = shot.width();
    int right = -1;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixelColor(x, y).rgb() == QColor(0x66, 0x66, 0x66).rgb()) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return right < left ? 0 : right - left + 1;
}

/// The main window against a fresh local service (see ProgramTest).
class WindowTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        if (HasFatalFailure())
            return;
        window = new WindowMain;
        // The delayed update check has tests of its own; here it would add a request at a moment
        // no test controls.
        window->TimerDelaySoftwareUpdate.setMode(Timer::Mode::Off);
        // Only a hang reaches a request's time-out; a test about a time-out sets a short one for
        // that step, against a service that stays silent for good.
        window->testTimeoutSeconds = testsupport::hangSeconds;
        window->show();
    }

    void TearDown() override {
        delete window;
        ProgramTest::TearDown();
    }

    /// Signs the sample account in, as the sign-in window does.
    bool signIn() {
        window->userEmail = LocalService::sampleEmail;
        window->userPass = LocalService::samplePassword;
        return window->LogIntoVelbo(false);
    }

    /// Whether the screen shows the control as it would draw itself now: a control that was not
    /// drawn again after a change still shows what it showed before. The window must be exposed.
    bool onScreenAsDrawn(QWidget* control) const {
        const auto onScreen = [&] {
            const QRect place(control->mapTo(window, QPoint(0, 0)), control->size());
            return window->screen()
                ->grabWindow(window->winId(), place.x(), place.y(), place.width(), place.height())
                .toImage();
        };
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        const QImage shown = onScreen();
        control->repaint();
        return !shown.isNull() && shown == onScreen();
    }

    WindowMain* window = nullptr;
};
