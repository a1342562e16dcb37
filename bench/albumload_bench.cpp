// Album load against the local service running as its own process: the program's wall time from
// the choice of an album to its last strip cell, and its peak resident memory, beside a baseline of
// plain libcurl and libjpeg-turbo doing the same downloads, comment requests and eighth-scale
// decodes one after another. Run by hand; prints its figures.
//
//   albumload_bench [--spreads 100,200] [--runs 3] [--child-prefix "perf record -g -o load.data"]
//
// --child-prefix runs each program load under a profiler (or any other command).
// Each program load runs in a fresh child process (this executable with --load-child), so that
// its peak memory (VmHWM) is that load's alone.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <curl/curl.h>
#include <jpeglib.h>

#include "app.h"
#include "application.h"
#include "benchmemory.h"
#include "imagebrowser.h"
#include "jpegcodec.h"
#include "localservice.h"
#include "spreadlist.h"
#include "system.h"
#include "windowmain.h"

namespace {

// Spreads are 2048 by 1024 pixels; an eighth-scale decode of one gives 256 by 128, so decodeEighth
// returns 32768 pixels for each picture made here.
constexpr int spreadWidth = 2048;
constexpr int spreadHeight = 1024;
constexpr int jpegQuality = 90;
// One tick of the album-load timer: the last spread may wait that long to be moved in.
constexpr double timerTickMs = 700;
// The goal for the median program wall time divided by the baseline median plus one timer tick;
// with a baseline of 1800 ms the program meets it up to (1800 + 700) × 1.2 = 3000 ms.
constexpr double wallGoal = 1.2;
// The goal for the largest VmHWM any child reports for one album size, in megabytes.
constexpr double peakMemoryGoalMB = 300;
// Every this many spreads carries a few comments, as a client's proofing round leaves them.
constexpr int commentEvery = 4;
// Ten minutes; it bounds both the child's own wait for the strip and the parent's wait for the
// child process.
constexpr int childTimeoutMs = 10 * 60 * 1000;
// The child is recognised only when this is argv[1] and exactly two more arguments follow: the
// album id and the spread count.
constexpr const char* childFlag = "--load-child";
// Both paths are appended to the scripts base URL by PlainClient::post.
constexpr const char* commentsPath = "/crm_scripts/velbo/velbogetcomments.php";
constexpr const char* spreadsPath = "/crm_scripts/velbo/velbogetspreads.php";

// ---------------------------------------------------------------------------------------------
// Photo-like spreads

/// Smooth noise: random values on a grid of the given cell size, interpolated with a smoothstep.
class ValueNoise {
public:
    // The grid has width / cell + 2 columns and height / cell + 2 rows, so at() can always read
    // the right and lower neighbours of a pixel's cell; width 2048 with cell 96 gives 21 + 2 = 23
    // columns.
    ValueNoise(std::mt19937& random, int width, int height, int cell)
        : m_cell(cell), m_columns(width / cell + 2), m_values(size_t(m_columns) * size_t(height / cell + 2)) {
        // Each grid value is uniform in [-1, 1]; at() only interpolates between them, so its
        // result stays in that range too.
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        for (float& value : m_values)
            value = unit(random);
    }

    // Bilinear interpolation between the four grid values around (x, y), with both fractions eased
    // by smooth so no creases show at cell borders; x and y must be non-negative and inside the
    // size given to the constructor.
    float at(int x, int y) const {
        const int gx = x / m_cell;
        const int gy = y / m_cell;
        // Example: cell 17 and x 40 give gx 2 and a fraction of 6 / 17 ≈ 0.353, which smooth turns
        // into about 0.289.
        const float fx = smooth(float(x % m_cell) / float(m_cell));
        const float fy = smooth(float(y % m_cell) / float(m_cell));
        const float* row0 = &m_values[size_t(gy) * size_t(m_columns) + size_t(gx)];
        const float* row1 = row0 + m_columns;
        const float top = row0[0] + (row0[1] - row0[0]) * fx;
        const float bottom = row1[0] + (row1[1] - row1[0]) * fx;
        return top + (bottom - top) * fy;
    }

private:
    // Smoothstep: 0 at t 0, 1 at t 1, flat at both ends, and 0.5 at t 0.5.
    static float smooth(float t) { return t * t * (3.0f - 2.0f * t); }

