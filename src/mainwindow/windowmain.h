#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include "coopthread.h"
#include "deferreddeletion.h"
#include "formclient.h"
#include "records.h"
#include "signin.h"
#include "spreadpicturedownload.h"
#include "timer.h"
#include "windowmainbase.h"

class CCCreateAlbum;
class HTTPCoreSocket;
class ThreadDownloadUpdate;
class ImageBrowser;
class ProgressWheel;
class QAction;
class QCloseEvent;
class QLabel;
class QMenu;
class QPainter;
class QScrollBar;
class QTextBrowser;
class QWidget;
class QzButton;
class QzCyborgButton;
class QzProgressBar;
class QzRadioBox;
class QzRectangle;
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

    /// Runs once the window is on screen: centres it, places the pages, reads the stored sign-in
    /// and signs in silently, or asks for the sign-in.
    void Open();

    // Session and selection state: see WindowMainBase; touched only from the main thread and the
    // album-load thread.
    int DLprogress = 0;
    QList<double> curlTimes;   ///< not used
    QList<double> socketTimes; ///< not used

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
    FormClient SocketVelboGetSpreads; ///< reads an album that is not on show
    FormClient SocketVelboUserName;
    FormClient SocketVelboApproveAlbum;
    HTTPCoreSocket* SocketGetApproval = nullptr;

    // Controls, in creation order. Positions are in the content area (centralWidget()).
    QzRectangle* Rectangle5 = nullptr; ///< the comment field's frame
    QzTextField* TextFieldComment = nullptr;
    QWidget* Rectangle4 = nullptr;              ///< the dark top bar
    QzButton* QzButtonReplaceSpread3 = nullptr; ///< "View Online"
    QzCyborgButton* QzButtonAlbums1 = nullptr;
    QzCyborgButton* QzButtonNewAlbum1 = nullptr;
    QWidget* Rectangle1 = nullptr; ///< the brand strip
    QLabel* LabelUser = nullptr;
    QWidget* CanvasPreview = nullptr;
    ProgressWheel* ProgressWheel1 = nullptr;
    QzProgressBar* QzProgressBar1 = nullptr;
    QLabel* LabelProgress = nullptr;
    QWidget* CanvasTools = nullptr; ///< the album tool bar
    // CanvasStylePopup, the album selector: see WindowMainBase.
    QzButton* QzButtonEmailClient = nullptr;
    QzButton* QzButtonEditAlbum = nullptr;
    QzButton* QzButtonDeleteAlbum = nullptr;
    QzButton* QzButtonDeleteSpread = nullptr;
    QzButton* QzButtonAddSpread = nullptr;
    QzButton* QzButton2 = nullptr; ///< sends the typed comment
    QzRadioBox* QzRadioBox1 = nullptr;
    QLabel* Label2 = nullptr; ///< "Feedback"
    QTextBrowser* HTMLViewer1 = nullptr;
    QScrollBar* ScrollBar1 = nullptr;
    CCCreateAlbum* CCCreateAlbum1 = nullptr;
    // ImageBrowser1, the spread strip: see WindowMainBase.
    QzButton* QzButtonreplaceall = nullptr;
    QWidget* Canvas1 = nullptr; ///< the empty-account placard

    CoopThread ThreadLoadAlbum;
    Timer TimerLoadAlbum;
    Timer TimerDelaySoftwareUpdate;
    /// Downloads an update in the background; started by the update checks.
    ThreadDownloadUpdate* ThreadDownloadUpdate1 = nullptr;

    // Commands that open other windows, the pane's outcome, update checks (windowmain_commands.cpp).
    /// The album-creation pane's outcome: back to the album page; after a creation the new album,
    /// found by its id, is current and loads.
    void CCCreateAlbum1_cancelled();
    void CCCreateAlbum1_created();
    void CCCreateAlbum1_lockChanged(bool locked);
    /// Asks for spread files and hands them to the album-creation pane.
    void MenuActionImport();
    /// Open the album-details, add-spread and replace-spreads dialogs on the current album.
    void QzButtonEditAlbum_action();
    void QzButtonAddSpread_action();
    void QzButtonreplaceall_action();
    /// Opens a further "Email Client" window on the current album.
    void QzButtonEmailClient_action();
    /// The sign-in window, as the album-creation pane asks for it.
    void openSignIn() override;
    void TimerDelaySoftwareUpdate_Action();
    bool _HelpSoftwareUpdate_Action();
    /// True would keep the window open; the update module may first offer a ready update.
    bool Event_CancelClose(bool quitting);
    /// Ends every request and wait of the window's own handlers at once: each returns as after no
    /// reply, and the album-load thread stops. A close does this, so that it need not wait them out.
    void abandonRequests();
    Timer TimerCheckForComments;

    /// Shows a pop-up menu at a screen point and returns the chosen item, or null when it was
    /// dismissed. Tests replace it, since a real menu waits for the user.
    std::function<QAction*(QMenu& menu, const QPoint& at)> popUpMenu;

    // Start-up, pages and resizing (windowmain.cpp).
    /// Re-centres the album tool bar, the busy wheel and the album-creation pane's form and drop
    /// target for the current sizes.
    void resizeStuff();
    /// The window centred in the available area of the screen that holds most of it.
    void centreOnScreen();

    // Tabs, user label and placard (windowmain_pages.cpp).
    void QzButtonAlbums1_Action();
    void QzButtonNewAlbum1_Action();
    void Rectangle1_Open();
    void LabelUser_MouseEnter();
    void LabelUser_MouseExit();
    bool LabelUser_MouseDown();
    void LabelUser_MouseUp();
    void Canvas1_Paint(QPainter& g);

    // Album selector, preview, strip host and album commands (windowmain_albumpage.cpp).
    void CanvasStylePopup_Paint(QPainter& g);
    bool CanvasStylePopup_MouseDown();
    void CanvasPreview_Paint(QPainter& g);
    bool CanvasPreview_MouseDown();
    void CanvasPreview_MouseUp();
    /// True when no item was added (an album made with Dravko).
    bool CanvasPreview_ConstructContextualMenu(QMenu& base);
    bool CanvasPreview_ContextualMenuAction(QAction* chosen);
    void HTMLViewer1_Open();
    void ImageBrowser1_Open();
    void ImageBrowser1_ScrollMaxChange(int maximum);
    void ImageBrowser1_ChangeScroll(int value);
    void ScrollBar1_ValueChanged();
    /// Wheel steps: horizontal positive to the right, vertical positive downwards. True when the
    /// steps were used here.
    bool ImageBrowser1_MouseWheel(int x, int y, int deltaX, int deltaY);
    bool ScrollBar1_MouseWheel(int x, int y, int deltaX, int deltaY);
    void ImageBrowser1_debugging1(const QString& text);
    /// "View Online": the current album's web page in the browser.
    void QzButtonReplaceSpread3_action();
    void QzButtonDeleteAlbum_action();
    void QzButtonDeleteSpread_action();

    // Sign-in, albums, album load and approval (windowmain_session.cpp, windowmain_albums.cpp,
    // windowmain_albumload.cpp).
    bool LogIntoVelbo(bool showErrors) override;
    /// Signs in with userEmail and userPass, saying why it failed where asked: a refusal of the
    /// credentials, and a failure that says nothing about them (no reply, an error page).
    bool signIn(bool sayRefusal, bool sayFailure);
    /// Signs in with the address and password given, saying why it failed. Until the service takes
    /// them the window keeps the account, credentials and sign-in state it had, and a failure
    /// changes none of them; a sign-out or another sign-in while the answer is awaited stands.
    bool signInAs(const QString& email, const QString& password);
    void LoadUser();
    void LoadUserName() override;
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

    void loadAlbum() override;
    /// The spread's picture from the image host, the placeholder when it does not decode, or a
    /// null picture when no album is current.
    SpreadPicture loadSpreadPicture(double spreadId, qint64 expectedWidth, qint64 expectedHeight);
    void checkForAlbumApproval(const AlbumPtr& theAlbum);
    void ThreadLoadAlbum_Run();
    void TimerLoadAlbum_Action();
    void SocketGetApproval_Done(const QString& reply);
    /// True while the album-load thread runs or the progress bar or label is shown.
    bool Loading() const override;
    quint64 session() const override { return signInSession; }
    std::optional<QString> spreadListFailure() const override;
    bool spreadsChanging() const override;
    void ShowMainPageStuff(bool show);
    /// Asks for spread files: the chosen JPEG files' absolute paths in the dialog's order, empty
    /// when cancelled. A file that cannot be read is said and left out.
    QStringList ImportDialog() override;
    void hideProgress();

    // testTimeoutSeconds and requestTimeout: see WindowMainBase.
    /// Connect and stall limits of the spread-picture downloads.
    PictureDownloadLimits pictureDownloadLimits;
    /// The album whose approval SocketGetApproval was last asked for; its reply goes to it alone.
    std::weak_ptr<album> approvalAlbum;
    /// Counts album loads, so a load overtaken by a newer one while it waited gives up quietly.
    quint64 albumLoadGeneration = 0;
    /// Counts sign-ins and sign-outs, so a request of an earlier session does not undo them.
    quint64 signInSession = 0;
    /// The sign-in session in which firstname was read.
    quint64 firstnameSession = 0;
    /// The last album list failed: the account has albums the window could not list, so the
    /// empty-account placard would say something untrue.
    bool albumListFailed = false;
    /// The signed-in account changed and its album list has not been asked for: the album page
    /// asks for it when next shown (after a silent sign-in, which shows no album page itself).
    bool albumListPending = false;
    /// True while an album approval is being set; the box ignores ticks meanwhile.
    bool approvalSetUnderWay = false;
    /// Whether the current album's approval has been read or decided since its load started.
    bool approvalKnown() const;
    /// Sets the tick box from the current album's approval: unticked and disabled while unknown.
    void showApproval();

    // Comments and spreads (windowmain_comments.cpp, windowmain_spreads.cpp).
    /// The comments to store in s->comments: the held list while fresh, else fetched again.
    QList<CommentPtr> loadCommentsTake2(const SpreadPtr& s, bool force);
    /// Renders the current spread's comments into HTMLViewer1.
    void drawComments();
    QString convertIntToDayStr(int n) const;
    QString convertIntToMonthStr(int n) const;
    /// Posts TextFieldComment's text as the photographer's comment on the current spread.
    void addComment();

    /// Inserts newSpread at index, uploads it and renumbers the album; on false the album is as
    /// it was before, or being loaded again.
    bool addSpread(int index, const SpreadPtr& newSpread) override;
    bool addSpreadOnServer(const SpreadPtr& newSpread, bool skipRenumber);
    /// Uploads newSpread into target and, unless skipped, renumbers target in the order its
    /// spreads had when the upload was sent.
    bool addSpreadOnServer(const AlbumPtr& target, const SpreadPtr& newSpread, bool skipRenumber) override;
    bool replaceSpreadOnServer(const SpreadPtr& changedSpread) override;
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
    /// Asks, then deletes the strip's selected spread from the album, the strip and the service. The
    /// keep list is made from Velbo's list of the album, read just before: every other spread stays.
    void deleteSpread();
    /// Sends the delete request for keepList and renumbers the album. False, said once, when the
    /// delete or the renumbering failed: what the service holds is then unknown.
    bool deleteSpreadFromServer(const QString& keepList);
    /// How a deletion on the service ended; every failure has been said once.
    enum class SpreadDeletion {
        Done,          ///< deleted and renumbered
        Unknown,       ///< the delete got no recognised reply: the spread may be gone or not
        NotRenumbered, ///< deleted, but the renumbering was not confirmed
    };
    /// Deletes from target all but keepList, then renumbers target as kept, the spreads of keepList
    /// in their order.
    SpreadDeletion deleteSpreadFromServer(const AlbumPtr& target, const QString& keepList,
                                          const QList<SpreadPtr>& kept);
    /// After a delete of unknown outcome: reads target again, on the page when it is on show and
    /// quietly when another album is, and renumbers it as after any delete when the spread goneId
    /// is no longer there. Nothing once the session has changed.
    void readBackDeletion(const AlbumPtr& target, qint64 goneId, quint64 session);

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

