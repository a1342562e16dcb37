/*
 * Builds the benchmarks' source files and the baseline that does an upload's work with the plain
 * libraries, and sets the program up to run without a screen. A baseline row goes through prepare,
 * which reads the file, decodes it with DCT scaling (decodeReduced), scales it by nearest
 * neighbour (scaleNearest), encodes it (encodeJpeg), then Base64-encodes and URL-escapes it;
 * BaselinePoster::post then sends the body. Both add their wall time to the caller's Phases.
 * runBenchmarks calls curl_global_init before any benchmark runs, so BaselinePoster objects should
 * be made only inside benchmarks.
 */
#include "uploadbench.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include <curl/curl.h>
#include <jpeglib.h>

#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "app.h"
#include "application.h"
#include "jpegcodec.h"
#include "msgboxvelbowindow.h"
#include "system.h"

namespace uploadbench {

namespace {
/// A photograph's worth of detail: smooth gradients under fine texture, so the files are of a
/// real spread's size (several megabytes at this resolution).
QImage photoLike(int seed) {
    QImage image(sourceWidth, sourceHeight, QImage::Format_RGB32);
    // Xorshift32 state, different for each seed. It must not be zero, or every later value stays
    // zero.
    quint32 noise = 2463534242u + quint32(seed) * 7919u;
    for (int y = 0; y < sourceHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < sourceWidth; ++x) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            // Grain runs from -16 to 15, added to all three channels.
            const int grain = int(noise & 31) - 16;
            // The seed shifts the red wave, so the distinct files differ in more than their noise.
            const int r = std::clamp(int(128 + 100 * std::sin((x + seed * 400) / 700.0)) + grain, 0, 255);
            const int g = std::clamp(int(128 + 100 * std::cos((y + x / 3) / 500.0)) + grain, 0, 255);
            const int b = std::clamp((x ^ y) / 64 % 256 + grain, 0, 255);
            line[x] = qRgb(r, g, b);
        }
    }
    return image;
}

struct Rgb {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;
};

/// Decodes with the DCT scaling that keeps the picture wider than the upload, as the program does.
Rgb decodeReduced(const QByteArray& bytes) {
    jpeg_decompress_struct d{};
    jpeg_error_mgr err{};
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size());
    jpeg_read_header(&d, TRUE);
    // Picks the largest factor of 8, 4 and 2 that still leaves the width above uploadWidth, so the
    // scale afterwards only shrinks. For 6000 wide: 750 and 1500 fail and 3000 passes, so the
    // reduction is 2. A source no wider than 4096 keeps a reduction of 1.
    int reduction = 1;
    for (int factor : {8, 4, 2}) {
        if (double(d.image_width) / factor > uploadWidth) {
            reduction = factor;
            break;
        }
    }
    d.scale_num = 1;
    d.scale_denom = unsigned(reduction);
    d.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d);
    Rgb out;
    out.width = int(d.output_width);
    out.height = int(d.output_height);
    // Rows are packed RGB, width * 3 bytes each, with no padding, which the row pointer below
    // relies on.
    out.pixels.resize(size_t(out.width) * out.height * 3);
    while (d.output_scanline < d.output_height) {
        unsigned char* row = out.pixels.data() + size_t(d.output_scanline) * out.width * 3;
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return out;
}

/// Nearest-neighbour scaling to the width, the height in proportion.
Rgb scaleNearest(const Rgb& in, int width) {
    Rgb out;
    out.width = width;
    // For a 3000 x 2000 decode at width 2048 this is 1365.33, rounded to 1365.
    out.height = int(std::lround(double(in.height) * width / in.width));
    out.pixels.resize(size_t(out.width) * out.height * 3);
    std::vector<size_t> columns(size_t(out.width));
    for (int x = 0; x < out.width; ++x)
        columns[size_t(x)] = size_t(std::min(in.width - 1, int(qint64(x) * in.width / out.width))) * 3;
    for (int y = 0; y < out.height; ++y) {
        const int sy = std::min(in.height - 1, int(qint64(y) * in.height / out.height));
        const unsigned char* source = &in.pixels[size_t(sy) * in.width * 3];
        unsigned char* target = &out.pixels[size_t(y) * out.width * 3];
        for (int x = 0; x < out.width; ++x, target += 3)
            std::copy_n(source + columns[size_t(x)], 3, target);
    }
    return out;
}

QByteArray encodeJpeg(const Rgb& picture, int quality) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = unsigned(picture.width);
    c.image_height = unsigned(picture.height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    // TRUE keeps the quantization tables within baseline JPEG's limits.
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        auto* row =
            const_cast<unsigned char*>(picture.pixels.data() + size_t(c.next_scanline) * picture.width * 3);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    // The bytes are copied out before the compressor is destroyed; the buffer that jpeg_mem_dest
    // allocated is then freed with free.
    const QByteArray jpeg(reinterpret_cast<const char*>(buffer), qsizetype(size));
    jpeg_destroy_compress(&c);
    std::free(buffer);
    return jpeg;
}

