// Album load: the spread list, the album-load thread and timer, the spread pictures and the
// approval read.
#include <QLabel>
#include <QTextBrowser>

#include "app.h"
#include "approval.h"
#include "commentpage.h"
#include "events.h"
#include "httpcoresocket.h"
#include "imagebrowser.h"
#include "progresswheel.h"
#include "qzprogressbar.h"
#include "qzradiobox.h"
#include "spreadlist.h"
#include "textutil.h"
#include "windowmain.h"

namespace {
/// Ends a load that has nothing to show: the page is left empty and nothing keeps running.
void endEmptyLoad(WindowMain& window) {
    window.ThreadLoadAlbum.kill();
    window.TimerLoadAlbum.setMode(Timer::Mode::Off);
    window.ImageBrowser1->drawBuffer();
    window.ImageBrowser1->repaint();
    window.hideProgress();
    window.ProgressWheel1->hide();
    window.CanvasPreview->repaint();
}
} // namespace

void WindowMain::loadAlbum() {
    const AlbumPtr theAlbum = currentAlbum;
    if (!theAlbum)
        return;
    const auto waiting = m_deletion.hold();
    const quint64 generation = ++albumLoadGeneration;
    m_unlistedAlbum.reset();
    m_approvalKnown.reset();
    showApproval();
    theAlbum->spreads.clear();
    ImageBrowser1->disableDrag = theAlbum->AOrvaneAlbum;
    ProgressWheel1->show();
    currentSpread.reset();
    CanvasPreview->repaint();
    CanvasStylePopup->repaint();
    ImageBrowser1->ClearSelection();
    ImageBrowser1->cells.clear();
    LabelProgress->setText(QStringLiteral("Downloading ") + theAlbum->albumname +
                           QStringLiteral(" from Velbo"));
    QzProgressBar1->setValue(0);
    QzProgressBar1->show();
    LabelProgress->show();

    const SpreadListReply reply =
        requestSpreadList(SocketVelboGetAlbums, theAlbum->albumid, requestTimeout(Endpoints::spreadsTimeout));
    // Another album was picked, or this one loaded again, while the list was on its way.
    if (generation != albumLoadGeneration || theAlbum != currentAlbum)
        return;

    switch (reply.kind) {
    case SpreadListReply::Kind::NoSpreads:
        endEmptyLoad(*this);
        return;
    case SpreadListReply::Kind::Error:
        m_unlistedAlbum = theAlbum;
        m_unlistedReason = reply.problem;
        // The pane would otherwise keep the comments of the spread shown before, under this album.
        HTMLViewer1->setHtml(emptyCommentPageHtml(App::get().dayModeControlBackground));
        App::get().MsgBoxVelbo(QStringLiteral("Error loading the spreads of ") + theAlbum->albumname +
                                   QStringLiteral(": ") + reply.problem,
                               false, true);
        endEmptyLoad(*this);
        return;
    case SpreadListReply::Kind::Spreads:
        break;
    }
    theAlbum->spreads = reply.spreads;
    checkForAlbumApproval(theAlbum);
    // A list whose records were all unreadable has no last spread for the timer to wait for.
    if (theAlbum->spreads.isEmpty()) {
        endEmptyLoad(*this);
        return;
    }
    ThreadLoadAlbum.kill();
    ThreadLoadAlbum.run();
    TimerLoadAlbum.setMode(Timer::Mode::Multiple);
}

SpreadPicture WindowMain::loadSpreadPicture(double spreadId, qint64 expectedWidth, qint64 expectedHeight) {
    if (!currentAlbum)
        return {};
    const QString url = spreadPictureUrl(userId, currentAlbum->albumid, qint64(spreadId));
    return downloadSpreadPicture(url, expectedWidth, expectedHeight, pictureDownloadLimits);
}

void WindowMain::checkForAlbumApproval(const AlbumPtr& theAlbum) {
    if (const auto decided = approvalFromSpreads(*theAlbum)) {
        theAlbum->approved = *decided;
        m_approvalKnown = theAlbum;
        showApproval();
        return;
    }
    approvalAlbum = theAlbum;
    SocketGetApproval->SetFormData(approvalReadForm(theAlbum->albumid));
    SocketGetApproval->post(approvalReadUrl(), requestTimeout(Endpoints::approvalTimeout));
}

