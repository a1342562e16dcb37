#pragma once

#include <QMainWindow>

/// What the application core reads of the main window; the window itself lives above the core.
class WindowMainBase : public QMainWindow {
    Q_OBJECT
public:
    using QMainWindow::QMainWindow;

    /// The photographer's first name, once the service has told it.
    QString firstname;
    /// The user closed the window while its handlers waited, and their requests were abandoned:
    /// what those handlers would say about the missing replies is not said.
    bool closingDown = false;
};
