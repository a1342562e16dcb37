// The New Album page's upload of a whole album to the local service, from Create to `created`,
// beside a baseline of the plain libraries doing the same work in the same run: each file decoded
// and scaled with libjpeg-turbo, encoded at quality 90, Base64-encoded and posted with libcurl.
#include <algorithm>
#include <cstdio>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "benchmemory.h"
#include "cccreatealbum.h"
#include "localservice.h"
#include "qzradiobox.h"
#include "qztextfield.h"
#include "uploadbench.h"
#include "windowmain.h"

namespace {
using namespace uploadbench;

constexpr int rounds = 2;
constexpr const char* addSpreadPath = "/crm_scripts/velbo/velboaddspread.php";

/// Uploads every row and returns how many the service stored; prints where its time went.
int baselineUpload(const QString& baseUrl, long long albumId, const QStringList& rows) {
    int stored = 0;
    Phases phases;
    BaselinePoster poster;
    const std::string url = (baseUrl + QLatin1String(addSpreadPath)).toStdString();
    for (int i = 0; i < rows.size(); ++i) {
        const BaselinePicture picture = prepare(rows[i], 90, phases);
        const std::string body = "albumid=" + std::to_string(albumId) + "&spreadimg=" + picture.escaped +
                                 "&displayorder=" + std::to_string(i + 1) +
                                 "&adminid=17&width=" + std::to_string(picture.width) +
                                 "&height=" + std::to_string(picture.height);
        if (poster.post(url, body, phases).rfind("SpreadNumber=", 0) == 0)
            ++stored;
    }
    std::fprintf(stderr, "baseline: decode and scale %.2f s, encode %.2f s, post %.2f s\n", phases.decoding,
                 phases.encoding, phases.posting);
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
    benchmemory::setMemoryState(freshPages);
    QTemporaryDir data;
    LocalService service(data.path());
    if (service.start(0) <= 0) {
        state.SkipWithError("the local service did not start");
        return;
    }
    qputenv("VELBO_SERVICE_URL", service.baseUrl().toUtf8());
    QTemporaryDir sources;
    const QStringList rows = writeSpreadFiles(sources);
    if (rows.isEmpty()) {
        state.SkipWithError("could not write the source files");
        return;
    }

    WindowMain window;
    window.userEmail = LocalService::sampleEmail;
    window.userPass = LocalService::samplePassword;
    const long long baselineAlbum = service.addSampleAlbum(LocalService::sampleEmail, "Baseline", 0);

    double best = 1e9;
    double bestBaseline = 1e9;
    double peak = 0;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            QElapsedTimer clock;
            clock.start();
            const int stored = baselineUpload(service.baseUrl(), baselineAlbum, rows);
            const double baseline = clock.nsecsElapsed() / 1e9;
            bestBaseline = std::min(bestBaseline, baseline);
            benchmemory::resetPeakMemory();
            const double pane = paneUpload(window, rows, round);
            peak = std::max(peak, benchmemory::peakMemoryMB());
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
    // The peak resident memory while the page uploads, the files' pictures included.
    state.counters["pane_peak_MB"] = peak;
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
    // A question the page asks is answered no: nothing in a clean run asks one.
    return uploadbench::runBenchmarks(argc, argv, false);
}