    int m_cell;
    int m_columns;
    std::vector<float> m_values;
};

// A soft disc of colour for photoLikeSpread: its centre, its squared radius and an RGB colour with
// channels in 0..255.
struct Blob {
    float x, y, radius2;
    float colour[3];
};

/// A spread that compresses like a photograph: a graded sky-to-ground background, soft shapes of
/// colour, texture at several scales, and sensor grain.
QImage photoLikeSpread(unsigned seed) {
    // Everything random below comes from this generator in a fixed order, so one seed always gives
    // the same picture; makeSpreads passes seeds 1 to count.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const auto colour = [&](float low, float high, float* out) {
        for (int c = 0; c < 3; ++c)
            out[c] = low + (high - low) * unit(random);
    };
    // The background runs from a lighter colour at the top, each channel 120..240, to a darker one
    // at the bottom, each 20..140.
    float top[3], bottom[3];
    colour(120, 240, top);
    colour(20, 140, bottom);
    std::vector<Blob> blobs(10);
    for (Blob& blob : blobs) {
        // Radii run from 80 to 500 pixels; only the square is kept, since the weight formula needs
        // nothing else.
        const float radius = 80 + 420 * unit(random);
        blob = {spreadWidth * unit(random), spreadHeight * unit(random), radius * radius, {}};
        colour(0, 255, blob.colour);
    }
    // Noise cells of 96, 17 and 4 pixels give texture at three scales; they draw from the
    // generator after the blobs, so reordering these lines changes every picture.
    const ValueNoise coarse(random, spreadWidth, spreadHeight, 96);
    const ValueNoise middle(random, spreadWidth, spreadHeight, 17);
    const ValueNoise fine(random, spreadWidth, spreadHeight, 4);
    // A separate 32-bit state for the grain, stepped by shifts and xors once per pixel in row
    // order, so the grain also depends only on the seed.
    std::uint32_t grain = seed * 2654435761u + 1;

    // Format_RGB32 scan lines are arrays of QRgb, which the loop writes through scanLine directly.
    QImage image(spreadWidth, spreadHeight, QImage::Format_RGB32);
    for (int y = 0; y < spreadHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const float down = float(y) / float(spreadHeight - 1);
        for (int x = 0; x < spreadWidth; ++x) {
            float rgb[3];
            for (int c = 0; c < 3; ++c)
                rgb[c] = top[c] + (bottom[c] - top[c]) * down;
            for (const Blob& blob : blobs) {
                const float dx = float(x) - blob.x;
                const float dy = float(y) - blob.y;
                // The weight is 1 at the centre and falls with distance: at one radius it is r² /
                // (r² + 3r²) = 0.25, squared to 0.0625 below, so a blob mostly colours its middle;
                // blobs blend in order, each over the result of the ones before.
                const float weight = blob.radius2 / (blob.radius2 + 3.0f * (dx * dx + dy * dy));
                for (int c = 0; c < 3; ++c)
                    rgb[c] += (blob.colour[c] - rgb[c]) * weight * weight;
            }
            // The three layers together swing at most 22 + 14 + 7 = 43 levels either way.
            const float texture = 22.0f * coarse.at(x, y) + 14.0f * middle.at(x, y) + 7.0f * fine.at(x, y);
            grain ^= grain << 13;
            grain ^= grain >> 17;
            grain ^= grain << 5;
            // The low byte of the state, centred on zero and scaled to between -6 and just under
            // +6 levels.
            const float noise = float(int(grain & 0xFF) - 128) / 128.0f * 6.0f;
            const auto channel = [&](int c, float tint) {
                // Texture is tinted, at full strength on red, 0.8 on green and 0.6 on blue; the
                // sum is clamped to 0..255 before being cut to an int.
                return int(std::clamp(rgb[c] + texture * tint + noise, 0.0f, 255.0f));
            };
            line[x] = qRgb(channel(0, 1.0f), channel(1, 0.8f), channel(2, 0.6f));
        }
    }
    return image;
}

