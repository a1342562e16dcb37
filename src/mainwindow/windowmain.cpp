#include "windowmain.h"

#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

#include "app.h"
#include "commentpage.h"
#include "globals.h"
#include "httpcoresocket.h"
#include "imagebrowser.h"
#include "mainmenubar.h"
#include "moduleimage.h"
#include "preferences.h"
#include "qzprogressbar.h"
#include "qzradiobox.h"
#include "qztextfield.h"
#include "windowsettings.h"

namespace {
QPointer<WindowMain> s_window;
}

WindowMain::WindowMain(QWidget* parent) : WindowMainBase(parent) {
    setObjectName(QStringLiteral("WindowMain"));
    setWindowTitle(QStringLiteral("Velbo"));
    setMenuBar(MainMenuBar::instance());
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1200, 800);
    SocketGetApproval = new HTTPCoreSocket(this);
    ThreadLoadAlbum.setPriority(7);
    TimerLoadAlbum.setPeriod(700);
    TimerCheckForComments.setPeriod(120000);
    buildLayout();
    connectAlbumHandlers();
    connectSpreadHandlers();
    connect(MainMenuBar::instance()->item(QStringLiteral("FileLogout")), &QAction::triggered, this,
            &WindowMain::Logoff);
    App::get().wm = this;
    centreOnScreen();
}

WindowMain::~WindowMain() {
    if (App::exists() && App::get().wm == this)
        App::get().wm = nullptr;
}

WindowMain* WindowMain::get() {
    if (!s_window) {
        s_window = new WindowMain;
        s_window->show();
        QTimer::singleShot(0, s_window, [] {
            if (s_window)
                s_window->Open();
        });
    }
    return s_window;
}

