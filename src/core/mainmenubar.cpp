/*
 * Builds the menu bar with its File, Edit and Help items and wires Quit and the edit commands.
 * Every menu and action gets an object name, and item() finds it by that name. The edit commands
 * go by name to whichever widget has the focus, so any text control that offers them responds.
 */
#include "mainmenubar.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

// The QPointer turns null once its owner deletes the bar, so the next call builds a fresh one.
MainMenuBar* MainMenuBar::instance() {
    // Owned by the window that shows it; a fresh one is made if that window is gone.
    static QPointer<MainMenuBar> bar;
    if (!bar)
        bar = new MainMenuBar;
    return bar;
}

MainMenuBar::MainMenuBar() {
    FileMenu();
    EditMenu();
    HelpMenu();
}

QMenu* MainMenuBar::addNamedMenu(const QString& name, const QString& text) {
    QMenu* menu = addMenu(text);
    menu->setObjectName(name);
    return menu;
}

QAction* MainMenuBar::addItem(QMenu* menu, const QString& name, const QString& text,
                              const QString& shortcut) {
    // The text "-" makes a separator, which still gets the name, so item() can find it.
    QAction* action = text == QLatin1String("-") ? menu->addSeparator() : menu->addAction(text);
    action->setObjectName(name);
    if (!shortcut.isEmpty())
        action->setShortcut(QKeySequence(shortcut));
    return action;
}

void MainMenuBar::FileMenu() {
    QMenu* menu = addNamedMenu(QStringLiteral("FileMenu"), QStringLiteral("&File"));
    QAction* quit =
        addItem(menu, QStringLiteral("FileQuit"), QStringLiteral("&Quit"), QStringLiteral("Ctrl+Q"));
    // QuitRole lets the platform move Quit to its own application menu.
    quit->setMenuRole(QAction::QuitRole);
    // Closing the windows first lets the main window run its quit-time work.
    connect(quit, &QAction::triggered, qApp, [] { QApplication::closeAllWindows(); });
    addItem(menu, QStringLiteral("FileLogout"), QStringLiteral("Logout"), QString());
}

void MainMenuBar::EditMenu() {
    QMenu* menu = addNamedMenu(QStringLiteral("EditMenu"), QStringLiteral("&Edit"));
    addItem(menu, QStringLiteral("EditUndo"), QStringLiteral("&Undo"), QStringLiteral("Ctrl+Z"));
    addItem(menu, QStringLiteral("EditSeparator1"), QStringLiteral("-"), QString());
    addItem(menu, QStringLiteral("EditCut"), QStringLiteral("Cu&t"), QStringLiteral("Ctrl+X"));
    addItem(menu, QStringLiteral("EditCopy"), QStringLiteral("&Copy"), QStringLiteral("Ctrl+C"));
    addItem(menu, QStringLiteral("EditPaste"), QStringLiteral("&Paste"), QStringLiteral("Ctrl+V"));
    addItem(menu, QStringLiteral("EditClear"), QStringLiteral("&Delete"), QString());
    addItem(menu, QStringLiteral("EditSeparator2"), QStringLiteral("-"), QString());
    addItem(menu, QStringLiteral("EditSelectAll"), QStringLiteral("Select &All"), QStringLiteral("Ctrl+A"));
    // The edit commands act on whichever text control has the focus.
    const std::pair<const char*, const char*> editSlots[] = {{"EditUndo", "undo"},
                                                             {"EditCut", "cut"},
                                                             {"EditCopy", "copy"},
                                                             {"EditPaste", "paste"},
                                                             {"EditSelectAll", "selectAll"}};
    for (const auto& [name, method] : editSlots) {
        // invokeMethod calls the slot by name; a focus widget that has no such slot is left
        // untouched.
        connect(item(QString::fromLatin1(name)), &QAction::triggered, this, [method = method] {
            if (QWidget* focus = QApplication::focusWidget())
                QMetaObject::invokeMethod(focus, method);
        });
    }
    connect(item(QStringLiteral("EditClear")), &QAction::triggered, this, [] {
        if (QWidget* focus = QApplication::focusWidget()) {
            // Delete has no common slot, so a Delete key press is sent to the focus widget
            // instead.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
            QApplication::sendEvent(focus, &press);
        }
    });
}

void MainMenuBar::HelpMenu() {
    QMenu* menu = addNamedMenu(QStringLiteral("HelpMenu"), QStringLiteral("Help"));
    addItem(menu, QStringLiteral("HelpSoftwareUpdate"), QStringLiteral("Software Update"), QString());
}

QAction* MainMenuBar::item(const QString& name) const {
    // Actions are children of their menus, which are children of the bar, so the default recursive
    // search finds them. It returns null for an unknown name.
    return findChild<QAction*>(name);
}