/// count spreads, made on a few cores.
std::vector<QByteArray> makeSpreads(int count) {
    // Worker w fills only the indices w, w + workers, w + 2 × workers and so on, so no slot is
    // written twice and no lock is needed; all threads are joined before the vector is returned.
    std::vector<QByteArray> jpegs(static_cast<size_t>(count));
    // Half the reported cores, kept between 1 and 4; a report of 0 cores clamps to 1.
    const int workers = std::clamp(int(std::thread::hardware_concurrency()) / 2, 1, 4);
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w)
        threads.emplace_back([&, w] {
            // Spread i is made from seed i + 1; a failed encode leaves an empty QByteArray in its
            // slot.
            for (int i = w; i < count; i += workers)
                jpegs[size_t(i)] = jpegcodec::encode(photoLikeSpread(unsigned(i) + 1), jpegQuality, 72)
                                       .value_or(QByteArray());
        });
    for (std::thread& thread : threads)
        thread.join();
    return jpegs;
}

// ---------------------------------------------------------------------------------------------
// The local service as its own process

struct ServiceProcess {
    QProcess process;
    QString baseUrl;
    QString imageUrl;
    QString certificate;

    // Starts the service with port 0 and reads its standard output until it has announced both the
    // scripts URL and the HTTPS images URL with its certificate; returns false if it does not
    // start, or if 10 s pass between outputs before both have appeared.
    bool start(const QString& dataDir) {
        process.setProgram(QStringLiteral(VELBO_LOCALSERVICE_PATH));
        process.setArguments(
            {QStringLiteral("--data"), dataDir, QStringLiteral("--port"), QStringLiteral("0")});
        // It logs every request on standard error; that is its own business.
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start();
        if (!process.waitForStarted())
            return false;
        // Output is accumulated and both patterns are matched against all of it each time, because
        // either announcement may arrive split across reads.
        QByteArray said;
        const QRegularExpression scripts(QStringLiteral("Scripts at (http://\\S+)"));
        const QRegularExpression images(QStringLiteral("Images at (https://\\S+) \\(certificate (.+)\\)"));
        while (process.waitForReadyRead(10000)) {
            said += process.readAllStandardOutput();
            const QString text = QString::fromUtf8(said);
            const auto scriptsMatch = scripts.match(text);
            const auto imagesMatch = images.match(text);
            if (scriptsMatch.hasMatch() && imagesMatch.hasMatch()) {
                baseUrl = scriptsMatch.captured(1);
                imageUrl = imagesMatch.captured(1);
                certificate = imagesMatch.captured(2);
                return true;
            }
        }
        return false;
    }

    // Asks the service to end, kills it if it has not ended within 10 s, and waits again so that
    // it has ended before the QProcess goes away.
    ~ServiceProcess() {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(10000))
            process.kill();
        process.waitForFinished();
    }
};

// ---------------------------------------------------------------------------------------------
// Baseline: plain libcurl and libjpeg-turbo, one request after another

std::size_t collect(char* data, std::size_t size, std::size_t count, void* into) {
    // The libcurl write callback: it appends each chunk to the std::string given as
    // CURLOPT_WRITEDATA, and returning the full size tells libcurl the chunk was taken; any other
    // value would abort the transfer.
    static_cast<std::string*>(into)->append(data, size * count);
    return size * count;
}

// One deleter serves both easy handles and header lists, the overload chosen by the pointer type.
struct CurlDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

