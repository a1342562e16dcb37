// Album load from the local service (wall time to the last strip cell, peak resident memory) and
// the record parser on a long reply.
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "app.h"
#include "application.h"
#include "imagebrowser.h"
#include "localservice.h"
#include "spreadlist.h"
#include "system.h"
#include "windowmain.h"

namespace {
double peakResidentMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // ru_maxrss is in kilobytes on Linux
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    return done();
}

void BM_AlbumLoadFromLocalService(benchmark::State& state) {
    const int spreadCount = int(state.range(0));
    QTemporaryDir data;
    LocalService service(data.path());
    if (service.start(0) <= 0) {
        state.SkipWithError("the local service did not start");
        return;
    }
    qputenv("VELBO_SERVICE_URL", service.baseUrl().toUtf8());
    qputenv("VELBO_IMAGE_URL", service.imageBaseUrl().toUtf8());
    qputenv("VELBO_SECURE_SERVICE_URL", service.secureBaseUrl().toUtf8());
    qputenv("VELBO_CA_FILE", service.certificatePath().toUtf8());
    const long long albumId = service.addSampleAlbum(LocalService::sampleEmail,
                                                     "Benchmark " + std::to_string(spreadCount), spreadCount);

    auto* window = new WindowMain;
    window->userEmail = LocalService::sampleEmail;
    window->userPass = LocalService::samplePassword;
    if (!window->LogIntoVelbo(false)) {
        state.SkipWithError("sign-in failed");
        delete window;
        return;
    }
    window->loadAlbums();
    for (const AlbumPtr& each : window->userAlbums) {
        if (each->albumid == albumId)
            window->currentAlbum = each;
    }

    // The local service runs in this process, so what it holds (generated spreads, its own
    // buffers) is in the figures too; this is the peak before the load starts.
    state.counters["peak_rss_before_load_MB"] = peakResidentMegabytes();
    for (auto _ : state) {
        window->loadAlbum();
        const bool loaded = waitUntil(
            [&] { return !window->Loading() && window->ImageBrowser1->cells.size() == spreadCount; }, 600000);
        if (!loaded)
            state.SkipWithError("the album did not finish loading");
    }
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
    state.counters["spreads"] = spreadCount;
    delete window;
    service.stop();
}
BENCHMARK(BM_AlbumLoadFromLocalService)
    ->Arg(100)
    ->Arg(200)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_SpreadRecordParser(benchmark::State& state) {
    const int records = int(state.range(0));
    QString reply;
    for (int i = 0; i < records; ++i)
        reply += QStringLiteral("%1<<divider>>%2<<divider>>%3<<divider>>2048<<divider>>1024<<endder>>")
                     .arg(100000 + i)
                     .arg(i % 2)
                     .arg(i + 1);
    for (auto _ : state) {
        const SpreadListReply parsed = parseSpreadList(reply, 31);
        benchmark::DoNotOptimize(parsed.spreads.size());
    }
    state.SetItemsProcessed(state.iterations() * records);
    state.SetBytesProcessed(state.iterations() * reply.size() * qsizetype(sizeof(QChar)));
}
BENCHMARK(BM_SpreadRecordParser)->Arg(10000)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    Application application(argc, argv);
    App app;
    app.Open();
    QApplication::setQuitOnLastWindowClosed(false);
    app.messageBox = [](const QString&, bool, bool) { return true; };
    setBeepHandler([] {});
    setPlainAlertHandler([](const QString&) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
