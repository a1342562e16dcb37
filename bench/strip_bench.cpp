// The JPEG helpers and the spread strip: preview and upload decodes against libjpeg's own, the peak
// memory of a decode on each road, paint cost by album length, and adding an album's spreads.
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include "benchmemory.h"
#include "imagebrowser.h"
#include "jpegcodec.h"
#include "jpegfixtures.h"
#include "moduleimage.h"
#include "records.h"
#include "system.h"

namespace {

/// A 24-megapixel photograph stand-in: gradients and noise, so the entropy decoder has real work.
const QString& largeJpeg() {
    static const QString path = [] {
        QImage image(6000, 4000, QImage::Format_RGB32);
        QRandomGenerator random(7);
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int noise = int(random.bounded(24));
                row[x] =
                    qRgb((x / 24 + noise) & 0xFF, (y / 16 + noise) & 0xFF, ((x + y) / 40 + noise) & 0xFF);
            }
        }
        const QString file = QDir::temp().filePath(QStringLiteral("velbo-strip-bench-24mp.jpg"));
        QFile out(file);
        if (out.open(QIODevice::WriteOnly))
            out.write(jpegcodec::encode(image, 90, 72).value_or(QByteArray()));
        return file;
    }();
    return path;
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

QString writeTemp(const QString& name, const QByteArray& bytes) {
    const QString file = QDir::temp().filePath(name);
    QFile out(file);
    if (out.open(QIODevice::WriteOnly))
        out.write(bytes);
    return file;
}

/// 800 x 16000: at width 2048 it would be 2048 x 40960.
const QString& tallJpeg() {
    static const QString path = writeTemp(QStringLiteral("velbo-strip-bench-800x16000.jpg"),
                                          jpegfixtures::jpeg(jpegfixtures::cornerPicture(800, 16000)));
    return path;
}

/// A 102-megapixel medium-format frame, the largest kind of file the decodes are meant to take whole.
const QString& mediumFormatJpeg() {
    static const QString path = writeTemp(QStringLiteral("velbo-strip-bench-102mp.jpg"),
                                          jpegfixtures::jpeg(jpegfixtures::cornerPicture(11648, 8736)));
    return path;
}

/// Under a kilobyte, progressive CMYK, declaring 3750 x 32000.
const QString& tallProgressiveCmykJpeg() {
    static const QString path = writeTemp(QStringLiteral("velbo-strip-bench-cmyk-3750x32000.jpg"),
                                          jpegfixtures::tallProgressiveCmykJpeg());
    return path;
}

/// libjpeg-turbo on its own: decode at 1/scaleDenom into a 32-bit picture.
QImage libjpegDecode(const QByteArray& bytes, int scaleDenom) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size());
    jpeg_read_header(&info, TRUE);
    info.scale_num = 1;
    info.scale_denom = scaleDenom;
    info.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&info);
    QImage picture(int(info.output_width), int(info.output_height), QImage::Format_RGB32);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = picture.scanLine(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return picture;
}

/// The CPU time of this thread, which a machine busy with other work disturbs less than the clock.
double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void BM_LibjpegScaledDecode(benchmark::State& state) {
    const QString path = largeJpeg();
    for (auto _ : state) {
        const QImage picture = libjpegDecode(readFile(path), 8);
        benchmark::DoNotOptimize(picture.constBits());
    }
}
BENCHMARK(BM_LibjpegScaledDecode)->Unit(benchmark::kMillisecond);

void BM_PreviewImport(benchmark::State& state) {
    const QString path = largeJpeg();
    for (auto _ : state) {
        const std::optional<JpegImport> import = ModuleImage::importLowResolutionImage(path);
        benchmark::DoNotOptimize(import->Picture.constBits());
    }
}
BENCHMARK(BM_PreviewImport)->Unit(benchmark::kMillisecond);

/// The upload road to width 2048 beside libjpeg-turbo doing the same work by itself, taken in turns
/// in each iteration: reading the file, decoding at the reduction the road picks, and Qt's scale
/// without anti-aliasing to 2048 wide. CPU times in milliseconds per call; ratio is the road over
/// the sum of the two.
///
/// Pictures of megabytes come and go in every call, and on a virtual machine the first touch of a
/// page can cost more than decoding its pixels, so glibc's choice between reusing heap memory and
/// mapping fresh pages, which depends on what came before, would decide the figures. Both states
/// are pinned: warm, where freed memory stays on the heap for the next call, as in a program that
/// has been running; and fresh pages, where every large block is mapped and unmapped each time.
void BM_UploadRoadVsLibjpeg(benchmark::State& state) {
    constexpr int targetWidth = 2048;
    const bool freshPages = state.range(0) != 0;
    benchmemory::setMemoryState(freshPages);
    const QString path = largeJpeg();
    const std::optional<jpegcodec::Header> header = jpegcodec::readHeader(readFile(path));
    const int reduction = ModuleImage::decoderReduction(std::max(header->width, header->height), targetWidth);
    const QSize size = ModuleImage::scaledSize(QSize(header->width, header->height), targetWidth);
    double decodeSeconds = 0;
    double scaleSeconds = 0;
    double roadSeconds = 0;
    for (auto _ : state) {
        const double start = cpuSeconds();
        const QImage decoded = libjpegDecode(readFile(path), std::max(reduction, 1));
        const double decodedAt = cpuSeconds();
        const QImage scaled = decoded.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        const double scaledAt = cpuSeconds();
        const std::optional<JpegImport> import = ModuleImage::importHighResolutionImage2(path, targetWidth);
        const double roadAt = cpuSeconds();
        benchmark::DoNotOptimize(scaled.constBits());
        benchmark::DoNotOptimize(import->Picture.constBits());
        decodeSeconds += decodedAt - start;
        scaleSeconds += scaledAt - decodedAt;
        roadSeconds += roadAt - scaledAt;
    }
    const double calls = double(state.iterations());
    state.counters["reduction"] = reduction;
    state.counters["libjpeg_ms"] = decodeSeconds / calls * 1000;
    state.counters["scale_ms"] = scaleSeconds / calls * 1000;
    state.counters["road_ms"] = roadSeconds / calls * 1000;
    state.counters["ratio"] = roadSeconds / (decodeSeconds + scaleSeconds);
}
BENCHMARK(BM_UploadRoadVsLibjpeg)
    ->ArgName("fresh_pages")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3);

