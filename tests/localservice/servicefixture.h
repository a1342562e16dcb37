#pragma once

#include <string>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "localservice.h"
#include "rawhttpclient.h"

/// A local service on a fresh data folder and an ephemeral port.
class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_port = m_service.start(0);
        ASSERT_GT(m_port, 0);
    }

    rawhttp::Reply post(const std::string& path, const std::string& body, int timeoutMs = 5000) const {
        return rawhttp::post(m_port, path, body, timeoutMs);
    }

    QTemporaryDir m_dir;
    LocalService m_service{m_dir.filePath("data")};
    int m_port = -1;
};

inline constexpr const char* signInPath = "/crm_scripts/velbo/velbogetadminid.php";
inline constexpr const char* userNamePath = "/crm_scripts/common/getUserName.php";
inline constexpr const char* mailPath = "/crm_scripts/common/emailwithfrom.php";
