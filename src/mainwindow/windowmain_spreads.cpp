// Spread upload, replacement, renumbering, moves and deletion, and the strip's handlers.
#include <algorithm>
#include <optional>

#include <QLabel>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTextBrowser>
#include <QTextDocument>

#include "app.h"
#include "commentpage.h"
#include "deletespread.h"
#include "dialogopeners.h"
#include "imagebrowser.h"
#include "msgboxvelbowindow.h"
#include "qzbutton.h"
#include "qzprogressbar.h"
#include "qztextfield.h"
#include "scriptreply.h"
#include "sizerule.h"
#include "spreadlist.h"
#include "spreadops.h"
#include "system.h"
#include "windowmain.h"

namespace {
const QString unableToMoveMessage = QStringLiteral("Unable to move spread");
const QString unableToReorderMessage = QStringLiteral("We were unable to reorder the spreads");
const QString notUploadedMessage =
    QStringLiteral("Sorry, the spread wasn't uploaded, please try uploading again.");

/// What a renumbering that was sent but not confirmed says.
QString renumberFailureMessage(RenumberResult result) {
    return result == RenumberResult::NoReply ? ServiceMessages::noReply : unableToReorderMessage;
}

/// The comment page's document: comments come from clients, so the page fetches nothing, neither
/// pictures nor style sheets, from files or anywhere else.
class InertDocument final : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int, const QUrl&) override { return {}; }
};
} // namespace

void WindowMain::connectSpreadHandlers() {
    connect(ImageBrowser1, &ImageBrowser::CellSelected, this, &WindowMain::ImageBrowser1_CellSelected);
    connect(ImageBrowser1, &ImageBrowser::spreadDeleted, this, &WindowMain::ImageBrowser1_spreadDeleted);
    ImageBrowser1->spreadInserted = [this](int index, const SpreadPtr& spread) {
        return ImageBrowser1_spreadInserted(index, spread);
    };
    ImageBrowser1->spreadReplaced = [this](int index, const SpreadPtr& spread) {
        return ImageBrowser1_spreadReplaced(index, spread);
    };
    ImageBrowser1->spreadReordered = [this](int fromIndex, int toIndex) {
        return ImageBrowser1_spreadReordered(fromIndex, toIndex);
    };
    HTMLViewer1->setDocument(new InertDocument(HTMLViewer1));
    HTMLViewer1->setOpenLinks(false);
    HTMLViewer1->setOpenExternalLinks(false);
    HTMLViewer1->setHtml(emptyCommentPageHtml(App::get().dayModeControlBackground));
    connect(QzButton2, &QzButton::action, this, &WindowMain::QzButton2_action);
    connect(QzButtonDeleteSpread, &QzButton::action, this, &WindowMain::QzButtonDeleteSpread_action);
    TextFieldComment->installEventFilter(this);
    // The poll runs for the window's life and does nothing until someone is signed in.
    connect(&TimerCheckForComments, &Timer::Action, this, &WindowMain::TimerCheckForComments_Action);
    TimerCheckForComments.setMode(Timer::Mode::Multiple);
}

bool WindowMain::spreadsChanging() const {
    return m_spreadDeletionUnderWay || m_spreadChangeUnderWay || WindowMainBase::spreadsChanging();
}

bool WindowMain::spreadChangeRefused() {
    // The album in memory is still being filled, or another change waits with the event loop
    // running and would find its cells moved under it.
    if (Loading() || spreadsChanging()) {
        beep();
        return true;
    }
    // The service holds spreads that this album in memory lacks: a position or a renumbering
    // taken from it would be wrong.
    if (const std::optional<QString> failure = spreadListFailure()) {
        App::get().MsgBoxVelbo(DialogOpeners::spreadsNotLoadedMessage(currentAlbum->albumname, *failure),
                               false, true);
        return true;
    }
    return false;
}

bool WindowMain::reloadIfOvertaken(const AlbumPtr& target, quint64 generation) {
    if (generation == albumLoadGeneration)
        return false;
    if (target && target == currentAlbum)
        loadAlbum();
    return true;
}

