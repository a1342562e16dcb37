#pragma once

#include <optional>

#include <QList>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include "dialogrun.h"
#include "records.h"

class ImageBrowser;
class QWidget;

/// What the application core and the windows over the main window (the e-mail window, the
/// album-creation pane, the spread and album dialogs, the updater) read of the main window and call
/// on it. The window itself stands above all of them and overrides the operations; on this class
/// alone they do nothing, which is what a window with nobody signed in would do.
class WindowMainBase : public QMainWindow {
    Q_OBJECT
public:
    using QMainWindow::QMainWindow;

    /// The photographer's first name, once the service has told it.
    QString firstname;

    // Session and selection state; touched only from the main thread and the album-load thread.
    QString userEmail;
    QString userPass;
    qint64 userId = 0;
    qint64 userAlbumCount = 0;
    bool isLoggedInUser = false;
    QList<AlbumPtr> userAlbums;
    AlbumPtr currentAlbum;
    SpreadPtr currentSpread;

    /// The spread strip and the album selector, once the window has built them.
    ImageBrowser* ImageBrowser1 = nullptr;
    QWidget* CanvasStylePopup = nullptr;

    /// Tests shorten every request's timeout with this; 0 keeps each request's own.
    int testTimeoutSeconds = 0;
    /// The request's timeout: its own, or the test's when one is set.
    int requestTimeout(int seconds) const { return testTimeoutSeconds > 0 ? testTimeoutSeconds : seconds; }

    /// Signs in with userEmail and userPass; true when the service took them.
    virtual bool LogIntoVelbo(bool showErrors);
    /// Shows currentAlbum again from the service.
    virtual void loadAlbum() {}
    /// True while an album is coming in.
    virtual bool Loading() const { return false; }
    /// Counts sign-ins and sign-outs: a window that keeps it from when it opened tells by it that
    /// the account it works for is no longer the one signed in.
    virtual quint64 session() const { return 0; }
    /// Why the current album's spread list failed on its last load; nothing when it came, or is
    /// still coming. An album in that state has spreads on the service that the window does not hold.
    virtual std::optional<QString> spreadListFailure() const { return std::nullopt; }
    /// True while a change of the album's spreads waits for the service: an insert, a replacement,
    /// a move or a deletion made on the main window, or a dialog's run. Another change started
    /// meanwhile would act on a spread list that is about to change.
    virtual bool spreadsChanging() const { return DialogRun::busy(); }
    /// Asks for spread files: the chosen JPEG files' absolute paths, empty when cancelled.
    virtual QStringList ImportDialog() { return {}; }
    /// Inserts the spread into currentAlbum at index, on the service and in the strip.
    virtual bool addSpread(int index, const SpreadPtr& newSpread);
    /// Uploads newSpread into target and, unless skipped, renumbers target.
    virtual bool addSpreadOnServer(const AlbumPtr& target, const SpreadPtr& newSpread, bool skipRenumber);
    /// Sends the spread's new picture in place of its old one.
    virtual bool replaceSpreadOnServer(const SpreadPtr& changedSpread);
    /// Opens the sign-in window over the main window.
    virtual void openSignIn() {}
    /// Reads the signed-in account's first name into firstname, which signs the client e-mails.
    virtual void LoadUserName() {}
    /// The user closed the window while its handlers waited, and their requests were abandoned:
    /// what those handlers would say about the missing replies is not said.
    bool closingDown = false;
};
