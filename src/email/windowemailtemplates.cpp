/*
 * The template editor window reads the saved templates into working rows, shows the selected row
 * in the edit fields, and writes every row back to the store on Save. The guarded pointer from
 * theOpenEditor tracks the single open editor. openFor either raises that editor or builds one
 * over the opener's window and records the opener in wec or ccca. When the selection moves, the
 * fields are first copied into the previous row and then the new row is loaded, so m_rows and
 * Listbox1 must stay aligned by index. Save and Cancel report to the opener and then close through
 * closeEditor; closeEvent ignores any other close.
 */
#include "windowemailtemplates.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTextCursor>

#include "app.h"
#include "controlmaker.h"
#include "emailcontrols.h"
#include "emailtemplatehost.h"
#include "msgboxvelbowindow.h"
#include "preferences.h"
#include "qzbutton.h"
#include "qzrectangle.h"
#include "qztextarea.h"
#include "qztextfield.h"
#include "sametext.h"
#include "windowemailclient.h"

using namespace EmailControls;

namespace {
// The size the control rectangles below are given for; ControlLocks is built with it and is given
// the window's size on each resize.
constexpr QSize designSize(900, 550);
constexpr int L = ControlLocks::Left;
constexpr int T = ControlLocks::Top;
constexpr int R = ControlLocks::Right;
constexpr int B = ControlLocks::Bottom;
constexpr int rowMargin = 7; // the empty first column of each row
// Every list row is this tall whatever the font; sizeHint keeps the width the base delegate gives.
constexpr int rowHeight = 30;

// The tags that TextAreaBody_SelChange selects whole when the caret falls inside one, compared
// with sameText.
const QString hintTags[] = {
    QStringLiteral("<<FIRST_NAME>>"),
    QStringLiteral("<<CLIENT_EMAIL>>"),
    QStringLiteral("<<CLIENT_PASSWORD>>"),
    QStringLiteral("<<LOGIN_LINK>>"),
};

// The static guarded pointer becomes null by itself once the editor is deleted, so openFor then
// builds a new one.
QPointer<WindowEmailTemplates>& theOpenEditor() {
    static QPointer<WindowEmailTemplates> editor;
    return editor;
}

// Shows a modal message box and returns its result; Save and Delete only go on when it is true.
bool ask(const QString& question) {
    MsgBoxVelboWindow box(question, true, true);
    box.ShowModal();
    return box.result;
}

/// Paints each row as one band: the brand colour when selected, the control background otherwise,
/// the name in dark grey on one line, shortened when it does not fit.
class TemplateRowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Draws the whole row itself instead of calling the base paint, so no style frame or icon is
    // drawn; the text starts rowMargin pixels in.
    void paint(QPainter* g, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        g->fillRect(option.rect, selected ? App::get().brandColor : App::get().dayModeControlBackground);
        g->setPen(fieldText);
        g->setFont(option.font);
        const QRect textRect = option.rect.adjusted(rowMargin, 0, 0, 0);
        const QString name = index.data(Qt::DisplayRole).toString();
        g->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    option.fontMetrics.elidedText(name, Qt::ElideRight, textRect.width()));
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), rowHeight};
    }
};
} // namespace

WindowEmailTemplates* WindowEmailTemplates::openEditor() {
    return theOpenEditor();
}

// A second request while an editor is open only brings it forward; the new host is not recorded,
// so reports still go to the first opener.
WindowEmailTemplates* WindowEmailTemplates::openFor(EmailTemplateHost& host) {
    if (WindowEmailTemplates* open = theOpenEditor()) {
        open->raise();
        open->activateWindow();
        return open;
    }
    // The parent is the opener's top-level window; a host without a widget gets an unparented,
    // application-modal editor.
    QWidget* opener = host.templateHostWidget();
    auto* editor = new WindowEmailTemplates(opener ? opener->window() : nullptr);
    // An Email Client opener goes in wec and any other in ccca; reportToOpener calls whichever of
    // the two is set.
    if (auto* window = qobject_cast<WindowEmailClient*>(opener))
        editor->wec = window;
    else
        editor->ccca = opener;
    editor->show();
    return editor;
}

