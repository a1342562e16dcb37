// The New Album page's upload of a whole album to the local service, from Create to `created`,
// beside a baseline of the plain libraries doing the same work in the same run: each file decoded
// and scaled with libjpeg-turbo, encoded at quality 90, Base64-encoded and posted with libcurl.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include <malloc.h>

#include <curl/curl.h>
#include <jpeglib.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "app.h"
#include "application.h"
#include "cccreatealbum.h"
#include "jpegcodec.h"
#include "localservice.h"
#include "msgboxvelbowindow.h"
#include "qzradiobox.h"
#include "qztextfield.h"
#include "system.h"
#include "windowmain.h"

namespace {
constexpr int spreadCount = 30;
constexpr int distinctFiles = 6;
constexpr int sourceWidth = 6000; // 24 megapixels
constexpr int sourceHeight = 4000;
constexpr int uploadWidth = 2048;
constexpr int rounds = 2;
constexpr const char* addSpreadPath = "/crm_scripts/velbo/velboaddspread.php";

/// A photograph's worth of detail: smooth gradients under fine texture, so the files are of a
/// real spread's size (several megabytes at this resolution).
QImage photoLike(int seed) {
    QImage image(sourceWidth, sourceHeight, QImage::Format_RGB32);
    quint32 noise = 2463534242u + quint32(seed) * 7919u;
    for (int y = 0; y < sourceHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < sourceWidth; ++x) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            const int grain = int(noise & 31) - 16;
            const int r = std::clamp(int(128 + 100 * std::sin((x + seed * 400) / 700.0)) + grain, 0, 255);
            const int g = std::clamp(int(128 + 100 * std::cos((y + x / 3) / 500.0)) + grain, 0, 255);
            const int b = std::clamp((x ^ y) / 64 % 256 + grain, 0, 255);
            line[x] = qRgb(r, g, b);
        }
    }
    return image;
}

// --- The baseline: libjpeg-turbo and libcurl on their own. ---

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
    out.pixels.resize(size_t(out.width) * out.height * 3);
    while (d.output_scanline < d.output_height) {
        unsigned char* row = out.pixels.data() + size_t(d.output_scanline) * out.width * 3;
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return out;
}

Rgb scaleNearest(const Rgb& in, int width) {
    Rgb out;
    out.width = width;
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

QByteArray encodeQuality90(const Rgb& picture) {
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
    jpeg_set_quality(&c, 90, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        auto* row =
            const_cast<unsigned char*>(picture.pixels.data() + size_t(c.next_scanline) * picture.width * 3);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    const QByteArray jpeg(reinterpret_cast<const char*>(buffer), qsizetype(size));
    jpeg_destroy_compress(&c);
    std::free(buffer);
    return jpeg;
}

size_t collect(char* data, size_t size, size_t count, void* reply) {
    static_cast<std::string*>(reply)->append(data, size * count);
    return size * count;
}

/// Uploads every row and returns how many the service stored; prints where its time went.
int baselineUpload(const QString& baseUrl, long long albumId, const QStringList& rows) {
    int stored = 0;
    double decoding = 0;
    double encoding = 0;
    double posting = 0;
    QElapsedTimer phase;
    CURL* curl = curl_easy_init();
    // Without this libcurl holds back a large body for a second, waiting for "100 Continue".
    curl_slist* headers = curl_slist_append(nullptr, "Expect:");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // The same request form as the program's: HTTP/1.0, one connection per post.
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
    const std::string url = (baseUrl + QLatin1String(addSpreadPath)).toStdString();
    for (int i = 0; i < rows.size(); ++i) {
        phase.start();
        QFile file(rows[i]);
        file.open(QIODevice::ReadOnly);
        const Rgb scaled = scaleNearest(decodeReduced(file.readAll()), uploadWidth);
        decoding += phase.nsecsElapsed() / 1e9;
        phase.start();
        const QByteArray base64 = encodeQuality90(scaled).toBase64();
        char* escaped = curl_easy_escape(curl, base64.constData(), int(base64.size()));
        const std::string body = "albumid=" + std::to_string(albumId) + "&spreadimg=" + escaped +
                                 "&displayorder=" + std::to_string(i + 1) +
                                 "&adminid=17&width=" + std::to_string(scaled.width) +
                                 "&height=" + std::to_string(scaled.height);
        curl_free(escaped);
        encoding += phase.nsecsElapsed() / 1e9;
        phase.start();
        std::string reply;
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(body.size()));
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
        if (curl_easy_perform(curl) == CURLE_OK && reply.rfind("SpreadNumber=", 0) == 0)
            ++stored;
        posting += phase.nsecsElapsed() / 1e9;
    }
    std::fprintf(stderr, "baseline: decode and scale %.2f s, encode %.2f s, post %.2f s\n", decoding,
                 encoding, posting);
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);
    return stored;
}

