#pragma once

#include <functional>

#include <QDialog>

class QLabel;

/// The application's modal message box: a message, Yes and No or OK, the alert picture or the
/// logo, and a beep when it opens. `result` is true for Yes or OK.
class MsgBoxVelboWindow final : public QDialog {
    Q_OBJECT
public:
    MsgBoxVelboWindow(const QString& message, bool yesNo, bool alertPicture, QWidget* parent = nullptr);

    /// Shows the box modally and returns once a button was pressed and the box has closed.
    void ShowModal();
    bool result = false;

    /// Installs the box as the application's message box.
    static void install();

    /// Tests answer boxes through this instead of a modal loop: while set, ShowModal shows
    /// nothing, hands the message to the responder and takes its answer as the result.
    using Responder = std::function<bool(const QString& message, bool yesNo, bool alertPicture)>;
    static void setResponder(Responder responder);

    QString message() const { return m_message; }

signals:
    void buttonClicked(bool result);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void answer(bool yes);

    QString m_message;
    bool m_yesNo = false;
    bool m_alertPicture = false;
};