WindowEmailTemplates::WindowEmailTemplates(QWidget* parent) : QWidget(parent), m_locks(designSize) {
    setObjectName(QStringLiteral("WindowEmailTemplates"));
    // Deleted on close, which also clears theOpenEditor.
    setAttribute(Qt::WA_DeleteOnClose);
    makeSheetWindow(this, QStringLiteral("Client Email Templates"));
    // Modal to the opener's window only: the rest of the program goes on.
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    resize(designSize);
    setMinimumSize(600, 500);
    setMaximumSize(32000, 32000);
    CreateControls();
    // From here on, openFor raises this window instead of building another.
    theOpenEditor() = this;
    // Event_Open reads the store; with no stored templates it adds and selects a blank row, so the
    // fields start with a row to edit.
    Event_Open();
}

WindowEmailTemplates::~WindowEmailTemplates() = default;

// Only wec is cleared, and an editor opened from an Email Client has no ccca, so after this its
// reports reach nobody.
void WindowEmailTemplates::forgetOpener(QWidget* newParent) {
    wec = nullptr;
    QWidget* over = newParent ? newParent->window() : nullptr;
    // A new parent hides the window, and modality only takes effect on the next show.
    const QRect place = geometry();
    // The current window flags are passed on so it stays a window of its own rather than becoming
    // a child widget.
    setParent(over, windowFlags());
    setWindowModality(over ? Qt::WindowModal : Qt::ApplicationModal);
    setGeometry(place);
    show();
}