void WindowMain::buildLayout() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Rectangle1 = new QWidget(page);
    Rectangle1->setObjectName(QStringLiteral("Rectangle1"));
    Rectangle1->setAutoFillBackground(true);
    QPalette brand = Rectangle1->palette();
    brand.setColor(QPalette::Window, App::get().brandColor);
    Rectangle1->setPalette(brand);
    Rectangle1->setFixedHeight(40);
    auto* brandRow = new QHBoxLayout(Rectangle1);
    LabelUser = new QLabel(QStringLiteral("Not Logged In"), Rectangle1);
    LabelUser->setObjectName(QStringLiteral("LabelUser"));
    LabelUser->setTextFormat(Qt::PlainText);
    brandRow->addStretch();
    brandRow->addWidget(LabelUser);
    layout->addWidget(Rectangle1);

    auto* toolRow = new QHBoxLayout;
    CanvasStylePopup = new QWidget(page);
    CanvasStylePopup->setObjectName(QStringLiteral("CanvasStylePopup"));
    CanvasStylePopup->setFixedSize(260, 28);
    QzRadioBox1 = new QzRadioBox(page);
    QzRadioBox1->setObjectName(QStringLiteral("QzRadioBox1"));
    QzRadioBox1->setCaption(QStringLiteral("Approve Album"));
    QzRadioBox1->setToolTip(QStringLiteral("Approve current album"));
    QzRadioBox1->setFixedSize(105, 20);
    QzRadioBox1->hide();
    toolRow->addWidget(CanvasStylePopup);
    toolRow->addStretch();
    toolRow->addWidget(QzRadioBox1);
    layout->addLayout(toolRow);

    auto* middle = new QHBoxLayout;
    CanvasPreview = new QWidget(page);
    CanvasPreview->setObjectName(QStringLiteral("CanvasPreview"));
    CanvasPreview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* commentPane = new QVBoxLayout;
    HTMLViewer1 = new QTextBrowser(page);
    HTMLViewer1->setObjectName(QStringLiteral("HTMLViewer1"));
    HTMLViewer1->setOpenLinks(false);
    HTMLViewer1->setFixedWidth(300);
    HTMLViewer1->setContextMenuPolicy(Qt::NoContextMenu);
    HTMLViewer1->setHtml(emptyCommentPageHtml(App::get().dayModeControlBackground));
    TextFieldComment = new QzTextField(page);
    TextFieldComment->setObjectName(QStringLiteral("TextFieldComment"));
    commentPane->addWidget(HTMLViewer1, 1);
    commentPane->addWidget(TextFieldComment);
    QzButton2 = new QPushButton(QStringLiteral("Send"), page);
    QzButton2->setObjectName(QStringLiteral("QzButton2"));
    commentPane->addWidget(QzButton2);
    QzButtonDeleteSpread = new QPushButton(QStringLiteral("Delete Spread"), page);
    QzButtonDeleteSpread->setObjectName(QStringLiteral("QzButtonDeleteSpread"));
    toolRow->addWidget(QzButtonDeleteSpread);
    middle->addWidget(CanvasPreview, 1);
    middle->addLayout(commentPane);
    layout->addLayout(middle, 1);

    auto* progressRow = new QHBoxLayout;
    ProgressWheel1 = new QProgressBar(page);
    ProgressWheel1->setObjectName(QStringLiteral("ProgressWheel1"));
    ProgressWheel1->setRange(0, 0);
    ProgressWheel1->setFixedSize(60, 8);
    ProgressWheel1->hide();
    LabelProgress = new QLabel(page);
    LabelProgress->setObjectName(QStringLiteral("LabelProgress"));
    LabelProgress->setTextFormat(Qt::PlainText);
    LabelProgress->hide();
    QzProgressBar1 = new QzProgressBar(page);
    QzProgressBar1->setObjectName(QStringLiteral("QzProgressBar1"));
    QzProgressBar1->setFixedSize(709, 8);
    QzProgressBar1->setValue(0);
    QzProgressBar1->hide();
    progressRow->addWidget(ProgressWheel1);
    progressRow->addWidget(LabelProgress);
    progressRow->addStretch();
    progressRow->addWidget(QzProgressBar1);
    layout->addLayout(progressRow);

    ImageBrowser1 = new ImageBrowser(page);
    ImageBrowser1->setObjectName(QStringLiteral("ImageBrowser1"));
    ImageBrowser1->setFixedHeight(125);
    ImageBrowser1->cellWidth = 2 * ImageBrowser1->height();
    ImageBrowser1->dropIndicator = -1;
    layout->addWidget(ImageBrowser1);
    ScrollBar1 = new QScrollBar(Qt::Horizontal, page);
    ScrollBar1->setObjectName(QStringLiteral("ScrollBar1"));
    ScrollBar1->setMinimum(0);
    ScrollBar1->setSingleStep(1);
    ScrollBar1->hide();
    layout->addWidget(ScrollBar1);
    // The scroll bar is the only way the strip's position is set from outside.
    connect(ScrollBar1, &QScrollBar::valueChanged, ImageBrowser1, &ImageBrowser::setScrollValue);
    connect(ImageBrowser1, &ImageBrowser::ChangeScroll, ScrollBar1, &QScrollBar::setValue);
    connect(ImageBrowser1, &ImageBrowser::ScrollMaxChange, ScrollBar1, [this](int maximum) {
        ScrollBar1->setMaximum(std::max(0, maximum));
        ScrollBar1->setPageStep(std::max(1, ImageBrowser1->width()));
        ScrollBar1->setVisible(maximum > 0);
    });

    Canvas1 = new QWidget(page);
    Canvas1->setObjectName(QStringLiteral("Canvas1"));
    Canvas1->hide();
    setCentralWidget(page);
}

void WindowMain::centreOnScreen() {
    const qint64 index = Globals::ScreenIndex(this);
    const QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* screen =
        index >= 0 && index < screens.size() ? screens[index] : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
}

void WindowMain::Open() {
    ModuleImage::setRetina(devicePixelRatioF() >= 2 ? 2 : 1);
    userEmail = App::get().prefs->getValue(QStringLiteral("email"));
    userPass = Globals::PWencryption(App::get().prefs->getValue(QStringLiteral("password")),
                                     QStringLiteral("decrypt"));
    if (!userEmail.isEmpty() && !userPass.isEmpty() && LogIntoVelbo(false)) {
        LoadUser();
        return;
    }
    ShowMainPageStuff(true);
    // The sign-in window does not block: the open event ends here, and the window signs in later.
    WindowSettings::open(this, userEmail);
}
