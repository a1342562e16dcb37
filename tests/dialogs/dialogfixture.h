#pragma once

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "dialogcontrols.h"
#include "dialogopeners.h"
#include "imagebrowser.h"
#include "jpegfixtures.h"
#include "opendialog.h"
#include "spreadfiles.h"
#include "test_spreads_fixture.h"
#include "windowaddspread.h"

/// The main window signed in against the local service, with files on disk for the dialogs to
/// read, and the open dialogs and the position pop-up answered by the test.
class DialogTest : public SpreadWindowTest {
protected:
    void SetUp() override {
        SpreadWindowTest::SetUp();
        ASSERT_TRUE(files.isValid());
    }

    void TearDown() override {
        MyOpenDialog::setResponder({});
        WindowAddSpread::setMenuResponder({});
        SpreadWindowTest::TearDown();
    }

    /// A JPEG file of a picture whose quarters have four colours, optionally with an Exif orientation.
    QString writeJpeg(const QString& name, int width, int height, int orientation = 0) {
        QByteArray bytes = jpegfixtures::jpeg(jpegfixtures::cornerPicture(width, height));
        if (orientation > 0)
            bytes = jpegfixtures::withOrientation(bytes, orientation);
        return writeBytes(name, bytes);
    }

    QString writeBytes(const QString& name, const QByteArray& bytes) {
        const QString path = files.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            ADD_FAILURE() << "cannot write " << path.toStdString();
        return path;
    }

    /// Loads the album through the main window as a pick in the selector does, and waits until the
    /// strip holds all its spreads.
    AlbumPtr loadAlbum(long long albumId) {
        if (!window->loadAlbums())
            return nullptr;
        for (const AlbumPtr& entry : window->userAlbums) {
            if (entry->albumid == albumId) {
                window->currentAlbum = entry;
                window->loadAlbum();
                if (!waitForLoad())
                    return nullptr;
                service.clearRequests();
                return entry;
            }
        }
        return nullptr;
    }

    bool waitForLoad() {
        return testsupport::waitUntil([this] {
            return !window->Loading() && window->currentAlbum &&
                   window->ImageBrowser1->cells.size() == window->currentAlbum->spreads.size();
        });
    }

    /// The service's spread ids of the album, in display order.
    QList<qint64> storedIds(long long albumId) const { return serviceIds(albumId); }

    /// Answers the open dialog with the files, whatever it asks.
    static void choose(const QStringList& paths) {
        MyOpenDialog::setResponder([paths](const MyOpenDialog&) { return paths; });
    }

    /// Types the text into the control key by key, as a keyboard layout that has every character would.
    static void type(QWidget* control, const QString& text) {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(control, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(control, &release);
        }
    }

    /// Drags the files onto the target and drops them there, as a file manager does.
    static void drop(QWidget* target, const QStringList& paths, QPoint at = QPoint(10, 10)) {
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        mime.setUrls(urls);
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent event(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

    /// Keeps a picture of the window under the build folder's screens, for people to look at.
    static void keepPicture(QWidget* window, const QString& name) {
        QDir().mkpath(QStringLiteral(VELBO_SCREENS_DIR));
        window->grab().save(QStringLiteral(VELBO_SCREENS_DIR "/") + name + QStringLiteral(".png"));
    }

    static void click(QWidget* control) { QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(5, 5)); }

    /// Waits until a dialog that closed itself is gone.
    static bool gone(const QPointer<QWidget>& dialog) {
        return testsupport::waitUntil([&] { return dialog.isNull(); });
    }

    QTemporaryDir files;
};
