#pragma once

#include <optional>

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "clientemailrequest.h"
#include "dialogrun.h"
#include "dropcanvas.h"
#include "emailtemplatehost.h"
#include "formclient.h"
#include "spreadlistbox.h"

class QLabel;
class QMimeData;
class QzButton;
class QzProgressBar;
class QzRadioBox;
class QzRectangle;
class QzTextArea;
class QzTextField;
class EmailTemplatePicker;
class UploadPictures;
class WindowMainBase;

/// The "New Album" page of the main window: album and client details, the list of spread files
/// with its drop area, the client e-mail section, and the Create command that signs in afresh,
/// creates the album, uploads every spread and tells the main window through `created`. Cancel
/// empties the page and raises `cancelled`.
///
/// While Create runs, the page is locked and the run works on a snapshot of the rows and texts
/// taken when it started, so nothing typed or dropped meanwhile can change what is sent.
class CCCreateAlbum : public QWidget, public EmailTemplateHost {
    Q_OBJECT
public:
    explicit CCCreateAlbum(QWidget* parent = nullptr);
    ~CCCreateAlbum() override;

    static constexpr int designWidth = 634;
    static constexpr int designHeight = 534;

    /// The service id of the album this page has just created; 0 for none.
    qint64 albumid = 0;
    /// The first (last) listed file is a single page, placed on a white double-width page.
    bool padFirstSpread = false;
    bool padLastSpread = false;
    /// The main window that hosts the page, set when the main window opens.
    QPointer<WindowMainBase> wm;

    FormClient SocketVelboUploadNewSpread;
    FormClient SocketVelboCreateAlbum;
    FormClient socketForEmail;

    QWidget* Canvas1 = nullptr;
    QzTextArea* TextAreaBody = nullptr;
    QzRectangle* QzRectangle4 = nullptr;
    QzRectangle* QzRectangle1 = nullptr;
    QzRectangle* QzRectangle2 = nullptr;
    QzRectangle* QzRectangle3 = nullptr;
    QzRectangle* Rectangle1 = nullptr;
    QzButton* QzButtonCancel = nullptr;
    SpreadListBox* Listbox1 = nullptr;
    QLabel* LabelDropHere = nullptr;
    DropCanvas* CanvasDrop = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QzRadioBox* QzRadioBox1 = nullptr;
    QzTextField* TextFieldalbumname = nullptr;
    QzTextField* TextFieldclientEmail = nullptr;
    QzTextField* TextFieldclientName = nullptr;
    QzTextField* TextFieldClientPW = nullptr;
    QzTextField* TextFieldSubject = nullptr;
    QzButton* QzButtonCreateAlbum = nullptr;
    EmailTemplatePicker* CanvasETs = nullptr;
    QLabel* LabelStatus = nullptr;
    QzProgressBar* ProgressBar1 = nullptr;

    // Frame (cccreatealbum.cpp).
    void QzButtonCancel_action();
    /// Empties the list and the four album and client fields and shows the drop hint.
    void clearAlbumFields();
    /// After a sign-out: empties the page as clearAlbumFields does and fills the e-mail section
    /// again from its template, so that nothing typed for the account before stays in it.
    void emptyForSignOut();
    void Event_Resized();
    void Event_Resizing() { Event_Resized(); }
    /// Keeps the drop hint centred on the list, as the main window does when it switches pages.
    void centreDropHint();
    /// True from the fresh sign-in of a Create to its end.
    bool isLocked() const { return m_runGuard.has_value(); }

    // Spread list (cccreatealbum_list.cpp).
    /// Appends a row for each readable JPEG in order; files that are not JPEGs are passed over,
    /// and one message lists those that could not be read or decoded.
    void addFilesToListBox(const QStringList& paths);
    void Listbox1_DropObject(const QMimeData* mime);
    void Listbox1_DoubleClick();
    /// Delete or Backspace removes the selected row; never consumes the key.
    bool Listbox1_KeyDown(int key);
    /// The listed rows: native path and upright size text ("4096x2048px").
    int rowCount() const;
    QString rowPath(int row) const;
    QString rowSizeText(int row) const;
    /// The role under which a row of Listbox1 keeps its file's native path.
    static constexpr int pathRole = Qt::UserRole;

    // E-mail section (cccreatealbum_email.cpp).
    /// Reloads the template names and makes the named (or, for "", the first saved) template current.
    void loadthestuff(const QString& name) override;
    void loadEmailTemplate() override;
    QWidget* templateHostWidget() override { return this; }
    void buildEmailBody();
    /// Sends the client e-mail through socketForEmail and shows how it went.
    ClientEmailResult emailClient(const QString& toEmail, const QString& subject, const QString& body,
                                  const QString& cc);
    void QzRadioBox1_valuedChanged();

    // Create (cccreatealbum_create.cpp).
    void QzButtonCreateAlbum_action();
    /// Posts the new album with the given texts; sets albumid, or leaves it 0 after a message.
    void createNewAlbum();
    /// Uploads the snapshot's rows to albumid in order; returns the failed spreads' descriptions.
    QStringList uploadNewSpreads();
    /// What is said when the incomplete album the photographer chose to delete could not be deleted
    /// for certain; refused when the service said that it kept the album.
    static QString incompleteAlbumLeftMessage(const QString& albumName, const QString& why, bool refused);

    /// What one Create works on, taken when it starts.
    struct Snapshot {
        struct Row {
            QString path;
            QString sizeText;
        };
        QList<Row> rows;
        QString albumName;
        QString clientName;
        QString clientEmail;
        QString clientPassword;
        QString subject;
        QString body;
        bool emailClient = false;
        /// The photographer the run signed in as: every request of the run names this account,
        /// whatever the main window's session does meanwhile.
        qint64 adminId = 0;
    };

signals:
    void cancelled();
    void created();
    /// Create has locked (true) or unlocked (false) the page; the host locks its page tabs with it.
    void lockChanged(bool locked);
    /// The drop area was pressed: the host shows its import dialog and hands the chosen files to
    /// addFilesToListBox.
    void CanvasDrop_MouseDown();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void layoutCanvas();
    void setLocked(bool locked);
    Snapshot takeSnapshot() const;
    void runCreate();
    bool checkSizes();
    bool recheckFiles();
    void openSignIn();
    /// How one row's upload went.
    struct SpreadOutcome {
        QString failure;      ///< the reason it failed, or "" once the service stored it
        bool stalled = false; ///< no reply came in time: the service is not to be asked again now
    };
    /// Uploads one row of the snapshot.
    SpreadOutcome uploadSpread(int index, const QString& folder, UploadPictures& pictures);
    void askAboutIncompleteAlbum(const QStringList& failures);
    void finishCreated(bool sendEmail);
    int requestTimeout(int seconds) const;

    /// Held exactly while the page is locked: the main window then answers a close, the sign-out, its tabs
    /// and its album selector with the beep, as during a dialog's run, so that nothing takes the
    /// run's account or the page from under it.
    std::optional<DialogRun::Scope> m_runGuard;
    bool m_running = false;
    bool m_createdAlbum = false; ///< the run ended with an album that the main window is to show
    Snapshot m_snapshot;
};
