#pragma once

#include <functional>

#include <QStringList>
#include <QWidget>

class EmailTemplateHost;

/// The template picker: a pop-up button whose caption is the host's current template. A click lists
/// the saved names and "Manage Email Templates..."; a name becomes the host's current template and
/// refills its fields, the command (or a click with no template saved) opens the template editor.
class EmailTemplatePicker final : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* manageItem = "Manage Email Templates...";

    EmailTemplatePicker(EmailTemplateHost& host, QWidget* parent);

    /// The caption: the current template's name, or the command while none is current.
    QString caption() const;

    void CanvasETs_Paint(QPainter& g);
    /// The click: shows the menu and acts on the choice. Always false (no further tracking).
    bool CanvasETs_MouseDown(int x, int y);

    /// Tests choose from the menu through this instead of a pop-up: while set, a click hands it the
    /// items (the names, then "-", then the command) and takes the index it returns; -1 dismisses.
    using MenuResponder = std::function<int(const QStringList& items)>;
    static void setMenuResponder(MenuResponder responder);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    /// The index of the chosen item, or -1 when the menu was dismissed.
    int popUpMenu(const QStringList& items);
    void openEditor();

    EmailTemplateHost& m_host;
};
