/*
 * Tests of the template editor, opened either from the email window's picker or for a PaneHost.
 * Listbox1 holds one row per template, and each row holds a record. The fields show the selected
 * row. A row's text follows the name as it is typed, but the fields reach the row's record only
 * when the selection moves or a button acts. Save replaces the stored templates with the rows and
 * tells the opener which name to load. Delete writes the file at once. Cancel drops unsaved edits.
 * savedNames builds a fresh Preferences, so it shows the file rather than App::get().prefs.
 */
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QTextCursor>

#include "emailfixture.h"
#include "qzbutton.h"
#include "qztextarea.h"
#include "qztextfield.h"

namespace {
/// An album-creation pane as far as the editor sees it: a template host inside the main window.
class PaneHost final : public QWidget, public EmailTemplateHost {
public:
    using QWidget::QWidget;
    // Nothing to load here; only the name passed to loadthestuff matters to the tests.
    void loadEmailTemplate() override {}
    // Collects each name the editor asks the pane to reload: an empty name after Cancel, and the
    // saved template's name after Save.
    void loadthestuff(const QString& name) override { reloads << name; }
    QWidget* templateHostWidget() override { return this; }
    QStringList reloads;
};

// Fixture that opens the editor the way a user does, from the email window, and keeps a QPointer
// to it. Tests wait on that pointer going null to know the editor has been deleted.
class TemplateEditor : public EmailTest {
protected:
    // The email window needs a current album before it can open, so every test starts with one.
    void SetUp() override {
        EmailTest::SetUp();
        addClientAlbum("Bo", "bo@client.test", "pw");
    }

    // Opens the email window, makes the picker answer with its last item, presses the picker, and
    // then takes the editor that press opened.
    WindowEmailTemplates* openEditor() {
        WindowEmailClient* w = openEmailWindow();
        menuChoice = [](const QStringList& items) { return int(items.size() - 1); };
        w->CanvasETs_MouseDown(0, 0);
        editor = WindowEmailTemplates::openEditor();
        EXPECT_NE(editor.data(), nullptr);
        return editor;
    }

    QStringList rowTexts() const {
        QStringList texts;
        for (int i = 0; i < editor->Listbox1->count(); ++i)
            texts << editor->Listbox1->item(i)->text();
        return texts;
    }

    // Gives -1 when nothing is selected, for example after every row has been deleted.
    int selectedRow() const {
        const auto selected = editor->Listbox1->selectedItems();
        return selected.isEmpty() ? -1 : editor->Listbox1->row(selected.first());
    }

    /// What the preferences file holds now.
    static QStringList savedNames() { return Preferences().getSavedEmailTemplateNames(); }

    static void click(QWidget* control) {
        QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
    }

    // Moving the current row writes the shown fields back into the row being left and shows the
    // new row's record, as the tests below rely on.
    void select(int row) { editor->Listbox1->setCurrentRow(row); }