// --- The page itself. ---

/// One whole Create on the page; returns the seconds from the press to `created`, or -1.
double paneUpload(WindowMain& window, const QStringList& rows, int round) {
    CCCreateAlbum pane;
    pane.wm = &window;
    pane.resize(1038, 553);
    pane.show();
    pane.addFilesToListBox(rows);
    pane.TextFieldalbumname->setText(QStringLiteral("Benchmark %1").arg(round));
    pane.TextFieldclientName->setText(QStringLiteral("Emma"));
    pane.TextFieldclientEmail->setText(QStringLiteral("emma@client.test"));
    pane.TextFieldClientPW->setText(QStringLiteral("rose"));
    pane.QzRadioBox1->setState(false);
    bool created = false;
    QObject::connect(&pane, &CCCreateAlbum::created, [&] { created = true; });
    QElapsedTimer clock;
    clock.start();
    pane.QzButtonCreateAlbum_action();
    const double seconds = clock.nsecsElapsed() / 1e9;
    return created ? seconds : -1;
}

/// Spreads of megabytes come and go for every row, and on a virtual machine the first touch of a
/// page can cost more than decoding its pixels; glibc's choice between reusing heap memory and
/// mapping fresh pages would then decide the figures. Both states are pinned, for both roads:
/// warm (0), where freed memory stays on the heap, and fresh pages (1), where every large block is
/// mapped and unmapped each time.
void BM_AlbumUploadFromCreateToCreated(benchmark::State& state) {
    const bool freshPages = state.range(0) != 0;
    mallopt(M_MMAP_THRESHOLD, freshPages ? 128 * 1024 : 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, freshPages ? 128 * 1024 : 1024 * 1024 * 1024);
    QTemporaryDir data;
    LocalService service(data.path());
    if (service.start(0) <= 0) {
        state.SkipWithError("the local service did not start");
        return;
    }
    qputenv("VELBO_SERVICE_URL", service.baseUrl().toUtf8());
    QTemporaryDir sources;
    QStringList files;
    for (int i = 0; i < distinctFiles; ++i) {
        const std::optional<QByteArray> jpeg = jpegcodec::encode(photoLike(i), 92, 300);
        const QString path = sources.filePath(QStringLiteral("spread%1.jpg").arg(i));
        QFile file(path);
        if (!jpeg || !file.open(QIODevice::WriteOnly) || file.write(*jpeg) != jpeg->size()) {
            state.SkipWithError("could not write the source files");
            return;
        }
    }
    for (int i = 0; i < distinctFiles; ++i)
        files << sources.filePath(QStringLiteral("spread%1.jpg").arg(i));
    QStringList rows;
    for (int i = 0; i < spreadCount; ++i)
        rows << files[i % distinctFiles];

    WindowMain window;
    window.userEmail = LocalService::sampleEmail;
    window.userPass = LocalService::samplePassword;
    const long long baselineAlbum = service.addSampleAlbum(LocalService::sampleEmail, "Baseline", 0);

    double best = 1e9;
    double bestBaseline = 1e9;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            QElapsedTimer clock;
            clock.start();
            const int stored = baselineUpload(service.baseUrl(), baselineAlbum, rows);
            const double baseline = clock.nsecsElapsed() / 1e9;
            bestBaseline = std::min(bestBaseline, baseline);
            const double pane = paneUpload(window, rows, round);
            std::fprintf(stderr, "round %d: baseline %.2f s, page %.2f s\n", round + 1, baseline, pane);
            if (stored != spreadCount || pane < 0) {
                state.SkipWithError("an upload did not complete");
                return;
            }
            best = std::min(best, pane);
        }
    }
    state.counters["spreads"] = spreadCount;
    state.counters["pane_s"] = best;
    state.counters["baseline_s"] = bestBaseline;
    state.counters["ratio"] = best / bestBaseline;
    service.stop();
}
BENCHMARK(BM_AlbumUploadFromCreateToCreated)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    qputenv("TMPDIR", home.path().toUtf8());
    Application application(argc, argv);
    App app;
    app.Open();
    QApplication::setQuitOnLastWindowClosed(false);
    app.messageBox = [](const QString& message, bool, bool) {
        std::fprintf(stderr, "message: %s\n", qPrintable(message));
        return false;
    };
    MsgBoxVelboWindow::setResponder([](const QString& message, bool, bool) {
        std::fprintf(stderr, "question: %s\n", qPrintable(message));
        return false;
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
