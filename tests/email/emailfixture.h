#pragma once

#include <ostream>

#include <QPointer>

#include "../mainwindow/windowfixture.h"
#include "emailtemplatepicker.h"
#include "preferences.h"
#include "qztextfield.h"
#include "windowemailclient.h"
#include "windowemailtemplates.h"

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

/// The main window signed in to a fresh local service, with the message boxes recorded together
/// with their alert picture, and the template menu answered by `menuChoice`.
class EmailTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        MsgBoxVelboWindow::setResponder([this](const QString& message, bool yesNo, bool alert) {
            messages << message;
            alertPictures << alert;
            if (onMessage)
                onMessage(message);
            return yesNo ? answer : true;
        });
        EmailTemplatePicker::setMenuResponder([this](const QStringList& items) {
            menus << items;
            return menuChoice(items);
        });
        ASSERT_TRUE(signIn());
        ASSERT_TRUE(window->loadAlbums());
    }

    void TearDown() override {
        EmailTemplatePicker::setMenuResponder({});
        delete emailWindow.data();
        delete WindowEmailTemplates::openEditor();
        WindowTest::TearDown();
    }

    /// Makes the album with id current, as the album selector does.
    void makeCurrent(long long albumId) {
        for (int i = 0; i < window->userAlbums.size(); ++i) {
            if (window->userAlbums[i]->albumid == albumId)
                window->currentAlbum = window->userAlbums[i];
        }
        ASSERT_TRUE(window->currentAlbum && window->currentAlbum->albumid == albumId);
    }

    /// An album of the sample account with these client details, listed and made current.
    long long addClientAlbum(const std::string& clientName, const std::string& clientEmail,
                             const std::string& passcode) {
        LocalService::AlbumRow row;
        row.adminId = service.adminIdOf(LocalService::sampleEmail);
        row.name = "Client album";
        row.clientName = clientName;
        row.clientEmail = clientEmail;
        row.clientPasscode = passcode;
        const long long id = service.addAlbum(row);
        EXPECT_GT(id, 0);
        EXPECT_TRUE(window->loadAlbums());
        makeCurrent(id);
        return id;
    }

    /// Opens the e-mail window the way the main window's e-mail button does.
    WindowEmailClient* openEmailWindow() {
        auto* opened = new WindowEmailClient;
        opened->wm = window;
        opened->TextFieldclientEmail->setText(window->currentAlbum->clientemail);
        opened->TextFieldCC->setText(window->userEmail);
        opened->show();
        opened->loadEmailTemplate();
        emailWindow = opened;
        return opened;
    }

    /// Keeps only the named templates in the store, in this order.
    static void keepTemplates(const QStringList& names) {
        Preferences& prefs = *App::get().prefs;
        QList<EmailTemplate> kept;
        for (const QString& name : names)
            kept << prefs.getEmailTemplate(name);
        prefs.DeleteAllEmailTemplates();
        for (const EmailTemplate& each : kept)
            prefs.setValueEmailTemplate(&each);
    }

    static std::vector<LocalService::Mail> clientMails(const LocalService& from) {
        std::vector<LocalService::Mail> mails;
        for (const auto& mail : from.outbox()) {
            if (mail.script == ClientEmailRequest::path)
                mails.push_back(mail);
        }
        return mails;
    }

    static constexpr const char* newAlbumTemplate = "New Album Email Template";
    static constexpr const char* updatedTemplate = "Album Updated Email Template";
    static constexpr const char* jokeTemplate = WindowEmailClient::refusedTemplateName;

    QPointer<WindowEmailClient> emailWindow;
    QList<bool> alertPictures;
    QList<QStringList> menus;
    std::function<int(const QStringList&)> menuChoice = [](const QStringList&) { return -1; };
    std::function<void(const QString&)> onMessage;
};
