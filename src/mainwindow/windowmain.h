#pragma once

#include <memory>

#include <QList>
#include <QString>
#include <QStringList>

#include "coopthread.h"
#include "formclient.h"
#include "records.h"
#include "spreadpicturedownload.h"
#include "timer.h"
#include "windowmainbase.h"

class HTTPCoreSocket;
class ImageBrowser;
class QLabel;
class QPushButton;
class QScrollBar;
class QProgressBar;
class QTextBrowser;
class QWidget;
class QzProgressBar;
class QzRadioBox;
class QzTextField;
class QzCell;

/// The main window: the signed-in photographer's session and selection, the album page, and the
/// operations on albums and spreads that the dialogs call.
class WindowMain final : public WindowMainBase {
    Q_OBJECT
public:
    explicit WindowMain(QWidget* parent = nullptr);
    ~WindowMain() override;

    /// The single main window, created and opened when none exists.
    static WindowMain* get();

    /// Runs once the window is on screen: reads the stored sign-in and signs in silently.
    void Open();

    // Session and selection state; touched only from the main thread and the album-load thread.
    QString userEmail;
    QString userPass;
    qint64 userId = 0;
    qint64 userAlbumCount = 0;
    bool isLoggedInUser = false;
    QList<AlbumPtr> userAlbums;
    AlbumPtr currentAlbum;
    SpreadPtr currentSpread;

    // Request clients, one per operation, kept for the window's life.
    FormClient SocketVelboAuth;
    FormClient SocketVelboGetAlbums;
    FormClient SocketVelboDeleteAlbum;
    FormClient SocketVelboApproveSpread;
    FormClient SocketVelboMakeAlbumAvailable;
    FormClient SocketVelboGetComments;
    FormClient SocketVelboAddComment;
    FormClient SocketVelboAddSpread;
    FormClient SocketVelboReplaceSpread;
    FormClient SocketVelboDeleteSpread;
    HTTPCoreSocket* SocketGetApproval = nullptr;

    // Controls.
    QWidget* Rectangle1 = nullptr;
    QLabel* LabelUser = nullptr;
    QWidget* Canvas1 = nullptr; ///< the empty-account placard
    QWidget* CanvasPreview = nullptr;
    QWidget* CanvasStylePopup = nullptr; ///< the album selector
    QProgressBar* ProgressWheel1 = nullptr;
    QLabel* LabelProgress = nullptr;
    QzProgressBar* QzProgressBar1 = nullptr;
    QzRadioBox* QzRadioBox1 = nullptr;
    ImageBrowser* ImageBrowser1 = nullptr;
    QScrollBar* ScrollBar1 = nullptr;
    QzTextField* TextFieldComment = nullptr;
    QTextBrowser* HTMLViewer1 = nullptr;

    CoopThread ThreadLoadAlbum;
    Timer TimerLoadAlbum;
    Timer TimerCheckForComments;

    // Sign-in, albums, album load and approval (windowmain_session.cpp, windowmain_albums.cpp,
    // windowmain_albumload.cpp).
    bool LogIntoVelbo(bool showErrors);
    void LoadUser();
    void LoadUserName();
    void Logoff();

    /// Reloads userAlbums and keeps currentAlbum in step; a reply that gave no list leaves both as
    /// they were. False when no list came, or the user signed out (or in again) while it was
    /// on its way; the caller then leaves the page alone.
    bool loadAlbums();
    void deleteAlbum();
    /// Sets the album's approval on the service; false when it was not stored.
    bool UpdateApprovalOnServerNew(qint64 albumid, bool approved);
    void makeAlbumAvailable();
    void UpdateApprovalOnServer(qint64 albumid, qint64 spreadnumber, bool approved);
    /// The album selector's pick: stops a load under way, then shows userAlbums[index].
    void selectAlbum(int index);
    void QzRadioBox1_valuedChanged();

    void loadAlbum();
    /// The spread's picture from the image host, the placeholder when it does not decode, or a
    /// null picture when no album is current.
    SpreadPicture loadSpreadPicture(double spreadId, qint64 expectedWidth, qint64 expectedHeight);
    void checkForAlbumApproval(const AlbumPtr& theAlbum);
    void ThreadLoadAlbum_Run();
    void TimerLoadAlbum_Action();
    void SocketGetApproval_Done(const QString& reply);
    /// True while the album-load thread runs or the progress bar or label is shown.
    bool Loading() const;
    void ShowMainPageStuff(bool show);
    /// Asks for spread files: the chosen JPEG files' absolute paths in the dialog's order, empty
    /// when cancelled. A file that cannot be read is said and left out.
    QStringList ImportDialog();
    void hideProgress();