void WindowEmailTemplates::CreateControls() {
    QzRectangle2 = makeBox(this, "QzRectangle2");
    // Each box sits behind a field and is 8 pixels taller, with the field in its lower part: e.g.
    // box at y 84, name field at y 92.
    m_locks.add(QzRectangle2, QRect(482, 188, 328, 30), T | L);
    QzRectangle1 = makeBox(this, "QzRectangle1");
    m_locks.add(QzRectangle1, QRect(482, 136, 328, 30), T | L);
    Rectangle1 = makeBox(this, "Rectangle1");
    m_locks.add(Rectangle1, QRect(482, 84, 328, 30), T | L);
    TextFieldEmailTemplateName =
        makeField(this, "TextFieldEmailTemplateName", QStringLiteral("eg \"Updated Album Email\""));
    m_locks.add(TextFieldEmailTemplateName, QRect(482, 92, 328, 22), T | L);
    QzButtonSaveET = ControlMaker::pictureButton(this, "QzButtonSaveET", QStringLiteral("greyupdate"),
                                                 ControlMaker::buttonBackground);
    m_locks.add(QzButtonSaveET, QRect(690, 467, 120, 33), B | R);
    QzButtonCancel = ControlMaker::pictureButton(this, "QzButtonCancel", QStringLiteral("greycancel"),
                                                 ControlMaker::buttonBackground);
    m_locks.add(QzButtonCancel, QRect(549, 467, 120, 33), B | R);
    Label4 = makeLabel(this, "Label4", QStringLiteral("Template Name"));
    m_locks.add(Label4, QRect(378, 89, 114, 21), T | L);
    Label5 = makeLabel(this, "Label5", QStringLiteral("CC"));
    m_locks.add(Label5, QRect(378, 141, 114, 21), T | L);
    TextFieldCC = makeField(this, "TextFieldCC", QStringLiteral("CC"));
    m_locks.add(TextFieldCC, QRect(482, 144, 328, 22), T | L);
    TextAreaBody = makeBodyArea(this, "TextAreaBody");
    // Tab moves the focus on instead of typing a tab, so the tab chain below reaches Listbox1.
    TextAreaBody->setTabChangesFocus(true);
    m_locks.add(TextAreaBody, QRect(378, 240, 432, 184), L | T | R | B);
    Label7 = makeLabel(this, "Label7", QStringLiteral("Subject"));
    m_locks.add(Label7, QRect(379, 193, 114, 21), T | L);
    TextFieldSubject = makeField(this, "TextFieldSubject", QStringLiteral("Subject"));
    m_locks.add(TextFieldSubject, QRect(482, 196, 328, 22), T | L);
    Label2 = makeLabel(this, "Label2", QStringLiteral("Email Templates"), ControlMaker::headingText, true,
                       fieldText);
    m_locks.add(Label2, QRect(90, 45, 226, 20), T | R);

    Listbox1 = new QListWidget(this);
    Listbox1->setObjectName(QStringLiteral("Listbox1"));
    Listbox1->setFrameShape(QFrame::NoFrame);
    // One row at a time; if the selection ends up empty, Listbox1_Change selects the last row
    // again.
    Listbox1->setSelectionMode(QAbstractItemView::SingleSelection);
    Listbox1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Listbox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Listbox1->setDragEnabled(false);
    // This holds because the delegate makes every row rowHeight tall.
    Listbox1->setUniformItemSizes(true);
    // The delegate is parented to the list, which deletes it.
    Listbox1->setItemDelegate(new TemplateRowDelegate(Listbox1));
    Listbox1->setFont(ControlMaker::textFont(ControlMaker::systemText));
    Listbox1->setAutoFillBackground(true);
    QPalette listColours = Listbox1->palette();
    listColours.setColor(QPalette::Base, fieldBackground);
    Listbox1->setPalette(listColours);
    m_locks.add(Listbox1, QRect(90, 84, 266, 340), T | L | B);

    // The tags in this text repeat hintTags and are not built from it.
    Label8 =
        makeLabel(this, "Label8",
                  QStringLiteral("Tags: <<FIRST_NAME>> <<CLIENT_EMAIL>> <<CLIENT_PASSWORD>> <<LOGIN_LINK>>"),
                  ControlMaker::smallText);
    Label8->setWordWrap(true);
    m_locks.add(Label8, QRect(378, 436, 445, 19), B | L | R);
    // The add icon is the picture named "spreadnavdelete" and the delete icon "spreadnavadd", as
    // on the main window's spread buttons.
    QzButtonDeleteSpread = ControlMaker::pictureButton(this, "QzButtonDeleteSpread",
                                                       QStringLiteral("spreadnavadd"), windowBackground);
    QzButtonDeleteSpread->setToolTip(QStringLiteral("Delete Template"));
    m_locks.add(QzButtonDeleteSpread, QRect(114, 436, 12, 12), B | L);
    QzButtonAddTemplate = ControlMaker::pictureButton(this, "QzButtonAddTemplate",
                                                      QStringLiteral("spreadnavdelete"), windowBackground);
    QzButtonAddTemplate->setToolTip(QStringLiteral("Add Template"));
    m_locks.add(QzButtonAddTemplate, QRect(90, 436, 12, 12), B | L);
    FirstTabOrder = makeFirstTabOrder(this);
    // Placed at y 578, below the 550-pixel design height, while taking first place in the tab
    // chain.
    m_locks.add(FirstTabOrder, QRect(708, 578, 80, 22), B | R);

    for (QzTextField* field : {TextFieldEmailTemplateName, TextFieldCC, TextFieldSubject})
        dropLineBreaks(field);

    setTabOrder(FirstTabOrder, TextFieldEmailTemplateName);
    setTabOrder(TextFieldEmailTemplateName, TextFieldCC);
    setTabOrder(TextFieldCC, TextFieldSubject);
    setTabOrder(TextFieldSubject, TextAreaBody);
    setTabOrder(TextAreaBody, Listbox1);
    // The focus starts on that first tab stop rather than on an edit field.
    FirstTabOrder->setFocus();

    connect(Listbox1, &QListWidget::itemSelectionChanged, this, &WindowEmailTemplates::Listbox1_Change);
    connect(TextFieldEmailTemplateName, &QLineEdit::textChanged, this,
            &WindowEmailTemplates::TextFieldEmailTemplateName_TextChange);
    // Both the caret moving and the selection changing go to TextAreaBody_SelChange, so a click
    // and a drag are each checked against the tags.
    connect(TextAreaBody, &QPlainTextEdit::cursorPositionChanged, this,
            &WindowEmailTemplates::TextAreaBody_SelChange);
    connect(TextAreaBody, &QPlainTextEdit::selectionChanged, this,
            &WindowEmailTemplates::TextAreaBody_SelChange);
    connect(QzButtonSaveET, &QzButton::action, this, &WindowEmailTemplates::QzButtonSaveET_action);
    connect(QzButtonCancel, &QzButton::action, this, &WindowEmailTemplates::QzButtonCancel_action);
    connect(QzButtonDeleteSpread, &QzButton::action, this,
            &WindowEmailTemplates::QzButtonDeleteSpread_action);
    connect(QzButtonAddTemplate, &QzButton::action, this, &WindowEmailTemplates::QzButtonAddTemplate_action);
}

