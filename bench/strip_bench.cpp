// The JPEG helpers and the spread strip: preview decode against libjpeg's own, upload decode, paint
// cost by album length, and adding an album's spreads.
#include <cstdio>
#include <memory>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include "imagebrowser.h"
#include "jpegcodec.h"
#include "moduleimage.h"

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

/// libjpeg-turbo on its own: read the file, decode at 1/8 into a 32-bit buffer.
void BM_LibjpegScaledDecode(benchmark::State& state) {
    const QString path = largeJpeg();
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        jpeg_decompress_struct info{};
        jpeg_error_mgr errors{};
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size());
        jpeg_read_header(&info, TRUE);
        info.scale_num = 1;
        info.scale_denom = 8;
        info.out_color_space = JCS_EXT_BGRX;
        jpeg_start_decompress(&info);
        std::vector<unsigned char> pixels(size_t(info.output_width) * info.output_height * 4);
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = pixels.data() + size_t(info.output_scanline) * info.output_width * 4;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(pixels.data());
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

void BM_UploadImport2048(benchmark::State& state) {
    const QString path = largeJpeg();
    for (auto _ : state) {
        const std::optional<JpegImport> import = ModuleImage::importHighResolutionImage2(path, 2048);
        benchmark::DoNotOptimize(import->Picture.constBits());
    }
}
BENCHMARK(BM_UploadImport2048)->Unit(benchmark::kMillisecond);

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
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QFile::remove(largeJpeg());
    return 0;
}
