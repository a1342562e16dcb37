/*
 * Builds the main window: a content area made at a fixed design size, with every control placed in
 * design coordinates and pinned to chosen edges so that later resizes keep its distances. One
 * filter object sends the paint, mouse, wheel and resize events of the drawn controls to
 * canvasEvent, which calls the window's handlers. get() makes the single window lazily: it centres
 * it, shows it, and calls Open on the next pass of the event loop. Open either signs in silently
 * with the stored credentials or asks for a sign-in. A change of content size runs resizeStuff,
 * which re-centres what edge locking cannot keep centred.
 */
#include "windowmain.h"

#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>
#include <QWheelEvent>

#include "app.h"
#include "bundlepictures.h"
#include "cccreatealbum.h"
#include "controlmaker.h"
#include "displayscale.h"
#include "globals.h"
#include "httpcoresocket.h"
#include "imagebrowser.h"
#include "lockededges.h"
#include "mainmenubar.h"
#include "moduleimage.h"
#include "preferences.h"
#include "progresswheel.h"
#include "qzbutton.h"
#include "qzcyborgbutton.h"
#include "qzprogressbar.h"
#include "qzradiobox.h"
#include "qzrectangle.h"
#include "qztextfield.h"
#include "threaddownloadupdate.h"
#include "windowsettings.h"

namespace {
// Goes null by itself once the window is deleted (it deletes itself on close), so the next get()
// builds a new window.
QPointer<WindowMain> s_window;

/// Hands the events of the window's drawn controls to the window's handlers.
class CanvasEvents final : public QObject {
public:
    using Handler = std::function<bool(QObject*, QEvent*)>;
    CanvasEvents(QObject* parent, Handler handler) : QObject(parent), m_handler(std::move(handler)) {}
    // Whatever the handler returns is the filter's answer: true stops the event before it reaches
    // the watched control.
    bool eventFilter(QObject* watched, QEvent* event) override { return m_handler(watched, event); }

private:
    Handler m_handler;
};

// The design size: every QRect given to place in CreateControls is in these content coordinates.
constexpr QSize contentSize(1038, 634);
// The window's own limits add the menu bar's height to these, so they bind the content area alone.
constexpr QSize minimumContentSize(800, 550);
constexpr QSize maximumContentSize(32000, 32000);

const QColor windowBackground(0xEA, 0xEA, 0xEA);
const QColor topBarColour(0x33, 0x33, 0x33);
const QColor darkText(0x33, 0x33, 0x33);
const QColor commentFieldFill(0xF2, 0xF2, 0xF2);
const QColor sendBackground(0xBA, 0xBA, 0xBA);
const QColor tabDown(0xFF, 0xCC, 0x00);
const QColor tabHover(0x22, 0x22, 0x22);
const QColor tabUp(0x33, 0x33, 0x33);

// Edge sets handed to lockEdges, naming the sides of the content area a control keeps its distance
// to.
constexpr Edges leftTop = Edge::Left | Edge::Top;
constexpr Edges topRight = Edge::Top | Edge::Right;
constexpr Edges leftTopRight = Edge::Left | Edge::Top | Edge::Right;
constexpr Edges rightBottom = Edge::Right | Edge::Bottom;
constexpr Edges leftBottom = Edge::Left | Edge::Bottom;
constexpr Edges leftRightBottom = Edge::Left | Edge::Right | Edge::Bottom;
constexpr Edges topRightBottom = Edge::Top | Edge::Right | Edge::Bottom;
constexpr Edges allEdges = Edge::Left | Edge::Top | Edge::Right | Edge::Bottom;

// Whether place leaves a control visible; Shown::No controls start hidden and are shown by later
// handlers.
enum class Shown { Yes, No };

/// A plain filled rectangle without a border.
void fill(QWidget* widget, const QColor& colour) {
    // Without auto-fill the palette's Window colour is never painted, and the widget would show
    // its parent through it.
    widget->setAutoFillBackground(true);
    ControlMaker::setColour(widget, QPalette::Window, colour);
}

/// The left-top corner of a widget in the content area's coordinates.
QPoint inContent(const QWidget* widget, const QWidget* content) {
    // Gives (0, 0) for the content area itself, so controls made directly on it keep their
    // rectangles unchanged.
    return widget->mapTo(content, QPoint(0, 0));
}

void setUpTab(QzCyborgButton* tab, const char* down, const char* upAndHover, const char* state) {
    tab->picDown = loadBundlePicture(QLatin1String(down));
    tab->picHover = loadBundlePicture(QLatin1String(upAndHover));
    // Up and hover share one picture; only the colours tell those two states apart.
    tab->picUp = tab->picHover;
    tab->colorDown = tabDown;
    tab->colorHover = tabHover;
    tab->colorUp = tabUp;
    tab->state = QLatin1String(state);
}
} // namespace

