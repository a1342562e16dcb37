#pragma once

#include <QWidget>

class QLabel;
class QzButton;

/// The "Update" window: the outcome of the update check (title, message, running version), the
/// link to the installer or the upgrade page, and the launch buttons. It holds no state of its
/// own; everything comes from the updater. Each opener makes a new one, which deletes itself when
/// it closes.
class WindowUpdate final : public QWidget {
    Q_OBJECT
public:
    WindowUpdate();
    ~WindowUpdate() override;

    QLabel* Label1 = nullptr; ///< the message
    QLabel* Label2 = nullptr; ///< the link
    QzButton* QzButtonOk = nullptr;
    QzButton* QzButtonCancel = nullptr;
    QLabel* Label3 = nullptr;        ///< the running version
    QzButton* QzButtonOk1 = nullptr; ///< the launch icon
    QLabel* LabelTitle = nullptr;
    QzButton* QzButtonOkNoUpdate = nullptr;

    /// Shows the check's outcome; a check runs first on the Help menu's path.
    void Event_Open();

    void Label2_MouseEnter();
    void Label2_MouseExit();
    bool Label2_MouseDown(int x, int y);
    void Label2_MouseUp(int x, int y);
    void QzButtonOk_action();
    void QzButtonCancel_action();
    void QzButtonOk1_action();
    void QzButtonOkNoUpdate_action();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();

    bool m_opened = false;
};