// libcurl write callback: appends each chunk to the std::string set as CURLOPT_WRITEDATA.
// Returning the full byte count tells libcurl that everything was taken.
size_t collect(char* data, size_t size, size_t count, void* reply) {
    static_cast<std::string*>(reply)->append(data, size * count);
    return size * count;
}

} // namespace

QStringList writeSpreadFiles(const QTemporaryDir& folder) {
    QStringList files;
    for (int i = 0; i < distinctFiles; ++i) {
        const std::optional<QByteArray> jpeg = jpegcodec::encode(photoLike(i), 92, 300);
        const QString path = folder.filePath(QStringLiteral("spread%1.jpg").arg(i));
        QFile file(path);
        // Any failed encode, open or short write returns an empty list, even after some files were
        // written.
        if (!jpeg || !file.open(QIODevice::WriteOnly) || file.write(*jpeg) != jpeg->size())
            return {};
        files << path;
    }
    QStringList rows;
    // 30 rows over 6 files: each file appears five times, in turn.
    for (int i = 0; i < spreadCount; ++i)
        rows << files[i % distinctFiles];
    return rows;
}

BaselinePicture prepare(const QString& path, int quality, Phases& phases) {
    QElapsedTimer phase;
    phase.start();
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    // The decoding phase counts the file read, the decode and the scale together.
    const Rgb scaled = scaleNearest(decodeReduced(file.readAll()), uploadWidth);
    phases.decoding += phase.nsecsElapsed() / 1e9;
    phase.start();
    const QByteArray base64 = encodeJpeg(scaled, quality).toBase64();
    // Base64's '+', '/' and '=' would change meaning in a form body, so they are percent-escaped.
    // The result is copied into the std::string before curl_free.
    char* escaped = curl_easy_escape(nullptr, base64.constData(), int(base64.size()));
    BaselinePicture picture{escaped, scaled.width, scaled.height};
    curl_free(escaped);
    phases.encoding += phase.nsecsElapsed() / 1e9;
    return picture;
}

BaselinePoster::BaselinePoster() : m_curl(curl_easy_init()), m_headers(nullptr) {
    // Without this libcurl holds back a large body for a second, waiting for "100 Continue".
    m_headers = curl_slist_append(nullptr, "Expect:");
    curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, m_headers);
    // HTTP/1.0 matches the program's request form, as the header describes.
    curl_easy_setopt(m_curl, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, collect);
}

BaselinePoster::~BaselinePoster() {
    curl_easy_cleanup(m_curl);
    // The header list is freed only after the handle that refers to it.
    curl_slist_free_all(m_headers);
}

// URL, body and reply target are set again on each call. The reply string lives only for this
// call, and WRITEDATA points at it only while curl_easy_perform runs.
std::string BaselinePoster::post(const std::string& url, const std::string& body, Phases& phases) {
    QElapsedTimer phase;
    phase.start();
    std::string reply;
    curl_easy_setopt(m_curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(m_curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(m_curl, CURLOPT_POSTFIELDSIZE, long(body.size()));
    curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, &reply);
    const bool sent = curl_easy_perform(m_curl) == CURLE_OK;
    phases.posting += phase.nsecsElapsed() / 1e9;
    // A failed transfer gives an empty string, so a caller that compares the reply with "1" counts
    // it as not confirmed.
    return sent ? reply : std::string();
}

int runBenchmarks(int argc, char** argv, bool answer) {
    // Offscreen platform, with config and temporary files redirected into a temporary folder that
    // lives until the benchmarks end.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    qputenv("TMPDIR", home.path().toUtf8());
    Application application(argc, argv);
    App app;
    app.Open();
    // Closing a dialog's last window must not end the application while benchmarks remain.
    QApplication::setQuitOnLastWindowClosed(false);
    // Messages and questions are logged to stderr and answered with answer instead of waiting for
    // a click.
    app.messageBox = [answer](const QString& message, bool, bool) {
        std::fprintf(stderr, "message: %s\n", qPrintable(message));
        return answer;
    };
    MsgBoxVelboWindow::setResponder([answer](const QString& message, bool, bool) {
        std::fprintf(stderr, "question: %s\n", qPrintable(message));
        return answer;
    });
    setBeepHandler([] {});
    setPlainAlertHandler(
        [](const QString& message) { std::fprintf(stderr, "alert: %s\n", qPrintable(message)); });
    curl_global_init(CURL_GLOBAL_DEFAULT);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    curl_global_cleanup();
    return 0;
}

} // namespace uploadbench