/// An HTTP/1.0 form post as the service conventions write it, and the HTTPS picture download, each
/// on one easy handle that is used again, as a plain libcurl program would.
class PlainClient {
public:
    // Each header is added with curl_slist_append, which returns the list head: release hands the
    // current head to it and reset takes back what it returns. The empty "Expect:" line makes
    // libcurl send no Expect header.
    PlainClient(const ServiceProcess& service) : m_service(service) {
        const QByteArray host = QUrl(service.baseUrl).authority().toUtf8();
        for (const QByteArray& line :
             {QByteArray("Accept: */*"), QByteArray("Accept-Language: en"), "Host: " + host,
              QByteArray("Content-type: application/x-www-form-urlencoded"), QByteArray("Expect:")})
            m_postHeaders.reset(curl_slist_append(m_postHeaders.release(), line.constData()));
        m_pictureHeaders.reset(curl_slist_append(nullptr, "User-Agent: VelboDesktopUploader"));
        const QByteArray certificate = QFile::encodeName(service.certificate);
        curl_easy_setopt(m_picture.get(), CURLOPT_CAINFO, certificate.constData());
        curl_easy_setopt(m_picture.get(), CURLOPT_HTTPHEADER, m_pictureHeaders.get());
        // An empty proxy string makes libcurl use no proxy, even when proxy variables are set in
        // the environment.
        curl_easy_setopt(m_picture.get(), CURLOPT_PROXY, "");
        curl_easy_setopt(m_post.get(), CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
        curl_easy_setopt(m_post.get(), CURLOPT_HTTPHEADER, m_postHeaders.get());
        curl_easy_setopt(m_post.get(), CURLOPT_PROXY, "");
    }

    // Posts the form body to the scripts URL plus path and returns the reply; the result of
    // curl_easy_perform is not looked at, so a failed request returns whatever arrived, possibly
    // nothing.
    std::string post(const char* path, const std::string& body) {
        std::string reply;
        const std::string url = m_service.baseUrl.toStdString() + path;
        CURL* easy = m_post.get();
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        // An explicit size means libcurl does not measure the body itself; the body is the
        // caller's string and outlives the perform.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, long(body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &collect);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &reply);
        curl_easy_perform(easy);
        return reply;
    }

    // A GET from the images URL over HTTPS, checked against the service's own certificate set as
    // CURLOPT_CAINFO in the constructor.
    std::string picture(const std::string& path) {
        std::string bytes;
        const std::string url = m_service.imageUrl.toStdString() + path;
        CURL* easy = m_picture.get();
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &collect);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &bytes);
        curl_easy_perform(easy);
        return bytes;
    }

private:
    const ServiceProcess& m_service;
    std::unique_ptr<CURL, CurlDeleter> m_post{curl_easy_init()};
    std::unique_ptr<CURL, CurlDeleter> m_picture{curl_easy_init()};
    std::unique_ptr<curl_slist, CurlDeleter> m_postHeaders;
    std::unique_ptr<curl_slist, CurlDeleter> m_pictureHeaders;
};

/// libjpeg-turbo's own eighth-scale decode into 32-bit pixels; returns the pixel count. The
/// pictures are our own, so libjpeg's default handling of a fatal error (ending the process) is
/// enough.
long long decodeEighth(const std::string& bytes) {
    jpeg_decompress_struct d{};
    jpeg_error_mgr errors{};
    d.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&d, TRUE);
    // The scale must be set after the header is read and before decompression starts; 1/8 turns a
    // 2048-pixel width into 256.
    d.scale_num = 1;
    d.scale_denom = 8;
    // JCS_EXT_BGRX is a libjpeg-turbo extension with four bytes per pixel, matching the row stride
    // of output_width × 4 used below.
    d.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&d);
    std::vector<unsigned char> image(size_t(d.output_width) * d.output_height * 4);
    // One scanline per call, each written into its own row of the buffer.
    while (d.output_scanline < d.output_height) {
        JSAMPROW row = &image[size_t(d.output_scanline) * d.output_width * 4];
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    // The count is taken before jpeg_destroy_decompress releases the decoder.
    const long long pixels = (long long)d.output_width * d.output_height;
    jpeg_destroy_decompress(&d);
    return pixels;
}

// An album as seeded: its id, its owner's admin id and its spread ids in list order, all three
// needed to build the picture paths.
struct SeededAlbum {
    long long id = 0;
    long long adminId = 0;
    std::vector<long long> spreadIds;
};