    QPointer<WindowEmailTemplates> editor;
    // The three templates a fresh store holds, in store order.
    const QStringList builtIns = {newAlbumTemplate, updatedTemplate, jokeTemplate};
};

TEST_F(TemplateEditor, OpensWithTheStoredTemplatesInStoreOrderAndTheFirstShown) {
    openEditor();
    EXPECT_EQ(editor->windowTitle(), "Client Email Templates");
    EXPECT_EQ(rowTexts(), builtIns);
    EXPECT_EQ(selectedRow(), 0);
    // The editor's own index follows the list selection.
    EXPECT_EQ(editor->currentETListboxIndex, 0);
    EXPECT_EQ(editor->TextFieldEmailTemplateName->text(), newAlbumTemplate);
    EXPECT_EQ(editor->TextFieldSubject->text(), "Your album is ready to view!");
    EXPECT_TRUE(editor->TextAreaBody->toPlainText().startsWith("Hi <<FIRST_NAME>>,"));
    EXPECT_EQ(editor->Label8->text(),
              "Tags: <<FIRST_NAME>> <<CLIENT_EMAIL>> <<CLIENT_PASSWORD>> <<LOGIN_LINK>>");
    EXPECT_FALSE(editor->close()) << "only Save and Cancel close the editor";
}

TEST_F(TemplateEditor, AnEmptyStoreGivesOneUnsavedDefaultTemplateThatCancelDrops) {
    keepTemplates({});
    // Saved so the file is empty too, not only App::get().prefs.
    App::get().prefs->save();
    openEditor();
    EXPECT_EQ(rowTexts(), QStringList{"Untitled Email Template"});
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_EQ(editor->TextFieldSubject->text(), "View your album online");
    click(editor->QzButtonCancel);
    EXPECT_TRUE(testsupport::waitUntil([&] { return editor.isNull(); }));
    // Cancel stores nothing, so both the file and the in-memory preferences stay empty.
    EXPECT_TRUE(savedNames().isEmpty());
    EXPECT_TRUE(App::get().prefs->getSavedEmailTemplateNames().isEmpty());
}

TEST_F(TemplateEditor, EditsFollowTheirRowAndReachTheFileOnlyOnSave) {
    openEditor();
    editor->TextFieldCC->setText("studio@x.test");
    QTest::keyClicks(editor->TextFieldEmailTemplateName, " v2");
    EXPECT_EQ(rowTexts()[0], QString(newAlbumTemplate) + " v2") << "the row follows the name as it is typed";
    // The record still holds the old name because nothing has been written back yet.
    EXPECT_EQ(editor->rows()[0]->record.name, newAlbumTemplate) << "the record takes it at the write-back";
    select(1);
    EXPECT_EQ(editor->TextFieldCC->text(), "");
    EXPECT_EQ(rowTexts()[1], updatedTemplate);
    // Coming back to row 0 shows the CC and the name that were written back when row 1 was
    // selected.
    select(0);
    EXPECT_EQ(editor->TextFieldCC->text(), "studio@x.test");
    EXPECT_EQ(editor->TextFieldEmailTemplateName->text(), QString(newAlbumTemplate) + " v2");
    // The file still has the old CC, because nothing is stored before Save.
    EXPECT_EQ(Preferences().getEmailTemplate(newAlbumTemplate).cc, "");
}

// Added rows take the first free suffix. Three adds give the base name, then _1, then _2. Renaming
// the _1 row frees that name, so the next add takes _1 again even though _2 exists.
TEST_F(TemplateEditor, AddedTemplatesTakeTheFirstFreeNumber) {
    openEditor();
    click(editor->QzButtonAddTemplate);
    click(editor->QzButtonAddTemplate);
    click(editor->QzButtonAddTemplate);
    EXPECT_EQ(rowTexts().mid(3), (QStringList{"Untitled Email Template", "Untitled Email Template_1",
                                              "Untitled Email Template_2"}));
    // Each new row becomes the selected one, so the last of the three is row 5.
    EXPECT_EQ(selectedRow(), 5);
    select(4);
    editor->TextFieldEmailTemplateName->setText("Renamed");
    click(editor->QzButtonAddTemplate);
    EXPECT_EQ(rowTexts().last(), "Untitled Email Template_1");
    EXPECT_EQ(savedNames(), builtIns) << "nothing is stored before Save";
}

TEST_F(TemplateEditor, SaveReplacesTheStoredTemplatesWithTheRowsAndReportsTheName) {
    openEditor();
    // Kept before Save, because the window must still be there to show what the editor reported.
    WindowEmailClient* w = emailWindow;
    editor->TextFieldEmailTemplateName->setText("  Welcome  ");
    editor->TextFieldSubject->setText("Welcome aboard");
    // Selecting row 2 writes row 0's edits back. The added row then comes after it, at the end.
    select(2);
    click(editor->QzButtonAddTemplate);
    editor->TextFieldEmailTemplateName->setText("Reminder");
    editor->TextFieldCC->setText("a@x.test;b@x.test");
    click(editor->QzButtonSaveET);
    EXPECT_TRUE(testsupport::waitUntil([&] { return editor.isNull(); }));
    EXPECT_TRUE(messages.isEmpty());

    Preferences file;
    EXPECT_EQ(file.getSavedEmailTemplateNames(),
              (QStringList{"Welcome", updatedTemplate, jokeTemplate, "Reminder"}));
    EXPECT_EQ(file.getEmailTemplate("Welcome").subject, "Welcome aboard");
    EXPECT_EQ(file.getEmailTemplate("Reminder").cc, "a@x.test;b@x.test");
    EXPECT_EQ(file.getEmailTemplate(newAlbumTemplate).name, "Untitled Email Template")
        << "no entry under the old name";

    // The window reread the names and made the saved template current.
    EXPECT_EQ(w->etNames, file.getSavedEmailTemplateNames());
    ASSERT_TRUE(w->currentEmailTemplate);
    // The window loads the template that was selected at Save, here "Reminder", with its CC.
    EXPECT_EQ(w->currentEmailTemplate->name, "Reminder");
    EXPECT_EQ(w->TextFieldCC->text(), "a@x.test;b@x.test");
}

// Rows are named 1-based in the refusal message. A blank or whitespace-only name mentions row 1.
// Names that match after trimming, even in different letter case here, mention both rows. The
// edits stay in the records and the file keeps the built-ins.
TEST_F(TemplateEditor, SaveRefusesBlankAndClashingNamesAndKeepsTheEdits) {
    struct Case {
        const char* first;
        const char* third;
        const char* mentions;
    };
    const Case cases[] = {
        {"", "Third", "row 1"},
        {"   ", "Third", "row 1"},
        {"Same", " same ", "rows 1 and 3"},
        {"Same", "Same", "rows 1 and 3"},
    };
    for (const Case& c : cases) {
        openEditor();
        messages.clear();
        select(2);
        editor->TextFieldEmailTemplateName->setText(c.third);
        editor->TextFieldSubject->setText("Edited subject");
        // These moves write back row 2's name and subject and then row 0's name, so Save checks
        // the records rather than only the shown fields.
        select(0);
        editor->TextFieldEmailTemplateName->setText(c.first);
        select(2);
        click(editor->QzButtonSaveET);
        ASSERT_EQ(messages.size(), 1) << c.first;
        EXPECT_TRUE(messages[0].contains(c.mentions)) << messages[0].toStdString();
        ASSERT_FALSE(editor.isNull());
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(editor->rows()[2]->record.subject, "Edited subject");
        EXPECT_EQ(editor->rows()[0]->record.name, c.first);
        EXPECT_EQ(savedNames(), builtIns);
        click(editor->QzButtonCancel);
        EXPECT_TRUE(testsupport::waitUntil([&] { return editor.isNull(); }));
        // Deleting the email window lets the next case open a new one.
        delete emailWindow.data();
    }
}

// Only the body shown at Save is checked, and only a No stops the save. The cases mark which
// bodies count: a misspelt tag and stray ">>" before "<<" ask, while a lone "<<" after a good tag,
// tags in lower case, unlisted tags and plain text do not.
TEST_F(TemplateEditor, SaveAsksAboutACorruptedTagInTheShownBodyOnly) {
    struct Case {
        const char* body;
        bool asks;
    };
    const Case cases[] = {
        {"Hi <<FRIST_NAME>>,", true},
        {"Hi >> and <<", true},
        {"Hi <<FIRST_NAME>> and << only", false},
        {"Hi <<first_name>>, <<PHOTOGRAPHER_NAME>>", false},
        {"Plain text", false},
    };
    for (const Case& c : cases) {
        openEditor();
        messages.clear();
        // A broken tag in another row, in the subject or in CC is not looked at.
        select(1);
        editor->TextAreaBody->setPlainText("Other <<BROKEN>>");
        editor->TextFieldSubject->setText("<<NOPE>>");
        select(0);
        editor->TextAreaBody->setPlainText(c.body);
        // Read before the click, so a No can be shown to leave the stored body as it was.
        const QString storedBefore = Preferences().getEmailTemplate(newAlbumTemplate).body;
        answer = false;
        click(editor->QzButtonSaveET);
        EXPECT_EQ(messages.size(), c.asks ? 1 : 0) << c.body;
        if (c.asks) {
            EXPECT_EQ(messages[0], WindowEmailTemplates::corruptedTagQuestion);
            ASSERT_FALSE(editor.isNull());
            EXPECT_EQ(Preferences().getEmailTemplate(newAlbumTemplate).body, storedBefore)
                << "No stores nothing";
            // A Yes on a second Save stores the body exactly as typed.
            answer = true;
            click(editor->QzButtonSaveET);
        }
        EXPECT_TRUE(testsupport::waitUntil([&] { return editor.isNull(); })) << c.body;
        EXPECT_EQ(Preferences().getEmailTemplate(newAlbumTemplate).body, c.body);
        delete emailWindow.data();
    }
}

TEST_F(TemplateEditor, DeleteRemovesTheNameTheRowWasReadUnderAndWritesTheFileAtOnce) {
    openEditor();
    // The first row renamed after the second, and written back by moving away: deleting it must
    // not take the second one from the store.
    editor->TextFieldEmailTemplateName->setText(updatedTemplate);
    // Moving away and back writes the new name into row 0's record. Delete must still remove the
    // entry row 0 was read under, newAlbumTemplate.
    select(1);
    select(0);
    answer = true;
    click(editor->QzButtonDeleteSpread);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QString("Are you sure you want to delete \"%1\"?").arg(updatedTemplate));
    EXPECT_EQ(savedNames(), (QStringList{updatedTemplate, jokeTemplate}));
    EXPECT_EQ(rowTexts(), (QStringList{updatedTemplate, jokeTemplate}));