/// How far the resident set of a child process rises while it does the work, in bytes; -1 when
/// the kernel cannot reset the high-water mark. The child starts from this process's memory, so
/// its own start is the base; it first hands the free memory of its heap back, which would
/// otherwise take allocations without a rise.
qint64 peakBytesOf(const std::function<void()>& work) {
    int channel[2];
    if (pipe(channel) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        const auto statusKilobytes = [](const char* field) {
            QFile status(QStringLiteral("/proc/self/status"));
            status.open(QIODevice::ReadOnly);
            for (const QByteArray& line : status.readAll().split('\n')) {
                if (line.startsWith(field))
                    return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').front().toLongLong();
            }
            return -1LL;
        };
        qint64 result = -1;
        malloc_trim(0);
        QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
        if (clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1 && clearRefs.flush()) {
            const qint64 base = statusKilobytes("VmRSS:");
            work();
            result = (statusKilobytes("VmHWM:") - base) * 1024;
        }
        (void)!write(channel[1], &result, sizeof(result));
        _exit(0);
    }
    close(channel[1]);
    qint64 result = -1;
    if (child < 0 || read(channel[0], &result, sizeof(result)) != sizeof(result))
        result = -1;
    close(channel[0]);
    if (child > 0)
        waitpid(child, nullptr, 0);
    return result;
}

/// The peak memory of one decode of a file on each road: the preview, the upload to width 2048,
/// and the download road, which decodes the service's bytes whole (as they arrived, so the bytes
/// are not counted). In MiB, with the wall time of the call.
void BM_DecodePeakMemory(benchmark::State& state, const QString& (*file)()) {
    const QString path = file();
    const QByteArray bytes = readFile(path);
    const std::pair<const char*, std::function<void()>> roads[] = {
        {"preview", [&] { benchmark::DoNotOptimize(ModuleImage::importLowResolutionImage(path)); }},
        {"upload", [&] { benchmark::DoNotOptimize(ModuleImage::importHighResolutionImage2(path, 2048)); }},
        {"download",
         [&] { benchmark::DoNotOptimize(SpreadPicture::fromEncoded(bytes).image().constBits()); }},
    };
    for (auto _ : state) {
        for (const auto& [road, work] : roads) {
            state.counters[std::string(road) + "_MiB"] = double(peakBytesOf(work)) / (1024.0 * 1024.0);
            QElapsedTimer clock;
            clock.start();
            work();
            state.counters[std::string(road) + "_ms"] = double(clock.nsecsElapsed()) / 1e6;
        }
    }
}
BENCHMARK_CAPTURE(BM_DecodePeakMemory, 24mp_6000x4000, &largeJpeg)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodePeakMemory, 102mp_11648x8736, &mediumFormatJpeg)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodePeakMemory, 800x16000, &tallJpeg)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodePeakMemory, progressive_cmyk_3750x32000, &tallProgressiveCmykJpeg)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

SpreadPtr benchSpread(int id) {
    auto s = std::make_shared<spread>();
    s->id = id;
    QImage picture(2048, 1024, QImage::Format_RGB32);
    picture.fill(QColor::fromHsv((id * 37) % 360, 120, 220));
    s->pic = picture;
    return s;
}

/// One paint of a strip 1500 points wide (seven 230-point cells in view), mid-album or at its end.
void BM_StripPaint(benchmark::State& state) {
    const int count = int(state.range(0));
    ImageBrowser strip;
    strip.resize(1500, 125);
    const SpreadPtr shared = benchSpread(1);
    for (int i = 0; i < count; ++i)
        strip.AddSpread(shared);
    strip.grab(); // works out scrollMax
    strip.setScrollValue(std::min((count / 2) * strip.cellWidth, strip.scrollMax));
    strip.cells[count / 2]->selected = true;
    QImage target(strip.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        target.fill(Qt::transparent);
        strip.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    state.counters["cellsToDraw"] = double(strip.cellsToDraw.size());
}
BENCHMARK(BM_StripPaint)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_AddSpread200(benchmark::State& state) {
    std::vector<SpreadPtr> spreads;
    for (int i = 0; i < 200; ++i)
        spreads.push_back(benchSpread(i));
    for (auto _ : state) {
        ImageBrowser strip;
        strip.resize(1500, 125);
        for (const SpreadPtr& s : spreads)
            strip.AddSpread(s);
        benchmark::DoNotOptimize(strip.cells.size());
    }
}
BENCHMARK(BM_AddSpread200)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // An out-of-memory alert would wait for a click.
    setPlainAlertHandler([](const QString&) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const QString& file : {largeJpeg(), mediumFormatJpeg(), tallJpeg(), tallProgressiveCmykJpeg()})
        QFile::remove(file);
    return 0;
}
