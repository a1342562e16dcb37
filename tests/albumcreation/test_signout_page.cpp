// File > Logout empties the New Album page: the next person to sign in finds nothing typed for the
// account before. A switch of account through My Account keeps it.
#include <QAction>
#include <QPointer>
#include <QTest>

#include "mainmenubar.h"
#include "panefixture.h"
#include "qztextarea.h"
#include "weblink.h"
#include "windowsettings.h"

namespace {
/// PaneTest on the main window's own page, the one that File > Logout reaches.
class SignOutPage : public PaneTest {
protected:
    void SetUp() override {
        PaneTest::SetUp();
        if (HasFatalFailure())
            return;
        delete pane;
        pane = window->CCCreateAlbum1;
        pane->wm = window;
    }

    void TearDown() override {
        // The window deletes its own page.
        pane = nullptr;
        PaneTest::TearDown();
    }

    void signInThroughMyAccount(const char* email, const char* password) {
        QPointer<WindowSettings> settings =
            WindowSettings::open(window, QString::fromLatin1(email), QString::fromLatin1(password));
        QTest::mouseClick(settings->QzButton1, Qt::LeftButton);
    }
};

TEST_F(SignOutPage, LogoutEmptiesThePageAndASwitchThroughMyAccountKeepsIt) {
    struct Case {
        const char* name;
        bool logout; ///< File > Logout, then the same account signs in again; else a switch
        const char* email;
        const char* password;
    };
    const Case cases[] = {
        {"Logout", true, LocalService::sampleEmail, LocalService::samplePassword},
        {"switch through My Account", false, LocalService::secondEmail, LocalService::secondPassword},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(signIn());
        window->LoadUserName();
        pane->loadthestuff(QString());
        ASSERT_TRUE(pane->currentEmailTemplate);
        pane->addFilesToListBox({spreadFile(QStringLiteral("one.jpg"), 400, 200, Qt::red)});
        ASSERT_EQ(pane->Listbox1->count(), 1);
        fillFields();
        // Edited by hand: the body no longer follows the fields.
        pane->TextFieldSubject->setText(QStringLiteral("For Emma only"));
        pane->TextAreaBody->setPlainText(QStringLiteral("Emma, your password is rose 7"));

        if (c.logout)
            MainMenuBar::instance()->item(QStringLiteral("FileLogout"))->trigger();
        signInThroughMyAccount(c.email, c.password);
        ASSERT_TRUE(window->isLoggedInUser);
        ASSERT_EQ(window->userId, service.adminIdOf(c.email));

        const EmailTemplate& from = *pane->currentEmailTemplate;
        const QString link = loginLink(window->userId);
        if (c.logout) {
            EXPECT_EQ(pane->Listbox1->count(), 0);
            EXPECT_TRUE(pane->CanvasDrop->isVisibleTo(pane)) << "the drop hint of an empty list";
            for (const QzTextField* field : {pane->TextFieldalbumname, pane->TextFieldclientName,
                                             pane->TextFieldclientEmail, pane->TextFieldClientPW})
                EXPECT_TRUE(field->text().isEmpty()) << field->objectName().toStdString();
            EXPECT_EQ(pane->TextFieldSubject->text(), from.subject);
            EXPECT_EQ(pane->TextAreaBody->toPlainText(),
                      from.getMergedBody(QString(), link, window->firstname, QString(), QString()));
        } else {
            EXPECT_EQ(pane->Listbox1->count(), 1);
            EXPECT_EQ(pane->TextFieldalbumname->text(), QStringLiteral("Smith Café"));
            EXPECT_EQ(pane->TextFieldclientName->text(), QStringLiteral("Emma"));
            EXPECT_EQ(pane->TextFieldclientEmail->text(), QStringLiteral("emma@client.test"));
            EXPECT_EQ(pane->TextFieldClientPW->text(), QStringLiteral("rose 7"));
            EXPECT_EQ(pane->TextFieldSubject->text(), QStringLiteral("For Emma only"));
            // The person typing is the one switching: the e-mail follows the account now signed in.
            EXPECT_EQ(pane->TextAreaBody->toPlainText(),
                      from.getMergedBody(QStringLiteral("Emma"), link, window->firstname,
                                         QStringLiteral("emma@client.test"), QStringLiteral("rose 7")));
        }
        window->Logoff();
    }
}
} // namespace