bool WindowMain::ImageBrowser1_spreadInserted(int index, const SpreadPtr& spread) {
    if (spreadChangeRefused())
        return false;
    const auto waiting = m_deletion.hold();
    LabelProgress->setText(QStringLiteral("Inserting Spread..."));
    QzProgressBar1->setValue(5);
    QzProgressBar1->show();
    LabelProgress->show();
    return addSpread(index, spread);
}

bool WindowMain::ImageBrowser1_spreadReplaced(int index, const SpreadPtr& spread) {
    if (spreadChangeRefused())
        return false;
    const QScopedValueRollback changing(m_spreadChangeUnderWay, true);
    const auto waiting = m_deletion.hold();
    const AlbumPtr target = currentAlbum;
    const quint64 generation = albumLoadGeneration;
    LabelProgress->setText(QStringLiteral("Replacing Spread..."));
    QzProgressBar1->setValue(50);
    QzProgressBar1->show();
    LabelProgress->show();
    bool replaced = false;
    if (testInsertedSpread(spread, index, true)) {
        replaced = replaceSpreadOnServer(spread);
        if (!replaced)
            App::get().MsgBoxVelbo(notUploadedMessage, false, true);
    }
    // An overtaking load owns the progress bar and the strip now.
    if (reloadIfOvertaken(target, generation))
        return false;
    hideProgress();
    // The upload ran the event loop: the preview may now show another spread, or another album's;
    // spreads can share an order, so only the very spread replaced counts.
    if (replaced && target && target == currentAlbum && currentSpread && currentSpread == spread)
        CanvasPreview->repaint();
    return replaced;
}

bool WindowMain::ImageBrowser1_spreadReordered(int fromIndex, int toIndex) {
    if (spreadChangeRefused())
        return false;
    return moveSpread(fromIndex, toIndex, nullptr);
}

void WindowMain::ImageBrowser1_spreadDeleted(int, const SpreadPtr&) {
    deleteSpread();
}

int WindowMain::currentAlbumHeight() const {
    if (!currentAlbum)
        return -1;
    QList<QSize> sizes;
    sizes.reserve(currentAlbum->spreads.size());
    for (const SpreadPtr& entry : currentAlbum->spreads)
        sizes.append(entry && !entry->pic.isNull() ? entry->pic.size() : QSize());
    return SizeRule::albumSpreadHeight(sizes);
}

bool WindowMain::testInsertedSpread(const SpreadPtr& newSpread, int index, bool replacing) {
    if (!newSpread || newSpread->pic.isNull() || !currentAlbum)
        return false;
    QList<QSize> sizes;
    sizes.reserve(currentAlbum->spreads.size());
    for (const SpreadPtr& entry : currentAlbum->spreads)
        sizes.append(entry && !entry->pic.isNull() ? entry->pic.size() : QSize());
    SizeRule::Verdict verdict = SizeRule::judge(sizes, newSpread->pic.image(), index, replacing);
    switch (verdict.kind) {
    case SizeRule::Verdict::Kind::AlbumInconsistent:
        App::get().MsgBoxVelbo(SizeRule::albumInconsistentMessage, false, true);
        return false;
    case SizeRule::Verdict::Kind::SizeMismatch:
        App::get().MsgBoxVelbo(SizeRule::sizeMismatchMessage, false, true);
        return false;
    case SizeRule::Verdict::Kind::Padded:
        newSpread->pic = verdict.padded;
        return true;
    case SizeRule::Verdict::Kind::Accepted:
        return true;
    }
    return false;
}

