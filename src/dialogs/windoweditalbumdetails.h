#pragma once

#include <QDialog>
#include <QPointer>

#include "formclient.h"
#include "records.h"

class QLabel;
class QzButton;
class QzRectangle;
class QzTextField;
class WindowMainBase;

/// The "Update Album Details" dialog: edits an album's name and its client's name, e-mail address
/// and viewing password on the service, then copies them into the main window's album list. It
/// works on the album that was current when it was made, for the account then signed in, whatever
/// album the main window shows later. The opener fills the four fields and shows it; it stays
/// window-modal to the main window.
class WindowEditAlbumDetails final : public QDialog {
    Q_OBJECT
public:
    /// A dialog over the main window, bound to its current album and sign-in; wm is set to it.
    explicit WindowEditAlbumDetails(WindowMainBase* mainWindow);

    /// The main window; it may be gone.
    QPointer<WindowMainBase> wm;

    QzRectangle* Rectangle2 = nullptr;
    QzRectangle* Rectangle3 = nullptr;
    QzRectangle* Rectangle4 = nullptr;
    QzRectangle* Rectangle1 = nullptr;
    QzTextField* TextFieldClientPW = nullptr;
    QzTextField* TextFieldclientEmail = nullptr;
    QzTextField* TextFieldalbumname = nullptr;
    QzButton* QzButtonEditAlbum = nullptr;
    QzButton* QzButtonCancel = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    FormClient SocketVelboEditAlbumDetails;
    QLabel* Label6 = nullptr;
    QzTextField* TextFieldclientName = nullptr;

    void QzButtonEditAlbum_action();
    void QzButtonCancel_action();

    /// Whether the update request is out; the buttons and closing wait for it.
    bool requestUnderWay() const { return m_requestUnderWay; }

    static inline const QString updatedMessage = QStringLiteral("Album updated!");
    static inline const QString failedMessage =
        QStringLiteral("We were unable to update the album.  Please try again later");
    /// What Update says, and sends nothing, when the album has left the list or the sign-in changed.
    static QString noLongerShownMessage(const QString& albumName);

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateControls();
    void setRequestUnderWay(bool underWay);
    /// Whether the album is still listed in the main window for the sign-in it was opened in.
    bool albumStillListed() const;

    AlbumPtr m_album;
    quint64 m_session = 0;
    bool m_requestUnderWay = false;
};
