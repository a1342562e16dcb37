// The album-creation page's upload: every listed spread into the new album, and what follows.
#include <QFileInfo>
#include <QLabel>
#include <QPointer>

#include "albums.h"
#include "app.h"
#include "cccreatealbum.h"
#include "endpoints.h"
#include "files.h"
#include "form.h"
#include "moduleimage.h"
#include "msgboxvelbowindow.h"
#include "qzprogressbar.h"
#include "scriptreply.h"
#include "spreadops.h"
#include "uploadcopies.h"
#include "uploadpictures.h"
#include "windowmainbase.h"

namespace {
constexpr double copyResolution = 72;

const QString spreadNotUploadedText =
    QStringLiteral("Sorry, the spread wasn't uploaded, please try uploading again.");
const QString unreadableText = QStringLiteral("the file could not be read as a JPEG picture");
const QString outOfMemoryText = QStringLiteral("there was not enough memory to prepare it");
const QString copyUnreadableText = QStringLiteral("its upload copy could not be read back");
const QString notSentText = QStringLiteral("not sent, since Velbo stopped answering");

/// What went wrong with one upload, in words for the question; never a page as it came.
QString replyFailure(const AddSpreadReply& judged) {
    switch (judged.kind) {
    case AddSpreadReply::Kind::Added:
        return QString();
    case AddSpreadReply::Kind::NotUploaded:
        return spreadNotUploadedText;
    case AddSpreadReply::Kind::Empty:
    case AddSpreadReply::Kind::Other:
        break;
    }
    return shownReply(judged);
}

void showMessage(const QString& message) {
    App::get().MsgBoxVelbo(message, false, true);
}
} // namespace

QString CCCreateAlbum::incompleteAlbumLeftMessage(const QString& albumName, const QString& why,
                                                  bool refused) {
    return QStringLiteral("The incomplete album \"") + albumName +
           QStringLiteral("\" could not be deleted from Velbo: ") + why + QStringLiteral("\n\nThe album \"") +
           albumName +
           (refused ? QStringLiteral("\" is still on Velbo. Please delete it from your albums later.")
                    : QStringLiteral("\" may still be on Velbo. Please check your albums and delete it if "
                                     "it is there."));
}

QStringList CCCreateAlbum::uploadNewSpreads() {
    if (albumid == 0)
        return {};
    ProgressBar1->show();
    QStringList failures;
    const QList<Snapshot::Row>& rows = m_snapshot.rows;
    const qsizetype n = rows.size();
    const std::optional<QString> folder = uploadCopyFolder(temporaryFolder());
    // Each file decodes on a worker while the spread before it uploads.
    QStringList paths;
    for (const Snapshot::Row& row : rows)
        paths << row.path;
    UploadPictures pictures(paths, padFirstSpread, padLastSpread);
    // The pictures pad the pages they were handed; the next Create decides afresh.
    padFirstSpread = false;
    padLastSpread = false;
    QPointer<CCCreateAlbum> self(this);
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype k = i + 1;
        LabelStatus->setText(QStringLiteral("Uploading album ") + m_snapshot.albumName +
                             QStringLiteral(", spread ") + QString::number(k) + QStringLiteral(" of ") +
                             QString::number(n) + QStringLiteral(" to Velbo"));
        ProgressBar1->setValue(int(double(k) / double(n) * 100.0));
        const SpreadOutcome outcome =
            folder ? uploadSpread(int(i), *folder, pictures) : SpreadOutcome{copyUnreadableText, false};
        if (!self)
            return failures;
        const auto describe = [&rows](qsizetype row, const QString& why) {
            return QStringLiteral("Spread ") + QString::number(row + 1) + QStringLiteral(" (") +
                   QFileInfo(rows[row].path).fileName() + QStringLiteral("): ") + why;
        };
        if (!outcome.failure.isEmpty())
            failures << describe(i, outcome.failure);
        if (!outcome.stalled)
            continue;
        // The service went quiet: each further spread would only wait out the same time-out.
        for (qsizetype later = i + 1; later < n; ++later)
            failures << describe(later, notSentText);
        break;
    }
    SocketVelboUploadNewSpread.close();
    return failures;
}