bool WindowMain::addSpread(int index, const SpreadPtr& newSpread) {
    if (!currentAlbum || !newSpread || index < 0 || index > currentAlbum->spreads.size()) {
        // No position picked yet, or none there: the dialog stays open for another try.
        if (index == -1)
            beep();
        hideProgress();
        return false;
    }
    if (!testInsertedSpread(newSpread, index, false)) {
        hideProgress();
        return false;
    }
    const QScopedValueRollback changing(m_spreadChangeUnderWay, true);
    const auto waiting = m_deletion.hold();
    const AlbumPtr target = currentAlbum;
    const quint64 generation = albumLoadGeneration;
    target->spreads.insert(index, newSpread);
    reIndexAlbum(target);
    const qint64 idBefore = newSpread->id;
    // The upload and the renumbering each say why they failed.
    const bool added = addSpreadOnServer(target, newSpread, false);
    const bool uploaded = added || (newSpread->id != idBefore && newSpread->id > 0);
    if (!uploaded) {
        // The strip adds no cell on false, so the album must lose the spread again to match it.
        target->spreads.removeOne(newSpread);
        reIndexAlbum(target);
    }
    // An overtaking load owns the progress bar and the strip now, and shows what the service holds.
    if (reloadIfOvertaken(target, generation))
        return false;
    hideProgress();
    if (added)
        return true;
    // The service holds the spread but not the order we meant: show what it really has.
    if (uploaded && target == currentAlbum)
        loadAlbum();
    return false;
}

bool WindowMain::addSpreadOnServer(const SpreadPtr& newSpread, bool skipRenumber) {
    return addSpreadOnServer(currentAlbum, newSpread, skipRenumber);
}

bool WindowMain::addSpreadOnServer(const AlbumPtr& target, const SpreadPtr& newSpread, bool skipRenumber) {
    if (!target || !newSpread)
        return false;
    const auto waiting = m_deletion.hold();
    const qint64 albumId = target->albumid;
    // A reload of the album while the upload waits replaces its list; the order sent is this one.
    const QList<SpreadPtr> intended = target->spreads;
    const SpreadUpload upload{albumId, newSpread->pic.image(), newSpread->order, userId};
    const AddSpreadReply reply =
        requestAddSpread(SocketVelboAddSpread, upload, requestTimeout(Endpoints::addSpreadTimeout));
    switch (reply.kind) {
    case AddSpreadReply::Kind::NotUploaded:
        App::get().MsgBoxVelbo(
            QStringLiteral("Sorry, the spread wasn't uploaded, please try uploading again."), false, true);
        return false;
    case AddSpreadReply::Kind::Other:
        App::get().MsgBoxVelbo(shownReply(reply), false, true);
        return false;
    case AddSpreadReply::Kind::Empty:
        App::get().MsgBoxVelbo(reply.problem, false, true);
        return false;
    case AddSpreadReply::Kind::Added:
        break;
    }
    newSpread->id = reply.spreadId;
    newSpread->albumid = albumId;
    if (skipRenumber)
        return true;
    if (reIndexAlbumOnServer2(target, intended))
        return true;
    // A refused renumbering has said nothing yet.
    if (std::any_of(intended.begin(), intended.end(),
                    [](const SpreadPtr& entry) { return !entry || entry->id < 1; }))
        App::get().MsgBoxVelbo(unableToReorderMessage, false, true);
    return false;
}

bool WindowMain::replaceSpreadOnServer(const SpreadPtr& changedSpread) {
    if (!currentAlbum || !changedSpread)
        return false;
    const auto waiting = m_deletion.hold();
    const SpreadUpload upload{currentAlbum->albumid, changedSpread->pic.image(), changedSpread->order,
                              userId};
    return requestReplaceSpread(SocketVelboReplaceSpread, upload, changedSpread->id,
                                requestTimeout(Endpoints::updateSpreadImageTimeout));
}

void WindowMain::reIndexCurrentAlbum() {
    reIndexAlbum(currentAlbum);
}

void WindowMain::reIndexAlbum(const AlbumPtr& target) {
    if (!target)
        return;
    for (qsizetype i = 0; i < target->spreads.size(); ++i) {
        if (const SpreadPtr& entry = target->spreads[i])
            entry->order = double(i + 1);
    }
}

bool WindowMain::reIndexAlbumOnServer2() {
    if (!currentAlbum)
        return false;
    return reIndexAlbumOnServer2(currentAlbum, currentAlbum->spreads);
}

