// The replacement run of the "Replace Spreads" dialog: every spread gets the picture of the new file
// at its position, surplus spreads are deleted and extra files added, all on the album that was
// current when the run began, and a run that cannot finish says how far it got.
#include <QFileInfo>
#include <QLabel>

#include "app.h"
#include "coopthread.h"
#include "deletespread.h"
#include "dialogrun.h"
#include "moduleimage.h"
#include "qzprogressbar.h"
#include "sizerule.h"
#include "spreadfiles.h"
#include "spreadlistbox.h"
#include "windowmain.h"
#include "windowreplaceallspreads.h"

namespace {
constexpr qint64 spreadWidth = 2048;
constexpr qint64 pageWidth = 1024;

/// The bar's value after `done` of `total`, truncated toward zero.
int percentOf(int done, int total) {
    return int(double(done) / double(total) * 100);
}

QString changedFileMessage(const QString& name) {
    return QStringLiteral(
               "\"%1\" has changed or can no longer be read since it was added to the list. Please "
               "remove it and add it again. Nothing was replaced.")
        .arg(name);
}

QString albumChangedBeforeMessage() {
    return QStringLiteral("The album on the main window has changed since this window opened, so nothing was "
                          "replaced. Please open Replace Spreads again.");
}

QString albumChangedDuringMessage(int replaced, int total) {
    return QStringLiteral(
               "Another album was opened while the spreads were being replaced, so the replacement "
               "stopped. %1 of %2 spreads were replaced; nothing was deleted or added.")
        .arg(replaced)
        .arg(total);
}

QString replacementFailedMessage(int position, int replaced, int total) {
    return QStringLiteral(
               "Spread %1 could not be replaced, so the replacement stopped there. %2 of %3 spreads "
               "were replaced; nothing was deleted or added.")
        .arg(position)
        .arg(replaced)
        .arg(total);
}

QString deletionFailedMessage(int replaced) {
    return QStringLiteral("All %1 spreads were replaced, but the spreads after them could not be deleted.")
        .arg(replaced);
}

QString additionFailedMessage(int replaced, int added, int toAdd) {
    return QStringLiteral(
               "All %1 spreads were replaced, but only %2 of %3 new spreads could be added, so the "
               "replacement stopped there.")
        .arg(replaced)
        .arg(added)
        .arg(toAdd);
}

/// A row's picture as it is uploaded: the file at spread width, or a single page at page width
/// laid on a white spread (right half for the first page, left half for the last). Null when the
/// file does not decode.
QImage rowPicture(const QString& path, bool padAsFirst, bool padAsLast) {
    const bool pad = padAsFirst || padAsLast;
    const std::optional<JpegImport> import =
        ModuleImage::importHighResolutionImage2(path, pad ? pageWidth : spreadWidth);
    if (!import || import->Picture.isNull())
        return QImage();
    if (!pad)
        return import->Picture;
    const QImage& page = import->Picture;
    return SizeRule::padSinglePage(page, int(spreadWidth), page.height(), padAsFirst);
}
} // namespace

bool WindowReplaceAllSpreads::albumAsListed() const {
    if (!wm || !m_album || wm->currentAlbum != m_album)
        return false;
    return m_album->spreads == m_listedSpreads && Listboxexisting->ListCount() == m_listedSpreads.size();
}

bool WindowReplaceAllSpreads::newFilesUnchanged() {
    for (int row = 0; row < Listbox1->ListCount(); ++row) {
        const QString path = Listbox1->CellTag(row, 1).toString();
        const std::optional<QSize> size =
            QFileInfo::exists(path) ? SpreadFiles::uprightSize(path) : std::optional<QSize>();
        if (!size || SpreadFiles::sizeText(*size) != Listbox1->Cell(row, 2)) {
            App::get().MsgBoxVelbo(changedFileMessage(Listbox1->Cell(row, 1)), false, true);
            return false;
        }
    }
    return true;
}