    // A row added here was never stored, whatever it is called.
    click(editor->QzButtonAddTemplate);
    editor->TextFieldEmailTemplateName->setText(jokeTemplate);
    click(editor->QzButtonDeleteSpread);
    EXPECT_EQ(savedNames(), (QStringList{updatedTemplate, jokeTemplate}));
    EXPECT_EQ(rowTexts(), (QStringList{updatedTemplate, jokeTemplate}));

    // Cancel does not bring a deleted template back.
    click(editor->QzButtonCancel);
    EXPECT_TRUE(testsupport::waitUntil([&] { return editor.isNull(); }));
    EXPECT_EQ(savedNames(), (QStringList{updatedTemplate, jokeTemplate}));
}

// The damage writes entries under an empty template name. The editor shows that entry's row as
// "Lost", from its name field. Delete removes the nameless entry. Save stores the row under
// "Lost", and no nameless entry remains.
TEST_F(TemplateEditor, AnEntryWithAnEmptyNameFromADamagedFileGoesOnDeleteAndOnSave) {
    const auto damage = [] {
        Preferences& prefs = *App::get().prefs;
        // Stored under no name, though its name entry holds one.
        prefs.setValue("EmailTemplatename", "Lost");
        prefs.setValue("EmailTemplatesubject", "Lost subject");
        prefs.save();
        ASSERT_TRUE(savedNames().contains(QString()));
    };

    damage();
    openEditor();
    ASSERT_EQ(rowTexts(), builtIns + QStringList{"Lost"});
    select(3);
    answer = true;
    click(editor->QzButtonDeleteSpread);
    EXPECT_EQ(savedNames(), builtIns);
    EXPECT_EQ(rowTexts(), builtIns);
    click(editor->QzButtonCancel);
    ASSERT_TRUE(testsupport::waitUntil([&] { return editor.isNull(); }));

    // Saved, the row is stored under the name it shows, and the nameless entry is gone.
    damage();
    openEditor();
    click(editor->QzButtonSaveET);
    ASSERT_TRUE(testsupport::waitUntil([&] { return editor.isNull(); }));
    EXPECT_EQ(savedNames(), builtIns + QStringList{"Lost"});
    EXPECT_EQ(Preferences().getEmailTemplate("Lost").subject, "Lost subject");
}

