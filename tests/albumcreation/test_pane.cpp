// The New Album page without the service: its fresh state, Cancel, following the size, the spread
// list and the e-mail section.
#include <QLabel>
#include <QUrl>

#include "dropcanvas.h"
#include "emailtemplatepicker.h"
#include "panefixture.h"
#include "preferences.h"
#include "qzprogressbar.h"
#include "qzradiobox.h"
#include "qztextarea.h"
#include "weblink.h"

namespace {
const QString defaultSubject = QStringLiteral("Your album is ready to view!");

class Pane : public PaneTest {
protected:
    void press(int key) { QTest::keyClick(pane->Listbox1, Qt::Key(key)); }
};

// The fixture builds the page without calling loadthestuff, so this checks the state the
// constructor leaves: the subject comes from defaultSubject, the album id is zero, and both pad
// flags are false.
TEST_F(Pane, StartsEmptyWithTheDropHintTheTickedBoxAndTheDefaultSubject) {
    EXPECT_EQ(pane->Listbox1->count(), 0);
    EXPECT_TRUE(pane->CanvasDrop->isVisible());
    EXPECT_TRUE(pane->LabelDropHere->isVisible());
    EXPECT_EQ(pane->LabelDropHere->text(), "Drag Spreads Here");
    for (QzTextField* field : {pane->TextFieldalbumname, pane->TextFieldclientName,
                               pane->TextFieldclientEmail, pane->TextFieldClientPW})
        EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(pane->TextFieldalbumname->placeholderText(), "Album Name");
    // An echo mode of Normal means the client password is typed and shown as plain text, not
    // masked.
    EXPECT_EQ(pane->TextFieldClientPW->echoMode(), QLineEdit::Normal) << "the client password shows in clear";
    EXPECT_TRUE(pane->QzRadioBox1->state());
    EXPECT_EQ(pane->TextFieldSubject->text(), defaultSubject);
    EXPECT_TRUE(pane->TextAreaBody->toPlainText().isEmpty());
    EXPECT_FALSE(pane->LabelStatus->isVisible());
    EXPECT_FALSE(pane->ProgressBar1->isVisible());
    EXPECT_EQ(pane->albumid, 0);
    EXPECT_FALSE(pane->padFirstSpread);
    EXPECT_FALSE(pane->padLastSpread);
}

// The page is 1038 x 553, and Canvas1 comes out 488 high, which is 65 less. Listbox1 is 488 - 32 -
// 85 = 371 high. The send button and the body both end 30 above the form's bottom, and the
// progress bar sits on that bottom edge across the full 634 width. Child positions are added to
// Canvas1's y to get page coordinates.
TEST_F(Pane, FollowsTheWindowSizeWithTheFormCentredByItsHost) {
    // The main window's default size leaves the page 1038 x 553 below its top bar.
    EXPECT_EQ(pane->Canvas1->height(), 488);
    EXPECT_EQ(pane->Canvas1->width(), 634);
    EXPECT_EQ(pane->Listbox1->height(), 371);
    EXPECT_EQ(pane->Listbox1->y() + pane->Canvas1->y(), 77);
    EXPECT_EQ(pane->CanvasDrop->y() + pane->Canvas1->y(), 213);
    EXPECT_EQ(pane->LabelDropHere->y() + pane->Canvas1->y(), 307);
    EXPECT_EQ(pane->QzButtonCreateAlbum->y() + pane->QzButtonCreateAlbum->height(), 488 - 30);
    EXPECT_EQ(pane->TextAreaBody->y() + pane->TextAreaBody->height(), 488 - 30);
    EXPECT_EQ(pane->ProgressBar1->y() + pane->ProgressBar1->height(), 488);
    EXPECT_EQ(pane->ProgressBar1->x(), 0);
    EXPECT_EQ(pane->ProgressBar1->width(), 634);
    EXPECT_EQ(pane->LabelStatus->width(), 634) << "the status line spans the whole form after a resize";
    // At 600 high, Canvas1 again loses 65 and becomes 535, so the list grows to 418 and the status
    // line ends 9 above the form's bottom.
    pane->resize(801, 600);
    EXPECT_EQ(pane->Canvas1->height(), 535);
    EXPECT_EQ(pane->Listbox1->height(), 535 - 32 - 85);
    EXPECT_EQ(pane->LabelStatus->y() + pane->LabelStatus->height(), 535 - 9);
}

TEST_F(Pane, CancelEmptiesListAndFieldsButKeepsTheEmailSectionAndRaisesCancelledOnce) {
    // Loads the first saved template so the subject and body hold real text before Cancel.
    pane->loadthestuff(QString());
    pane->addFilesToListBox(
        {spreadFile("a.jpg", 400, 200, Qt::red), spreadFile("b.jpg", 400, 200, Qt::blue)});
    fillFields();
    // Unticks the e-mail box. The expectation below shows that Cancel does not tick it again.
    QTest::mouseClick(pane->QzRadioBox1, Qt::LeftButton);
    pane->TextFieldSubject->setText(QStringLiteral("Hand-typed subject"));
    pane->TextAreaBody->setPlainText(QStringLiteral("Hand-typed body"));
    // The album id and padLastSpread are set so the test can show that Cancel leaves them as they
    // are.
    pane->albumid = 57;
    pane->padLastSpread = true;

    QTest::mouseClick(pane->QzButtonCancel, Qt::LeftButton);

    EXPECT_EQ(cancelledCount, 1);
    EXPECT_EQ(createdCount, 0);
    EXPECT_FALSE(pane->isVisible());
    EXPECT_EQ(pane->Listbox1->count(), 0);
    // isHidden is checked rather than isVisible: once Cancel hides the page, every child reports
    // not visible, whatever its own flag says.
    EXPECT_FALSE(pane->CanvasDrop->isHidden());
    EXPECT_FALSE(pane->LabelDropHere->isHidden());
    EXPECT_TRUE(pane->TextFieldalbumname->text().isEmpty());
    EXPECT_TRUE(pane->TextFieldclientName->text().isEmpty());
    EXPECT_TRUE(pane->TextFieldclientEmail->text().isEmpty());
    EXPECT_TRUE(pane->TextFieldClientPW->text().isEmpty());
    EXPECT_FALSE(pane->QzRadioBox1->state());
    EXPECT_EQ(pane->TextFieldSubject->text(), "Hand-typed subject");
    EXPECT_EQ(pane->albumid, 57);
    EXPECT_TRUE(pane->padLastSpread);
    EXPECT_TRUE(service.requests().empty()) << "Cancel asks the service nothing";
}

TEST_F(Pane, AddsJpegRowsInOrderWithNameAndUprightSizeAndHidesTheDropHint) {
    const QString first = spreadFile("first.jpg", 4096, 2048, Qt::red);
    const QString picture = writeFile("note.png", QByteArray("\x89PNG\r\n\x1a\n", 8));
    // Stored 300 x 200 but turned a quarter by its orientation: the page shows and judges 200 x 300.
    const QString turned = spreadFile("turned.JPG", 300, 200, Qt::green, 6);
    // The files are given in mixed order and mixed types. Only JPEGs are kept, in the order given,
    // and the upper-case .JPG extension is accepted too.
    pane->addFilesToListBox({first, picture, turned});

    EXPECT_EQ(listedNames(), (QStringList{"first.jpg", "turned.JPG"}));
    EXPECT_EQ(pane->rowPath(0), first);
    EXPECT_EQ(pane->rowSizeText(0), "4096x2048px");
    EXPECT_EQ(pane->rowSizeText(1), "200x300px");
    const QImage thumbnail = pane->Listbox1->item(1)->data(SpreadListBox::ThumbnailRole).value<QImage>();
    // The thumbnail is the upright 200 x 300 scaled by one eighth: 200/8 = 25 and 300/8 = 37.5,
    // which is rounded to 38.
    EXPECT_EQ(thumbnail.size(), QSize(25, 38)) << "the eighth-size preview, upright";
    EXPECT_TRUE(pane->CanvasDrop->isHidden());
    EXPECT_TRUE(pane->LabelDropHere->isHidden());
    EXPECT_TRUE(messages.isEmpty()) << "a file that is not a JPEG is passed over silently";
    pane->Listbox1->setCurrentRow(1);
    // Saves a picture of the page with a row selected into VELBO_SCREENS_DIR, creating that folder
    // if needed.
    QDir().mkpath(QStringLiteral(VELBO_SCREENS_DIR));
    pane->grab().save(QStringLiteral(VELBO_SCREENS_DIR "/newalbum-pane-with-rows.png"));
}

TEST_F(Pane, SkipsUnreadableAndUndecodableFilesAndListsThemInOneMessage) {
    const QString good = spreadFile("good.jpg", 400, 200, Qt::red);
    // A real JPEG is cut to its first 40 bytes, so it can be opened but not decoded.
    QByteArray broken = jpegfixtures::jpeg(QImage(400, 200, QImage::Format_RGB32));
    broken.truncate(40);
    const QString truncated = writeFile("truncated.jpg", broken);
    const QString empty = writeFile("empty.jpeg", QByteArray());
    // This path is never created, so reading it fails.
    const QString missing = files.filePath(QStringLiteral("missing.jpg"));

    pane->addFilesToListBox({truncated, good, empty, missing});

    EXPECT_EQ(listedNames(), QStringList{"good.jpg"});
    // All three failures are reported together in one message, and the file that loaded is not
    // named in it.
    ASSERT_EQ(messages.size(), 1);
    for (const char* name : {"truncated.jpg", "empty.jpeg", "missing.jpg"})
        EXPECT_TRUE(messages.first().contains(QLatin1String(name))) << name;
    EXPECT_FALSE(messages.first().contains("good.jpg"));

    messages.clear();
    // clearAlbumFields empties the list, so the drop hint shows again. Adding only the broken file
    // then adds no row and must not hide the hint.
    pane->clearAlbumFields();
    pane->addFilesToListBox({truncated});
    EXPECT_EQ(pane->Listbox1->count(), 0);
    EXPECT_FALSE(pane->CanvasDrop->isHidden()) << "a call that added nothing leaves the drop hint";
}

TEST_F(Pane, DroppedFilesOnTheListOrTheDropAreaGoToTheEnd) {
    const QString a = spreadFile("a.jpg", 400, 200, Qt::red);
    const QString b = spreadFile("b.jpg", 400, 200, Qt::green);
    const QString png = writeFile("c.png", QByteArray("png"));
    // The non-JPEG in the middle is skipped, and the two JPEGs keep their relative order.
    dropFiles(pane->CanvasDrop, {a, png, b});
    EXPECT_EQ(listedNames(), (QStringList{"a.jpg", "b.jpg"}));
    // Files dropped on the list land on its viewport, which is the widget that receives drop
    // events.
    dropFiles(pane->Listbox1->viewport(), {a});
    EXPECT_EQ(listedNames(), (QStringList{"a.jpg", "b.jpg", "a.jpg"})) << "the same file may be listed twice";
    EXPECT_EQ(pane->rowPath(2), a);
}

TEST_F(Pane, DeleteAndBackspaceRemoveTheSelectedRowAndSelectTheNext) {
    QStringList paths;
    for (int i = 0; i < 5; ++i)
        paths << spreadFile(QStringLiteral("s%1.jpg").arg(i), 400, 200, Qt::red);
    pane->addFilesToListBox(paths);
    pane->Listbox1->setFocus();

    // Deleting row 2 of five leaves the current row at 2, which now holds s3.
    pane->Listbox1->setCurrentRow(2);
    press(Qt::Key_Delete);
    EXPECT_EQ(listedNames(), (QStringList{"s0.jpg", "s1.jpg", "s3.jpg", "s4.jpg"}));
    EXPECT_EQ(pane->Listbox1->currentRow(), 2);

    // Removing the last row selects the row before it, so the current row becomes 2.
    pane->Listbox1->setCurrentRow(3);
    press(Qt::Key_Backspace);
    EXPECT_EQ(listedNames(), (QStringList{"s0.jpg", "s1.jpg", "s3.jpg"}));
    EXPECT_EQ(pane->Listbox1->currentRow(), 2) << "the new last row";

    // With no selection, Backspace removes nothing, even though the list has focus.
    pane->Listbox1->clearSelection();
    press(Qt::Key_Backspace);
    EXPECT_EQ(pane->Listbox1->count(), 3) << "nothing selected, nothing removed";

    // Three deletes from the top empty the list. The expectations show nothing is left selected
    // and the drop hint returns.
    for (int row = 0; row < 3; ++row) {
        pane->Listbox1->setCurrentRow(0);
        press(Qt::Key_Delete);
    }
    EXPECT_EQ(pane->Listbox1->count(), 0);
    EXPECT_TRUE(pane->Listbox1->selectedItems().isEmpty());
    EXPECT_FALSE(pane->CanvasDrop->isHidden());
    EXPECT_FALSE(pane->LabelDropHere->isHidden());
}

TEST_F(Pane, DoubleClickOpensTheSelectedRowsFileWhileItExists) {
    QStringList opened;
    // The handler records each URL instead of opening it.
    setOpenUrlHandler([&](const QString& url) { opened << url; });
    const QString a = spreadFile("open me.jpg", 400, 200, Qt::red);
    pane->addFilesToListBox({a, spreadFile("gone.jpg", 400, 200, Qt::blue)});
    // A single click first selects the row, so the double click acts on the row it lands on.
    const auto doubleClickRow = [&](int row) {
        const QRect cell = pane->Listbox1->visualItemRect(pane->Listbox1->item(row));
        QTest::mouseClick(pane->Listbox1->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(pane->Listbox1->viewport(), Qt::LeftButton, {}, cell.center());
    };
    doubleClickRow(0);
    EXPECT_EQ(opened, QStringList{QUrl::fromLocalFile(a).toString()});
    // Removes the second row's file from disk after it was listed.
    QFile::remove(pane->rowPath(1));
    doubleClickRow(1);
    EXPECT_EQ(opened.size(), 1) << "a file that has gone opens nothing";
    // Put back a handler that does nothing, so no later test calls into this test's `opened`,
    // which has gone out of scope.
    setOpenUrlHandler([](const QString&) {});
}

TEST_F(Pane, ClickingTheDropAreaAsksTheHostForItsImport) {
    int asked = 0;
    // The drop area does no import itself. It only emits CanvasDrop_MouseDown, and this counts the
    // signals.
    QObject::connect(pane, &CCCreateAlbum::CanvasDrop_MouseDown, [&] { ++asked; });
    QTest::mouseClick(pane->CanvasDrop, Qt::LeftButton);
    EXPECT_EQ(asked, 1);
}

TEST_F(Pane, TheEmailSectionMergesTheFirstSavedTemplateWithTheFieldsAsTyped) {
    // With user id 255, the login link ends in "?c=FF", which is 255 written in hexadecimal.
    window->userId = 255;
    window->firstname = QStringLiteral("Ann");
    pane->loadthestuff(QString());
    ASSERT_TRUE(pane->currentEmailTemplate);
    EXPECT_EQ(pane->currentEmailTemplate->name, "New Album Email Template");
    EXPECT_EQ(pane->CanvasETs->caption(), "New Album Email Template");
    const QString body = pane->TextAreaBody->toPlainText();
    EXPECT_TRUE(body.contains(loginLink(255))) << body.toStdString();
    EXPECT_TRUE(loginLink(255).endsWith("?c=FF"));
    // The client name is still empty, so its placeholder stays in the merged body.
    EXPECT_TRUE(body.contains("<<FIRST_NAME>>")) << "an empty value leaves its placeholder";
    // The signature takes the window's first name, not a page field.
    EXPECT_TRUE(body.contains("Cheers,\nAnn\n"));

    // Each edit to the client name or password merges the body again, and clearing the name brings
    // the placeholder back.
    pane->TextFieldclientName->setText(QStringLiteral("Emma"));
    pane->TextFieldClientPW->setText(QStringLiteral("rose 7"));
    EXPECT_TRUE(pane->TextAreaBody->toPlainText().startsWith("Hi Emma,"));
    EXPECT_TRUE(pane->TextAreaBody->toPlainText().contains("Password : rose 7"));
    pane->TextFieldclientName->clear();
    EXPECT_TRUE(pane->TextAreaBody->toPlainText().startsWith("Hi <<FIRST_NAME>>,"));

    pane->TextFieldSubject->setText(QStringLiteral("typed"));
    // Loading a name that was never saved falls back to a default-constructed EmailTemplate. Its
    // subject replaces the hand-typed one.
    pane->loadthestuff(QStringLiteral("No Such Template"));
    EXPECT_EQ(pane->currentEmailTemplate->name, EmailTemplate().name) << "a name not saved gives the default";
    EXPECT_EQ(pane->TextFieldSubject->text(), EmailTemplate().subject);
}

TEST_F(Pane, TheJokeTemplateIsRefusedUnderItsNameInAnyLetterCase) {
    // The e-mail window refuses it by the same comparison.
    EmailTemplate shouted;
    shouted.name = QStringLiteral("WHAT YOU *WANT* TO SAY (SOMETIMES) BUT CAN'T");
    // The template is saved first so that loadthestuff can find it by this name.
    App::get().prefs->setValueEmailTemplate(&shouted);
    pane->loadthestuff(shouted.name);
    ASSERT_EQ(pane->currentEmailTemplate->name, shouted.name);
    // Earlier requests are dropped, so the check below sees only what the create click sends.
    service.clearRequests();
    QTest::mouseClick(pane->QzButtonCreateAlbum, Qt::LeftButton);
    EXPECT_EQ(messages,
              QStringList{"We know, it's been a tough day but we can't let you actually send this one ;-)"});
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(Pane, ThePickerReplacesSubjectAndBodyWithTheChosenTemplate) {
    pane->loadthestuff(QString());
    pane->TextFieldSubject->setText(QStringLiteral("typed by hand"));
    QStringList offered;
    // The responder stands in for the menu: it gets the offered names and returns the index of the
    // one chosen.
    EmailTemplatePicker::setMenuResponder([&](const QStringList& items) {
        offered = items;
        return int(items.indexOf(QStringLiteral("Album Updated Email Template")));
    });
    QTest::mouseClick(pane->CanvasETs, Qt::LeftButton);
    // Cleared before the checks, so no later click calls a lambda that holds this test's locals.
    EmailTemplatePicker::setMenuResponder({});
    EXPECT_EQ(offered.first(), "New Album Email Template");
    EXPECT_EQ(pane->CanvasETs->caption(), "Album Updated Email Template");
    // Choosing a template overwrites the hand-typed subject.
    EXPECT_EQ(pane->TextFieldSubject->text(), "Your album has been updated!");
    EXPECT_TRUE(pane->TextAreaBody->toPlainText().contains("has been updated"));
}

TEST_F(Pane, UntickingTheBoxDisablesSubjectAndBodyAndKeepsTheirTexts) {
    pane->loadthestuff(QString());
    const QString body = pane->TextAreaBody->toPlainText();
    // The first click lands at (150, 10) and the second at the widget's centre; both toggle the
    // box. Disabling the fields keeps their text.
    QTest::mouseClick(pane->QzRadioBox1, Qt::LeftButton, {}, QPoint(150, 10));
    EXPECT_FALSE(pane->QzRadioBox1->state());
    EXPECT_FALSE(pane->TextFieldSubject->isEnabled());
    EXPECT_FALSE(pane->TextAreaBody->isEnabled());
    EXPECT_EQ(pane->TextAreaBody->toPlainText(), body);
    QTest::mouseClick(pane->QzRadioBox1, Qt::LeftButton);
    EXPECT_TRUE(pane->TextFieldSubject->isEnabled());
    EXPECT_TRUE(pane->TextAreaBody->isEnabled());
}
} // namespace