/// The spread list, then per spread its picture, its comments and the eighth-scale decode.
double baselineMs(const ServiceProcess& service, const SeededAlbum& album) {
    QElapsedTimer clock;
    clock.start();
    PlainClient client(service);
    const std::string list = client.post(spreadsPath, "albumid=" + std::to_string(album.id));
    if (list.find("<<endder>>") == std::string::npos)
        return -1;
    for (const long long spreadId : album.spreadIds) {
        // For album 5 of admin 2, spread 9 gives "/datalocked/2/5/9.jpg", relative to the images
        // URL.
        const std::string path = "/datalocked/" + std::to_string(album.adminId) + "/" +
                                 std::to_string(album.id) + "/" + std::to_string(spreadId) + ".jpg";
        const std::string bytes = client.picture(path);
        // The comments reply is ignored; only its round trip counts toward the time.
        client.post(commentsPath,
                    "albumid=" + std::to_string(album.id) + "&spreadnumber=" + std::to_string(spreadId));
        if (bytes.empty() || decodeEighth(bytes) == 0)
            return -1;
    }
    return double(clock.nsecsElapsed()) / 1e6;
}

// ---------------------------------------------------------------------------------------------
// The program: one album load in a fresh process

struct LoadFigures {
    double wallMs = -1;      ///< the choice of the album to its last strip cell
    double firstCellMs = -1; ///< the choice to its first strip cell
    double cpuMs = 0;        ///< the process's CPU time during the load
    double peakMB = 0;       ///< VmHWM of the process at the end
};

// User plus system CPU time of this process in milliseconds: 1 s 250000 µs of user and 500000 µs
// of system time give 1000 + 750 = 1750.
double cpuMilliseconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Returns done() once more after the loop, so it is true whenever the condition holds at the end,
// even if the timeout was reached in the same pass.
bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    // Blocks in the event loop between events, so that the wait itself takes no CPU from the load;
    // the ticker bounds each block.
    QTimer ticker;
    // Every 50 ms the ticker wakes the blocked processEvents, so done and the timeout are checked
    // at least that often when nothing else happens.
    ticker.start(50);
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return done();
}

/// In the child: sign in, pick the album and load it as the window does.
int runLoadChild(int argc, char** argv, long long albumId, int spreadCount) {
    // A fresh configuration home per child keeps settings from earlier runs out of the load; it is
    // removed when home goes out of scope.
    QTemporaryDir home(QDir::temp().filePath(QStringLiteral("albumload_bench-home-XXXXXX")));
    // Set before the Application is constructed, since Qt chooses its platform when the
    // application starts.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    Application application(argc, argv);
    App app;
    app.Open();
    QApplication::setQuitOnLastWindowClosed(false);
    // Every question is answered yes and beeps and alerts are silenced, so nothing in the
    // offscreen child waits for a person.
    app.messageBox = [](const QString&, bool, bool) { return true; };
    setBeepHandler([] {});
    setPlainAlertHandler([](const QString&) {});

    auto* window = new WindowMain;
    window->userEmail = QString::fromLatin1(LocalService::sampleEmail);
    window->userPass = QString::fromLatin1(LocalService::samplePassword);
    window->show();
    if (!window->LogIntoVelbo(false)) {
        std::fprintf(stderr, "sign-in failed\n");
        return 1;
    }
    window->loadAlbums();
    window->ShowMainPageStuff(true);
    // Picks the listed album with the requested id; should two share it, the last one listed wins.
    for (const AlbumPtr& each : window->userAlbums) {
        if (each->albumid == albumId)
            window->currentAlbum = each;
    }
    if (!window->currentAlbum || window->currentAlbum->albumid != albumId) {
        std::fprintf(stderr, "album %lld is not listed\n", albumId);
        return 1;
    }
    // Lets the events queued by sign-in and the album list run before the clock starts, so that
    // work is not counted.
    QCoreApplication::processEvents();

    LoadFigures figures;
    QElapsedTimer clock;
    // The moment the strip takes each cell, not when the wait loop next looks.
    QObject::connect(window->ImageBrowser1, &ImageBrowser::ImageAddedProgressDone, window, [&] {
        const auto cells = window->ImageBrowser1->cells.size();
        if (cells == 1 && figures.firstCellMs < 0)
            figures.firstCellMs = double(clock.nsecsElapsed()) / 1e6;
        if (cells == spreadCount && figures.wallMs < 0)
            figures.wallMs = double(clock.nsecsElapsed()) / 1e6;
    });
    const double cpuBefore = cpuMilliseconds();
    clock.start();
    window->loadAlbum();
    // The load counts as done only once the last cell has arrived and the window no longer reports
    // Loading, so work after the last cell is in the CPU figure but not in wallMs.
    const bool loaded = waitUntil([&] { return figures.wallMs >= 0 && !window->Loading(); }, childTimeoutMs);
    figures.cpuMs = cpuMilliseconds() - cpuBefore;
    // Read inside the child, so the peak is this process's alone.
    figures.peakMB = benchmemory::peakMemoryMB();
    if (!loaded) {
        std::fprintf(stderr, "the album did not finish loading (%lld of %d cells)\n",
                     (long long)window->ImageBrowser1->cells.size(), spreadCount);
        return 1;
    }
    // The one line programLoad parses; its wording must stay in step with the pattern there.
    std::printf("LOAD wall_ms=%.1f first_cell_ms=%.1f cpu_ms=%.1f peak_mb=%.1f\n", figures.wallMs,
                figures.firstCellMs, figures.cpuMs, figures.peakMB);
    std::fflush(stdout);
    delete window;
    return 0;
}

