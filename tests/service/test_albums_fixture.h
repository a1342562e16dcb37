#pragma once

#include <string>
#include <utility>
#include <vector>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "formclient.h"
#include "localservice.h"
#include "testsupport.h"

/// A fresh local service that the service functions post to, and a request client.
class AlbumServiceTest : public ::testing::Test {
protected:
    using Fields = std::vector<std::pair<std::string, std::string>>;

    void SetUp() override {
        ASSERT_GT(service.start(0), 0);
        qputenv("VELBO_SERVICE_URL", service.baseUrl().toUtf8());
        qputenv("VELBO_IMAGE_URL", service.imageBaseUrl().toUtf8());
        qputenv("VELBO_SECURE_SERVICE_URL", service.secureBaseUrl().toUtf8());
        qputenv("VELBO_CA_FILE", service.certificatePath().toUtf8());
    }

    void TearDown() override {
        qputenv("VELBO_SERVICE_URL", "http://127.0.0.1:9");
        qputenv("VELBO_IMAGE_URL", "http://127.0.0.1:9");
        qputenv("VELBO_SECURE_SERVICE_URL", "http://127.0.0.1:9");
        qunsetenv("VELBO_CA_FILE");
        service.stop();
    }

    /// The fields of the last request to path, in the order they were sent.
    Fields lastFormTo(const std::string& path) const {
        const auto requests = service.requestsTo(path);
        return requests.empty() ? Fields() : requests.back().form;
    }

    qint64 sampleAdminId() const { return service.adminIdOf(LocalService::sampleEmail); }

    static double secondsSince(const QElapsedTimer& clock) { return double(clock.elapsed()) / 1000.0; }
    /// What a busy machine may add to a timed step, in seconds.
    static constexpr double kSlackSeconds = testsupport::slackMs / 1000.0;
    /// For requests whose time-out is not under test: only a hang reaches it.
    static constexpr int kNoTimeout = testsupport::hangSeconds;

    QTemporaryDir data;
    LocalService service{data.path()};
    FormClient client;
};
