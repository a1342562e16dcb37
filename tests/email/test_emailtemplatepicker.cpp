/*
 * Tests the template picker on the e-mail window. The checks cover the menu the fixture records
 * when CanvasETs_MouseDown runs, what choosing each item does to the fields and caption, and when
 * the template editor opens. Most tests answer the menu through menuChoice by an index into the
 * shown items; the last one clears the responder and clicks the real QMenu. The store starts with
 * the New Album, Album Updated and refused templates, as the expected menus show; keepTemplates
 * narrows it and setValueEmailTemplate extends it.
 */
#include <QApplication>
#include <QMenu>
#include <QTest>

#include "emailfixture.h"
#include "qztextarea.h"
#include "qztextfield.h"

namespace {
using TemplatePicker = EmailTest;

TEST_F(TemplatePicker, ListsTheSavedNamesInStoreOrderThenTheCommand) {
    addClientAlbum("Bo", "bo@client.test", "pw");
    EmailTemplate extra;
    // This name would sort first but is added last, so its fourth place shows the menu follows
    // store order, not name order.
    extra.name = "A first by name, last by store";
    App::get().prefs->setValueEmailTemplate(&extra);
    WindowEmailClient* w = openEmailWindow();
    EXPECT_FALSE(w->CanvasETs_MouseDown(3, 4));
    ASSERT_EQ(menus.size(), 1);
    // Templates are followed by a "-" separator entry and then the editor command.
    EXPECT_EQ(menus[0], (QStringList{newAlbumTemplate, updatedTemplate, jokeTemplate,
                                     "A first by name, last by store", "-", "Manage Email Templates..."}));
}

TEST_F(TemplatePicker, ChoosingANameRefillsTheFieldsFromTheStoreAndRenamesTheCaption) {
    addClientAlbum("Bo", "bo@client.test", "pw");
    WindowEmailClient* w = openEmailWindow();
    // Choosing the template that is already current reads it again and replaces what was typed.
    for (const int item : {0, 0}) {
        w->TextFieldSubject->setText("typed");
        w->TextFieldCC->setText("typed@cc.test");
        menuChoice = [item](const QStringList&) { return item; };
        EXPECT_FALSE(w->CanvasETs_MouseDown(0, 0));
        ASSERT_TRUE(w->currentEmailTemplate);
        EXPECT_EQ(w->currentEmailTemplate->name, newAlbumTemplate);
        EXPECT_EQ(w->CanvasETs->caption(), newAlbumTemplate);
        EXPECT_EQ(w->TextFieldSubject->text(), "Your album is ready to view!");
        // This template's cc is empty, so the typed cc is cleared rather than kept.
        EXPECT_EQ(w->TextFieldCC->text(), "");
        EXPECT_TRUE(w->TextAreaBody->toPlainText().contains("has been designed"));
    }
}

TEST_F(TemplatePicker, DismissingTheMenuChangesNothing) {
    addClientAlbum("Bo", "bo@client.test", "pw");
    WindowEmailClient* w = openEmailWindow();
    w->TextFieldSubject->setText("typed");
    // -1 stands for a dismissed menu, and the separator's index is not a choice; after both, the
    // template the window opened with, Album Updated, and the typed subject stay as they were.
    menuChoice = [](const QStringList&) { return -1; };
    EXPECT_FALSE(w->CanvasETs_MouseDown(0, 0));
    menuChoice = [](const QStringList& items) { return int(items.indexOf("-")); };
    EXPECT_FALSE(w->CanvasETs_MouseDown(0, 0));
    EXPECT_EQ(w->currentEmailTemplate->name, updatedTemplate);
    EXPECT_EQ(w->TextFieldSubject->text(), "typed");
    EXPECT_EQ(WindowEmailTemplates::openEditor(), nullptr);
}

TEST_F(TemplatePicker, WithNoSavedTemplateAClickOpensTheEditorWithoutAMenu) {
    // With the store emptied, the caption shows the command itself and a real click opens the
    // editor directly, with no menu recorded.
    keepTemplates({});
    addClientAlbum("Bo", "bo@client.test", "pw");
    WindowEmailClient* w = openEmailWindow();
    EXPECT_EQ(w->CanvasETs->caption(), "Manage Email Templates...");
    QTest::mouseClick(w->CanvasETs, Qt::LeftButton);
    EXPECT_TRUE(menus.isEmpty());
    WindowEmailTemplates* editor = WindowEmailTemplates::openEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->wec, w);
    EXPECT_TRUE(editor->ccca.isNull());
    EXPECT_TRUE(editor->isVisible());
}

