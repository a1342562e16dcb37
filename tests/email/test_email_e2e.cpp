// The client e-mail from the photographer's side, end to end against the local service: the
// e-mail window opened as the main window's e-mail button opens it, then the template editor.
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QTest>

#include "emailfixture.h"
#include "qzbutton.h"
#include "qztextarea.h"
#include "qztextfield.h"
#include "weblink.h"

namespace {
// Drives the real widgets with mouse and key events, so each choice goes through the popup and
// fields as a user would; the first name loaded here is the one the sent body must sign off with.
class EmailEndToEnd : public EmailTest {
protected:
    void SetUp() override {
        EmailTest::SetUp();
        // The real menu pops up in these tests.
        EmailTemplatePicker::setMenuResponder({});
        window->LoadUserName();
        ASSERT_EQ(window->firstname, "Ann");
    }

    // Clicks the widget's centre so the press lands inside its rect whatever its size.
    static void click(QWidget* control) {
        QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
    }

    /// Clicks the picker and then the menu item shown with this text.
    void choose(WindowEmailClient* w, const QString& shownText) {
        // The handler is armed before the click because the menu only exists once the click opens
        // it; chosen records whether a matching item was clicked, so a missing text fails the
        // check below.
        bool chosen = false;
        testsupport::whenReady(
            w, [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; },
            [&] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                for (QAction* action : menu->actions()) {
                    // Separators are skipped and the text must match exactly.
                    if (!action->isSeparator() && action->text() == shownText) {
                        chosen = true;
                        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                        return;
                    }
                }
                // With no match the popup is closed, so the click can finish and the missing item
                // is reported rather than left on screen.
                menu->close();
            });
        click(w->CanvasETs);
        EXPECT_TRUE(chosen) << shownText.toStdString();
    }

    // Select-all then Delete empties the field through key events before typing, so it ends
    // holding exactly text, entered as a user would.
    static void replaceText(QWidget* field, const QString& text) {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }

    // The name must match exactly one row; the click goes to the viewport because visualItemRect
    // is in viewport coordinates.
    void clickRow(QListWidget* list, const QString& name) {
        const auto found = list->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
    }

    /// Opens the editor through the e-mail window's picker.
    WindowEmailTemplates* openEditorThroughPicker() {
        WindowEmailClient* w = openEmailWindow();
        choose(w, "Manage Email Templates...");
        // Returns the editor the picker opened, or null if the command did not open one.
        return WindowEmailTemplates::openEditor();
    }

    // The guard turns null once Save deletes the editor; the e-mail window is then deleted too, so
    // the next openEditorThroughPicker starts from a new window.
    void saveAndWaitForClose(WindowEmailTemplates* editor) {
        QPointer<WindowEmailTemplates> guard(editor);
        click(editor->QzButtonSaveET);
        EXPECT_TRUE(testsupport::waitUntil([&] { return guard.isNull(); }));
        delete emailWindow.data();
    }
};

TEST_F(EmailEndToEnd, ThePhotographerMailsTheClientFromAChosenTemplate) {
    // Name, address and passcode mix non-ASCII and markup characters, so the checks below show
    // they reach the To field and body unchanged.
    const std::string clientName = "Zoë & <Lou>";
    const std::string clientEmail = "zoë&<x>@client.test";
    const std::string passcode = "pässwörd&<1>";
    addClientAlbum(clientName, clientEmail, passcode);

    WindowEmailClient* w = openEmailWindow();
    EXPECT_EQ(w->TextFieldclientEmail->text(), QString::fromStdString(clientEmail));
    choose(w, newAlbumTemplate);
    EXPECT_EQ(w->CanvasETs->caption(), newAlbumTemplate);
    replaceText(w->TextFieldSubject, "Your album & more <3");
    replaceText(w->TextFieldCC, "a@x.test;b@x.test;c@x.test");
    click(w->QzButtonSendEmail);
    // A successful Send deletes the window, so the pointer going null marks the end of the send.
    EXPECT_TRUE(testsupport::waitUntil([&] { return emailWindow.isNull(); }));
    EXPECT_EQ(messages, QStringList{"Email sent ;-)"});

    const auto mails = clientMails(service);
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].to, clientEmail);
    EXPECT_EQ(mails[0].from, LocalService::sampleEmail);
    EXPECT_EQ(mails[0].cc, "a@x.test,b@x.test;c@x.test");
    EXPECT_EQ(mails[0].subject, "Your album & more <3");
    // The body is the New Album template with the client's name, the loginLink(17) link, address
    // and passcode filled in, signed with the first name loaded in SetUp.
    const std::string expectedBody =
        "Hi " + clientName + ",\n\nYour album has been designed and is ready for you to view. Please click " +
        loginLink(17).toStdString() + " and log in with your details below.  \n\nEmail : " + clientEmail +
        "\nPassword : " + passcode +
        "\n\nView your album design and leave comments in the feedback section.\n\n"
        "Cheers,\nAnn\n";
    EXPECT_EQ(mails[0].body, expectedBody);
}

