#pragma once

#include <QApplication>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app.h"
#include "endpoints.h"
#include "files.h"
#include "localservice.h"
#include "msgboxvelbowindow.h"
#include "system.h"

/// The program against a fresh local service: the service on an ephemeral loopback port, every
/// host the program reads pointed at it, the preferences folder empty and the application object
/// open. Message boxes, plain alerts and beeps are recorded; a question is answered with `answer`,
/// a notice with its OK, as the real box does.
class ProgramTest : public ::testing::Test {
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
    }

    void TearDown() override {
        MsgBoxVelboWindow::setResponder({});
        setPlainAlertHandler([](const QString&) {});
        setBeepHandler([] {});
        Endpoints::clearTestTimeouts();
        // Nothing a later test leaves running reaches this service's port once it is gone.
        qputenv("VELBO_SERVICE_URL", "http://127.0.0.1:9");
        qputenv("VELBO_IMAGE_URL", "http://127.0.0.1:9");
        qputenv("VELBO_SECURE_SERVICE_URL", "http://127.0.0.1:9");
        qunsetenv("VELBO_CA_FILE");
        service.stop();
    }

    QTemporaryDir data;
    LocalService service{data.path()};
    App app;
    QStringList messages;
    QStringList alerts;
    int beeps = 0;
    bool answer = true;
};
