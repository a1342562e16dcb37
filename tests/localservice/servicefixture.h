/*
 * A gtest fixture that starts a LocalService on a temporary data folder and reaches it through raw
 * HTTP posts, with the request paths and the admin id the tests send. SetUp has to succeed before
 * any helper runs, because every post goes to the port that start answered. Member order matters:
 * m_service is built from a path inside m_dir, so m_dir must be declared and constructed first.
 * Tests read the stored state back through m_service directly and compare it with what the scripts
 * answered.
 */
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "localservice.h"
#include "rawhttpclient.h"
#include "testsupport.h"

/// A local service on a fresh data folder and an ephemeral port.
class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // Port 0 asks for an ephemeral port, and start answers the one actually bound. A value not
        // above zero ends the test before any request is sent.
        m_port = m_service.start(0);
        ASSERT_GT(m_port, 0);
    }

    rawhttp::Reply post(const std::string& path, const std::string& body,
                        int timeoutMs = testsupport::hangMs) const {
        return rawhttp::post(m_port, path, body, timeoutMs);
    }

    /// The reply body to a form of fields, in their order.
    std::string postForm(const std::string& path,
                         const std::vector<std::pair<std::string, std::string>>& fields) const {
        // Fields are form-encoded in the order given, so a test controls their sequence. Only the
        // reply body is kept; status and headers are dropped.
        return post(path, rawhttp::encodeForm(fields)).body();
    }

    /// One of the albums the sample account is seeded with.
    LocalService::AlbumRow sampleAlbum(const std::string& name) const {
        for (const auto& album : m_service.albumsOf(LocalService::sampleEmail)) {
            if (album.name == name)
                return album;
        }
        // An unknown name records a non-fatal failure and answers a default-constructed row, so
        // the test goes on with that empty row rather than stopping here.
        ADD_FAILURE() << "no sample album " << name;
        return {};
    }

    QTemporaryDir m_dir;
    // Initialised after m_dir because it is declared after it. The data folder therefore lives
    // exactly as long as the temporary directory.
    LocalService m_service{m_dir.filePath("data")};
    // Stays -1 until SetUp stores the port that start answered.
    int m_port = -1;
};

inline constexpr const char* signInPath = "/crm_scripts/velbo/velbogetadminid.php";
inline constexpr const char* userNamePath = "/crm_scripts/common/getUserName.php";
inline constexpr const char* mailPath = "/crm_scripts/common/emailwithfrom.php";

inline constexpr const char* albumsPath = "/crm_scripts/velbo/velbogetalbums.php";
inline constexpr const char* deleteAlbumPath = "/crm_scripts/velbo/velboDelAlb.php";
inline constexpr const char* approveAlbumPath = "/crm_scripts/velbo/velboApproveAlbum.php";
inline constexpr const char* approveSpreadPath = "/crm_scripts/velbo/velboapprove.php";
inline constexpr const char* makeAvailablePath = "/crm_scripts/velbo/velbomakealbumavailable.php";
inline constexpr const char* approvalPath = "/crm_scripts/velbo/velbogetapproval.php";
inline constexpr const char* spreadsPath = "/crm_scripts/velbo/velbogetspreads.php";
inline constexpr const char* commentsPath = "/crm_scripts/velbo/velbogetcomments.php";
inline constexpr const char* insertCommentPath = "/crm_scripts/velbo/velboinsertcomment.php";
inline constexpr const char* addSpreadPath = "/crm_scripts/velbo/velboaddspread.php";
inline constexpr const char* replaceSpreadPath = "/crm_scripts/velbo/velboupdatespreadimage.php";
inline constexpr const char* reindexPath = "/crm_scripts/velbodesktop/v1/reindexalbum.php";
inline constexpr const char* spreadDataPath = "/crm_scripts/velbo/velboupdatespreaddata.php";
inline constexpr const char* spreadReindexPath = "/crm_scripts/velbo/velboupdatespreadreindex.php";
inline constexpr const char* deleteSpreadPath = "/crm_scripts/velbo/velbodeletespread.php";

// The tests send this as adminid for the sample account. They pair it with "18" as an admin whose
// requests leave the stored state as it was.
inline const std::string sampleAdmin = "17";