void WindowEmailTemplates::Event_Open() {
    reloadETs();
    if (etNames.isEmpty())
        addET();
}

// Rebuilds the rows and the list together; each row keeps in storedName the name it was read
// under, which Delete uses.
void WindowEmailTemplates::reloadETs() {
    Listbox1->clear();
    m_rows.clear();
    const Preferences& prefs = *App::get().prefs;
    etNames = prefs.getSavedEmailTemplateNames();
    for (const QString& name : etNames)
        appendRow(std::make_shared<Row>(Row{prefs.getEmailTemplate(name), name}));
    // Selecting row 0 fires Listbox1_Change, which fills the fields.
    if (Listbox1->count() > 0)
        Listbox1->setCurrentRow(0);
}

// Rows are only added here, which keeps m_rows and the list the same length and in the same order.
void WindowEmailTemplates::appendRow(const std::shared_ptr<Row>& row) {
    m_rows.push_back(row);
    Listbox1->addItem(row->record.name);
}

// -1 when nothing is selected.
int WindowEmailTemplates::selectedRow() const {
    const QList<QListWidgetItem*> selected = Listbox1->selectedItems();
    return selected.isEmpty() ? -1 : Listbox1->row(selected.first());
}

void WindowEmailTemplates::setCurrentEmailTemplate(const std::shared_ptr<Row>& row) {
    m_current = row;
    // Taken from the selection as it is now, so this must run after the list's selection has
    // moved.
    currentETListboxIndex = selectedRow();
}

void WindowEmailTemplates::Listbox1_Change() {
    const int selected = selectedRow();
    if (selected < 0) {
        // The user cannot clear the selection once a row is chosen: the row comes back.
        if (currentETListboxIndex >= 0 && currentETListboxIndex < Listbox1->count())
            Listbox1->item(int(currentETListboxIndex))->setSelected(true);
        return;
    }
    // The fields still hold the previous row, and currentETListboxIndex still names it, so its
    // edits are saved before the new row is loaded.
    mapValuesToCurrentTemplate();
    setCurrentEmailTemplate(m_rows[size_t(selected)]);
    const EmailTemplate* shown = currentEmailTemplate();
    TextFieldCC->setText(shown->cc);
    TextFieldSubject->setText(shown->subject);
    // Setting the name fires TextFieldEmailTemplateName_TextChange, which writes the same name
    // back to the list item.
    TextFieldEmailTemplateName->setText(shown->name);
    TextAreaBody->setPlainText(QString());
    TextAreaBody->setPlainText(shown->body);
}

void WindowEmailTemplates::mapValuesToCurrentTemplate() {
    // Nothing is written before a row has been current, or after Delete sets the index to -1, so
    // the fields never land in a removed row.
    if (!m_current || currentETListboxIndex < 0)
        return;
    EmailTemplate& record = m_current->record;
    record.cc = TextFieldCC->text();
    record.subject = TextFieldSubject->text();
    record.name = TextFieldEmailTemplateName->text();
    record.body = TextAreaBody->toPlainText();
    // The bounds check skips the write-back when the index is past the end of m_rows.
    if (size_t(currentETListboxIndex) < m_rows.size())
        m_rows[size_t(currentETListboxIndex)] = m_current;
}