protected:
    /// Puts off the window's deletion (it deletes itself on close) while a handler of its own waits.
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    /// Takes everything of the account signed in before off the window before the next one sends
    /// its first request: nothing of it may be shown to, or sent for, the next account. Every change
    /// of account comes through here.
    void forgetPreviousAccount();
    /// The album page, with the signed-in account's album list read first when it is still to come.
    void showAlbumPage();
    /// The request clients of the window's own handlers.
    QList<FormClient*> requestClients();
    /// Connects the album-side handlers of the window's controls and timers.
    void connectAlbumHandlers();
    /// Connects the comment- and spread-side handlers of the window's controls and timers.
    void connectSpreadHandlers();
    void connectCommandHandlers();
    /// Posts the credentials to the sign-in script and says why it failed where asked; the reply
    /// of a sign-in the service took, otherwise nothing.
    std::optional<SignInReply> askSignIn(const QString& email, const QString& password, bool sayRefusal,
                                         bool sayFailure);
    /// Makes the account of the reply the one signed in, with userEmail and userPass already its own.
    void takeSignIn(const SignInReply& reply);
    void buildLayout();
    void CreateControls(QWidget* content);
    /// Hands the canvases' paint, mouse and wheel events to their handlers.
    bool canvasEvent(QObject* watched, QEvent* event);

    // One spread deletion, spread change, comment post and comment poll at a time: each waits
    // with the event loop running, and a deletion and a change must not move cells under each other.
    bool m_spreadDeletionUnderWay = false;
    bool m_spreadChangeUnderWay = false; ///< an insert, replacement or move
    bool m_commentPostUnderWay = false;
    bool m_commentPollUnderWay = false;
    bool m_albumDeletionUnderWay = false;
    /// The album whose spread list did not come on its last load; its approval is not set.
    std::weak_ptr<album> m_unlistedAlbum;
    /// Why its list did not come, in words.
    QString m_unlistedReason;
    /// The album whose approval is known since its load started: read from the service or
    /// decided from its spreads. Until then the tick box shows nothing and sends nothing.
    std::weak_ptr<album> m_approvalKnown;
    /// A comment post answered by no recognised reply: the service may have stored it all the same.
    struct UnansweredComment {
        std::weak_ptr<spread> target;
        QString text;
        QList<qint64> idsBefore; ///< the thread's comment ids when it was posted
    };
    std::optional<UnansweredComment> m_unansweredComment;
    /// Whether the unanswered post of this text on target is in the thread; reads it from the
    /// service, and stores and shows what it read. Nothing when the thread could not be read.
    std::optional<bool> unansweredCommentArrived(const SpreadPtr& target, const QString& text);
    DeletionDeferral m_deletion{this};
    bool m_closePending = false;       ///< a close that came while a handler waited
    QObject* m_canvasEvents = nullptr; ///< hands the drawn controls' events to the handlers
    QSize m_lastSize;                  ///< the content's size when resizeStuff last ran, or when it was built
};