// Runs one load in a child process that gets the service's URLs and certificate through its
// environment; the returned figures keep wallMs at -1 on a timeout, a non-zero exit or output
// without the LOAD line.
LoadFigures programLoad(const ServiceProcess& service, const SeededAlbum& album, const QStringList& prefix) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELBO_SERVICE_URL"), service.baseUrl);
    environment.insert(QStringLiteral("VELBO_SECURE_SERVICE_URL"), service.imageUrl);
    environment.insert(QStringLiteral("VELBO_IMAGE_URL"), service.imageUrl);
    environment.insert(QStringLiteral("VELBO_CA_FILE"), service.certificate);
    child.setProcessEnvironment(environment);
    // takeFirst makes the first word of the prefix the program, or this executable when the prefix
    // is empty, and the rest its arguments.
    QStringList command = prefix;
    command << QCoreApplication::applicationFilePath() << QString::fromLatin1(childFlag)
            << QString::number(album.id) << QString::number(album.spreadIds.size());
    child.start(command.takeFirst(), command);
    LoadFigures figures;
    // Qt's warnings about the offscreen platform are not worth showing, unless the load failed.
    if (!child.waitForFinished(childTimeoutMs) || child.exitCode() != 0) {
        std::fprintf(stderr, "%s", child.readAllStandardError().constData());
        return figures;
    }
    const QString said = QString::fromUtf8(child.readAllStandardOutput());
    const QRegularExpression line(
        QStringLiteral("LOAD wall_ms=([0-9.]+) first_cell_ms=([-0-9.]+) cpu_ms=([0-9.]+) peak_mb=([0-9.]+)"));
    const auto match = line.match(said);
    if (!match.hasMatch())
        return figures;
    figures.wallMs = match.captured(1).toDouble();
    figures.firstCellMs = match.captured(2).toDouble();
    figures.cpuMs = match.captured(3).toDouble();
    figures.peakMB = match.captured(4).toDouble();
    return figures;
}

// Takes the values by copy and sorts them; an even count averages the two middle values, so {3, 1,
// 4, 2} gives 2.5, and an empty list gives -1.
double median(std::vector<double> values) {
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The first field of /proc/loadavg, the one-minute load average; -1 when the file cannot be
// opened.
double loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return file.readAll().split(' ').first().toDouble();
}

