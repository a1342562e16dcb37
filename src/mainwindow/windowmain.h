#pragma once

#include <memory>

#include <QList>
#include <QString>

#include "formclient.h"
#include "records.h"
#include "windowmainbase.h"

class QLabel;
class QWidget;

/// The main window: the signed-in photographer's session, the album page and the operations on
/// albums and spreads that the dialogs call.
class WindowMain final : public WindowMainBase {
    Q_OBJECT
public:
    explicit WindowMain(QWidget* parent = nullptr);
    ~WindowMain() override;

    /// The single main window, created and opened when none exists.
    static WindowMain* get();

    // Session and selection state.
    QString userEmail;
    QString userPass;
    qint64 userId = 0;
    qint64 userAlbumCount = 0;
    bool isLoggedInUser = false;
    QList<AlbumPtr> userAlbums;
    AlbumPtr currentAlbum;
    SpreadPtr currentSpread;

    /// Signs in with userEmail and userPass; true when signed in.
    bool LogIntoVelbo(bool showErrors);

    // Controls.
    QWidget* Rectangle1 = nullptr;
    QLabel* LabelUser = nullptr;
    FormClient SocketVelboAuth;

    /// Runs once the window is on screen: reads the stored sign-in and signs in silently.
    void Open();

private:
    void centreOnScreen();
};
