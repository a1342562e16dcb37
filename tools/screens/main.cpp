// Draws every bundle picture on one sheet, at display scales 1 and 2, for people to look at.
#include <cstdio>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "bundlepictures.h"

namespace {

constexpr int cell = 140;
constexpr int columns = 6;
const QString sceneName = QStringLiteral("desertscene");

/// Each picture at its own size in drawing units, an "x2" partner at half its pixels, with its name
/// below it; the large illustration goes last, under the grid.
QImage sheet(int scale) {
    const QStringList& names = bundlePictureNames();
    const int rows = (int(names.size()) + columns - 1) / columns;
    QImage image(QSize(cell * columns, cell * rows + 300) * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(QColor(0xB0, 0xB0, 0xB0));
    QPainter g(&image);
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    int index = 0;
    for (const QString& name : names) {
        if (name == sceneName)
            continue;
        const QImage picture = loadBundlePicture(name);
        const qreal divisor = name.endsWith(QStringLiteral("x2")) ? 2 : 1;
        const QPointF at((index % columns) * cell + 4, (index / columns) * cell + 4);
        g.drawImage(QRectF(at, QSizeF(picture.size()) / divisor), picture);
        g.setPen(Qt::black);
        g.drawText(QPointF(at.x(), at.y() + cell - 12), name);
        ++index;
    }
    g.drawImage(QPointF(4, ((index + columns - 1) / columns) * cell + 4), loadBundlePicture(sceneName));
    return image;
}

} // namespace

int main(int argc, char** argv) {
    // Pictures only: no window is ever shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: velbo_screens OUTPUT-FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    for (int scale : {1, 2}) {
        const QString subfolder = folder.filePath(QStringLiteral("scale%1").arg(scale));
        const QString path = QDir(subfolder).filePath(QStringLiteral("bundle_sheet.png"));
        if (!QDir().mkpath(subfolder) || !sheet(scale).save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s\n", qPrintable(path));
    }
    return 0;
}
