#pragma once

#include <QLineEdit>

/// The themed single-line text field: the platform's field on the control-background colour.
class QzTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit QzTextField(QWidget* parent = nullptr);
};
