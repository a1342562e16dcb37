// The "Replace Spreads" run on a 30-spread album from 24-megapixel files, against the local
// service, beside a baseline of the plain libraries doing the same work in the same run: each file
// decoded and scaled with libjpeg-turbo, encoded at the upload's quality, Base64-encoded and posted
// to the replace script with libcurl.
#include <algorithm>
#include <vector>

#include <QElapsedTimer>
#include <QPointer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "dialogopeners.h"
#include "localservice.h"
#include "uploadbench.h"
#include "windowmain.h"
#include "windowreplaceallspreads.h"

namespace {
using namespace uploadbench;

constexpr int uploadHeight = 1365; // 4000 / 6000 of the width, rounded
/// Qt's JPEG writer, which the upload uses, writes at this quality unless told otherwise.
constexpr int uploadQuality = 75;
constexpr int rounds = 2;
constexpr const char* replacePath = "/crm_scripts/velbo/velboupdatespreadimage.php";

/// Replaces the picture of every spread and returns how many the service confirmed.
int baselineReplace(const QString& baseUrl, long long albumId, const std::vector<long long>& spreadIds,
                    const QStringList& rows) {
    int replaced = 0;
    Phases phases;
    BaselinePoster poster;
    const std::string url = (baseUrl + QLatin1String(replacePath)).toStdString();
    for (int i = 0; i < rows.size(); ++i) {
        const BaselinePicture picture = prepare(rows[i], uploadQuality, phases);
        const std::string body = "albumid=" + std::to_string(albumId) + "&spreadimg=" + picture.escaped +
                                 "&displayorder=" + std::to_string(i + 1) +
                                 "&spreadnumber=" + std::to_string(spreadIds[size_t(i)]) +
                                 "&adminid=17&width=" + std::to_string(picture.width) +
                                 "&height=" + std::to_string(picture.height);
        if (poster.post(url, body, phases) == "1")
            ++replaced;
    }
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
    const QStringList rows = writeSpreadFiles(sources);
    if (rows.isEmpty()) {
        state.SkipWithError("could not write the source files");
        return;
    }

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
    // The run asks nothing; a question that does come is answered yes, so the run goes on.
    return uploadbench::runBenchmarks(argc, argv, true);
}
