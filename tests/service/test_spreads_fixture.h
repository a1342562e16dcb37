#pragma once

#include <string>
#include <utility>
#include <vector>

#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "formclient.h"
#include "localservice.h"
#include "testsupport.h"

/// A fresh local service with one sample album that the comment and spread requests post to.
class SpreadServiceTest : public ::testing::Test {
protected:
    using Fields = std::vector<std::pair<std::string, std::string>>;

    void SetUp() override {
        ASSERT_GT(service.start(0), 0);
        qputenv("VELBO_SERVICE_URL", service.baseUrl().toUtf8());
        adminId = service.adminIdOf(LocalService::sampleEmail);
        ASSERT_GT(adminId, 0);
    }

    void TearDown() override {
        qputenv("VELBO_SERVICE_URL", "http://127.0.0.1:9");
        service.stop();
    }

    /// A new album of count 2048 x 1024 spreads; returns its id.
    long long addAlbum(int count) {
        return service.addSampleAlbum(LocalService::sampleEmail, "Proofs", count);
    }

    QList<qint64> spreadIds(long long albumId) const {
        QList<qint64> ids;
        for (const auto& row : service.spreadsOf(albumId))
            ids.append(row.id);
        return ids;
    }

    Fields lastFormTo(const std::string& path) const {
        const auto requests = service.requestsTo(path);
        return requests.empty() ? Fields() : requests.back().form;
    }

    static std::vector<std::string> keysOf(const Fields& fields) {
        std::vector<std::string> keys;
        for (const auto& field : fields)
            keys.push_back(field.first);
        return keys;
    }

    static QImage solidPicture(int width, int height, QColor colour = QColor(40, 90, 160)) {
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(colour);
        return picture;
    }

    static double secondsSince(const QElapsedTimer& clock) { return double(clock.elapsed()) / 1000.0; }
    /// What a busy machine may add to a timed step, in seconds.
    static constexpr double kSlackSeconds = testsupport::slackMs / 1000.0;
    /// For requests whose time-out is not under test: only a hang reaches it.
    static constexpr int kNoTimeout = testsupport::hangSeconds;

    QTemporaryDir data;
    LocalService service{data.path()};
    FormClient client;
    long long adminId = 0;
};
