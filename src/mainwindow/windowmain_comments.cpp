// Comment loading, the comment page, the comment post and the comment poll.
#include <QKeyEvent>
#include <QLabel>
#include <QScopeGuard>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>

#include "app.h"
#include "commentpage.h"
#include "comments.h"
#include "imagebrowser.h"
#include "preferences.h"
#include "qzbutton.h"
#include "qzradiobox.h"
#include "qztextfield.h"
#include "scriptreply.h"
#include "system.h"
#include "textutil.h"
#include "windowmain.h"

namespace {
// The send button is a picture: the pane's title says that a post waits.
const QString sendingTitle = QStringLiteral("Sending\u2026");

/// Whether two comment lists hold the same comments, by id and in order.
bool sameComments(const QList<CommentPtr>& a, const QList<CommentPtr>& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const qint64 left = a[i] ? a[i]->id : -1;
        const qint64 right = b[i] ? b[i]->id : -1;
        if (left != right)
            return false;
    }
    return true;
}
} // namespace

QList<CommentPtr> WindowMain::loadCommentsTake2(const SpreadPtr& s, bool force) {
    // A copy: the caller may pass currentSpread itself, which can change while the fetch waits.
    const SpreadPtr target = s;
    if (!target)
        return {};
    if (!currentAlbum)
        return target->comments;
    // The spread's own album: the current one may have changed since the spread was listed.
    const qint64 albumId = target->albumid > 0 ? target->albumid : currentAlbum->albumid;
    return cachedComments(*target, force, [&] {
        return requestComments(SocketVelboGetComments, albumId, target->id,
                               requestTimeout(Endpoints::commentsTimeout));
    });
}

void WindowMain::drawComments() {
    const QDateTime now = QDateTime::currentDateTime();
    if (!currentSpread) {
        HTMLViewer1->setHtml(emptyCommentPageHtml(App::get().dayModeControlBackground));
        return;
    }
    const bool failed = currentSpread->commentFetchFailed;
    std::optional<int> spreadNumber;
    // After a failed fetch an empty list says nothing about the spread's comments.
    if (currentAlbum && !failed)
        spreadNumber = int(currentAlbum->spreads.indexOf(currentSpread)) + 1;
    const QString page =
        commentPageHtml(currentSpread->comments, spreadNumber, App::get().dayModeControlBackground, now,
                        failed ? QString::fromLatin1(commentFetchFailedNotice) : QString());
    HTMLViewer1->document()->setBaseUrl(QUrl::fromLocalFile(App::get().prefs->preferencesFile));
    HTMLViewer1->setHtml(page);
}

QString WindowMain::convertIntToDayStr(int n) const {
    return weekdayAbbreviation(n);
}

QString WindowMain::convertIntToMonthStr(int n) const {
    return monthAbbreviation(n);
}

void WindowMain::addComment() {
    if (!isLoggedInUser) {
        beep();
        App::get().MsgBoxVelbo(QStringLiteral("Sorry you'll need to login before you can comment..."), false,
                               true);
        return;
    }
    if (!currentAlbum || !currentSpread)
        return;
    // A second send while one waits would post the same text twice.
    if (m_commentPostUnderWay)
        return;
    m_commentPostUnderWay = true;
    const auto waiting = m_deletion.hold();
    // The post may wait a minute and more: the pane says so, and takes no second send meanwhile.
    const QString title = Label2->text();
    QzButton2->setEnabled(false);
    Label2->setText(sendingTitle);
    TextFieldComment->setReadOnly(true);
    const auto done = qScopeGuard([this, title] {
        m_commentPostUnderWay = false;
        QzButton2->setEnabled(true);
        Label2->setText(title);
        TextFieldComment->setReadOnly(false);
    });

    const SpreadPtr commented = currentSpread;
    const QString text = TextFieldComment->text();
    // Signed out, or in as another account, while a request below waits: the spread commented on
    // is then none of its business, and nothing more is said or sent for it.
    const auto poster = userId;
    // A post whose outcome is unknown may have been stored: sent again, it would show twice.
    if (m_unansweredComment && m_unansweredComment->target.lock() == commented &&
        m_unansweredComment->text == text) {
        const std::optional<bool> arrived = unansweredCommentArrived(commented, text);
        if (userId != poster)
            return;
        if (!arrived) {
            App::get().MsgBoxVelbo(ServiceMessages::noReply, false, true);
            return;
        }
        m_unansweredComment.reset();
        if (*arrived) {
            if (TextFieldComment->text() == text)
                TextFieldComment->clear();
            return;
        }
    }
    QList<qint64> idsBefore;
    for (const CommentPtr& entry : commented->comments)
        if (entry)
            idsBefore << entry->id;
    const qint64 albumId = commented->albumid > 0 ? commented->albumid : currentAlbum->albumid;
    const CommentPostReply reply = requestInsertComment(SocketVelboAddComment, albumId, commented->id, text,
                                                        requestTimeout(Endpoints::insertCommentTimeout));
    if (userId != poster)
        return;
    switch (reply.kind) {
    case CommentPostReply::Kind::Empty:
    case CommentPostReply::Kind::Other:
        // No reply, a cut one, a page or words the script never says: the service may have stored
        // the comment all the same.
        m_unansweredComment = UnansweredComment{commented, text, idsBefore};
        App::get().MsgBoxVelbo(shownReply(reply), false, true);
        return;
    case CommentPostReply::Kind::BarePrefix:
        App::get().MsgBoxVelbo(
            QStringLiteral("It seems we couldn't post the comment on Velbo, please try again."), false, true);
        return;
    case CommentPostReply::Kind::Posted:
        break;
    }
    // The spread commented on, which need not be the one current now.
    commented->comments = loadCommentsTake2(commented, true);
    if (commented == currentSpread)
        drawComments();
    // Its cell's badge shows the new count at once.
    ImageBrowser1->drawBuffer();
    TextFieldComment->clear();
}