/// The record parser on a long spread list.
void reportRecordParser() {
    constexpr int records = 10000;
    QString reply;
    for (int i = 0; i < records; ++i)
        reply += QStringLiteral("%1<<divider>>%2<<divider>>%3<<divider>>2048<<divider>>1024<<endder>>")
                     .arg(100000 + i)
                     .arg(i % 2)
                     .arg(i + 1);
    QElapsedTimer clock;
    clock.start();
    const SpreadListReply parsed = parseSpreadList(reply, 31);
    std::printf("record parser: %lld spreads of a %d-record list in %.1f ms\n",
                (long long)parsed.spreads.size(), records, double(clock.nsecsElapsed()) / 1e6);
}

struct Options {
    std::vector<int> sizes{100, 200};
    int runs = 3;
    QStringList childPrefix;
};

// Arguments are read as name and value pairs from index 1; a name without a value, an unknown
// name, a spread count below 1 or runs below 1 fails, and toInt's 0 for text that is not a number
// fails those checks too. A later --spreads replaces an earlier one.
bool parseOptions(const QStringList& arguments, Options& options) {
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& name = arguments[i];
        if (i + 1 >= arguments.size())
            return false;
        const QString value = arguments[++i];
        if (name == QStringLiteral("--spreads")) {
            options.sizes.clear();
            for (const QString& size : value.split(u',')) {
                const int count = size.toInt();
                if (count < 1)
                    return false;
                options.sizes.push_back(count);
            }
        } else if (name == QStringLiteral("--child-prefix")) {
            // splitCommand honours quotes, so a quoted prefix becomes the program and its argument
            // list.
            options.childPrefix = QProcess::splitCommand(value);
        } else if (name == QStringLiteral("--runs")) {
            options.runs = value.toInt();
            if (options.runs < 1)
                return false;
        } else {
            return false;
        }
    }
    return true;
}