CCCreateAlbum::SpreadOutcome CCCreateAlbum::uploadSpread(int index, const QString& folder,
                                                         UploadPictures& pictures) {
    // Taken before anything can fail, so that the next file's decode starts now.
    const UploadPictures::Row row = pictures.take(index);
    if (!row.decoded)
        return {unreadableText};
    const QImage& picture = row.picture;
    if (picture.isNull())
        return {outOfMemoryText};
    const QString copy = folder + QLatin1Char('/') + uploadCopyFileName(m_snapshot.albumName, index);
    const JpegExportResult written = ModuleImage::exportJpegAS(picture, copy, copyResolution);
    if (!written)
        return {written.error};
    const QString spreadimg = App::imageToBase64(copy);
    if (spreadimg.isEmpty())
        return {copyUnreadableText};
    Form form;
    form.add(QStringLiteral("albumid"), albumid);
    form.add(QStringLiteral("spreadimg"), spreadimg);
    form.add(QStringLiteral("displayorder"), index + 1);
    form.add(QStringLiteral("adminid"), m_snapshot.adminId);
    form.add(QStringLiteral("width"), picture.width());
    form.add(QStringLiteral("height"), picture.height());
    const ScriptReply answer =
        postScript(SocketVelboUploadNewSpread, form, Endpoints::addSpread,
                   requestTimeout(Endpoints::addSpreadTimeout), ReplyWaitMode::EventLoop);
    // Only a service that went quiet stops the run; a page or a reply cut off still answered.
    const bool stalled = SocketVelboUploadNewSpread.timedOut() || answer.kind == ScriptReply::Kind::NoReply;
    return {replyFailure(judgeAddSpreadReply(answer)), stalled};
}

void CCCreateAlbum::askAboutIncompleteAlbum(const QStringList& failures) {
    MsgBoxVelboWindow question(
        QStringLiteral("The album \"") + m_snapshot.albumName +
            QStringLiteral("\" was created, but these spreads were not uploaded:\n") +
            failures.join(QLatin1Char('\n')) +
            QStringLiteral("\n\nDo you want to delete the incomplete album from Velbo?"),
        true, true, this);
    QPointer<CCCreateAlbum> self(this);
    question.ShowModal();
    if (!self)
        return;
    if (!question.result) {
        // Kept, so that it can be mended with Add Spread; the client is not told about it.
        finishCreated(false);
        return;
    }
    const DeleteAlbumReply reply = requestDeleteAlbum(SocketVelboCreateAlbum, m_snapshot.adminId, albumid,
                                                      requestTimeout(Endpoints::deleteAlbumTimeout));
    if (!self)
        return;
    switch (reply.kind) {
    case DeleteAlbumReply::Kind::Completed:
    case DeleteAlbumReply::Kind::Nothing:
        // "nothing": no such album was left to delete, as after a deletion elsewhere.
        albumid = 0;
        showMessage(QStringLiteral("The incomplete album was deleted from Velbo."));
        return;
    case DeleteAlbumReply::Kind::NotAuthorized:
    case DeleteAlbumReply::Kind::Empty:
    case DeleteAlbumReply::Kind::Other:
        break;
    }
    // The photographer is told which album to delete later; the page keeps what was entered, so
    // that Create can be pressed again once Velbo answers. Only "done" says that the service kept
    // the album: without it (no reply, a page, a reply cut off, words the script never uses) the
    // deletion may have been carried out all the same.
    const bool refused = reply.kind == DeleteAlbumReply::Kind::NotAuthorized;
    showMessage(incompleteAlbumLeftMessage(m_snapshot.albumName, shownReply(reply), refused));
}

void CCCreateAlbum::finishCreated(bool sendEmail) {
    hide();
    if (sendEmail) {
        // The e-mail says how it went itself; the album is made whichever way it went.
        QPointer<CCCreateAlbum> self(this);
        emailClient(m_snapshot.clientEmail, m_snapshot.subject, m_snapshot.body, QString());
        if (!self)
            return;
    }
    clearAlbumFields();
    m_createdAlbum = true;
}
