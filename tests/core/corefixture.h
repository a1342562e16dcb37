/*
 * A gtest base fixture for the core tests. It gives each test a fresh App and an emptied
 * preferences folder, and it collects message boxes and plain alerts into two lists so that
 * nothing is shown. SetUp installs the capturing handlers and TearDown takes the alert one away
 * again. The static helpers read and write preferences.txt directly, so a test can prepare the raw
 * file before a Preferences object reads it, or inspect it after a save.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include "app.h"
#include "files.h"
#include "system.h"

/// A fresh application object and an empty preferences folder for each test; messages are
/// collected instead of shown.
class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The whole folder goes, so no preferences.txt from an earlier test is read by this one.
        QDir(preferencesFolder()).removeRecursively();
        // The two bool arguments are ignored and every box answers true, so code that waits on a
        // reply carries on.
        app.messageBox = [this](const QString& message, bool, bool) {
            messages << message;
            return true;
        };
        setPlainAlertHandler([this](const QString& message) { alerts << message; });
    }
    void TearDown() override {
        // The handler installed in SetUp captures this; replacing it with a no-op keeps a later
        // alert from writing into a fixture that no longer exists.
        setPlainAlertHandler([](const QString&) {});
    }

    static QString prefsPath() {
        return QDir(preferencesFolder()).filePath(QStringLiteral("preferences.txt"));
    }
    static void writePrefsFile(const QByteArray& content) {
        // The folder has to be made first because SetUp removed it.
        QDir().mkpath(preferencesFolder());
        QFile file(prefsPath());
        // ASSERT_TRUE inside a void helper returns only from the helper, so the calling test
        // carries on after a failed open.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    static QByteArray readPrefsFile() {
        QFile file(prefsPath());
        // A missing file and an empty file both give an empty array.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    App app;
    QStringList messages;
    QStringList alerts;
};
