// The "Replace Spreads" run on a 30-spread album from 24-megapixel files, against the local
// service, beside a baseline of the plain libraries doing the same work in the same run: each file
// decoded and scaled with libjpeg-turbo, encoded at the upload's quality, Base64-encoded and posted
// to the replace script with libcurl.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include <curl/curl.h>
#include <jpeglib.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "app.h"
#include "application.h"
#include "dialogopeners.h"
#include "jpegcodec.h"
#include "localservice.h"
#include "msgboxvelbowindow.h"
#include "system.h"
#include "windowmain.h"
#include "windowreplaceallspreads.h"

namespace {
constexpr int spreadCount = 30;
constexpr int distinctFiles = 6;
constexpr int sourceWidth = 6000; // 24 megapixels
constexpr int sourceHeight = 4000;
constexpr int uploadWidth = 2048;
constexpr int uploadHeight = 1365; // 4000 / 6000 of the width, rounded
/// Qt's JPEG writer, which the upload uses, writes at this quality unless told otherwise.
constexpr int uploadQuality = 75;
constexpr int rounds = 2;
constexpr const char* replacePath = "/crm_scripts/velbo/velboupdatespreadimage.php";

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
    for (int y = 0; y < out.height; ++y) {
        const int sy = std::min(in.height - 1, int(double(y) * in.height / out.height));
        for (int x = 0; x < out.width; ++x) {
            const int sx = std::min(in.width - 1, int(double(x) * in.width / out.width));
            std::copy_n(&in.pixels[(size_t(sy) * in.width + sx) * 3], 3,
                        &out.pixels[(size_t(y) * out.width + x) * 3]);
        }
    }
    return out;
}

QByteArray encode(const Rgb& picture) {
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
    jpeg_set_quality(&c, uploadQuality, TRUE);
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

/// Replaces the picture of every spread and returns how many the service confirmed.
int baselineReplace(const QString& baseUrl, long long albumId, const std::vector<long long>& spreadIds,
                    const QStringList& rows) {
    int replaced = 0;
    CURL* curl = curl_easy_init();
    const std::string url = (baseUrl + QLatin1String(replacePath)).toStdString();
    for (int i = 0; i < rows.size(); ++i) {
        QFile file(rows[i]);
        file.open(QIODevice::ReadOnly);
        const Rgb scaled = scaleNearest(decodeReduced(file.readAll()), uploadWidth);
        const QByteArray base64 = encode(scaled).toBase64();
        char* escaped = curl_easy_escape(curl, base64.constData(), int(base64.size()));
        const std::string body = "albumid=" + std::to_string(albumId) + "&spreadimg=" + escaped +
                                 "&displayorder=" + std::to_string(i + 1) +
                                 "&spreadnumber=" + std::to_string(spreadIds[size_t(i)]) +
                                 "&adminid=17&width=" + std::to_string(scaled.width) +
                                 "&height=" + std::to_string(scaled.height);
        curl_free(escaped);
        std::string reply;
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(body.size()));
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
        if (curl_easy_perform(curl) == CURLE_OK && reply == "1")
            ++replaced;
    }
    curl_easy_cleanup(curl);
    return replaced;
}

// --- The dialog itself. ---

/// Puts the service's album on the main window as a finished load leaves it.
AlbumPtr showAlbum(WindowMain& window, const LocalService& service, long long albumId) {
    auto shown = std::make_shared<album>();
    shown->albumid = albumId;
    shown->albumname = QStringLiteral("Replace");
    for (const auto& row : service.spreadsOf(albumId)) {
        auto entry = std::make_shared<spread>();
        entry->id = row.id;
        entry->albumid = albumId;
        entry->order = row.order;
        entry->width = row.width;
        entry->height = row.height;
        shown->spreads.append(entry);
    }
    window.userAlbums = {shown};
    window.currentAlbum = shown;
    return shown;
}

/// One Replace press on a filled dialog; returns the seconds from the press to the end of the run
/// (the album's list read again included), or -1 when not every spread was sent.
double dialogReplace(WindowMain& window, const LocalService& service, long long albumId,
                     const QStringList& rows) {
    showAlbum(window, service, albumId);
    const QPointer<WindowReplaceAllSpreads> dialog(DialogOpeners::openReplaceAllSpreads(window));
    if (!dialog)
        return -1;
    dialog->addFilesToListBox(rows);
    const size_t sentBefore = service.requestsTo(replacePath).size();
    QElapsedTimer clock;
    clock.start();
    dialog->QzButtonEditAlbum_action();
    const double seconds = clock.nsecsElapsed() / 1e9;
    // The album's pictures come in behind the run; they are not part of it.
    window.ThreadLoadAlbum.kill();
    window.TimerLoadAlbum.setMode(Timer::Mode::Off);
    window.hideProgress();
    const bool replaced = service.spreadsOf(albumId).size() == size_t(rows.size()) &&
                          service.requestsTo(replacePath).size() - sentBefore == size_t(rows.size());
    return replaced ? seconds : -1;
}

void BM_ReplaceAllSpreadsFrom24MegapixelFiles(benchmark::State& state) {
    QTemporaryDir data;
    LocalService service(data.path());
    if (service.start(0) <= 0) {
        state.SkipWithError("the local service did not start");
        return;
    }
    qputenv("VELBO_SERVICE_URL", service.baseUrl().toUtf8());
    qputenv("VELBO_IMAGE_URL", service.imageBaseUrl().toUtf8());
    qputenv("VELBO_CA_FILE", service.certificatePath().toUtf8());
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
        files << path;
    }
    QStringList rows;
    for (int i = 0; i < spreadCount; ++i)
        rows << files[i % distinctFiles];

    WindowMain window;
    window.userEmail = LocalService::sampleEmail;
    window.userId = service.adminIdOf(LocalService::sampleEmail);
    const long long dialogAlbum =
        service.addSampleAlbum(LocalService::sampleEmail, "Dialog", spreadCount, uploadWidth, uploadHeight);
    const long long baselineAlbum =
        service.addSampleAlbum(LocalService::sampleEmail, "Baseline", spreadCount, uploadWidth, uploadHeight);
    std::vector<long long> baselineIds;
    for (const auto& row : service.spreadsOf(baselineAlbum))
        baselineIds.push_back(row.id);

    double best = 1e9;
    double bestBaseline = 1e9;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            QElapsedTimer clock;
            clock.start();
            const int replaced = baselineReplace(service.baseUrl(), baselineAlbum, baselineIds, rows);
            bestBaseline = std::min(bestBaseline, clock.nsecsElapsed() / 1e9);
            const double run = dialogReplace(window, service, dialogAlbum, rows);
            if (replaced != spreadCount || run < 0) {
                state.SkipWithError("a replacement did not complete");
                return;
            }
            best = std::min(best, run);
        }
    }
    state.counters["spreads"] = spreadCount;
    state.counters["dialog_s"] = best;
    state.counters["baseline_s"] = bestBaseline;
    state.counters["ratio"] = best / bestBaseline;
    service.stop();
}
BENCHMARK(BM_ReplaceAllSpreadsFrom24MegapixelFiles)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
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
        return true;
    };
    MsgBoxVelboWindow::setResponder([](const QString& message, bool, bool) {
        std::fprintf(stderr, "question: %s\n", qPrintable(message));
        return true;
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
