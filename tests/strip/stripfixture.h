#pragma once

#include <memory>

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QStringList>
#include <QUrl>

#include <gtest/gtest.h>

#include "app.h"
#include "imagebrowser.h"
#include "jpegfixtures.h"
#include "moduleimage.h"
#include "system.h"

/// A strip whose reorder drags are recorded instead of run, since a real drag blocks.
class RecordingStrip final : public ImageBrowser {
public:
    using ImageBrowser::ImageBrowser;
    std::unique_ptr<QMimeData> lastDragData;
    QSize lastDragPixmap;

protected:
    void runDrag(QDrag* drag) override {
        auto* copy = new QMimeData;
        for (const QString& format : drag->mimeData()->formats())
            copy->setData(format, drag->mimeData()->data(format));
        lastDragData.reset(copy);
        lastDragPixmap = drag->pixmap().size();
        drag->deleteLater();
    }
};

/// A strip of the main window's size, 983 x 125 points, with an application object whose message
/// box and beep are recorded.
class StripTest : public ::testing::Test {
protected:
    void SetUp() override {
        ModuleImage::setRetina(1);
        app.messageBox = [this](const QString& message, bool, bool) {
            messages << message;
            return true;
        };
        setBeepHandler([this] { ++beeps; });
        strip.resize(983, 125);
    }
    void TearDown() override {
        setBeepHandler([] {});
    }

    /// A spread with a 2000 x 1000 picture (cells 230 wide in this strip) of its own shade.
    static SpreadPtr makeSpread(int id, QSize size = QSize(2000, 1000)) {
        auto s = std::make_shared<spread>();
        s->id = id;
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv((id * 37) % 360, 120, 220));
        s->pic = picture;
        return s;
    }
    void addSpreads(int count) {
        for (int i = 0; i < count; ++i)
            strip.AddSpread(makeSpread(100 + i));
    }
    QList<qint64> cellIds() const {
        QList<qint64> ids;
        for (const QzCellPtr& cell : strip.cells)
            ids << cell->theSpread->id;
        return ids;
    }

    /// A JPEG file for a drop, 2:1 like the album's spreads.
    static QString jpegFile(const QString& name) {
        return jpegfixtures::writeFile(name, jpegfixtures::jpeg(jpegfixtures::cornerPicture(400, 200)));
    }
    static std::unique_ptr<QMimeData> filesData(const QStringList& paths) {
        auto mime = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        mime->setUrls(urls);
        return mime;
    }

    /// Enters the strip and moves to x; whether the strip accepts a drop there.
    bool dragTo(const QMimeData* mime, int x) {
        QDragEnterEvent enter(QPoint(x, 50), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(&strip, &enter);
        if (!enter.isAccepted())
            return false;
        return moveTo(mime, x);
    }
    bool moveTo(const QMimeData* mime, int x) {
        QDragMoveEvent move(QPoint(x, 50), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton,
                            Qt::NoModifier);
        QApplication::sendEvent(&strip, &move);
        return move.isAccepted();
    }
    bool dropAt(const QMimeData* mime, int x) {
        QDropEvent drop(QPointF(x, 50), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(&strip, &drop);
        return drop.isAccepted();
    }
    bool dragAndDrop(const QMimeData* mime, int x) {
        dragTo(mime, x);
        return dropAt(mime, x);
    }

    App app;
    RecordingStrip strip;
    QStringList messages;
    int beeps = 0;
};