bool WindowMain::reIndexAlbumOnServer2(const AlbumPtr& target, const QList<SpreadPtr>& spreads) {
    if (!target)
        return false;
    const auto waiting = m_deletion.hold();
    const RenumberResult result = requestRenumberAlbum(target->albumid, spreadIdsOf(spreads),
                                                       requestTimeout(Endpoints::reindexAlbumTimeout));
    switch (result) {
    case RenumberResult::Confirmed:
        return true;
    case RenumberResult::Refused:
        return false;
    case RenumberResult::Failed:
    case RenumberResult::NoReply:
        App::get().MsgBoxVelbo(renumberFailureMessage(result), false, true);
        return false;
    }
    return false;
}

bool WindowMain::reIndexAlbumOnServer() {
    if (!currentAlbum)
        return false;
    const auto waiting = m_deletion.hold();
    const AlbumPtr target = currentAlbum;
    const QList<SpreadPtr> spreads = target->spreads;
    bool success = true;
    for (qsizetype i = 0; i < spreads.size(); ++i) {
        const SpreadPtr& entry = spreads[i];
        const SpreadPositionReply reply = requestSpreadPosition(
            target->albumid, entry->id, int(i + 1), requestTimeout(Endpoints::updateSpreadDataTimeout));
        QzProgressBar1->setValue(int(double(i + 1) / double(spreads.size()) * 100));
        if (reply.newSpreadId)
            entry->id = *reply.newSpreadId;
        if (!reply.ok)
            success = false;
    }
    if (!success)
        App::get().MsgBoxVelbo(unableToReorderMessage, false, true);
    return success;
}

void WindowMain::reIndexAlbumOnServer1() {
    if (!currentAlbum)
        return;
    const auto waiting = m_deletion.hold();
    requestServiceReindex(currentAlbum->albumid, requestTimeout(Endpoints::updateSpreadReindexTimeout));
}

bool WindowMain::moveSpread(int fromIndex, int toIndex, const SpreadPtr&) {
    if (!currentAlbum)
        return false;
    if (fromIndex == toIndex)
        return true;
    auto showProgress = [this] {
        LabelProgress->setText(QStringLiteral("Updating Spreads..."));
        QzProgressBar1->setValue(0);
        QzProgressBar1->show();
        LabelProgress->show();
    };
    const QScopedValueRollback changing(m_spreadChangeUnderWay, true);
    const auto waiting = m_deletion.hold();
    const AlbumPtr target = currentAlbum;
    const quint64 generation = albumLoadGeneration;
    const qsizetype count = target->spreads.size();
    if (fromIndex < 0 || toIndex < 0 || fromIndex >= count || toIndex >= count) {
        showProgress();
        App::get().MsgBoxVelbo(unableToMoveMessage, false, true);
        hideProgress();
        return false;
    }
    const SpreadPtr moved = target->spreads.takeAt(fromIndex);
    target->spreads.insert(toIndex, moved);
    showProgress();
    const RenumberResult renumbered = requestRenumberAlbum(target->albumid, spreadIdsOf(target->spreads),
                                                           requestTimeout(Endpoints::reindexAlbumTimeout));
    if (renumbered == RenumberResult::Confirmed) {
        reIndexAlbum(target);
        if (reloadIfOvertaken(target, generation))
            return false;
        hideProgress();
        return true;
    }
    // The strip keeps its cell where it was on false, so the album goes back to match it.
    const qsizetype now = target->spreads.indexOf(moved);
    if (now >= 0 && fromIndex <= target->spreads.size() - 1)
        target->spreads.move(now, fromIndex);
    // One message for the one failure.
    const bool sent = renumbered != RenumberResult::Refused;
    App::get().MsgBoxVelbo(sent ? renumberFailureMessage(renumbered) : unableToMoveMessage, false, true);
    if (reloadIfOvertaken(target, generation))
        return false;
    hideProgress();
    // A renumbering sent but not confirmed may have taken, in part or whole: show the service's order.
    if (sent && target == currentAlbum)
        loadAlbum();
    return false;
}

bool WindowMain::moveSpreadOnServer(int) {
    return false;
}