// Makes the pictures, seeds the albums through an in-process LocalService, stops it, then starts
// the service as its own process on the same folder and measures each album size. Exits with 2 on
// bad usage, 1 on a failure, 3 when a goal is missed and 0 when all are met.
int runBenchmark(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    Options options;
    if (!parseOptions(QCoreApplication::arguments(), options)) {
        std::fprintf(stderr,
                     "usage: albumload_bench [--spreads 100,200] [--runs 3] [--child-prefix COMMAND]\n");
        return 2;
    }
    // Must run before the first easy handle is created in baselineMs.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // sizes is never empty here: parseOptions either keeps the default or fails unless it adds at
    // least one count.
    const int largest = *std::max_element(options.sizes.begin(), options.sizes.end());
    std::printf("machine: %u cores, load average %.1f at the start\n", std::thread::hardware_concurrency(),
                loadAverage());

    QElapsedTimer making;
    making.start();
    // Only the largest size is made; each smaller album takes the first pictures of the same set.
    const std::vector<QByteArray> jpegs = makeSpreads(largest);
    double totalBytes = 0;
    for (const QByteArray& jpeg : jpegs)
        totalBytes += double(jpeg.size());
    std::printf("spreads: %d x %d, JPEG quality %d, photo-like; mean %.0f KB (made in %.1f s)\n", spreadWidth,
                spreadHeight, jpegQuality, totalBytes / double(jpegs.size()) / 1024.0,
                double(making.elapsed()) / 1e3);

    QTemporaryDir data(QDir::temp().filePath(QStringLiteral("albumload_bench-data-XXXXXX")));
    std::vector<SeededAlbum> albums;
    {
        // Seeded through the service's own set-up calls, before its process takes the folder.
        LocalService seeder(data.path());
        if (seeder.start(0) <= 0) {
            std::fprintf(stderr, "cannot open the data folder\n");
            return 1;
        }
        for (const int size : options.sizes) {
            SeededAlbum album;
            album.adminId = seeder.adminIdOf(LocalService::sampleEmail);
            album.id = seeder.addAlbum(LocalService::sampleEmail, "Benchmark " + std::to_string(size),
                                       std::vector<QByteArray>(jpegs.begin(), jpegs.begin() + size));
            for (const LocalService::SpreadRow& row : seeder.spreadsOf(album.id)) {
                album.spreadIds.push_back(row.id);
                // With commentEvery 4, spreads 1, 5, 9 and so on in list order get two comments
                // each.
                if (album.spreadIds.size() % commentEvery == 1) {
                    seeder.addCommentTo(row.id, "Emma", "Could this one be a little brighter?");
                    seeder.addCommentTo(row.id, "P", "Sure, I'll lift the shadows & send it again.");
                }
            }
            // Checked after seeding; a failed addAlbum shows as a negative id or as fewer spreads
            // than asked for.
            if (album.id < 0 || int(album.spreadIds.size()) != size) {
                std::fprintf(stderr, "cannot seed the album of %d spreads\n", size);
                return 1;
            }
            albums.push_back(album);
        }
        // Stopped before the service process starts, so only that process works on the folder from
        // here on.
        seeder.stop();
    }

    ServiceProcess service;
    if (!service.start(data.path())) {
        std::fprintf(stderr, "cannot start %s\n", VELBO_LOCALSERVICE_PATH);
        return 1;
    }
    std::printf("local service: its own process, scripts at %s, images at %s\n\n",
                qPrintable(service.baseUrl), qPrintable(service.imageUrl));

    bool met = true;
    for (const SeededAlbum& album : albums) {
        const int size = int(album.spreadIds.size());
        std::vector<double> baselines, walls, firsts, cpus, peaks;
        for (int run = 0; run < options.runs; ++run) {
            // Baseline and program alternate within each run, so changes in the machine's load
            // fall on both.
            const double baseline = baselineMs(service, album);
            const LoadFigures load = programLoad(service, album, options.childPrefix);
            if (baseline < 0 || load.wallMs < 0) {
                std::fprintf(stderr, "run %d of %d spreads failed\n", run + 1, size);
                return 1;
            }
            std::printf("%3d spreads, run %d: baseline %7.0f ms   program %7.0f ms (first cell %5.0f ms, "
                        "CPU %6.0f ms, peak RSS %5.1f MB)\n",
                        size, run + 1, baseline, load.wallMs, load.firstCellMs, load.cpuMs, load.peakMB);
            std::fflush(stdout);
            baselines.push_back(baseline);
            walls.push_back(load.wallMs);
            firsts.push_back(load.firstCellMs);
            cpus.push_back(load.cpuMs);
            peaks.push_back(load.peakMB);
        }
        const double baseline = median(baselines);
        const double wall = median(walls);
        // One timer tick is added to the baseline because the last spread may wait that long to be
        // moved in; a baseline of 1800 ms divides the wall time by 2500.
        const double ratio = wall / (baseline + timerTickMs);
        // The peak is the largest over all runs, not the median.
        const double peak = *std::max_element(peaks.begin(), peaks.end());
        const bool wallMet = ratio <= wallGoal;
        const bool peakMet = peak <= peakMemoryGoalMB;
        met = met && wallMet && peakMet;
        std::printf("%3d spreads, median of %d: baseline %.0f ms, program %.0f ms (CPU %.0f ms), "
                    "program / (baseline + %.0f ms) = %.2f (goal <= %.1f: %s); peak RSS %.1f MB (goal <= "
                    "%.0f: %s)\n\n",
                    size, options.runs, baseline, wall, median(cpus), timerTickMs, ratio, wallGoal,
                    wallMet ? "met" : "MISSED", peak, peakMemoryGoalMB, peakMet ? "met" : "MISSED");
        std::fflush(stdout);
    }
    reportRecordParser();
    std::printf("machine: load average %.1f at the end\n", loadAverage());
    return met ? 0 : 3;
}

} // namespace

int main(int argc, char** argv) {
    // atoll and atoi return 0 for text that is not a number, which the child then reports as an
    // album that is not listed.
    if (argc == 4 && std::strcmp(argv[1], childFlag) == 0)
        return runLoadChild(argc, argv, std::atoll(argv[2]), std::atoi(argv[3]));
    return runBenchmark(argc, argv);
}
