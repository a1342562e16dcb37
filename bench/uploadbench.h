#pragma once

// What the benchmarks of the spread uploads (Create on the New Album page, the "Replace Spreads"
// run) share: big photo-like JPEG files, the baseline's decode, scale, encode and post with the
// plain libraries, and the program set up without a screen or a person.
#include <string>

#include <QString>
#include <QStringList>

class QTemporaryDir;
struct curl_slist;

namespace uploadbench {

constexpr int spreadCount = 30;
constexpr int distinctFiles = 6;
constexpr int sourceWidth = 6000; // 24 megapixels
constexpr int sourceHeight = 4000;
constexpr int uploadWidth = 2048;

/// Writes distinctFiles photo-like files, each of a real spread's size, into the folder and returns
/// spreadCount rows that cycle through them; empty when a file could not be written.
QStringList writeSpreadFiles(const QTemporaryDir& folder);

// --- The baseline: libjpeg-turbo and libcurl on their own. ---

/// Where the baseline's time went.
struct Phases {
    double decoding = 0;
    double encoding = 0;
    double posting = 0;
};

/// One row's picture as the baseline posts it: read, decoded and scaled to the upload's width,
/// encoded, Base64-encoded and URL-escaped.
struct BaselinePicture {
    std::string escaped;
    int width = 0;
    int height = 0;
};
BaselinePicture prepare(const QString& path, int quality, Phases& phases);

/// Form posts with libcurl in the program's request form: HTTP/1.0, one connection per post.
class BaselinePoster {
public:
    BaselinePoster();
    ~BaselinePoster();
    BaselinePoster(const BaselinePoster&) = delete;
    BaselinePoster& operator=(const BaselinePoster&) = delete;

    /// The reply's body, or nothing when the transfer failed.
    std::string post(const std::string& url, const std::string& body, Phases& phases);

private:
    void* m_curl;
    curl_slist* m_headers;
};

/// Sets up the program without a screen or a person (questions answered with `answer`), runs the
/// benchmarks and returns main's exit code.
int runBenchmarks(int argc, char** argv, bool answer);

} // namespace uploadbench