// After a delete the row that followed is selected, or the new last row if the deleted row was
// last. Deleting every row leaves nothing selected and the file empty.
TEST_F(TemplateEditor, DeleteSelectsTheNextRowOrTheNewLastOne) {
    openEditor();
    answer = false;
    select(1);
    click(editor->QzButtonDeleteSpread);
    // A No answer to the confirmation keeps every row and the file as they were.
    EXPECT_EQ(rowTexts(), builtIns) << "No keeps everything";

    answer = true;
    click(editor->QzButtonDeleteSpread);
    EXPECT_EQ(rowTexts(), (QStringList{newAlbumTemplate, jokeTemplate}));
    EXPECT_EQ(selectedRow(), 1);
    EXPECT_EQ(editor->TextFieldEmailTemplateName->text(), jokeTemplate);
    click(editor->QzButtonDeleteSpread);
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_EQ(editor->TextFieldEmailTemplateName->text(), newAlbumTemplate);
    click(editor->QzButtonDeleteSpread);
    EXPECT_EQ(editor->Listbox1->count(), 0);
    EXPECT_EQ(selectedRow(), -1);
    EXPECT_TRUE(savedNames().isEmpty());
}

// Return inserts nothing, and a paste drops every CR and LF. After "ab", Return, pasting
// "c\r\nd\re\n" and "f", each field holds "abcdef". The name field's text also reaches row 0.
TEST_F(TemplateEditor, SingleLineFieldsDropLineBreaksAsTheyAreTypedOrPasted) {
    openEditor();
    for (QzTextField* field :
         {editor->TextFieldEmailTemplateName, editor->TextFieldSubject, editor->TextFieldCC}) {
        field->clear();
        QTest::keyClicks(field, "ab");
        QTest::keyClick(field, Qt::Key_Return);
        QApplication::clipboard()->setText("c\r\nd\re\n");
        field->paste();
        QTest::keyClicks(field, "f");
        EXPECT_EQ(field->text(), "abcdef") << field->objectName().toStdString();
    }
    EXPECT_EQ(rowTexts()[0], "abcdef");
}