void WindowMain::ThreadLoadAlbum_Run() {
    for (qsizetype index = 0;; ++index) {
        // Read afresh on every pass: the album on show may change while this thread waits.
        const AlbumPtr theAlbum = currentAlbum;
        if (!theAlbum || index >= theAlbum->spreads.size())
            return;
        const SpreadPtr each = theAlbum->spreads[index];
        if (!each)
            return;
        each->pic = loadSpreadPicture(double(each->id), each->width, each->height);
        each->comments = loadCommentsTake2(each, false);
        CoopThread::yieldNow();
    }
}

void WindowMain::TimerLoadAlbum_Action() {
    const AlbumPtr theAlbum = currentAlbum;
    if (!theAlbum || theAlbum->spreads.size() < ImageBrowser1->cells.size())
        return;
    const auto waiting = m_deletion.hold();
    const quint64 generation = albumLoadGeneration;
    // Events run below, and with them a pick of another album or a new load of this one, which
    // restarts the timer; this pass must then leave the timer and the progress to the new load.
    const auto overtaken = [&] { return theAlbum != currentAlbum || generation != albumLoadGeneration; };
    const qsizetype count = theAlbum->spreads.size();
    for (qsizetype index = 0; index < count; ++index) {
        if (overtaken() || theAlbum->spreads.size() != count)
            return;
        const SpreadPtr each = theAlbum->spreads[index];
        if (!each || each->pic.isNull() || ImageBrowser1->cells.size() != index)
            continue;
        ImageBrowser1->AddSpread(each);
        QzProgressBar1->setValue(int(double(index + 1) / double(count) * 100.0));
        LabelProgress->setText(QStringLiteral("Downloading ") + theAlbum->albumname +
                               QStringLiteral(" spread ") + QString::number(index + 1) +
                               QStringLiteral(" of ") + QString::number(count) +
                               QStringLiteral(" from Velbo"));
        letEventsRun(2);
        if (overtaken())
            return;
        if (index == 0 && !ImageBrowser1->cells.isEmpty()) {
            ProgressWheel1->hide();
            const QzCellPtr first = ImageBrowser1->cells.first();
            first->selected = true;
            // The handler waits for the spread's comments with events running.
            ImageBrowser1->fireCellSelected(first, 0);
            if (overtaken())
                return;
            ImageBrowser1->drawBuffer();
        }
        if (index == count - 1) {
            TimerLoadAlbum.setMode(Timer::Mode::Off);
            hideProgress();
        }
    }
}

void WindowMain::SocketGetApproval_Done(const QString& reply) {
    // Only a reply of the service says something about the album; a time-out, a failed transfer,
    // a demand for credentials or an error page, whatever its status, leave it as it was.
    if (SocketGetApproval->lastOutcome() != HTTPCoreSocket::Outcome::Reply)
        return;
    if (equalsIgnoreCase(reply, QString::fromLatin1(HTTPCoreSocket::timedOutText)))
        return;
    const AlbumPtr asked = approvalAlbum.lock();
    if (!asked)
        return;
    switch (parseApprovalStatus(reply)) {
    case ApprovalStatus::NotAReply:
        // A network's sign-in page, say, answered in the service's place: the read failed.
        return;
    case ApprovalStatus::Unchanged:
        break;
    case ApprovalStatus::Approved:
        asked->approved = true;
        break;
    case ApprovalStatus::NotApproved:
        asked->approved = false;
        break;
    }
    // The service answered: what the album holds now is what it said, or kept where it said nothing.
    m_approvalKnown = asked;
    if (asked == currentAlbum)
        showApproval();
}

bool WindowMain::approvalKnown() const {
    const AlbumPtr known = m_approvalKnown.lock();
    return known && known == currentAlbum;
}

void WindowMain::showApproval() {
    const bool known = approvalKnown();
    QzRadioBox1->setEnabled(known);
    QzRadioBox1->setState(known && currentAlbum->approved);
}

std::optional<QString> WindowMain::spreadListFailure() const {
    const AlbumPtr unlisted = m_unlistedAlbum.lock();
    if (!unlisted || unlisted != currentAlbum)
        return std::nullopt;
    return m_unlistedReason;
}

bool WindowMain::Loading() const {
    return ThreadLoadAlbum.state() != CoopThread::State::NotRunning || !QzProgressBar1->isHidden() ||
           !LabelProgress->isHidden();
}

void WindowMain::hideProgress() {
    QzProgressBar1->hide();
    LabelProgress->hide();
}
