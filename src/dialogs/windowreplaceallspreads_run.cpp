// The replacement run of the "Replace Spreads" dialog: every spread gets the picture of the new file
// at its position, the surplus spreads deleted (every other spread that Velbo holds kept) and extra files
// added, all on the album that was current when the run began; a run that cannot finish says how far it got.

#include <QFileInfo>
#include <QLabel>

#include "app.h"
#include "coopthread.h"
#include "deletespread.h"
#include "dialogrun.h"
#include "formclient.h"
#include "qzprogressbar.h"
#include "replacelistbox.h"
#include "replacementrun.h"
#include "spreadfiles.h"
#include "spreadlist.h"
#include "spreadops.h"
#include "system.h"
#include "uploadpictures.h"
#include "windowmainbase.h"
#include "windowreplaceallspreads.h"

namespace {
QString changedFileMessage(const QString& name) {
    return QStringLiteral(
               "\"%1\" has changed or can no longer be read since it was added to the list. Please "
               "remove it and add it again. Nothing was replaced.")
        .arg(name);
}

const QString albumChangedBeforeMessage =
    QStringLiteral("The album on the main window has changed since this window opened, so nothing was "
                   "replaced. Please open Replace Spreads again.");

/// One replacement: its own copy of the album, the spreads as listed and the new files in list
/// order, so that nothing that changes while a request waits can move it onto other spreads.
class ReplacementRun final {
public:
    ReplacementRun(WindowReplaceAllSpreads& dialog, const AlbumPtr& album, const QList<SpreadPtr>& existing,
                   const QStringList& files)
        : m_dialog(&dialog), m_main(dialog.wm), m_album(album), m_existing(existing),
          m_e(int(existing.size())), m_n(int(files.size())),
          m_pictures(files, dialog.padFirstSpread, dialog.padLastSpread) {}

    ReplacementOutcome run() {
        progress(QStringLiteral("Replacing spreads... "), 0);
        replaceExisting();
        if (m_outcome.kind == ReplacementOutcome::Kind::Done && m_e > m_n)
            deleteSurplus();
        if (m_outcome.kind == ReplacementOutcome::Kind::Done)
            addExtra();
        return m_outcome;
    }

private:
    bool stillOurs() const { return m_main && m_main->currentAlbum == m_album; }

    /// False, with the outcome set, when the run must not send its next request.
    bool mayGoOn() {
        if (!m_dialog || !m_main) {
            m_outcome.kind = ReplacementOutcome::Kind::WindowGone;
            return false;
        }
        if (!stillOurs()) {
            m_outcome.kind = ReplacementOutcome::Kind::AlbumChanged;
            return false;
        }
        return true;
    }

    /// The progress after `done` of the new files: the text's number and the bar's share of them.
    void progress(const QString& text, int done) {
        if (!m_dialog)
            return;
        m_dialog->QzProgressBar1->setValue(int(double(done) / double(m_n) * 100));
        m_dialog->LabelProgress->setText(text + QString::number(done) + QStringLiteral(" of ") +
                                         QString::number(m_n));
    }

    void replaceExisting() {
        for (int i = 0; i < std::min(m_e, m_n); ++i) {
            if (!mayGoOn())
                return;
            // A file that no longer decodes fails its spread like a refused upload.
            const QImage picture = m_pictures.take(i).picture;
            const SpreadPtr& record = m_existing[i];
            bool replaced = false;
            if (!picture.isNull()) {
                record->pic = picture;
                record->width = picture.width();
                record->height = picture.height();
                record->order = double(i + 1);
                ++m_outcome.replacementsSent;
                replaced = m_main->replaceSpreadOnServer(record);
            }
            if (!replaced) {
                m_outcome.kind = ReplacementOutcome::Kind::ReplacementFailed;
                m_outcome.failedPosition = i + 1;
                return;
            }
            ++m_outcome.replaced;
            progress(QStringLiteral("Replacing spreads... "), i + 1);
            CoopThread::yieldNow();
        }
    }

