#pragma once

#include <QPlainTextEdit>

/// The themed multi-line text area: plain text only, so that nothing pasted or loaded into it is
/// ever rendered as markup. It takes the application's control background colour when it opens.
class QzTextArea : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit QzTextArea(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_opened = false;
};
