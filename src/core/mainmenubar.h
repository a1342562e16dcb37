#pragma once

#include <QMenuBar>

class QAction;

/// The application's only menu bar: File, Edit and Help. Items are found by their object names
/// (FileQuit, FileLogout, EditUndo, ..., HelpSoftwareUpdate).
class MainMenuBar final : public QMenuBar {
    Q_OBJECT
public:
    /// The single instance, created on first use.
    static MainMenuBar* instance();

    QAction* item(const QString& name) const;

private:
    MainMenuBar();
    void FileMenu();
    void EditMenu();
    void HelpMenu();
    QMenu* addNamedMenu(const QString& name, const QString& text);
    QAction* addItem(QMenu* menu, const QString& name, const QString& text, const QString& shortcut);
};
