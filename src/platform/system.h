#pragma once

#include <functional>

#include <QString>

/// The system beep.
void beep();
/// The platform's plain alert, a modal box with the message and an OK button.
void plainAlert(const QString& message);
/// What plainAlert shows unless a test replaced it: the message as plain text, never as markup.
void showPlatformAlert(const QString& message);
/// Opens a URL in the default browser (or a file in its default application).
void openUrl(const QString& url);

struct OsVersion {
    int major = 0;
    int minor = 0;
    int bugfix = 0;
};
/// The operating system's release numbers; a number the system does not report is 0.
OsVersion osVersion();

/// Tests replace these so that nothing blocks on a modal box or makes a sound.
void setBeepHandler(std::function<void()> handler);
void setPlainAlertHandler(std::function<void(const QString&)> handler);
void setOpenUrlHandler(std::function<void(const QString&)> handler);