std::optional<bool> WindowMain::unansweredCommentArrived(const SpreadPtr& target, const QString& text) {
    const qint64 albumId = target->albumid > 0 ? target->albumid : currentAlbum->albumid;
    const CommentFetch thread = requestComments(SocketVelboGetComments, albumId, target->id,
                                                requestTimeout(Endpoints::commentsTimeout));
    if (!thread || !m_unansweredComment)
        return std::nullopt;
    const QList<qint64>& before = m_unansweredComment->idsBefore;
    bool arrived = false;
    for (const CommentPtr& entry : *thread) {
        if (entry && equalsIgnoreCase(entry->author, QStringLiteral("P")) && entry->commentstr == text &&
            !before.contains(entry->id))
            arrived = true;
    }
    target->comments = *thread;
    target->commentFetchFailed = false;
    target->commentAGE = dateClockSeconds();
    if (target == currentSpread)
        drawComments();
    ImageBrowser1->drawBuffer();
    return arrived;
}

bool WindowMain::TextFieldComment_KeyDown(int key) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    if (!currentAlbum || !currentSpread || TextFieldComment->text().isEmpty()) {
        beep();
        return true;
    }
    addComment();
    return false;
}

void WindowMain::QzButton2_action() {
    if (!currentAlbum || !currentSpread || TextFieldComment->text().isEmpty()) {
        beep();
        return;
    }
    addComment();
}

bool WindowMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == TextFieldComment && event->type() == QEvent::KeyPress)
        return TextFieldComment_KeyDown(static_cast<QKeyEvent*>(event)->key());
    return WindowMainBase::eventFilter(watched, event);
}

void WindowMain::ImageBrowser1_CellSelected(const QzCellPtr& cell) {
    if (!currentAlbum || !cell)
        return;
    const auto waiting = m_deletion.hold();
    currentSpread = cell->theSpread;
    CanvasPreview->repaint();
    if (const SpreadPtr selected = currentSpread) {
        // While its fetch waits the pane shows this spread's own thread, or none yet; never the
        // thread of the spread selected before.
        if (selected->commentAGE > 0)
            drawComments();
        else
            HTMLViewer1->setHtml(emptyCommentPageHtml(App::get().dayModeControlBackground));
        selected->comments = loadCommentsTake2(selected, false);
    }
    drawComments();
    if (currentAlbum)
        showApproval();
}

void WindowMain::TimerCheckForComments_Action() {
    if (!isLoggedInUser || !currentSpread || Loading() || m_commentPollUnderWay)
        return;
    m_commentPollUnderWay = true;
    const auto done = qScopeGuard([this] { m_commentPollUnderWay = false; });
    const auto waiting = m_deletion.hold();

    const quint64 session = signInSession;
    const SpreadPtr current = currentSpread;
    const bool failedBefore = current->commentFetchFailed;
    QList<CommentPtr> fetched = loadCommentsTake2(current, false);
    const bool noticeChanged = current->commentFetchFailed != failedBefore;
    if (!sameComments(fetched, current->comments) || noticeChanged) {
        current->comments = std::move(fetched);
        if (current == currentSpread)
            drawComments();
    }
    bool stored = false;
    // A copy: the strip may be redrawn or emptied while a fetch waits.
    const QList<QzCellPtr> visible = ImageBrowser1->cellsToDraw;
    for (const QzCellPtr& cell : visible) {
        // After a change of account the cells are another account's spreads.
        if (!isLoggedInUser || !currentAlbum || session != signInSession)
            break;
        const SpreadPtr other = cell ? cell->theSpread : nullptr;
        if (!other || other == currentSpread)
            continue;
        QList<CommentPtr> list = loadCommentsTake2(other, false);
        if (!sameComments(list, other->comments)) {
            other->comments = std::move(list);
            stored = true;
        }
    }
    if (stored)
        ImageBrowser1->drawBuffer();
}