void WindowMain::deleteSpread() {
    if (!currentSpread || !currentAlbum || ImageBrowser1->SelectedCell() < 0 || Loading() ||
        spreadsChanging()) {
        beep();
        return;
    }
    if (currentAlbum->AOrvaneAlbum) {
        App::get().AlertDravkoProject();
        return;
    }
    const auto waiting = m_deletion.hold();
    const AlbumPtr target = currentAlbum;
    const int n = ImageBrowser1->SelectedCell();
    const QString number = QString::number(n + 1);
    QString question =
        QStringLiteral("Are you sure you want to delete spread ") + number + QStringLiteral(" from Velbo?");
    if (!currentSpread->comments.isEmpty())
        question = QStringLiteral("This spread has existing comments! They will be lost after deletion. ") +
                   QLatin1Char('\n') + question;
    MsgBoxVelboWindow box(question, true, true, this);
    box.ShowModal();
    if (!box.result)
        return;
    // The question ran the event loop; act only on the album and selection it asked about.
    if (currentAlbum != target || ImageBrowser1->SelectedCell() != n)
        return;
    // A change that started while the question waited owns the album's spreads until it ends.
    if (Loading() || spreadsChanging()) {
        beep();
        return;
    }

    const QList<qint64> albumIds = spreadIdsOf(target->spreads);
    QList<qint64> stripIds;
    for (const QzCellPtr& cell : ImageBrowser1->cells)
        stripIds.append(cell && cell->theSpread ? cell->theSpread->id : 0);
    // The strip must show the album in memory, every spread with the id the service gave it.
    if (albumIds != stripIds || n >= albumIds.size() ||
        std::any_of(albumIds.begin(), albumIds.end(), [](qint64 id) { return id < 1; })) {
        beep();
        return;
    }

    m_spreadDeletionUnderWay = true;
    const auto done = qScopeGuard([this] { m_spreadDeletionUnderWay = false; });
    const quint64 generation = albumLoadGeneration;
    const quint64 session = signInSession;
    const SpreadPtr chosen = target->spreads[n];
    // The service deletes every spread that the keep list leaves out, so the list is made from what
    // Velbo holds now, not from the album as it was read, maybe hours ago. A pick does not close
    // this client.
    const SpreadListReply listed =
        requestSpreadList(SocketVelboGetSpreads, target->albumid, requestTimeout(Endpoints::spreadsTimeout));
    if (!isLoggedInUser || session != signInSession)
        return;
    if (listed.kind == SpreadListReply::Kind::Error) {
        App::get().MsgBoxVelbo(DeletionMessages::listNotRead(target->albumname, listed.problem), false, true);
        return;
    }
    if (listed.unreadable > 0) {
        App::get().MsgBoxVelbo(DeletionMessages::unreadableRecord, false, true);
        return;
    }
    const std::optional<QString> keepList = keepListFor(listed.spreads, chosen->id);
    if (!keepList) {
        const bool onShow = target == currentAlbum;
        if (onShow)
            loadAlbum();
        App::get().MsgBoxVelbo(onShow ? DeletionMessages::spreadGone : DeletionMessages::spreadGoneOffShow,
                               false, true);
        return;
    }
    const QList<SpreadPtr> kept = keptSpreads(listed.spreads, {chosen->id});
    // Spreads added, deleted or moved elsewhere: only a fresh load shows the album as Velbo has it.
    const bool asShown = spreadIdsOf(listed.spreads) == stripIds;
    const bool keptUnshown = keepsUnshown(spreadIdsOf(kept), stripIds);
    // Only the album still on show is read again once the delete is over.
    const auto sayWhatWasKept = [this, keptUnshown, &target] {
        if (keptUnshown)
            App::get().MsgBoxVelbo(target == currentAlbum ? DeletionMessages::keptAddedElsewhere
                                                          : DeletionMessages::keptAddedElsewhereOffShow,
                                   false, true);
    };
    // A load of the album while the list came has replaced its spreads already.
    target->spreads.removeOne(chosen);
    const SpreadDeletion deletion = deleteSpreadFromServer(target, *keepList, kept);
    // Whether the spread went is not known: only the service's own list can tell, whatever album
    // was picked while the request waited, and a gap it left must not stay.
    if (deletion == SpreadDeletion::Unknown) {
        readBackDeletion(target, chosen->id, session);
        return;
    }
    const bool deleted = deletion == SpreadDeletion::Done;
    if (deleted)
        reIndexAlbum(target);
    // A load started while the request waited owns the album's list and the strip now, and shows
    // what the service holds; cell n is no longer the one asked about.
    if (reloadIfOvertaken(target, generation)) {
        sayWhatWasKept();
        return;
    }
    if (!deleted || !asShown) {
        // Whether the order of the others changed on the service is not known, or the strip never
        // showed what Velbo holds: only the service's own list may be shown now.
        if (target == currentAlbum)
            loadAlbum();
        sayWhatWasKept();
        return;
    }
    // Another album may have been picked while the request waited; its strip is not ours to touch.
    if (currentAlbum != target)
        return;
    ImageBrowser1->DeleteCell(n);
    if (ImageBrowser1->cells.isEmpty()) {
        currentSpread.reset();
        CanvasPreview->repaint();
        HTMLViewer1->setHtml(emptyCommentPageHtml(App::get().dayModeControlBackground));
        return;
    }
    const int m = std::min(n, int(ImageBrowser1->cells.size()) - 1);
    ImageBrowser1->ClearSelection();
    ImageBrowser1->cells[m]->selected = true;
    ImageBrowser1->fireCellSelected(ImageBrowser1->cells[m], m);
}

