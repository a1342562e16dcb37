// Host configuration from the environment.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "config.h"

namespace {

/// Sets an environment variable for one test and puts the old value back afterwards.
class ScopedEnv {
public:
    // Records whether the variable was set and what it held before changing anything, so the
    // destructor can put back either state.
    ScopedEnv(const char* name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {
        // A null value unsets the variable, while an empty non-null one sets it to nothing; the
        // EmptyCountsAsUnset case relies on the latter to check how Config treats an empty
        // setting.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnv() {
        // Restores the exact earlier state: a variable that was absent is removed again rather
        // than left set to empty bytes.
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Points at the caller's string, so the name must outlive this object; every caller passes a
    // string literal.
    const char* m_name;
    // Kept apart from m_old so that an unset variable is restored as unset and not as an empty
    // one.
    bool m_had;
    QByteArray m_old;
};

struct ConfigCase {
    const char* name;
    const char* variable;
    QByteArray value; // null: unset
    // The Config reader under test, called after the variable has been set; &Config::serviceUrl
    // and the others fit a plain function pointer only because they are static.
    QString (*read)();
    QString expected;
};

class ConfigFromEnvironment : public ::testing::TestWithParam<ConfigCase> {};

// The ScopedEnv lives for the whole test body, so the read sees the case's value and the previous
// environment returns when the test ends.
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

// The generator makes each case's name the test's suffix, so names must be unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ConfigFromEnvironment, ::testing::ValuesIn(kConfigCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SecureAddress, OnlyHttpsOrPlainHttpToThisComputer) {
    const std::pair<const char*, bool> cases[] = {
        {"https://www.velbo.com", true},
        {"HTTPS://www.velbo.com:8443", true},
        {"https://192.0.2.2:8443/album", true},
        {"http://127.0.0.1:8766", true},
        {"http://127.1.2.3", true},
        {"http://[::1]:8766", true},
        {"http://LocalHost:8766", true},
        {"http://www.velbo.com", false},
        {"http://192.0.2.2:8766", false},
        {"http://10.0.0.5", false},
        {"http://localhost.velbo.example", false},
        // Letters outside ASCII that Unicode's case rules take for those of localhost.
        {"http://localho\u017Ft:9", false},
        {"http://LOCALHO\u017FT", false},
        {"http://\uFF4Cocalhost", false},
        {"http://127.0.0.1.velbo.example", false},
        {"http://127.0.0.256", false},
        // Written so that some reader takes them for a name: a name server would answer.
        {"http://127.0.0.08:8080", false},
        {"http://127.08.0.1", false},
        {"http://127.0.0.0008", false},
        {"http://127.1", false},
        {"http://0x7f.0.0.1", false},
        {"http://2130706433", false},
        {"http://127.0.0.1x", false},
        {"http://127.0.0.1.", false},
        {"http://127.example", false},
        {"http://127.0.0.1@velbo.example", false},
        {"http://velbo.example@127.0.0.1", false},
        {"http://127.0.0.1\\@velbo.example", false},
        {"http://[::1]@velbo.example", false},
        {"http://[0:0:0:0:0:0:0:1]", false},
        {"http://127.0.0.1:99999", false},
        {"http://127.0.0.0", true},
        {"http://127.255.255.255:80/path?x=1", true},
        {"http://localhost", true},
        {"https://127.0.0.08", true},
        {"ftp://127.0.0.1", false},
        {"file:///tmp/update", false},
        {"www.velbo.com", false},
        {"127.0.0.1:8766", false},
        {"https://", false},
        {"", false},
    };
    // The URL is streamed with each failure so the failing case is named.
    for (const auto& [url, secure] : cases)
        EXPECT_EQ(Config::isSecureAddress(QString::fromUtf8(url)), secure) << url;
}

struct HostCase {
    const char* name;
    const char* variable;
    QByteArray value; // null: unset
    bool refused;
};

class HostsAtStart : public ::testing::TestWithParam<HostCase> {};

// Each host variable is checked, with the others at their defaults; the refused one is named.
TEST_P(HostsAtStart, RefuseAnyAddressButHttpsOrThisComputer) {
    // All four host variables are unset first, so a value left in the caller's environment cannot
    // decide a case.
    const char* hosts[] = {"VELBO_SERVICE_URL", "VELBO_SECURE_SERVICE_URL", "VELBO_IMAGE_URL",
                           "VELBO_WEB_URL"};
    // Destroyed after env, which is declared later: env first restores its variable to unset, then
    // these restore the caller's original values.
    std::vector<std::unique_ptr<ScopedEnv>> unset;
    for (const char* variable : hosts)
        unset.push_back(std::make_unique<ScopedEnv>(variable, QByteArray()));
    const ScopedEnv env(GetParam().variable, GetParam().value);
    // Expects the name of the refused variable, or an empty string when every host passes.
    EXPECT_EQ(Config::insecureHostVariable(),
              GetParam().refused ? QString::fromLatin1(GetParam().variable) : QString());
}

// With everything unset the built-in https addresses pass; each other case changes exactly one
// variable.
const HostCase kHostCases[] = {
    {"Defaults", "VELBO_SERVICE_URL", QByteArray(), false},
    {"ServiceLoopbackHttp", "VELBO_SERVICE_URL", "http://127.0.0.1:8766", false},
    {"ServiceHttpsElsewhere", "VELBO_SERVICE_URL", "https://192.0.2.2:8443", false},
    {"ServiceHttpElsewhere", "VELBO_SERVICE_URL", "http://192.0.2.2:8766", true},
    {"ServiceNoScheme", "VELBO_SERVICE_URL", "www.velbo.com", true},
    {"SecureServiceHttpElsewhere", "VELBO_SECURE_SERVICE_URL", "http://www.velbo.com", true},
    {"SecureServiceLocalhostHttp", "VELBO_SECURE_SERVICE_URL", "http://localhost:8766", false},
    {"ImageOtherScheme", "VELBO_IMAGE_URL", "ftp://images.velbo.com", true},
    {"ImageHttpsWithoutHost", "VELBO_IMAGE_URL", "https://", true},
    {"ImageLoopbackHttps", "VELBO_IMAGE_URL", "https://127.0.0.1:8767", false},
    {"WebHttpElsewhere", "VELBO_WEB_URL", "http://www.velbo.com", true},
    {"WebLoopbackHttp", "VELBO_WEB_URL", "http://[::1]:8766", false},
    // Only looks like this computer: looked up as a name, or read as another address.
    {"ServiceLeadingZero", "VELBO_SERVICE_URL", "http://127.0.0.08:8080", true},
    {"SecureServiceShortForm", "VELBO_SECURE_SERVICE_URL", "http://127.1:8766", true},
    {"ImageHexadecimal", "VELBO_IMAGE_URL", "http://0x7f.0.0.1:8766", true},
    {"WebOneNumber", "VELBO_WEB_URL", "http://2130706433:8766", true},
    {"WebNameBeginningWith127", "VELBO_WEB_URL", "http://127.0.0.1.velbo.example", true},
    {"ServiceLongS", "VELBO_SERVICE_URL", "http://localho\u017Ft:9", true},
    {"SecureServiceLongS", "VELBO_SECURE_SERVICE_URL", "http://localho\u017Ft:9", true},
    {"ImageLongS", "VELBO_IMAGE_URL", "http://localho\u017Ft:9", true},
    {"WebLongS", "VELBO_WEB_URL", "http://localho\u017Ft:9", true},
};

// Named like the ConfigFromEnvironment cases, so each name here must also be unique.
INSTANTIATE_TEST_SUITE_P(Cases, HostsAtStart, ::testing::ValuesIn(kHostCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
