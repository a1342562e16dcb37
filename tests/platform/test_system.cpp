// The program's folders, the system's version and the plain alert.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include "files.h"
#include "system.h"
#include "testsupport.h"

TEST(Files, PreferencesLiveInTheProgramsFolderOfTheConfigHome) {
    // Every test relies on this redirect to keep away from the user's real preferences.
    EXPECT_EQ(preferencesFolder(), testsupport::configHome() + "/Velbo");
}

TEST(System, VersionComesFromTheRunningSystem) {
    const OsVersion version = osVersion();
    EXPECT_GT(version.major, 0);
    EXPECT_GE(version.minor, 0);
    EXPECT_GE(version.bugfix, 0);
}

TEST(System, ThePlainAlertShowsMarkupAsItIs) {
    // The greyscale warning carries a file name, and service replies may be an HTML error page.
    const QString message = QStringLiteral("<b>proof</b>.jpg <html><h1>502 Bad Gateway</h1></html>");
    struct Seen {
        Qt::TextFormat boxFormat = Qt::AutoText;
        Qt::TextFormat labelFormat = Qt::AutoText;
        QString labelText;
    } seen;
    bool shown = false;
    QTimer::singleShot(0, [&] {
        QMessageBox* box = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* candidate = qobject_cast<QMessageBox*>(window); candidate && candidate->isVisible())
                box = candidate;
        if (!box)
            return;
        shown = true;
        seen.boxFormat = box->textFormat();
        if (const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            seen.labelFormat = label->textFormat();
            seen.labelText = label->text();
        }
        box->button(QMessageBox::Ok)->click();
    });
    showPlatformAlert(message);
    ASSERT_TRUE(shown);
    EXPECT_EQ(seen.boxFormat, Qt::PlainText);
    EXPECT_EQ(seen.labelFormat, Qt::PlainText);
    EXPECT_EQ(seen.labelText, message);
}
