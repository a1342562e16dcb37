#pragma once

#include <QApplication>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app.h"
#include "files.h"
#include "localservice.h"
#include "msgboxvelbowindow.h"
#include "system.h"
#include "testsupport.h"
#include "windowmain.h"

/// The main window against a fresh local service. Message boxes, plain alerts and beeps are
/// recorded; a question is answered with `answer`.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        QDir(preferencesFolder()).removeRecursively();
        ASSERT_GT(service.start(0), 0);
        qputenv("VELBO_SERVICE_URL", service.baseUrl().toUtf8());
        qputenv("VELBO_IMAGE_URL", service.imageBaseUrl().toUtf8());
        qputenv("VELBO_SECURE_SERVICE_URL", service.secureBaseUrl().toUtf8());
        qputenv("VELBO_CA_FILE", service.certificatePath().toUtf8());
        app.Open();
        QApplication::setQuitOnLastWindowClosed(false);
        MsgBoxVelboWindow::install();
        MsgBoxVelboWindow::setResponder([this](const QString& message, bool yesNo, bool) {
            messages << message;
            return yesNo ? answer : true;
        });
        setPlainAlertHandler([this](const QString& message) { alerts << message; });
        setBeepHandler([this] { ++beeps; });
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
        MsgBoxVelboWindow::setResponder({});
        setPlainAlertHandler([](const QString&) {});
        setBeepHandler([] {});
        qputenv("VELBO_SERVICE_URL", "http://127.0.0.1:9");
        qputenv("VELBO_IMAGE_URL", "http://127.0.0.1:9");
        qputenv("VELBO_SECURE_SERVICE_URL", "http://127.0.0.1:9");
        qunsetenv("VELBO_CA_FILE");
        service.stop();
    }

    /// Signs the sample account in, as the sign-in window does.
    bool signIn() {
        window->userEmail = LocalService::sampleEmail;
        window->userPass = LocalService::samplePassword;
        return window->LogIntoVelbo(false);
    }

    QTemporaryDir data;
    LocalService service{data.path()};
    App app;
    WindowMain* window = nullptr;
    QStringList messages;
    QStringList alerts;
    int beeps = 0;
    bool answer = true;
};
