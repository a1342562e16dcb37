#pragma once

#include <functional>

#include <QDialog>

class QLabel;
class QPainter;
class QzButton;

/// The application's one modal message box: a 64 x 64 picture (the warning, or the product logo),
/// the message as plain text to its right, and OK or No / Yes at the bottom right. It beeps as it
/// opens. `result` is true after Yes or OK and false after No. The box is 450 wide and grows from
/// its least height of 160 to fit a long message; a click on a button is the only way to close it.
class MsgBoxVelboWindow final : public QDialog {
    Q_OBJECT
public:
    MsgBoxVelboWindow(const QString& message, bool yesNo, bool alertPicture, QWidget* parent = nullptr);

    /// Shows the box modally and returns once a button was pressed and the box has closed.
    void ShowModal();

    /// True draws the warning picture, false the product logo; read at every paint of the icon.
    bool alertPicture = false;
    bool result = false;
    bool soundbeep = true;

    QzButton* QzButtonYes = nullptr;
    QLabel* Label1 = nullptr;
    QWidget* Canvas1 = nullptr;
    QzButton* QzButtonOK = nullptr;
    QzButton* QzButtonNo = nullptr;

    /// Installs the box as the application's message box.
    static void install();

    /// Tests answer boxes through this instead of a modal loop: while set, ShowModal shows
    /// nothing, hands the message to the responder and takes its answer as the result.
    using Responder = std::function<bool(const QString& message, bool yesNo, bool alertPicture)>;
    static void setResponder(Responder responder);

    QString message() const { return m_message; }

    static constexpr int boxWidth = 450;
    static constexpr int leastHeight = 160;

signals:
    /// Raised when a button is clicked, with the value just stored in `result`, before the box closes.
    void buttonClicked(bool result);

public slots:
    /// Only a button closes the box: Escape and the window manager's close are ignored.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CreateControls();
    void layoutForMessage();
    void Canvas1_Paint(QPainter& g);
    void QzButtonYes_action();
    void QzButtonOK_action();
    void QzButtonNo_action();
    void answer(bool yes);

    QString m_message;
    bool m_yesNo = false;
    bool m_opened = false;
};
