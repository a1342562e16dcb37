#pragma once

#include <QString>
#include <QWidget>

/// The e-mail template picker of the album-creation page: a pop-up button showing the current
/// template's name, or "Manage Email Templates..." before any template is loaded.
class TemplatePickerCanvas final : public QWidget {
    Q_OBJECT
public:
    explicit TemplatePickerCanvas(QWidget* parent = nullptr);

    static inline const QString noTemplateText = QStringLiteral("Manage Email Templates...");

    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);

signals:
    void mouseDown();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString m_caption = noTemplateText;
};