// The new row takes the default EmailTemplate name. If a listed row already has that name, the
// first free name from name_1 to name_100 is used; e.g. with name and name_1 taken, it becomes
// name_2. If all hundred are taken, the default name is kept.
void WindowEmailTemplates::addET() {
    auto row = std::make_shared<Row>();
    const QString plainName = row->record.name;
    QStringList shown;
    // Names come from the list, which shows names typed into the field but not yet saved in the
    // records.
    for (int i = 0; i < Listbox1->count(); ++i)
        shown << Listbox1->item(i)->text();
    const auto taken = [&shown](const QString& name) {
        return std::any_of(shown.begin(), shown.end(),
                           [&name](const QString& s) { return sameText(s, name); });
    };
    if (taken(plainName)) {
        for (int j = 1; j <= 100; ++j) {
            const QString candidate = plainName + QStringLiteral("_") + QString::number(j);
            if (!taken(candidate)) {
                row->record.name = candidate;
                break;
            }
        }
    }
    appendRow(row);
    // Selecting the new row saves the fields into the previous row and loads the blank one.
    Listbox1->setCurrentRow(Listbox1->count() - 1);
}

// Keeps the list label in step with each keystroke; the record's name only changes in
// mapValuesToCurrentTemplate.
void WindowEmailTemplates::TextFieldEmailTemplateName_TextChange() {
    const int selected = selectedRow();
    if (selected >= 0)
        Listbox1->item(selected)->setText(TextFieldEmailTemplateName->text());
}

// Names are compared in the form the store keeps them, from storedEmailTemplateName. Row numbers
// in the messages count from 1, while the returned index counts from 0: e.g. if rows 2 and 4
// clash, the message names rows 2 and 4 and the index is 3.
std::pair<QString, int> WindowEmailTemplates::nameProblem() const {
    QStringList stored;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const QString name = Preferences::storedEmailTemplateName(m_rows[i]->record.name);
        const int rowNumber = int(i) + 1;
        if (name.isEmpty())
            return {QStringLiteral("The template in row %1 has no name. Please give it one before saving.")
                        .arg(rowNumber),
                    int(i)};
        for (qsizetype earlier = 0; earlier < stored.size(); ++earlier) {
            if (sameText(stored[earlier], name))
                return {QStringLiteral("The templates in rows %1 and %2 are both named \"%3\". Please give "
                                       "each template its own name before saving.")
                            .arg(earlier + 1)
                            .arg(rowNumber)
                            .arg(name),
                        int(i)};
        }
        stored << name;
    }
    return {QString(), -1};
}

void WindowEmailTemplates::QzButtonSaveET_action() {
    // Commits the fields to the current row first, so the checks and the store see the latest
    // edits.
    mapValuesToCurrentTemplate();
    // With no current row there is nothing to save, and the editor stays open.
    if (!m_current)
        return;
    if (const auto [problem, row] = nameProblem(); !problem.isEmpty()) {
        App::get().MsgBoxVelbo(problem, false, true);
        // Selecting the row loads it into the fields so the user can correct it.
        if (row >= 0 && row < Listbox1->count())
            Listbox1->setCurrentRow(row);
        return;
    }
    // After merging with filler values, a body that still holds both << and >> counts as a broken
    // tag; only the current row's body is checked.
    const QString blah = QStringLiteral("blah");
    const QString merged = m_current->record.getMergedBody(blah, blah, blah, blah, blah);
    if (merged.contains(QStringLiteral("<<")) && merged.contains(QStringLiteral(">>")) &&
        !ask(QLatin1String(corruptedTagQuestion)))
        return;

    Preferences& prefs = *App::get().prefs;
    // The store is wiped and rewritten from the rows, so a renamed row leaves no entry under its
    // old name.
    prefs.DeleteAllEmailTemplates();
    for (const std::shared_ptr<Row>& row : m_rows)
        prefs.setValueEmailTemplate(&row->record);
    prefs.save();
    // The opener gets the current row's name in its stored form; Cancel sends an empty name
    // instead.
    reportToOpener(Preferences::storedEmailTemplateName(m_current->record.name));
    closeEditor();
}

void WindowEmailTemplates::QzButtonCancel_action() {
    reportToOpener(QString());
    closeEditor();
}

