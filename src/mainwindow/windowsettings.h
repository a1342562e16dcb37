#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include "deferreddeletion.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QzButton;
class QzRectangle;
class QzTextField;
class WindowMain;

/// The "My Account" window: asks for the Velbo account's e-mail address and password, signs in
/// through the main window and, once the sign-in works, keeps both in the preferences and loads the
/// albums. "Forgot Password?" asks the service to mail a new password.
///
/// It keeps no sign-in state of its own; everything it changes lives on `wm`. A new window is made
/// for every opening, shown window-modal over the main window without blocking its opener, and
/// deletes itself when it closes.
class WindowSettings final : public QDialog {
    Q_OBJECT
public:
    explicit WindowSettings(WindowMain* mainWindow);

    /// Makes, fills and shows a sign-in window over mainWindow; the fields get the texts given.
    static WindowSettings* open(WindowMain* mainWindow, const QString& email = QString(),
                                const QString& password = QString());

    WindowMain* wm() const { return mwm; }
    void setWm(WindowMain* mainWindow) { mwm = mainWindow; }

    /// Shows the window without waiting for it to close.
    void Show();

    /// Confirms the typed address and password.
    void doit();

    /// Return (character code 13) in either field confirms; the key still reaches the field.
    bool TextField1_KeyDown(QzTextField* field, int key);
    bool TextField2_KeyDown(QzTextField* field, int key);
    void QzButton1_action();
    void QzButtonCancel_action();
    bool Label3_MouseDown();
    /// Sends the password-reset request for the typed address.
    void Label3_MouseUp();

    QzRectangle* Rectangle6 = nullptr;
    QzTextField* TextField1 = nullptr; ///< e-mail address
    QzRectangle* Rectangle5 = nullptr;
    QzTextField* TextField2 = nullptr; ///< password
    QzButton* QzButton1 = nullptr;     ///< OK
    QzButton* QzButtonCancel = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr; ///< "Forgot Password?"
    QLineEdit* FirstTabOrder = nullptr;
    QProgressBar* ProgressWheel1 = nullptr;

public slots:
    /// Escape does not close the window: only Cancel and the window's own outcomes do.
    void reject() override;

protected:
    /// The window manager's close request (Alt+F4) counts as Cancel.
    void closeEvent(QCloseEvent* event) override;
    /// Puts off the window's deletion (it deletes itself on close) while a handler of its own waits.
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void closeWindow();
    bool handleKeyDown(QzTextField* field, int key);

    QPointer<WindowMain> mwm;
    bool m_closing = false;
    bool m_signInUnderWay = false;
    bool m_resetUnderWay = false;
    DeletionDeferral m_deletion{this};
};