void WindowReplaceAllSpreads::replaceAllSpreadsOnServer() {
    if (m_runUnderWay || !wm)
        return;
    const QPointer<WindowReplaceAllSpreads> self(this);
    if (!albumAsListed()) {
        App::get().MsgBoxVelbo(albumChangedBeforeMessage(), false, true);
        return;
    }
    if (!newFilesUnchanged())
        return;

    // The run's own copy of what it works on: the album, its spreads as listed, and the new files
    // in list order, so nothing that changes meanwhile can move it onto other spreads.
    const AlbumPtr album = m_album;
    const QList<SpreadPtr> existing = m_listedSpreads;
    QStringList files;
    for (int row = 0; row < Listbox1->ListCount(); ++row)
        files << Listbox1->CellTag(row, 1).toString();
    const int e = int(existing.size());
    const int n = int(files.size());
    bool padFirst = padFirstSpread;
    bool padLast = padLastSpread;
    const QPointer<WindowMain> main = wm;

    enum class Outcome { Done, AlbumChanged, ReplacementFailed, DeletionFailed, AdditionFailed, WindowGone };
    Outcome outcome = Outcome::Done;
    int replaced = 0;
    int added = 0;
    int failedPosition = 0;
    {
        const DialogRun::Scope run;
        setRunUnderWay(true);
        QzProgressBar1->setValue(0);
        LabelProgress->setText(QStringLiteral("Replacing spreads... 0 of ") + QString::number(n));
        QzProgressBar1->show();
        LabelProgress->show();

        const auto stillOurs = [&] { return main && main->currentAlbum == album; };
        const auto picture = [&](int row) {
            const bool first = row == 0 && padFirst;
            const bool last = !first && row == n - 1 && padLast;
            if (first)
                padFirst = false;
            if (last)
                padLast = false;
            return rowPicture(files[row], first, last);
        };

        QString keepList;
        QList<SpreadPtr> kept;
        for (int i = 0; i < std::min(e, n) && outcome == Outcome::Done; ++i) {
            if (!stillOurs()) {
                outcome = Outcome::AlbumChanged;
                break;
            }
            // A file that no longer decodes fails its spread like a refused upload.
            const QImage image = picture(i);
            const SpreadPtr& record = existing[i];
            bool ok = false;
            if (!image.isNull()) {
                record->pic = image;
                record->width = image.width();
                record->height = image.height();
                record->order = double(i + 1);
                ok = main->replaceSpreadOnServer(record);
            }
            if (!self || !main) {
                outcome = Outcome::WindowGone;
                break;
            }
            if (!ok) {
                outcome = Outcome::ReplacementFailed;
                failedPosition = i + 1;
                break;
            }
            ++replaced;
            keepList += QString::number(record->id) + QLatin1Char(',');
            kept.append(record);
            QzProgressBar1->setValue(percentOf(i + 1, n));
            LabelProgress->setText(QStringLiteral("Replacing spreads... ") + QString::number(i + 1) +
                                   QStringLiteral(" of ") + QString::number(n));
            CoopThread::yieldNow();
            if (!self) {
                outcome = Outcome::WindowGone;
                break;
            }
        }

        if (outcome == Outcome::Done && e > n) {
            if (!stillOurs()) {
                outcome = Outcome::AlbumChanged;
            } else {
                const bool deleted =
                    requestDeleteSpreads(m_deleteClient, album->albumid, keepList, main->userId,
                                         main->requestTimeout(Endpoints::deleteSpreadTimeout));
                if (!self || !main)
                    outcome = Outcome::WindowGone;
                else if (!deleted)
                    outcome = Outcome::DeletionFailed;
                else if (stillOurs())
                    // Exactly the spreads that stay, numbered from 1: the deleted ones are gone.
                    main->reIndexAlbumOnServer2(album, kept);
                if (!self)
                    outcome = Outcome::WindowGone;
            }
        }

        for (int i = e; i < n && outcome == Outcome::Done; ++i) {
            if (!stillOurs()) {
                outcome = Outcome::AlbumChanged;
                break;
            }
            QzProgressBar1->setValue(percentOf(i + 1, n));
            LabelProgress->setText(QStringLiteral("Adding new spreads... ") + QString::number(i + 1) +
                                   QStringLiteral(" of ") + QString::number(n));
            const QImage image = picture(i);
            bool ok = false;
            if (!image.isNull()) {
                auto record = std::make_shared<spread>();
                record->pic = image;
                record->width = image.width();
                record->height = image.height();
                record->order = double(i + 1);
                ok = main->addSpreadOnServer(album, record, true);
            }
            if (!self || !main) {
                outcome = Outcome::WindowGone;
                break;
            }
            if (!ok) {
                outcome = Outcome::AdditionFailed;
                break;
            }
            ++added;
            CoopThread::yieldNow();
            if (!self) {
                outcome = Outcome::WindowGone;
                break;
            }
        }

        if (self) {
            padFirstSpread = padFirst;
            padLastSpread = padLast;
            QzProgressBar1->setValue(100);
            QzProgressBar1->hide();
            LabelProgress->hide();
            setRunUnderWay(false);
        }
    }
    if (self)
        close();
    // Past this point the dialog may be gone: only the run's own copies are used.
    QString message;
    switch (outcome) {
    case Outcome::Done:
    case Outcome::WindowGone:
        break;
    case Outcome::AlbumChanged:
        message = albumChangedDuringMessage(replaced, std::min(e, n));
        break;
    case Outcome::ReplacementFailed:
        message = replacementFailedMessage(failedPosition, replaced, std::min(e, n));
        break;
    case Outcome::DeletionFailed:
        message = deletionFailedMessage(replaced);
        break;
    case Outcome::AdditionFailed:
        message = additionFailedMessage(replaced, added, n - e);
        break;
    }
    if (!message.isEmpty())
        App::get().MsgBoxVelbo(message, false, true);
    // The service holds the new pictures now; the album shows what it really has.
    if (main && main->currentAlbum == album)
        main->loadAlbum();
}
