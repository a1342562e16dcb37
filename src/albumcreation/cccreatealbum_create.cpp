// The album-creation page's Create command: the checks, the fresh sign-in, the album insert, the
// upload of every spread and what follows a partial upload.
#include <exception>

#include <QFileInfo>
#include <QLabel>
#include <QPointer>

#include "app.h"
#include "cccreatealbum.h"
#include "endpoints.h"
#include "files.h"
#include "form.h"
#include "qzprogressbar.h"
#include "qzradiobox.h"
#include "qztextarea.h"
#include "qztextfield.h"
#include "scriptreply.h"
#include "spreadfile.h"
#include "spreadlistbox.h"
#include "system.h"
#include "textutil.h"
#include "uploadcopies.h"
#include "windowmainbase.h"

namespace {
constexpr const char* insertAlbumPath = "/crm_scripts/velbo/velboinsertalbum.php";
constexpr int insertAlbumTimeout = 45;
constexpr int albumLimit = 20;
constexpr int sizeCheckLeastRows = 4;

const QString fieldsText = QStringLiteral("Please enter all fields for your new album :)");
const QString noSpreadsText = QStringLiteral("Please choose some spreads to upload before creating album");
const QString sizesText = QStringLiteral(
    "Not all of your spread layouts are the same size.  You will need to fix this before continuing");
const QString limitText = QStringLiteral(
    "You have reached your 20 album limit.  You need to spring clean your old albums to continue...");
const QString albumNotCreatedText = QStringLiteral("Sorry, the album wasn't created, please try again.");
const QString otherAccountText =
    QStringLiteral("You are now signed in as %1, so no album was created. The email to your client has "
                   "been written again for this account: please check the page and press Create again.");
const QString albumIdPrefix = QStringLiteral("AlbumId=");
constexpr qsizetype albumIdPrefixLength = 8;

/// The width and height of a size text "4096x2048px", read as the size check reads them; nothing
/// when the text does not split into three pieces at "x".
std::optional<QSize> sizeOfText(const QString& text) {
    const QStringList pieces = text.split(QLatin1Char('x'));
    if (pieces.size() != 3)
        return std::nullopt;
    return QSize(int(leadingNumber(pieces[0])), int(leadingNumber(pieces[1])));
}

QString fileNameOf(const QString& path) {
    return QFileInfo(path).fileName();
}

void showMessage(const QString& message) {
    App::get().MsgBoxVelbo(message, false, true);
}

} // namespace

void CCCreateAlbum::QzButtonCreateAlbum_action() {
    if (m_running)
        return;
    QPointer<CCCreateAlbum> self(this);
    m_running = true;
    m_createdAlbum = false;
    try {
        runCreate();
    } catch (const std::exception& error) {
        // A failure of a platform call must not end the program in the middle of an upload.
        if (self)
            showMessage(QStringLiteral("The album could not be created: ") +
                        QString::fromLocal8Bit(error.what()));
    }
    // The main window went, and the page with it, while a request waited.
    if (!self)
        return;
    m_running = false;
    const bool created = m_createdAlbum;
    m_createdAlbum = false;
    LabelStatus->hide();
    ProgressBar1->hide();
    setLocked(false);
    if (created)
        emit this->created();
}

CCCreateAlbum::Snapshot CCCreateAlbum::takeSnapshot() const {
    Snapshot snapshot;
    for (int row = 0; row < Listbox1->count(); ++row)
        snapshot.rows.append({rowPath(row), rowSizeText(row)});
    snapshot.albumName = TextFieldalbumname->text();
    snapshot.clientName = TextFieldclientName->text();
    snapshot.clientEmail = TextFieldclientEmail->text();
    snapshot.clientPassword = TextFieldClientPW->text();
    snapshot.subject = TextFieldSubject->text();
    snapshot.body = TextAreaBody->toPlainText();
    snapshot.emailClient = QzRadioBox1->state();
    return snapshot;
}

void CCCreateAlbum::runCreate() {
    if (currentTemplateRefused()) {
        showMessage(QLatin1String(refusedTemplateMessage));
        return;
    }
    albumid = 0;
    for (const QzTextField* field :
         {TextFieldalbumname, TextFieldclientEmail, TextFieldClientPW, TextFieldclientName}) {
        if (field->text().isEmpty()) {
            plainAlert(fieldsText);
            return;
        }
    }
    if (Listbox1->count() == 0) {
        showMessage(noSpreadsText);
        return;
    }
    m_snapshot = takeSnapshot();
    // The e-mail goes out only after the album is made; a header it could not carry must stop the
    // album before anything is created, not leave a new album without its e-mail.
    if (m_snapshot.emailClient &&
        !clientEmailRefusal({m_snapshot.clientEmail, m_snapshot.subject, m_snapshot.body, QString()})
             .isEmpty()) {
        showMessage(
            QStringLiteral("The client email and the subject must each be a single line. Please remove "
                           "the line breaks before creating the album."));
        return;
    }
    if (!checkSizes())
        return;

    setLocked(true);
    QPointer<CCCreateAlbum> self(this);
    if (!wm)
        return;
    const qint64 accountBefore = wm->userId;
    wm->isLoggedInUser = false;
    if (wm->userEmail.isEmpty() || wm->userPass.isEmpty()) {
        openSignIn();
        return;
    }
    const bool signedIn = wm->LogIntoVelbo(false);
    if (!self || !wm)
        return;
    if (!signedIn) {
        openSignIn();
        return;
    }
    // The main window's credentials were another account's, which took effect only now: the page
    // was filled, and its e-mail written, for the one before.
    if (accountBefore > 0 && wm->userId != accountBefore) {
        wm->LoadUserName();
        if (!self || !wm)
            return;
        buildEmailBody();
        showMessage(otherAccountText.arg(wm->userEmail));
        return;
    }
    m_snapshot.adminId = wm->userId;
    if (wm->userAlbumCount >= albumLimit) {
        showMessage(limitText);
        return;
    }
    if (!recheckFiles())
        return;
    if (!uploadCopyFolder(temporaryFolder())) {
        showMessage(
            QStringLiteral("The album was not created: the private folder for the upload copies could "
                           "not be made in ") +
            temporaryFolder());
        return;
    }

    createNewAlbum();
    if (!self || albumid <= 0) {
        if (self)
            albumid = 0;
        return;
    }
    const QStringList failures = uploadNewSpreads();
    if (!self)
        return;
    LabelStatus->hide();
    ProgressBar1->hide();
    if (!failures.isEmpty()) {
        askAboutIncompleteAlbum(failures);
        return;
    }
    finishCreated(m_snapshot.emailClient);
}

