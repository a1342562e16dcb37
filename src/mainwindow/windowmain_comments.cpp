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
#include "qzradiobox.h"
#include "qztextfield.h"
#include "system.h"
#include "windowmain.h"

namespace {
const QString noConnectionMessage =
    QStringLiteral("We didn't hear back in time, Please check your Connection");
}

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

void WindowMain::loadComments() {
    const SpreadPtr target = currentSpread;
    if (!target || !currentAlbum)
        return;
    target->comments.clear();
    const CommentFetch fetched = requestComments(SocketVelboGetComments, currentAlbum->albumid, target->id,
                                                 requestTimeout(Endpoints::commentsTimeout));
    if (!fetched) {
        App::get().MsgBoxVelbo(QStringLiteral("Error loading comments."), false, true);
        return;
    }
    target->comments.append(*fetched);
}

void WindowMain::drawComments() {
    const QDateTime now = QDateTime::currentDateTime();
    if (!currentSpread)
        return;
    std::optional<int> spreadNumber;
    if (currentAlbum)
        spreadNumber = int(currentAlbum->spreads.indexOf(currentSpread)) + 1;
    const QString page =
        commentPageHtml(currentSpread->comments, spreadNumber, App::get().dayModeControlBackground, now);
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
    if (m_commentPostUnderWay) {
        beep();
        return;
    }
    m_commentPostUnderWay = true;
    const auto done = qScopeGuard([this] { m_commentPostUnderWay = false; });

    const CommentPostReply reply =
        requestInsertComment(SocketVelboAddComment, currentAlbum->albumid, currentSpread->id,
                             TextFieldComment->text(), requestTimeout(Endpoints::insertCommentTimeout));
    switch (reply.kind) {
    case CommentPostReply::Kind::Empty:
        App::get().MsgBoxVelbo(noConnectionMessage, false, true);
        return;
    case CommentPostReply::Kind::Other:
        App::get().MsgBoxVelbo(reply.reply, false, true);
        return;
    case CommentPostReply::Kind::BarePrefix:
        App::get().MsgBoxVelbo(
            QStringLiteral("It seems we couldn't post the comment on Velbo, please try again."), false, true);
        return;
    case CommentPostReply::Kind::Posted:
        break;
    }
    // The spread current now, which need not be the one commented on.
    if (const SpreadPtr target = currentSpread)
        target->comments = loadCommentsTake2(target, true);
    drawComments();
    TextFieldComment->clear();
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
    currentSpread = cell->theSpread;
    CanvasPreview->repaint();
    if (const SpreadPtr selected = currentSpread)
        selected->comments = loadCommentsTake2(selected, false);
    drawComments();
    if (currentAlbum)
        QzRadioBox1->setState(currentAlbum->approved);
}

void WindowMain::TimerCheckForComments_Action() {
    if (!isLoggedInUser || !currentSpread || Loading() || m_commentPollUnderWay)
        return;
    m_commentPollUnderWay = true;
    const auto done = qScopeGuard([this] { m_commentPollUnderWay = false; });

    const SpreadPtr current = currentSpread;
    QList<CommentPtr> fetched = loadCommentsTake2(current, false);
    if (fetched.size() != current->comments.size()) {
        current->comments = std::move(fetched);
        if (current == currentSpread)
            drawComments();
    }
    bool stored = false;
    // A copy: the strip may be redrawn or emptied while a fetch waits.
    const QList<QzCellPtr> visible = ImageBrowser1->cellsToDraw;
    for (const QzCellPtr& cell : visible) {
        if (!isLoggedInUser || !currentAlbum)
            break;
        const SpreadPtr other = cell ? cell->theSpread : nullptr;
        if (!other || other == currentSpread)
            continue;
        QList<CommentPtr> list = loadCommentsTake2(other, false);
        if (list.size() != other->comments.size()) {
            other->comments = std::move(list);
            stored = true;
        }
    }
    if (stored)
        ImageBrowser1->drawBuffer();
}