bool WindowMain::deleteSpreadFromServer(const QString& keepList) {
    if (!currentAlbum)
        return false;
    return deleteSpreadFromServer(currentAlbum, keepList, currentAlbum->spreads) == SpreadDeletion::Done;
}

WindowMain::SpreadDeletion WindowMain::deleteSpreadFromServer(const AlbumPtr& target, const QString& keepList,
                                                              const QList<SpreadPtr>& kept) {
    if (!target)
        return SpreadDeletion::Unknown;
    const ScriptReply reply = requestDeleteSpreads(SocketVelboDeleteSpread, target->albumid, keepList, userId,
                                                   requestTimeout(Endpoints::deleteSpreadTimeout));
    // The delete's words mean nothing, but a failed request leaves its outcome unknown; renumbering
    // then could move a spread that is still there to the end.
    if (reply.failed()) {
        App::get().MsgBoxVelbo(scriptFailureText(reply), false, true);
        return SpreadDeletion::Unknown;
    }
    // A failed renumbering has said so itself.
    return reIndexAlbumOnServer2(target, kept) ? SpreadDeletion::Done : SpreadDeletion::NotRenumbered;
}

void WindowMain::readBackDeletion(const AlbumPtr& target, qint64 goneId, quint64 session) {
    const auto sameSession = [this, session] { return isLoggedInUser && session == signInSession; };
    if (!target || !sameSession())
        return;
    std::optional<QList<SpreadPtr>> listed;
    if (target == currentAlbum) {
        // On show, the album is shown again as the service holds it, and that load's list tells.
        const quint64 reread = albumLoadGeneration + 1;
        loadAlbum();
        if (reread == albumLoadGeneration && target == currentAlbum) {
            // The load has said why it read nothing.
            if (spreadListFailure())
                return;
            listed = target->spreads;
        }
    }
    if (!listed) {
        // Another album is on show: this one is read on a client of its own, which a pick does
        // not close, and nothing of it is drawn.
        const SpreadListReply reply = requestSpreadList(SocketVelboGetSpreads, target->albumid,
                                                        requestTimeout(Endpoints::spreadsTimeout));
        if (!sameSession() || reply.kind == SpreadListReply::Kind::Error)
            return;
        listed = reply.spreads;
    }
    if (std::any_of(listed->begin(), listed->end(),
                    [goneId](const SpreadPtr& entry) { return entry && entry->id == goneId; }))
        return;
    const quint64 generation = albumLoadGeneration;
    if (reIndexAlbumOnServer2(target, *listed)) {
        // Memory follows where it holds that list; a load still waiting for its list reads the
        // new orders itself.
        if (spreadIdsOf(target->spreads) == spreadIdsOf(*listed))
            reIndexAlbum(target);
        return;
    }
    // Whether that order took is not known either: the window shows the service's.
    if (generation == albumLoadGeneration && target == currentAlbum)
        loadAlbum();
}