    /// Runs only after every one of the first m_n spreads was replaced: those stay, and so does every
    /// spread that Velbo holds and this run never showed.
    void deleteSurplus() {
        if (!mayGoOn())
            return;
        // The service deletes whatever the keep list leaves out: the list is made from what Velbo
        // holds now, not from the album as the dialog listed it.
        const SpreadListReply listed =
            requestSpreadList(m_client, m_album->albumid, m_main->requestTimeout(Endpoints::spreadsTimeout));
        if (!mayGoOn())
            return;
        if (listed.kind == SpreadListReply::Kind::Error) {
            m_outcome.kind = ReplacementOutcome::Kind::ListUnread;
            m_outcome.failure = DeletionMessages::listNotReadReason(m_album->albumname) +
                                QStringLiteral(" (%1)").arg(listed.problem);
            return;
        }
        if (listed.unreadable > 0) {
            m_outcome.kind = ReplacementOutcome::Kind::ListUnread;
            m_outcome.failure = DeletionMessages::unreadableRecordReason;
            return;
        }
        const QList<qint64> shownIds = spreadIdsOf(m_existing);
        const QList<qint64> keptIds = spreadIdsOf(keptSpreads(listed.spreads, shownIds.mid(m_n)));
        const int going = int(listed.spreads.size() - keptIds.size());
        const bool keptUnshown = keepsUnshown(keptIds, shownIds);
        // The surplus spreads were all deleted elsewhere already.
        if (going == 0) {
            m_outcome.keptUnshown = keptUnshown;
            return;
        }
        m_outcome.deletionSent = true;
        const ScriptReply deletion =
            requestDeleteSpreads(m_client, m_album->albumid, keepListText(keptIds), m_main->userId,
                                 m_main->requestTimeout(Endpoints::deleteSpreadTimeout));
        if (deletion.failed()) {
            m_outcome.kind = ReplacementOutcome::Kind::DeletionFailed;
            m_outcome.failure = scriptFailureText(deletion);
            return;
        }
        m_outcome.keptUnshown = keptUnshown;
        m_outcome.deleted = going;
        if (!mayGoOn())
            return;
        // Exactly the spreads that stay, in Velbo's order, numbered from 1: the deleted ones are no
        // longer there.
        // Its failure goes into the run's one closing message.
        m_outcome.renumberSent = true;
        const RenumberResult renumbered = requestRenumberAlbum(
            m_album->albumid, keptIds, m_main->requestTimeout(Endpoints::reindexAlbumTimeout));
        m_outcome.renumbered = renumbered == RenumberResult::Confirmed;
        m_outcome.renumberUnanswered = renumbered == RenumberResult::NoReply;
        if (!m_outcome.renumbered)
            m_outcome.kind = ReplacementOutcome::Kind::RenumberFailed;
    }

    void addExtra() {
        for (int i = m_e; i < m_n; ++i) {
            if (!mayGoOn())
                return;
            progress(QStringLiteral("Adding new spreads... "), i + 1);
            const QImage picture = m_pictures.take(i).picture;
            bool added = false;
            if (!picture.isNull()) {
                auto record = std::make_shared<spread>();
                record->pic = picture;
                record->width = picture.width();
                record->height = picture.height();
                record->order = double(i + 1);
                ++m_outcome.additionsSent;
                added = m_main->addSpreadOnServer(m_album, record, true);
            }
            if (!added) {
                m_outcome.kind = ReplacementOutcome::Kind::AdditionFailed;
                m_outcome.failedPosition = i + 1;
                return;
            }
            ++m_outcome.added;
            CoopThread::yieldNow();
        }
    }

    QPointer<WindowReplaceAllSpreads> m_dialog;
    QPointer<WindowMainBase> m_main;
    const AlbumPtr m_album;
    const QList<SpreadPtr> m_existing;
    const int m_e;
    const int m_n;
    UploadPictures m_pictures;
    FormClient m_client;
    ReplacementOutcome m_outcome;
};
} // namespace

bool WindowReplaceAllSpreads::albumAsListed() const {
    if (!wm || !m_album || wm->currentAlbum != m_album || wm->spreadListFailure())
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
    // Another change of the album waits for Velbo: once it ends, the album is no longer as listed.
    if (wm->spreadsChanging()) {
        beep();
        return;
    }
    if (!albumAsListed()) {
        App::get().MsgBoxVelbo(albumChangedBeforeMessage, false, true);
        return;
    }
    if (!newFilesUnchanged())
        return;

    const QPointer<WindowReplaceAllSpreads> self(this);
    const QPointer<WindowMainBase> main = wm;
    const AlbumPtr album = m_album;
    QStringList files;
    for (int row = 0; row < Listbox1->ListCount(); ++row)
        files << Listbox1->CellTag(row, 1).toString();
    const int e = int(m_listedSpreads.size());
    const int n = int(files.size());

    ReplacementOutcome outcome;
    {
        const DialogRun::Scope busy;
        setRunUnderWay(true);
        QzProgressBar1->show();
        LabelProgress->show();
        ReplacementRun run(*this, album, m_listedSpreads, files);
        // The run pads the pages it was handed; the next press decides afresh.
        padFirstSpread = false;
        padLastSpread = false;
        outcome = run.run();
        if (self) {
            QzProgressBar1->setValue(100);
            QzProgressBar1->hide();
            LabelProgress->hide();
            setRunUnderWay(false);
        }
    }
    if (self)
        close();
    // Past this point the dialog may be gone: only the run's own copies are used.
    const QString message = outcome.message(e, n);
    if (!message.isEmpty())
        App::get().MsgBoxVelbo(message, false, true);
    // The service holds the new pictures now; the album shows what it really has.
    if (main && main->currentAlbum == album)
        main->loadAlbum();
}
