#pragma once

#include <QObject>

/// Whether one of the spread and album dialogs has a run out to the service: an insert, a
/// replacement of all spreads or an album-details update. A run works on the album that was current
/// when it started and must not find it changed or gone under it: while one is under way, the main
/// window answers clicks, keys, drops and a close with the beep, and its album selector and spread
/// commands ask busy() before they act on the album.
class DialogRun final : public QObject {
    Q_OBJECT
public:
    /// True while any dialog's run is under way.
    static bool busy();
    /// Emits busyChanged whenever busy() changes.
    static DialogRun& notifier();

    /// Marks a run for its lifetime; runs may nest (one dialog's run while another's waits).
    class Scope final {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

signals:
    void busyChanged(bool busy);

private:
    DialogRun() = default;
    static int& count();
};