    /// Tests shorten every request's timeout with this; 0 keeps each request's own.
    int testTimeoutSeconds = 0;
    /// The request's timeout: its own, or the test's when one is set.
    int requestTimeout(int seconds) const { return testTimeoutSeconds > 0 ? testTimeoutSeconds : seconds; }
    /// Connect and stall limits of the spread-picture downloads.
    PictureDownloadLimits pictureDownloadLimits;
    /// The album whose approval SocketGetApproval was last asked for; its reply goes to it alone.
    std::weak_ptr<album> approvalAlbum;
    /// Counts album loads, so a load overtaken by a newer one while it waited gives up quietly.
    quint64 albumLoadGeneration = 0;
    /// Counts sign-ins and sign-outs, so a request of an earlier session does not undo them.
    quint64 signInSession = 0;
    /// True while an album approval is being set; the box ignores ticks meanwhile.
    bool approvalSetUnderWay = false;

    // Comments and spreads (windowmain_comments.cpp, windowmain_spreads.cpp).
    QPushButton* QzButton2 = nullptr; ///< sends the typed comment
    QPushButton* QzButtonDeleteSpread = nullptr;

    /// The comments to store in s->comments: the held list while fresh, else fetched again.
    QList<CommentPtr> loadCommentsTake2(const SpreadPtr& s, bool force);
    /// The older loader of the current spread's comments; it fills the list in place.
    void loadComments();
    /// Renders the current spread's comments into HTMLViewer1.
    void drawComments();
    QString convertIntToDayStr(int n) const;
    QString convertIntToMonthStr(int n) const;
    /// Posts TextFieldComment's text as the photographer's comment on the current spread.
    void addComment();

    /// Inserts newSpread at index, uploads it and renumbers the album; on false the album is as
    /// it was before, or being loaded again.
    bool addSpread(int index, const SpreadPtr& newSpread);
    bool addSpreadOnServer(const SpreadPtr& newSpread, bool skipRenumber);
    /// Uploads newSpread into target and, unless skipped, renumbers target in the order its
    /// spreads had when the upload was sent.
    bool addSpreadOnServer(const AlbumPtr& target, const SpreadPtr& newSpread, bool skipRenumber);
    bool replaceSpreadOnServer(const SpreadPtr& changedSpread);
    /// Sets every spread's order to its position + 1.
    void reIndexCurrentAlbum();
    void reIndexAlbum(const AlbumPtr& target);
    /// Renumbers the current album on the service in one request; true when confirmed.
    bool reIndexAlbumOnServer2();
    /// Renumbers target on the service in the order of spreads; true when confirmed.
    bool reIndexAlbumOnServer2(const AlbumPtr& target, const QList<SpreadPtr>& spreads);
    bool reIndexAlbumOnServer();
    void reIndexAlbumOnServer1();
    /// Moves the spread at fromIndex to toIndex; on false the album is as it was before, or being
    /// loaded again.
    bool moveSpread(int fromIndex, int toIndex, const SpreadPtr& movedSpread);
    bool moveSpreadOnServer(int index);
    /// The current album's spread height: -1 when it breaks the size rule, 0 when there is nothing
    /// to judge against.
    int currentAlbumHeight() const;
    /// Judges a picture about to be inserted at, or replace the spread at, index; pads a single
    /// first or last page in place.
    bool testInsertedSpread(const SpreadPtr& newSpread, int index, bool replacing);
    /// Beeps and answers true when a strip change must wait: while the album loads or another
    /// spread change or deletion waits for the service.
    bool spreadChangeRefused();
    /// Reads target again when it is on show and a load of it started since generation: that load
    /// may have read the service before the change just made landed. True when one had started.
    bool reloadIfOvertaken(const AlbumPtr& target, quint64 generation);
    /// Asks, then deletes the strip's selected spread from the album, the strip and the service.
    void deleteSpread();
    /// Sends the delete request for keepList and renumbers the album; false when no reply came.
    bool deleteSpreadFromServer(const QString& keepList);
    /// Deletes from target all but keepList, then renumbers target as it holds its spreads now.
    bool deleteSpreadFromServer(const AlbumPtr& target, const QString& keepList);

    // Handlers of the comment field, the send button, the strip and the comment poll.
    void ImageBrowser1_CellSelected(const std::shared_ptr<QzCell>& cell);
    bool ImageBrowser1_spreadInserted(int index, const SpreadPtr& spread);
    bool ImageBrowser1_spreadReplaced(int index, const SpreadPtr& spread);
    bool ImageBrowser1_spreadReordered(int fromIndex, int toIndex);
    void ImageBrowser1_spreadDeleted(int index, const SpreadPtr& spread);
    void TimerCheckForComments_Action();
    /// Returns true when the key is consumed.
    bool TextFieldComment_KeyDown(int key);
    void QzButton2_action();
    /// Watches TextFieldComment for the Return key.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// Connects the album-side handlers of the window's controls and timers.
    void connectAlbumHandlers();
    /// Connects the comment- and spread-side handlers of the window's controls and timers.
    void connectSpreadHandlers();
    void buildLayout();
    void centreOnScreen();

    // One spread deletion, spread change, comment post and comment poll at a time: each waits
    // with the event loop running, and a deletion and a change must not move cells under each other.
    bool m_spreadDeletionUnderWay = false;
    bool m_spreadChangeUnderWay = false; ///< an insert, replacement or move
    bool m_commentPostUnderWay = false;
    bool m_commentPollUnderWay = false;
};
