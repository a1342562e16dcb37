#pragma once

// What the benchmarks of the spread uploads (Create on the New Album page, the "Replace Spreads"
// run) share: big photo-like JPEG files, the baseline's decode, scale, encode and post with the
// plain libraries, the memory state, and the program set up without a screen or a person.
#include <string>
#include <vector>

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

class QTemporaryDir;

namespace uploadbench {

constexpr int spreadCount = 30;
constexpr int distinctFiles = 6;
constexpr int sourceWidth = 6000; // 24 megapixels
constexpr int sourceHeight = 4000;
constexpr int uploadWidth = 2048;

/// A photograph's worth of detail: smooth gradients under fine texture, so the files are of a
/// real spread's size (several megabytes at this resolution).
QImage photoLike(int seed);

/// Writes distinctFiles such files into the folder and returns spreadCount rows that cycle through
/// them; empty when a file could not be written.
QStringList writeSpreadFiles(const QTemporaryDir& folder);

// --- The baseline: libjpeg-turbo and libcurl on their own. ---

struct Rgb {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;
};

/// Decodes with the DCT scaling that keeps the picture wider than the upload, as the program does.
Rgb decodeReduced(const QByteArray& bytes);
/// Nearest-neighbour scaling to the width, the height in proportion.
Rgb scaleNearest(const Rgb& in, int width);
QByteArray encodeJpeg(const Rgb& picture, int quality);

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
    void* m_headers;
};

/// Pins glibc's choice for large blocks: warm (false), where freed memory stays on the heap, or
/// fresh pages (true), where every large block is mapped and unmapped each time.
void setMemoryState(bool freshPages);

/// The process's peak resident memory in MB since the last resetPeakMemory() (VmHWM).
void resetPeakMemory();
double peakMemoryMB();

/// Sets up the program without a screen or a person (questions answered with `answer`), runs the
/// benchmarks and returns main's exit code.
int runBenchmarks(int argc, char** argv, bool answer);

} // namespace uploadbench
