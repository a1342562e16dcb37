/*
 * Catches any exception that leaves an event handler and passes it to the single process-wide
 * handler; a failure the handler does not claim is logged and ends the process.
 */
#include "application.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPlatform, "velbo.platform")

namespace {
Application::UnhandledExceptionHandler& handlerSlot() {
    static Application::UnhandledExceptionHandler handler;
    return handler;
}
} // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportUnhandled(std::current_exception());
        // Reached only when the handler claimed the failure; the event counts as handled.
        return true;
    }
}

void Application::setUnhandledExceptionHandler(UnhandledExceptionHandler handler) {
    handlerSlot() = std::move(handler);
}

void Application::reportUnhandled(const std::exception_ptr& error) {
    const auto& handler = handlerSlot();
    if (handler && handler(error))
        return;
    qCCritical(lcPlatform) << "unhandled failure with no handler";
    std::terminate();
}