// <<CLIENT_EMAIL>> is 16 characters long. Any caret from email+1 to email+15 selects the whole
// tag. email itself (before the first '<') and email+16 (after the last '>') select nothing.
// <<PHOTOGRAPHER_NAME>> is not a hint tag, so a caret inside it selects nothing.
TEST_F(TemplateEditor, APlaceInsideAHintTagSelectsTheWholeTag) {
    openEditor();
    const QString body = "Hi <<FIRST_NAME>>, <<CLIENT_EMAIL>> <<PHOTOGRAPHER_NAME>> <<LOGIN_LINK>>";
    editor->TextAreaBody->setPlainText(body);
    struct Case {
        qsizetype position;
        QString selected;
    };
    const qsizetype email = body.indexOf("<<CLIENT_EMAIL>>");
    const qsizetype link = body.indexOf("<<LOGIN_LINK>>");
    const Case cases[] = {
        {email + 5, "<<CLIENT_EMAIL>>"},
        {email + 1, "<<CLIENT_EMAIL>>"},
        {email + 15, "<<CLIENT_EMAIL>>"},
        {email, ""},
        {email + 16, ""},
        {body.indexOf("<<PHOTOGRAPHER_NAME>>") + 4, ""},
        {link + 3, "<<LOGIN_LINK>>"},
        {0, ""},
    };
    for (const Case& c : cases) {
        QTextCursor cursor(editor->TextAreaBody->document());
        cursor.setPosition(int(c.position));
        editor->TextAreaBody->setTextCursor(cursor);
        EXPECT_EQ(editor->TextAreaBody->textCursor().selectedText(), c.selected) << c.position;
    }
}

// For a pane, ccca holds the pane, wec stays null, and the editor's parent is the main window.
// Cancel asks for a reload with no name, and Save asks for the selected template's name. Deleting
// the pane clears ccca, and Save still closes the editor.
TEST_F(TemplateEditor, ThePaneAsOpenerIsToldOfSaveAndCancelAndForgottenWhenItGoes) {
    auto* pane = new PaneHost(window);
    WindowEmailTemplates* opened = WindowEmailTemplates::openFor(*pane);
    editor = opened;
    EXPECT_EQ(editor->ccca, pane);
    EXPECT_TRUE(editor->wec.isNull());
    EXPECT_EQ(editor->parentWidget(), window);
    click(editor->QzButtonCancel);
    EXPECT_EQ(pane->reloads, QStringList{QString()});

    editor = WindowEmailTemplates::openFor(*pane);
    click(editor->QzButtonSaveET);
    EXPECT_EQ(pane->reloads, (QStringList{QString(), newAlbumTemplate}));

    editor = WindowEmailTemplates::openFor(*pane);
    delete pane;
    ASSERT_FALSE(editor.isNull());
    EXPECT_TRUE(editor->ccca.isNull());
    click(editor->QzButtonSaveET);
    EXPECT_TRUE(testsupport::waitUntil([&] { return editor.isNull(); }));
}

// The editor is deleted with its email window. With no email window, openEditor has nothing to
// open from and returns null.
TEST_F(TemplateEditor, GoesWithTheEmailWindowThatOpenedIt) {
    openEditor();
    delete emailWindow.data();
    EXPECT_TRUE(editor.isNull());
    EXPECT_EQ(WindowEmailTemplates::openEditor(), nullptr);
}

TEST_F(TemplateEditor, ControlsFollowTheirLocksWhenTheWindowGrows) {
    openEditor();
    // Grown by 100 by 100. Body and list stretch, Save moves right and down, Subject widens, and
    // the add button only moves down.
    editor->resize(1000, 650);
    EXPECT_EQ(editor->TextAreaBody->geometry(), QRect(378, 240, 532, 284));
    EXPECT_EQ(editor->Listbox1->geometry(), QRect(90, 84, 266, 440));
    EXPECT_EQ(editor->QzButtonSaveET->geometry(), QRect(790, 567, 120, 33));
    EXPECT_EQ(editor->TextFieldSubject->geometry(), QRect(482, 196, 328, 22));
    EXPECT_EQ(editor->QzButtonAddTemplate->geometry(), QRect(90, 536, 12, 12));
}
} // namespace
