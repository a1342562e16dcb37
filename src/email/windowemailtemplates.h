#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "controllocks.h"
#include "emailtemplate.h"

class EmailTemplateHost;
class QLabel;
class QLineEdit;
class QListWidget;
class QzButton;
class QzRectangle;
class QzTextArea;
class QzTextField;
class WindowEmailClient;

/// The "Client Email Templates" editor: the saved templates as a list of working copies, the
/// selected one's name, CC, subject and body beside it. Renames, edits and added templates live in
/// the rows until Save replaces the stored templates with them; Delete removes a stored template
/// at once. Save and Cancel report back through the opener's loadthestuff.
///
/// At most one editor is open at a time. It is modal to its opener's window, and forgets its opener
/// when that goes away.
class WindowEmailTemplates final : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* corruptedTagQuestion =
        "It looks like you have a corrupted tag (<<...>>), Do you want to continue saving?";

    /// Opens the editor for host, or raises the one already open.
    static WindowEmailTemplates* openFor(EmailTemplateHost& host);
    /// The editor that is open, if any.
    static WindowEmailTemplates* openEditor();

    /// Builds the window over parent (the opener's window) and fills it from the store.
    explicit WindowEmailTemplates(QWidget* parent = nullptr);
    ~WindowEmailTemplates() override;

    /// The "Email Client" window that opened the editor, if it did.
    QPointer<WindowEmailClient> wec;
    /// The album-creation pane that opened the editor, if it did; it is a template host.
    QPointer<QWidget> ccca;

    /// The "Email Client" window that opened the editor is about to close: the editor stays open
    /// with its edits, over newParent's window (or over every window without one), and reports to
    /// nobody.
    void forgetOpener(QWidget* newParent);

    /// One list row: the working copy of a template, and the name it is stored under.
    struct Row {
        EmailTemplate record;
        /// The name the row was read from the store under; none for a row added here.
        std::optional<QString> storedName;
    };

    QStringList etNames;
    /// The template in the edit fields, or none.
    EmailTemplate* currentEmailTemplate() const { return m_current ? &m_current->record : nullptr; }
    void setCurrentEmailTemplate(const std::shared_ptr<Row>& row);
    long long currentETListboxIndex = -1;

    /// The list rows in order; row i is Listbox1's row i.
    const std::vector<std::shared_ptr<Row>>& rows() const { return m_rows; }

    void Event_Open();
    void reloadETs();
    void mapValuesToCurrentTemplate();
    void addET();

    void Listbox1_Change();
    void TextFieldEmailTemplateName_TextChange();
    void QzButtonSaveET_action();
    void QzButtonCancel_action();
    void QzButtonDeleteSpread_action();
    void QzButtonAddTemplate_action();
    void TextAreaBody_SelChange();

    QzRectangle* QzRectangle2 = nullptr;
    QzRectangle* QzRectangle1 = nullptr;
    QzRectangle* Rectangle1 = nullptr;
    QzTextField* TextFieldEmailTemplateName = nullptr;
    QzButton* QzButtonSaveET = nullptr;
    QzButton* QzButtonCancel = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QzTextField* TextFieldCC = nullptr;
    QzTextArea* TextAreaBody = nullptr;
    QLabel* Label7 = nullptr;
    QzTextField* TextFieldSubject = nullptr;
    QLabel* Label2 = nullptr;
    QListWidget* Listbox1 = nullptr;
    QLabel* Label8 = nullptr;
    QzButton* QzButtonDeleteSpread = nullptr;
    QzButton* QzButtonAddTemplate = nullptr;
    QLineEdit* FirstTabOrder = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateControls();
    int selectedRow() const;
    void appendRow(const std::shared_ptr<Row>& row);
    /// Why the rows cannot be stored as they are (a blank name, two names the store holds as one),
    /// with the row to show; an empty reason when they can.
    std::pair<QString, int> nameProblem() const;
    void reportToOpener(const QString& name);
    void closeEditor();

    ControlLocks m_locks;
    std::vector<std::shared_ptr<Row>> m_rows;
    std::shared_ptr<Row> m_current;
    bool m_closing = false;
};