WindowMain::WindowMain(QWidget* parent) : WindowMainBase(parent) {
    setObjectName(QStringLiteral("WindowMain"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The default runs a real menu modally at the point and returns the chosen action, or null
    // when dismissed.
    popUpMenu = [](QMenu& menu, const QPoint& at) { return menu.exec(at); };
    SocketGetApproval = new HTTPCoreSocket(this);
    ThreadLoadAlbum.setPriority(7);
    TimerLoadAlbum.setPeriod(700);
    TimerDelaySoftwareUpdate.setPeriod(2000);
    ThreadDownloadUpdate1 = new ThreadDownloadUpdate(this);
    TimerCheckForComments.setPeriod(120000);
    // Once a close has abandoned the requests, no client waits again until the close is called
    // off: the handlers that return from those requests may try others on their way out.
    for (FormClient* client : requestClients())
        client->setAbandonHook([this] { return closingDown; });
    // The controls must exist before the connect calls below, which attach handlers to them.
    buildLayout();
    connectAlbumHandlers();
    connectSpreadHandlers();
    connectCommandHandlers();
    connect(MainMenuBar::instance()->item(QStringLiteral("FileLogout")), &QAction::triggered, this,
            &WindowMain::Logoff);
    // The delayed update check fires once, two seconds after the window is built.
    TimerDelaySoftwareUpdate.setMode(Timer::Mode::Single);
    // Registered at once; the destructor clears this only while it still points at this window.
    App::get().wm = this;
}

WindowMain::~WindowMain() {
    // The controls are destroyed after this body and still send events; the handlers must not
    // see them on a window that is half gone.
    delete m_canvasEvents;
    // The application object may already be gone when the window is destroyed during shutdown.
    if (App::exists() && App::get().wm == this)
        App::get().wm = nullptr;
}

WindowMain* WindowMain::get() {
    // Only the first call, or a call after the window was closed and deleted, makes a window.
    if (!s_window) {
        s_window = new WindowMain;
        // Placed before it shows, so that it does not jump; the open event centres it as well.
        s_window->centreOnScreen();
        s_window->show();
        // Deferred until the event loop runs, so that Open works on a window already on screen.
        // The check covers a window closed before the call comes; the context object also drops
        // the call when the window is destroyed.
        QTimer::singleShot(0, s_window, [] {
            if (s_window)
                s_window->Open();
        });
    }
    return s_window;
}

void WindowMain::buildLayout() {
    setMenuBar(MainMenuBar::instance());
    setWindowTitle(QStringLiteral("Velbo"));
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("Content"));
    fill(content, windowBackground);
    content->setMinimumSize(minimumContentSize);
    content->setMaximumSize(maximumContentSize);
    // Sized before the controls are made, so that their locked distances count from the design size.
    content->resize(contentSize);
    setCentralWidget(content);
    // Added so that the content area gets exactly the design size. With a 22-pixel bar the window
    // starts at 1038x656, with a minimum of 800x572.
    const int bar = menuBar()->sizeHint().height();
    setMinimumSize(minimumContentSize + QSize(0, bar));
    setMaximumSize(maximumContentSize + QSize(0, bar));
    resize(contentSize + QSize(0, bar));
    // Matches the design size, so the first resize event at that size does not run resizeStuff.
    m_lastSize = contentSize;
    CreateControls(content);
}

void WindowMain::CreateControls(QWidget* content) {
    // Kept in m_canvasEvents so that the destructor can delete it before the controls, ending the
    // event routing first.
    auto* canvasEvents = m_canvasEvents = new CanvasEvents(
        this, [this](QObject* watched, QEvent* event) { return canvasEvent(watched, event); });
    // Watched before any control is locked to it: the filter installed first runs last, so the
    // re-centring sees the controls already moved by their locked edges.
    content->installEventFilter(canvasEvents);
    // Places are given in content coordinates; a control inside another gets its parent's.
    const auto place = [content](QWidget* control, const char* name, const QRect& where, Edges edges,
                                 Shown shown) {
        control->setObjectName(QLatin1String(name));
        // Turns content coordinates into the parent's. LabelUser at (7, 61) inside Rectangle1,
        // which sits at (0, 60), ends up at (7, 1).
        control->setGeometry(where.translated(-inContent(control->parentWidget(), content)));
        // Locked after the geometry is set, so the locked distances are those of the placed
        // position.
        lockEdges(control, edges);
        if (shown == Shown::No)
            control->hide();
    };

    // The frame starts hidden, so the comment field inside it stays out of sight even though it is
    // placed as shown.
    Rectangle5 = ControlMaker::box(content, "Rectangle5", commentFieldFill);
    place(Rectangle5, "Rectangle5", QRect(792, 448, 130, 33), rightBottom, Shown::No);

    TextFieldComment = ControlMaker::field(Rectangle5, "TextFieldComment", QStringLiteral("Add Comment"),
                                           darkText, commentFieldFill);
    place(TextFieldComment, "TextFieldComment", QRect(794, 458, 128, 23), rightBottom, Shown::Yes);

    Rectangle4 = new QWidget(content);
    place(Rectangle4, "Rectangle4", QRect(0, 0, 1038, 60), leftTopRight, Shown::Yes);
    fill(Rectangle4, topBarColour);

    QzButtonReplaceSpread3 = ControlMaker::pictureButton(Rectangle4, "QzButtonReplaceSpread3",
                                                         QStringLiteral("velbologo"), topBarColour);
    QzButtonReplaceSpread3->setToolTip(QStringLiteral("View Online"));
    place(QzButtonReplaceSpread3, "QzButtonReplaceSpread3", QRect(833, 15, 185, 30), topRight, Shown::Yes);

    QzButtonAlbums1 = new QzCyborgButton(Rectangle4);
    setUpTab(QzButtonAlbums1, "navdarkalbums", "navalbums", "down");
    place(QzButtonAlbums1, "QzButtonAlbums1", QRect(0, 0, 66, 60), leftTop, Shown::Yes);

    QzButtonNewAlbum1 = new QzCyborgButton(Rectangle4);
    setUpTab(QzButtonNewAlbum1, "navdarknewalbum", "navnewalbum", "up");
    place(QzButtonNewAlbum1, "QzButtonNewAlbum1", QRect(66, 0, 84, 60), leftTop, Shown::Yes);

    Rectangle1 = new QWidget(content);
    place(Rectangle1, "Rectangle1", QRect(0, 60, 1038, 21), leftTopRight, Shown::Yes);
    fill(Rectangle1, QColor(0xFF, 0xCC, 0x00));
    // Called after the strip has its colour and geometry.
    Rectangle1_Open();

    LabelUser = ControlMaker::label(Rectangle1, "LabelUser", QStringLiteral("Not Logged In"),
                                    ControlMaker::smallText, darkText, false);
    place(LabelUser, "LabelUser", QRect(7, 61, 362, 20), leftTop, Shown::Yes);

    // Watched for enter, leave, press and release, which canvasEvent passes to the LabelUser
    // handlers.
    LabelUser->installEventFilter(canvasEvents);

    CanvasPreview = new QWidget(content);
    place(CanvasPreview, "CanvasPreview", QRect(0, 127, 792, 336), allEdges, Shown::No);
    CanvasPreview->setFocusPolicy(Qt::NoFocus);
    CanvasPreview->installEventFilter(canvasEvents);

    // A child of the preview, so it shows only while the preview does. Its turning repaints the
    // preview, its parent.
    ProgressWheel1 = new ProgressWheel(CanvasPreview);
    // (380, 223) in content coordinates becomes (380, 96) inside the preview, which sits at (0,
    // 127).
    place(ProgressWheel1, "ProgressWheel1", QRect(380, 223, 32, 32), leftTop, Shown::No);

    QzProgressBar1 = new QzProgressBar(content);
    place(QzProgressBar1, "QzProgressBar1", QRect(59, 473, 709, 8), leftRightBottom, Shown::No);
    QzProgressBar1->Maximum = 100;
    QzProgressBar1->min = 0;
    QzProgressBar1->BGColorForStupidWindoze = windowBackground;
    QzProgressBar1->overRideBackgroundColor = false;
    QzProgressBar1->setValue(0);

    LabelProgress = ControlMaker::label(content, "LabelProgress", QStringLiteral("Album"),
                                        ControlMaker::smallText, Qt::black, false);
    place(LabelProgress, "LabelProgress", QRect(59, 449, 733, 20), leftRightBottom, Shown::No);

    CanvasTools = new QWidget(content);
    // Starts at x 129, but resizeStuff later centres it across the preview's width.
    place(CanvasTools, "CanvasTools", QRect(129, 81, 592, 47), leftTop, Shown::No);

    CanvasStylePopup = new QWidget(CanvasTools);
    // Inside CanvasTools at (129, 81), so the selector sits at (131, 11) in the tool bar's
    // coordinates.
    place(CanvasStylePopup, "CanvasStylePopup", QRect(260, 92, 230, 26), leftTopRight, Shown::Yes);
    CanvasStylePopup->setToolTip(QStringLiteral("Select Album..."));
    CanvasStylePopup->installEventFilter(canvasEvents);

    QzButtonEmailClient =
        ControlMaker::pictureButton(CanvasTools, "QzButtonEmailClient", QStringLiteral("albumnavemail"),
                                    windowBackground, QStringLiteral("albumnavemail"));
    QzButtonEmailClient->setToolTip(QStringLiteral("Email your client with album details"));
    // Also a child of CanvasTools: (534, 95) becomes (405, 14) in the tool bar.
    place(QzButtonEmailClient, "QzButtonEmailClient", QRect(534, 95, 24, 21), topRight, Shown::Yes);

    QzButtonEditAlbum =
        ControlMaker::pictureButton(CanvasTools, "QzButtonEditAlbum", QStringLiteral("albumnavedit"),
                                    windowBackground, QStringLiteral("albumnavedit"));
    QzButtonEditAlbum->setToolTip(QStringLiteral("Edit album details"));
    place(QzButtonEditAlbum, "QzButtonEditAlbum", QRect(502, 95, 24, 21), topRight, Shown::Yes);

    QzButtonDeleteAlbum = ControlMaker::pictureButton(CanvasTools, "QzButtonDeleteAlbum",
                                                      QStringLiteral("albumnavdelete"), windowBackground);
    QzButtonDeleteAlbum->setToolTip(QStringLiteral("Delete current album"));
    place(QzButtonDeleteAlbum, "QzButtonDeleteAlbum", QRect(566, 95, 24, 21), topRight, Shown::Yes);

    // The two spread buttons' art is named the other way round.
    QzButtonDeleteSpread = ControlMaker::pictureButton(content, "QzButtonDeleteSpread",
                                                       QStringLiteral("spreadnavadd"), windowBackground);
    QzButtonDeleteSpread->setToolTip(QStringLiteral("Delete current spread from album"));
    place(QzButtonDeleteSpread, "QzButtonDeleteSpread", QRect(14, 554, 12, 12), leftBottom, Shown::Yes);

    QzButtonAddSpread = ControlMaker::pictureButton(content, "QzButtonAddSpread",
                                                    QStringLiteral("spreadnavdelete"), windowBackground);
    QzButtonAddSpread->setToolTip(QStringLiteral("Add spread to album"));
    place(QzButtonAddSpread, "QzButtonAddSpread", QRect(14, 527, 12, 12), leftBottom, Shown::Yes);

    QzButton2 = ControlMaker::pictureButton(content, "QzButton2", QStringLiteral("greysend"), sendBackground);
    QzButton2->setToolTip(QStringLiteral("Send a comment to your client"));
    place(QzButton2, "QzButton2", QRect(934, 448, 88, 33), rightBottom, Shown::No);

    QzRadioBox1 = new QzRadioBox(content);
    place(QzRadioBox1, "QzRadioBox1", QRect(917, 96, 105, 20), topRight, Shown::No);
    QzRadioBox1->setCaption(QStringLiteral("Approve Album"));
    QzRadioBox1->setState(false);
    QzRadioBox1->setBgcolor(windowBackground);
    QzRadioBox1->setTextColor(QColor(0x99, 0x99, 0x99));
    QzRadioBox1->setToolTip(QStringLiteral("Approve current album"));

    Label2 = ControlMaker::label(content, "Label2", QStringLiteral("Feedback"), ControlMaker::headingText,
                                 darkText, true);
    place(Label2, "Label2", QRect(792, 95, 122, 20), topRight, Shown::No);

    HTMLViewer1 = new QTextBrowser(content);
    place(HTMLViewer1, "HTMLViewer1", QRect(792, 120, 230, 313), topRightBottom, Shown::No);
    HTMLViewer1->setContextMenuPolicy(Qt::NoContextMenu);
    HTMLViewer1_Open();

    ScrollBar1 = new QScrollBar(Qt::Horizontal, content);
    place(ScrollBar1, "ScrollBar1", QRect(39, 619, 983, 15), leftRightBottom, Shown::Yes);
    ScrollBar1->setRange(0, 100);
    ScrollBar1->setValue(0);
    ScrollBar1->setSingleStep(1);
    ScrollBar1->setPageStep(20);
    ScrollBar1->setTracking(true);
    ScrollBar1->setFocusPolicy(Qt::StrongFocus);
    // Only its wheel events are taken, so canvasEvent can scroll through ScrollBar1_MouseWheel.
    ScrollBar1->installEventFilter(canvasEvents);

    CCCreateAlbum1 = new CCCreateAlbum(content);
    // Placed off the left edge and hidden; Open gives it its real place under the brand strip.
    place(CCCreateAlbum1, "CCCreateAlbum1", QRect(-224, 72, 100, 571), allEdges, Shown::No);
    CCCreateAlbum1->albumid = 0;
    CCCreateAlbum1->padFirstSpread = false;
    CCCreateAlbum1->padLastSpread = false;
    CCCreateAlbum1->setAutoFillBackground(false);

    ImageBrowser1 = new ImageBrowser(content);
    place(ImageBrowser1, "ImageBrowser1", QRect(39, 493, 983, 125), leftRightBottom, Shown::No);
    ImageBrowser1->bgColor = QColor(0x80, 0x80, 0x80);
    ImageBrowser1->selectionColor = QColor(0x0F, 0x76, 0x8B);
    ImageBrowser1->cellWidth = 80;
    ImageBrowser1->lastSelectedIndex = -1;
    ImageBrowser1->setFocusPolicy(Qt::StrongFocus);
    ImageBrowser1_Open();

    QzButtonreplaceall = ControlMaker::pictureButton(content, "QzButtonreplaceall",
                                                     QStringLiteral("spreadnavreplaceall"), windowBackground);
    QzButtonreplaceall->setToolTip(QStringLiteral("Replace all spreads in current album"));
    place(QzButtonreplaceall, "QzButtonreplaceall", QRect(14, 499, 12, 12), leftBottom, Shown::Yes);

    Canvas1 = new QWidget(content);
    // Off screen like the pane; Open moves it over the same area.
    place(Canvas1, "Canvas1", QRect(-112, 211, 100, 100), allEdges, Shown::No);
    // Qt does not clear the background before painting, so Canvas1_Paint must cover the whole
    // placard itself.
    Canvas1->setAttribute(Qt::WA_OpaquePaintEvent);
    Canvas1->setFocusPolicy(Qt::StrongFocus);
    Canvas1->installEventFilter(canvasEvents);

    connect(QzButtonReplaceSpread3, &QzButton::action, this, &WindowMain::QzButtonReplaceSpread3_action);
    connect(QzButtonAlbums1, &QzCyborgButton::Action, this, &WindowMain::QzButtonAlbums1_Action);
    connect(QzButtonNewAlbum1, &QzCyborgButton::Action, this, &WindowMain::QzButtonNewAlbum1_Action);
    connect(QzButtonDeleteAlbum, &QzButton::action, this, &WindowMain::QzButtonDeleteAlbum_action);
    connect(ScrollBar1, &QScrollBar::valueChanged, this, &WindowMain::ScrollBar1_ValueChanged);
    connect(ImageBrowser1, &ImageBrowser::ScrollMaxChange, this, &WindowMain::ImageBrowser1_ScrollMaxChange);
    connect(ImageBrowser1, &ImageBrowser::ChangeScroll, this, &WindowMain::ImageBrowser1_ChangeScroll);
    connect(ImageBrowser1, &ImageBrowser::debugging1, this, &WindowMain::ImageBrowser1_debugging1);
    // A callback rather than a signal: its result tells the browser whether the wheel steps were
    // used.
    ImageBrowser1->MouseWheel = [this](int x, int y, int deltaX, int deltaY) {
        return ImageBrowser1_MouseWheel(x, y, deltaX, deltaY);
    };
}

void WindowMain::centreOnScreen() {
    const qint64 index = Globals::ScreenIndex(this);
    const QList<QScreen*> screens = QGuiApplication::screens();
    // No screen holds any of the window: the main screen is the one to centre on.
    QScreen* screen =
        index >= 0 && index < screens.size() ? screens[index] : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // Each half is truncated toward zero before the origin is added.
    const int left = area.left() + int((area.width() - width()) / 2.0);
    const int top = area.top() + int((area.height() - height()) / 2.0);
    move(left, top);
}

void WindowMain::Open() {
    centreOnScreen();
    // The picture module learns this window's display scale before any picture is loaded for it.
    ModuleImage::setRetina(displayScale(this));
    App::get().wm = this;
    CCCreateAlbum1->wm = this;

    // The album-creation pane and the placard fill everything under the brand strip.
    QWidget* content = centralWidget();
    const int below = Rectangle1->y() + Rectangle1->height();
    // With the strip at y 60 and 21 high, below is 81. At the design size both the pane and the
    // placard get (0, 81, 1038, 553).
    CCCreateAlbum1->setGeometry(0, below, content->width(), content->height() - below);
    Canvas1->setGeometry(0, below, content->width(), content->height() - below);

    userEmail = App::get().prefs->getValue(QStringLiteral("email"));
    // The stored password is decrypted here; the encrypted form stays in the preferences.
    userPass = Globals::PWencryption(App::get().prefs->getValue(QStringLiteral("password")),
                                     QStringLiteral("decrypt"));
    // A refused password shows as the sign-in window opening; a failure that says nothing about the
    // credentials is said, or the photographer would think the stored password wrong.
    if (!userEmail.isEmpty() && !userPass.isEmpty() && signIn(false, true)) {
        LoadUser();
        return;
    }
    // Reached with missing credentials or a failed sign-in: the page is made ready, then the
    // sign-in window is opened.
    ShowMainPageStuff(true);
    // The sign-in window does not block: the open event ends here, and the window signs in later.
    WindowSettings::open(this, userEmail);
}

void WindowMain::resizeStuff() {
    // Integer halves truncate toward zero, as the layout's arithmetic does.
    CanvasTools->move((CanvasPreview->width() - CanvasTools->width()) / 2, CanvasTools->y());

    QWidget* form = CCCreateAlbum1->Canvas1;
    // Only the form's x changes; its vertical place stays as the pane laid it out.
    form->move((CCCreateAlbum1->width() - form->width()) / 2, form->y());

    // The pane's drop target and its label, in the pane's coordinates.
    const auto paneTop = [this](const QWidget* widget) { return inContent(widget, CCCreateAlbum1).y(); };
    QWidget* list = CCCreateAlbum1->Listbox1;
    QWidget* drop = CCCreateAlbum1->CanvasDrop;
    // Example: a list 400 high at pane y 50 and a drop target 100 high give (400 - 100) / 2 + 50 -
    // 4 = 196 in pane coordinates.
    const int dropTop = (list->height() - drop->height()) / 2 + paneTop(list) - 4;
    // The parent's offset in the pane is subtracted, because move takes the parent's coordinates.
    drop->move(drop->x(), dropTop - paneTop(drop->parentWidget()));
    QWidget* dropLabel = CCCreateAlbum1->LabelDropHere;
    // The label's top lands 4 pixels under the drop target's bottom, converted the same way.
    dropLabel->move(dropLabel->x(), dropTop + drop->height() + 4 - paneTop(dropLabel->parentWidget()));

    // The wheel sits inside the preview; its place is worked out in content coordinates.
    QWidget* content = centralWidget();
    const QPoint preview = inContent(CanvasPreview, content);
    // At the design size the preview is at (0, 127) and 792x336, so a 32-wide wheel gets left 380
    // + 0 = 380.
    const int wheelLeft = (CanvasPreview->width() - ProgressWheel1->width()) / 2 + preview.x();
    // 336 / 2 + 127 - 65 = 230 in content coordinates; removing the parent's offset (0, 127) puts
    // the wheel at (380, 103) in the preview.
    const int wheelTop = CanvasPreview->height() / 2 + preview.y() - 65;
    ProgressWheel1->move(QPoint(wheelLeft, wheelTop) - inContent(ProgressWheel1->parentWidget(), content));
}

bool WindowMain::canvasEvent(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // The content area is watched only for resizes, and those are passed on (false), so the widget
    // still handles them.
    if (watched == centralWidget() && type == QEvent::Resize) {
        // Only a change of size re-centres: showing the window at the size it was built with is
        // none, but a size given before it first showed is.
        const QSize now = static_cast<QResizeEvent*>(event)->size();
        // A resize that keeps the size, such as the first show at the design size, changes
        // nothing.
        if (now != m_lastSize) {
            m_lastSize = now;
            resizeStuff();
        }
        return false;
    }
    const auto leftButton = [event] { return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton; };
    // The painter is made on the canvas inside its own paint event, and true stops the widget's
    // own paintEvent from drawing over it.
    const auto paint = [&](QWidget* canvas, void (WindowMain::*handler)(QPainter&)) {
        QPainter g(canvas);
        (this->*handler)(g);
        return true;
    };
    if (watched == CanvasPreview) {
        if (type == QEvent::Paint)
            return paint(CanvasPreview, &WindowMain::CanvasPreview_Paint);
        // The handler's result decides whether the press is eaten; other buttons go to the widget.
        if (type == QEvent::MouseButtonPress && leftButton())
            return CanvasPreview_MouseDown();
        if (type == QEvent::MouseButtonRelease && leftButton()) {
            CanvasPreview_MouseUp();
            return true;
        }
        if (type == QEvent::ContextMenu) {
            QMenu base;
            // A menu is shown only when the handler added items (it returns false then) and the
            // menu is not empty. The event is eaten either way.
            if (!CanvasPreview_ConstructContextualMenu(base) && !base.isEmpty()) {
                // A dismissed menu gives null, and then no action is run.
                if (QAction* chosen = popUpMenu(base, static_cast<QContextMenuEvent*>(event)->globalPos()))
                    CanvasPreview_ContextualMenuAction(chosen);
            }
            return true;
        }
        return false;
    }
    if (watched == CanvasStylePopup) {
        if (type == QEvent::Paint)
            return paint(CanvasStylePopup, &WindowMain::CanvasStylePopup_Paint);
        if (type == QEvent::MouseButtonPress && leftButton()) {
            CanvasStylePopup_MouseDown();
            return true;
        }
        return false;
    }
    if (watched == Canvas1)
        return type == QEvent::Paint && paint(Canvas1, &WindowMain::Canvas1_Paint);
    if (watched == LabelUser) {
        switch (type) {
        case QEvent::Enter:
            LabelUser_MouseEnter();
            // Enter and leave are passed on after the handler, so the label still sees them.
            return false;
        case QEvent::Leave:
            LabelUser_MouseExit();
            return false;
        case QEvent::MouseButtonPress:
            // For a button other than the left one, the handler is not called and the press goes
            // on to the label.
            return leftButton() && LabelUser_MouseDown();
        case QEvent::MouseButtonRelease:
            if (!leftButton())
                return false;
            LabelUser_MouseUp();
            return true;
        default:
            return false;
        }
    }
    if (watched == ScrollBar1 && type == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint steps = ImageBrowser::wheelSteps(*wheel);
        // The position is in the scroll bar's coordinates; the steps come from ImageBrowser's
        // wheel conversion, as for the strip.
        const QPoint at = wheel->position().toPoint();
        ScrollBar1_MouseWheel(at.x(), at.y(), steps.x(), steps.y());
        // The scroll bar's own wheel handling would move it a second time, sideways steps too.
        return true;
    }
    // Events of other watched objects, and unhandled types, reach their targets unchanged.
    return false;
}
