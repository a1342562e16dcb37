#pragma once

#include <QLineEdit>

/// The themed single-line text field: the platform's field, which takes the application's control
/// background colour when it opens.
class QzTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit QzTextField(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_opened = false;
};
