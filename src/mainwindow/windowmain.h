#pragma once

#include <memory>

#include <QList>
#include <QString>

#include "coopthread.h"
#include "formclient.h"
#include "records.h"
#include "timer.h"
#include "windowmainbase.h"

class HTTPCoreSocket;
class ImageBrowser;
class QLabel;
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
    QzTextField* TextFieldComment = nullptr;
    QTextBrowser* HTMLViewer1 = nullptr;

    CoopThread ThreadLoadAlbum;
    Timer TimerLoadAlbum;
    Timer TimerCheckForComments;

    // Sign-in, albums, album load and approval (windowmain_session.cpp, windowmain_albums.cpp,
    // windowmain_albumload.cpp).
    bool LogIntoVelbo(bool showErrors);

    // Comments and spreads (windowmain_comments.cpp, windowmain_spreads.cpp).

private:
    /// Connects the album-side handlers of the window's controls and timers.
    void connectAlbumHandlers();
    /// Connects the comment- and spread-side handlers of the window's controls and timers.
    void connectSpreadHandlers();
    void buildLayout();
    void centreOnScreen();
};
