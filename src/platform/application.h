#pragma once

#include <exception>
#include <functional>

#include <QApplication>

/// The framework's application class. Qt swallows exceptions that leave event handlers, so every
/// event delivery is guarded here and a failure is handed to the unhandled-exception handler.
class Application : public QApplication {
    Q_OBJECT
public:
    /// Returns true when the failure was handled; otherwise the process ends as std::terminate does.
    using UnhandledExceptionHandler = std::function<bool(const std::exception_ptr&)>;

    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    static void setUnhandledExceptionHandler(UnhandledExceptionHandler handler);
    /// Routes a failure caught outside event delivery (start-up, a fiber) to the handler.
    static void reportUnhandled(const std::exception_ptr& error);
};
