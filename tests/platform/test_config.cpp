// Host configuration from the environment.
#include <gtest/gtest.h>

#include "config.h"

namespace {

/// Sets an environment variable for one test and puts the old value back afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnv() {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

struct ConfigCase {
    const char* name;
    const char* variable;
    QByteArray value; // null: unset
    QString (*read)();
    QString expected;
};

class ConfigFromEnvironment : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(ConfigFromEnvironment, GivesTheConfiguredValue) {
    const ScopedEnv env(GetParam().variable, GetParam().value);
    EXPECT_EQ(GetParam().read(), GetParam().expected);
}

const ConfigCase kConfigCases[] = {
    {"ServiceDefault", "VELBO_SERVICE_URL", QByteArray(), &Config::serviceUrl, "https://www.velbo.com"},
    {"ServiceOverriddenWithoutSlash", "VELBO_SERVICE_URL", "http://127.0.0.1:8080/", &Config::serviceUrl,
     "http://127.0.0.1:8080"},
    {"ImageDefault", "VELBO_IMAGE_URL", QByteArray(), &Config::imageUrl, "https://images.velbo.com"},
    {"ImageOverriddenWithoutSlash", "VELBO_IMAGE_URL", "https://127.0.0.1:8443/", &Config::imageUrl,
     "https://127.0.0.1:8443"},
    {"WebDefault", "VELBO_WEB_URL", QByteArray(), &Config::webUrl, "https://www.velbo.com"},
    {"WebOverriddenWithoutSlash", "VELBO_WEB_URL", "http://127.0.0.1:8080/", &Config::webUrl,
     "http://127.0.0.1:8080"},
    {"EmptyCountsAsUnset", "VELBO_SERVICE_URL", "", &Config::serviceUrl, "https://www.velbo.com"},
    {"SecureServiceDefault", "VELBO_SECURE_SERVICE_URL", QByteArray(), &Config::secureServiceUrl,
     "https://www.velbo.com"},
    {"SecureServiceOverriddenWithoutSlash", "VELBO_SECURE_SERVICE_URL", "https://127.0.0.1:8766/",
     &Config::secureServiceUrl, "https://127.0.0.1:8766"},
    {"CaFileDefaultEmpty", "VELBO_CA_FILE", QByteArray(), &Config::caFile, ""},
    {"CaFileOverridden", "VELBO_CA_FILE", "/tmp/local.pem", &Config::caFile, "/tmp/local.pem"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ConfigFromEnvironment, ::testing::ValuesIn(kConfigCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