bool CCCreateAlbum::checkSizes() {
    padFirstSpread = false;
    padLastSpread = false;
    const QList<Snapshot::Row>& rows = m_snapshot.rows;
    for (const Snapshot::Row& row : rows) {
        const std::optional<QSize> size = sizeOfText(row.sizeText);
        if (!size || size->width() < 1 || size->height() < 1) {
            showMessage(
                QStringLiteral("The size of \"") + fileNameOf(row.path) +
                QStringLiteral("\" could not be read. Please remove it from the list or add it again."));
            return false;
        }
    }
    const qsizetype count = rows.size();
    if (count < sizeCheckLeastRows)
        return true;
    const QString reference = rows[1].sizeText;
    for (qsizetype i = 2; i <= count - 2; ++i) {
        if (rows[i].sizeText != reference) {
            showMessage(sizesText);
            return false;
        }
    }
    const std::optional<QSize> ref = sizeOfText(reference);
    if (!ref)
        return true;
    // A first or last row may be a single page: as high as a spread and exactly half as wide.
    const auto judge = [&](const QString& text, bool& pad) {
        const std::optional<QSize> size = sizeOfText(text);
        if (!size)
            return true;
        if (size->height() != ref->height())
            return false;
        if (2 * size->width() == ref->width()) {
            pad = true;
            return true;
        }
        return size->width() == ref->width();
    };
    if (!judge(rows.first().sizeText, padFirstSpread) || !judge(rows.last().sizeText, padLastSpread)) {
        showMessage(sizesText);
        return false;
    }
    return true;
}

bool CCCreateAlbum::recheckFiles() {
    for (const Snapshot::Row& row : m_snapshot.rows) {
        const std::optional<QSize> size = uprightFileSize(row.path);
        if (size && spreadSizeText(*size) == row.sizeText)
            continue;
        showMessage(QStringLiteral("The album was not created: \"") + fileNameOf(row.path) +
                    QStringLiteral("\" is missing, cannot be read or has changed since it was added to the "
                                   "list. Please remove it from the list or add it again."));
        return false;
    }
    return true;
}

void CCCreateAlbum::openSignIn() {
    if (wm)
        wm->openSignIn();
}

void CCCreateAlbum::createNewAlbum() {
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    LabelStatus->setText(QStringLiteral("Uploading '") + m_snapshot.albumName + QStringLiteral("' to Velbo"));
    LabelStatus->show();
    Form form;
    form.add(QStringLiteral("adminid"), m_snapshot.adminId);
    form.add(QStringLiteral("albumname"), m_snapshot.albumName);
    form.add(QStringLiteral("albumdescr"), m_snapshot.albumName);
    form.add(QStringLiteral("albumactive"), 1);
    form.add(QStringLiteral("clientemail"), m_snapshot.clientEmail);
    form.add(QStringLiteral("passcode"), m_snapshot.clientPassword);
    form.add(QStringLiteral("clientname"), m_snapshot.clientName);
    QPointer<CCCreateAlbum> self(this);
    const ScriptReply answer = postScript(SocketVelboCreateAlbum, form, insertAlbumPath,
                                          requestTimeout(insertAlbumTimeout), ReplyWaitMode::EventLoop);
    if (!self)
        return;
    const QString& reply = answer.text;
    // A page in place of the script's answer, an empty reply, a reply cut off or the bare prefix
    // mean no album was made; the box says what came, never the page as it came.
    if ((answer.kind == ScriptReply::Kind::ErrorPage && !startsWithIgnoreCase(reply, albumIdPrefix)) ||
        reply.size() == albumIdPrefixLength || reply.isEmpty()) {
        showMessage(failureWithReason(albumNotCreatedText, answer));
        return;
    }
    if (!startsWithIgnoreCase(reply, albumIdPrefix)) {
        showMessage(reply);
        return;
    }
    const qint64 id = leadingNumber(reply.mid(albumIdPrefixLength));
    if (id <= 0) {
        showMessage(albumNotCreatedText);
        return;
    }
    albumid = id;
    SocketVelboCreateAlbum.close();
}