// Each step is checked through a newly built Preferences, not the app's own instance, so the read
// shows what was stored.
TEST_F(EmailEndToEnd, ThePhotographerCreatesRenamesAndDeletesTemplates) {
    addClientAlbum("Bo", "bo@client.test", "pw");

    // Create.
    WindowEmailTemplates* editor = openEditorThroughPicker();
    ASSERT_NE(editor, nullptr);
    click(editor->QzButtonAddTemplate);
    replaceText(editor->TextFieldEmailTemplateName, "Thank You");
    replaceText(editor->TextFieldSubject, "Thanks from the studio");
    replaceText(editor->TextFieldCC, "studio@x.test");
    saveAndWaitForClose(editor);
    {
        Preferences file;
        // A new template is added after the three already stored.
        EXPECT_EQ(file.getSavedEmailTemplateNames(),
                  (QStringList{newAlbumTemplate, updatedTemplate, jokeTemplate, "Thank You"}));
        const EmailTemplate saved = file.getEmailTemplate("Thank You");
        EXPECT_EQ(saved.subject, "Thanks from the studio");
        EXPECT_EQ(saved.cc, "studio@x.test");
        EXPECT_TRUE(saved.body.startsWith("Hi <<FIRST_NAME>>,"));
    }

    // Rename.
    editor = openEditorThroughPicker();
    ASSERT_NE(editor, nullptr);
    // Clicking a row loads that template into the fields, as the subject check shows.
    clickRow(editor->Listbox1, "Thank You");
    EXPECT_EQ(editor->TextFieldSubject->text(), "Thanks from the studio");
    replaceText(editor->TextFieldEmailTemplateName, "Thanks");
    saveAndWaitForClose(editor);
    {
        Preferences file;
        EXPECT_EQ(file.getSavedEmailTemplateNames(),
                  (QStringList{newAlbumTemplate, updatedTemplate, jokeTemplate, "Thanks"}));
        // The rename keeps the template's place at the end of the order and its subject.
        EXPECT_EQ(file.getEmailTemplate("Thanks").subject, "Thanks from the studio");
    }

    // Delete: the file changes at once, and a Save afterwards keeps it so.
    editor = openEditorThroughPicker();
    ASSERT_NE(editor, nullptr);
    clickRow(editor->Listbox1, updatedTemplate);
    // Answers yes to the delete confirmation, whose text is checked next.
    answer = true;
    click(editor->QzButtonDeleteSpread);
    EXPECT_EQ(messages.last(), QString("Are you sure you want to delete \"%1\"?").arg(updatedTemplate));
    EXPECT_EQ(Preferences().getSavedEmailTemplateNames(),
              (QStringList{newAlbumTemplate, jokeTemplate, "Thanks"}));
    saveAndWaitForClose(editor);
    EXPECT_EQ(Preferences().getSavedEmailTemplateNames(),
              (QStringList{newAlbumTemplate, jokeTemplate, "Thanks"}));
}
} // namespace
