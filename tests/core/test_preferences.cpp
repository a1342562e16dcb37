/*
 * Checks the preferences store through the files it leaves on disk. The first start creates a
 * private folder and file and writes the built-in email templates, while any existing file, even
 * an empty one, is read as it stands. Each entry is saved as a <PreferenceItem> key, a
 * <PreferenceValue> value and a newline, and the reader takes what it can from damaged files.
 * Marker text in keys, values and template fields is removed before saving, so that no entry can
 * split on rereading. A failed write or an unusable folder leaves the old file whole and alerts at
 * most once.
 */
#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

#include <QFileInfo>

#include "corefixture.h"
#include "emailtemplate.h"
#include "preferences.h"

namespace {
using PreferencesTest = CoreTest;

// Only a first start is blank, and only a first start is seeded with the three templates; an unset
// key such as email reads as empty.
TEST_F(PreferencesTest, FirstStartCreatesPrivateFolderAndFileAndWritesBuiltInTemplates) {
    app.Open();
    ASSERT_TRUE(QFileInfo::exists(prefsPath()));
    EXPECT_TRUE(app.prefs->prefrencesisblank);
    EXPECT_EQ(app.prefs->getSavedEmailTemplateNames(),
              QStringList({"New Album Email Template", "Album Updated Email Template",
                           "What you *want* to say (sometimes) but can't"}));
    EXPECT_TRUE(app.prefs->getValue("email").isEmpty());

    // Masking st_mode with 0777 drops the file-type bits and keeps only permissions: 0700 lets
    // only the owner into the folder, and 0600 lets only the owner read and write the file.
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(preferencesFolder()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(QFile::encodeName(prefsPath()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // The names come back in the same order on the next start, from the file.
    Preferences reread;
    // A second object reads the file the first start wrote, so it is not blank and takes the
    // template names and fields from disk in the same order.
    EXPECT_FALSE(reread.prefrencesisblank);
    EXPECT_EQ(reread.getSavedEmailTemplateNames(), app.prefs->getSavedEmailTemplateNames());
    EXPECT_EQ(reread.getEmailTemplate("Album Updated Email Template").subject,
              "Your album has been updated!");
}

TEST_F(PreferencesTest, ExistingFileGetsNoBuiltInTemplatesEvenWhenEmpty) {
    // An empty file and a file with no markers both count as existing, so nothing is seeded;
    // nothing changed either, so the bytes on disk stay exactly as written.
    for (const QByteArray& content : {QByteArray(), QByteArray("no markers here\n")}) {
        writePrefsFile(content);
        app.Open();
        EXPECT_FALSE(app.prefs->prefrencesisblank);
        EXPECT_TRUE(app.prefs->getSavedEmailTemplateNames().isEmpty());
        EXPECT_EQ(readPrefsFile(), content);
    }
}

TEST_F(PreferencesTest, RoundTripKeepsValuesTrimmedAndInInsertionOrder) {
    {
        Preferences prefs;
        // Values are trimmed on set, so the spaces and newline around the first email go; setting
        // email again replaces the value but keeps its first place, so email is still the first
        // line in the file.
        prefs.setValue("email", "  ann@example.com \n");
        prefs.setValue("password", "abc");
        prefs.setValue("multi", "line one\nline two");
        prefs.setValue("email", "ann@velbo.test");
        prefs.save();
    }
    // The newline inside multi is written as is, and reading gives it back whole because the value
    // runs on to the next marker.
    EXPECT_EQ(readPrefsFile(), "<PreferenceItem>email<PreferenceValue>ann@velbo.test\n"
                               "<PreferenceItem>password<PreferenceValue>abc\n"
                               "<PreferenceItem>multi<PreferenceValue>line one\nline two\n");
    Preferences prefs;
    EXPECT_EQ(prefs.getValue("email"), "ann@velbo.test");
    EXPECT_EQ(prefs.getValue("multi"), "line one\nline two");
    // A key that was never set reads as an empty string, not as an error.
    EXPECT_EQ(prefs.getValue("never set"), "");
    prefs.DeleteValue("password");
    // Deleting a key that was never set is accepted, and the save still goes through.
    prefs.DeleteValue("absent");
    prefs.save();
    EXPECT_FALSE(readPrefsFile().contains("password"));
}

// One damaged-file case: name becomes the gtest parameter name, file is the raw bytes to write,
// and value is what key must read back.
struct ParseCase {
    const char* name;
    QByteArray file;
    QString key;
    QString value;
};

class PreferencesParse : public CoreTest, public ::testing::WithParamInterface<ParseCase> {};

// The bytes are written before Preferences is built, because the constructor is what reads the
// file.
TEST_P(PreferencesParse, ReadsWhatItCan) {
    writePrefsFile(GetParam().file);
    Preferences prefs;
    EXPECT_EQ(prefs.getValue(GetParam().key), GetParam().value);
}

// Taken together, a second value marker ends a value, a later duplicate key wins, bytes outside
// entries are skipped, an entry cut off before its value is dropped without harming earlier ones,
// and a CR before the newline is trimmed.
INSTANTIATE_TEST_SUITE_P(
    Files, PreferencesParse,
    ::testing::Values(
        ParseCase{"SecondValueMarkerCutsTheValue",
                  "<PreferenceItem>k<PreferenceValue>one<PreferenceValue>two", "k", "one"},
        ParseCase{"LastOfDuplicateKeysWins",
                  "<PreferenceItem>k<PreferenceValue>a\n<PreferenceItem>k<PreferenceValue>b\n", "k", "b"},
        ParseCase{"TextBeforeFirstItemIgnored", "junk line\n<PreferenceItem>k<PreferenceValue>v\n", "k", "v"},
        ParseCase{
            "GarbageLinesBetweenEntries",
            "<PreferenceItem>a<PreferenceValue>1\nrandom garbage\n<PreferenceItem>k<PreferenceValue>v\n", "k",
            "v"},
        ParseCase{"BinaryBytesAroundEntries",
                  QByteArray("\x00\xff\xfe", 3) + "<PreferenceItem>k<PreferenceValue>v\n<PreferenceItem>bin"
                                                  "<PreferenceValue>\x80\x81\n",
                  "k", "v"},
        ParseCase{"CutOffLastLine",
                  "<PreferenceItem>email<PreferenceValue>ann@velbo.test\n<PreferenceItem>pass", "email",
                  "ann@velbo.test"},
        ParseCase{"ValueWithCrLf", "<PreferenceItem>k<PreferenceValue>v\r\n", "k", "v"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreferencesTest, GarbageFileIsLeftAloneUntilSomethingChanges) {
    // The explicit length keeps every byte of the literal, including the non-UTF-8 ones.
    const QByteArray garbage("\x01\x02 junk <PreferenceItem>k<PreferenceValue>v\n\xff\xfe tail", 44);
    writePrefsFile(garbage);
    app.Open();
    EXPECT_EQ(app.prefs->getValue("k"), "v");
    // Opening only reads, so the file keeps its garbage byte for byte until a change forces a
    // save.
    EXPECT_EQ(readPrefsFile(), garbage);
}

TEST_F(PreferencesTest, MarkerTextInTemplateFieldsDoesNotCorruptTheFile) {
    Preferences prefs;
    EmailTemplate record;
    // Markers are also removed from the template name, so the template is stored, listed and
    // looked up as Trickyname.
    record.name = "Tricky<PreferenceItem>name";
    record.subject = "Hello <PreferenceValue>there";
    record.cc = "cc<PreferenceItem>@velbo.test";
    prefs.setValueEmailTemplate(&record);
    prefs.setValue("email", "ann@velbo.test");
    prefs.save();

    Preferences reread;
    EXPECT_EQ(reread.getSavedEmailTemplateNames(), QStringList({"Trickyname"}));
    const EmailTemplate back = reread.getEmailTemplate("Trickyname");
    EXPECT_EQ(back.subject, "Hello there");
    EXPECT_EQ(back.cc, "cc@velbo.test");
    // The body is never set, so it must read back equal to the default body of a new
    // EmailTemplate.
    EXPECT_EQ(back.body, record.body);
    EXPECT_EQ(reread.getValue("email"), "ann@velbo.test");
}

// text goes into every field and key; stored is text with its markers removed.
struct MarkerCase {
    const char* text;
    const char* stored; // what reads back after a save
};

// Removing a marker may join the text around it into a new marker: none may be left to split
// the entry when the file is read again.
TEST_F(PreferencesTest, NestedMarkersDoNotReassemble) {
    // For example, a<Preference<PreferenceValue>Item>b loses <PreferenceValue> and becomes
    // a<PreferenceItem>b, which loses that marker too and leaves ab. In the last case the first
    // <PreferenceItem has no closing >, so it is not a marker and stays, followed by two spaces.
    const MarkerCase cases[] = {
        {"<P<PreferenceItem>referenceItem>", ""},
        {"Hi <P<PreferenceItem>referenceItem>password<P<PreferenceValue>referenceValue>evil",
         "Hi passwordevil"},
        {"a<Preference<PreferenceValue>Item>b", "ab"},
        {"<Pref<P<PreferenceItem>referenceValue>erenceItem>password<PreferenceValue>x", "passwordx"},
        {"<PreferenceItem <PreferenceItem> keep", "<PreferenceItem  keep"},
    };
    for (const MarkerCase& c : cases) {
        // Each case starts with no folder, so entries left by earlier cases cannot affect the
        // count or the lookups.
        QDir(preferencesFolder()).removeRecursively();
        {
            Preferences prefs;
            EmailTemplate record;
            record.name = "Mine";
            record.subject = c.text;
            record.cc = c.text;
            prefs.setValueEmailTemplate(&record);
            prefs.setValue("note", c.text);
            // The key carries the text as well, so keys are cleaned too, and key plus stored must
            // find v.
            prefs.setValue(QStringLiteral("key") + c.text, "v");
            prefs.save();
        }
        Preferences reread;
        // If the markers in the second case had joined again on save, rereading would find a
        // password entry.
        EXPECT_EQ(reread.getValue("password"), "") << c.text;
        EXPECT_EQ(reread.getSavedEmailTemplateNames(), QStringList({"Mine"})) << c.text;
        const EmailTemplate back = reread.getEmailTemplate("Mine");
        EXPECT_EQ(back.subject, c.stored) << c.text;
        EXPECT_EQ(back.cc, c.stored) << c.text;
        EXPECT_EQ(reread.getValue("note"), c.stored) << c.text;
        EXPECT_EQ(reread.getValue(QStringLiteral("key") + c.stored), "v") << c.text;
        const QString listing = reread.getAllValues();
        // The listing holds six line breaks in every case, so the marker text added no entries to
        // it.
        EXPECT_EQ(listing.count(QLatin1Char('\n')), 6) << listing.toStdString();
    }
}

// After a failed save the old file stays as it was, exactly one alert is raised, the new value
// stays in memory, and no other file is left in the folder.
TEST_F(PreferencesTest, FailedSaveLeavesTheOldFileWholeAndAlertsOnce) {
    Preferences prefs;
    prefs.setValue("email", "ann@velbo.test");
    prefs.save();
    const QByteArray before = readPrefsFile();

    // A file-size limit makes the write fail part-way, as a full disk would, even for root.
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Under POSIX, writing past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process;
    // ignoring it makes the write fail with an error instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tight = old;
    // 64 bytes is less than the 500-character body, so the new file cannot be written completely.
    tight.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    prefs.setValue("body", QString(500, QLatin1Char('x')));
    prefs.save();
    // The limit and handler are restored before the checks, so reading the file back and later
    // tests are not capped.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(readPrefsFile(), before);
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_EQ(prefs.getValue("body").size(), 500);
    EXPECT_EQ(QDir(preferencesFolder()).entryList(QDir::Files), QStringList({"preferences.txt"}));
}

TEST_F(PreferencesTest, UnusableFolderGivesUpAfterAFewTriesWithOneAlert) {
    // A file where the folder should be: nothing can be created, and nothing loops for ever.
    QDir(preferencesFolder()).removeRecursively();
    // Creating only the parent and then a plain file at the folder's path means the folder itself
    // can never be made.
    QDir().mkpath(QFileInfo(preferencesFolder()).path());
    {
        QFile blocker(preferencesFolder());
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    app.Open();
    EXPECT_FALSE(app.prefs->isUsable());
    // Failing to create the folder may raise an alert, but at most one.
    EXPECT_LE(alerts.size(), 1);
    app.prefs->setValue("email", "x");
    // An unusable store keeps nothing, so a value set on it still reads as empty.
    EXPECT_EQ(app.prefs->getValue("email"), "");
    app.prefs->save();
    // The blocking file is removed so that later tests can create the folder.
    QFile::remove(preferencesFolder());
}
} // namespace