TEST_F(TemplatePicker, WithTemplatesButNoneCurrentAClickShowsTheMenu) {
    // One template is kept but none is current on opening, as the caption shows, so the click
    // still offers the menu.
    keepTemplates({newAlbumTemplate});
    addClientAlbum("Bo", "bo@client.test", "pw");
    WindowEmailClient* w = openEmailWindow();
    EXPECT_EQ(w->CanvasETs->caption(), "Manage Email Templates...");
    w->CanvasETs_MouseDown(0, 0);
    EXPECT_EQ(menus.size(), 1);
}

TEST_F(TemplatePicker, TheCommandAndATemplateNamedLikeItOpenTheOneEditor) {
    EmailTemplate lookalike;
    // A stored template with the command's exact name is listed among the templates before the
    // separator, so the same text appears twice in the menu.
    lookalike.name = "Manage Email Templates...";
    App::get().prefs->setValueEmailTemplate(&lookalike);
    addClientAlbum("Bo", "bo@client.test", "pw");
    WindowEmailClient* w = openEmailWindow();

    menuChoice = [](const QStringList& items) { return int(items.size() - 1); };
    w->CanvasETs_MouseDown(0, 0);
    WindowEmailTemplates* editor = WindowEmailTemplates::openEditor();
    ASSERT_NE(editor, nullptr);
    // The editor is a window-modal child of the e-mail window.
    EXPECT_EQ(editor->parentWidget(), w);
    EXPECT_EQ(editor->windowModality(), Qt::WindowModal);

    // A second request raises the editor that is open instead of opening another.
    menuChoice = [](const QStringList& items) { return int(items.indexOf("Manage Email Templates...")); };
    w->CanvasETs_MouseDown(0, 0);
    EXPECT_EQ(WindowEmailTemplates::openEditor(), editor);
    // Still one editor, and the current template is unchanged, so the lookalike acted as the
    // command and did not load itself.
    EXPECT_EQ(w->findChildren<WindowEmailTemplates*>().size(), 1);
    EXPECT_EQ(w->currentEmailTemplate->name, updatedTemplate);
}

TEST_F(TemplatePicker, TheMenuShowsNamesAsPlainTextAndPicksTheClickedOne) {
    EmailTemplate amp;
    // '&' in a QAction text marks a mnemonic, so the menu must show the name with '&&'; the picked
    // template still has the plain name.
    amp.name = "Tom & Jerry";
    amp.subject = "Cat and mouse";
    App::get().prefs->setValueEmailTemplate(&amp);
    addClientAlbum("Bo", "bo@client.test", "pw");
    WindowEmailClient* w = openEmailWindow();
    // Cleared so the real QMenu pops up and is read and clicked by the handler below.
    EmailTemplatePicker::setMenuResponder({});

    QStringList shown;
    testsupport::whenReady(
        w, [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; },
        [&shown] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QAction* pick = nullptr;
            for (QAction* action : menu->actions()) {
                shown << (action->isSeparator() ? QStringLiteral("-") : action->text());
                if (action->text() == "Tom && Jerry")
                    pick = action;
            }
            if (pick)
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(pick).center());
            else
                menu->close();
        });
    // The click at (10, 10) on the canvas opens the menu the handler waits for.
    QTest::mouseClick(w->CanvasETs, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(shown, (QStringList{newAlbumTemplate, updatedTemplate, jokeTemplate, "Tom && Jerry", "-",
                                  "Manage Email Templates..."}));
    ASSERT_TRUE(w->currentEmailTemplate);
    EXPECT_EQ(w->currentEmailTemplate->name, "Tom & Jerry");
    EXPECT_EQ(w->TextFieldSubject->text(), "Cat and mouse");
}
} // namespace
