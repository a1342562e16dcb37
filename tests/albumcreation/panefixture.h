#pragma once

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "cccreatealbum.h"
#include "jpegfixtures.h"
#include "qzbutton.h"
#include "qztextfield.h"
#include "spreadlistbox.h"
#include "windowfixture.h"

/// The New Album page on the main window of WindowTest, with its events counted. The user's
/// temporary folder is one of the test's own, so that the upload copies of tests that run at the
/// same time never meet.
class PaneTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(files.isValid());
        m_oldTmp = qgetenv("TMPDIR");
        QDir(files.path()).mkpath(QStringLiteral("tmp"));
        qputenv("TMPDIR", QFile::encodeName(files.filePath(QStringLiteral("tmp"))));
        pane = new CCCreateAlbum;
        pane->wm = window;
        pane->resize(1038, 553);
        pane->show();
        QObject::connect(pane, &CCCreateAlbum::created, [this] { ++createdCount; });
        QObject::connect(pane, &CCCreateAlbum::cancelled, [this] { ++cancelledCount; });
    }

    void TearDown() override {
        delete pane;
        qputenv("TMPDIR", m_oldTmp);
        WindowTest::TearDown();
    }

    /// A JPEG of one colour (w x h) in the test's folder, optionally with an Exif orientation.
    QString spreadFile(const QString& name, int width, int height, QColor colour, int orientation = 0) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray bytes = jpegfixtures::jpeg(image);
        if (orientation > 0)
            bytes = jpegfixtures::withOrientation(bytes, orientation);
        return writeFile(name, bytes);
    }

    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = files.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        return path;
    }

    void fillFields(const QString& album = QStringLiteral("Smith Café"),
                    const QString& client = QStringLiteral("Emma"),
                    const QString& email = QStringLiteral("emma@client.test"),
                    const QString& password = QStringLiteral("rose 7")) {
        pane->TextFieldalbumname->setText(album);
        pane->TextFieldclientName->setText(client);
        pane->TextFieldclientEmail->setText(email);
        pane->TextFieldClientPW->setText(password);
    }

    /// The sample account's stored sign-in, as the main window holds it.
    void storedSignIn() {
        window->userEmail = LocalService::sampleEmail;
        window->userPass = LocalService::samplePassword;
    }

    /// Presses Create; returns once the command has ended.
    void pressCreate() { QTest::mouseClick(pane->QzButtonCreateAlbum, Qt::LeftButton); }

    /// Drops the files on a control of the page as the window system delivers a drop.
    static void dropFiles(QWidget* target, const QStringList& paths) {
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        mime.setUrls(urls);
        const QPointF at = QPointF(target->width() / 2.0, target->height() / 2.0);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        QDropEvent dropped(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &dropped);
    }

    QStringList listedNames() const {
        QStringList names;
        for (int row = 0; row < pane->Listbox1->count(); ++row)
            names << pane->Listbox1->item(row)->text();
        return names;
    }

    QTemporaryDir files;
    CCCreateAlbum* pane = nullptr;
    int createdCount = 0;
    int cancelledCount = 0;

private:
    QByteArray m_oldTmp;
};