void WindowEmailTemplates::reportToOpener(const QString& name) {
    // Guarded pointers: an opener that has gone since the editor opened is not called.
    if (wec)
        wec->loadthestuff(name);
    // ccca is held as a plain widget; the cast finds its EmailTemplateHost side, and a widget that
    // is not one is skipped.
    if (auto* pane = dynamic_cast<EmailTemplateHost*>(ccca.data()))
        pane->loadthestuff(name);
}

void WindowEmailTemplates::QzButtonDeleteSpread_action() {
    if (!m_current)
        return;
    const QString question =
        QStringLiteral("Are you sure you want to delete \"%1\"?").arg(m_current->record.name);
    if (!ask(question))
        return;
    // Only the entry this row was read from goes: a row added here was never stored, and a rename
    // typed since must not take another stored template with it.
    if (m_current->storedName) {
        Preferences& prefs = *App::get().prefs;
        prefs.DeleteEmailTemplate(*m_current->storedName);
        prefs.save();
        // Cleared so that, if the row stays, it is not removed from the store a second time.
        m_current->storedName.reset();
    }
    // The row removed is the one selected, which Listbox1_Change keeps the same as
    // currentETListboxIndex.
    const int selected = selectedRow();
    if (selected < 0)
        return;
    m_rows.erase(m_rows.begin() + selected);
    // Set to -1 so the coming selection change does not write the fields into the removed row.
    currentETListboxIndex = -1;
    {
        // The list and m_rows differ by this row until it is gone from both. The list may move
        // its selection to a neighbour on its own; cleared, the selection below is a change.
        const QSignalBlocker quiet(Listbox1);
        delete Listbox1->takeItem(selected);
        Listbox1->clearSelection();
    }
    if (Listbox1->count() == 0)
        return;
    // Selects the row that took its place, or the new last row: e.g. deleting index 2 of 3 rows
    // selects index 1.
    Listbox1->setCurrentRow(qMin(selected, Listbox1->count() - 1));
}

void WindowEmailTemplates::QzButtonAddTemplate_action() {
    addET();
}

// When the caret or the start of the selection lies inside a known tag, the whole tag is selected.
// The search starts at p - 1. Example: in "Hi <<FIRST_NAME>>" with the caret at 6, open is 3,
// close is 15, the candidate is mid(3, 14), and the selection runs from 3 to 17.
void WindowEmailTemplates::TextAreaBody_SelChange() {
    const QTextCursor cursor = TextAreaBody->textCursor();
    const int p = cursor.selectionStart();
    // At position 0 there is no character before the caret, so it cannot be inside a tag.
    if (p <= 0)
        return;
    const QString text = TextAreaBody->toPlainText();
    const qsizetype open = text.lastIndexOf(QStringLiteral("<<"), p - 1);
    const qsizetype close = text.indexOf(QStringLiteral(">>"), p - 1);
    if (open < 0 || close < 0 || close < open)
        return;
    const QString candidate = text.mid(open, close + 2 - open);
    for (const QString& tag : hintTags) {
        // setTextCursor below fires these signals again; the selected text then equals the tag and
        // this returns, so the handler does not loop.
        if (sameText(cursor.selectedText(), tag))
            return;
        if (sameText(candidate, tag)) {
            QTextCursor whole(TextAreaBody->document());
            whole.setPosition(int(open));
            whole.setPosition(int(open + tag.size()), QTextCursor::KeepAnchor);
            TextAreaBody->setTextCursor(whole);
            return;
        }
    }
}

void WindowEmailTemplates::closeEditor() {
    // Marks the close as one started here, so closeEvent lets it through.
    m_closing = true;
    close();
}

void WindowEmailTemplates::closeEvent(QCloseEvent* event) {
    // Only Save and Cancel close the editor: they tell the opener, a window manager's close would not.
    if (!m_closing) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void WindowEmailTemplates::resizeEvent(QResizeEvent* event) {
    // m_locks places every registered control for the new size.
    m_locks.apply(size());
    QWidget::resizeEvent(event);
}
