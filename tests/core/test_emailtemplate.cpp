/*
 * Tests EmailTemplate's defaults and tag merging, and the way Preferences stores templates under
 * keys made of "EmailTemplate", the name and the field. It also covers how saved templates take
 * the photographer's name and how the built-in templates are written. Several tests write
 * preferences.txt raw through the fixture and compare the file after a save. That shows which
 * unreadable or damaged lines survive and which are dropped.
 */
#include "corefixture.h"
#include "emailtemplate.h"
#include "preferences.h"
#include "windowmainbase.h"

namespace {
using EmailTemplateTest = CoreTest;

// The constructor fills the closing name from app.wm: the tag when it is null, the main window's
// firstname when it is set.
TEST_F(EmailTemplateTest, NewTemplateEndsWithTagWithoutMainWindowAndWithFirstNameAfterSignIn) {
    EmailTemplate before;
    EXPECT_EQ(before.name, "Untitled Email Template");
    EXPECT_EQ(before.subject, "View your album online");
    EXPECT_TRUE(before.body.endsWith("Cheers,\n<<PHOTOGRAPHER_NAME>>\n"));
    EXPECT_TRUE(
        before.body.startsWith("Hi <<FIRST_NAME>>,\n\nYour album has been updated and is ready for you to "
                               "view.  Please click <<LOGIN_LINK>> and log in with your details below.  \n"));

    WindowMainBase window;
    app.wm = &window;
    window.firstname = "Ann";
    EmailTemplate after;
    EXPECT_TRUE(after.body.endsWith("Cheers,\nAnn\n"));
    EXPECT_FALSE(after.body.contains("<<PHOTOGRAPHER_NAME>>"));
    // The window is a local that dies at the end of the test, so the pointer must not be left
    // behind.
    app.wm = nullptr;
}

struct MergeCase {
    const char* name;
    QString body;
    QStringList args; // first name, link, photographer, client e-mail, client password
    QString merged;
};

// Inherits CoreTest so each case gets a fresh App and an empty preferences folder.
class Merge : public CoreTest, public ::testing::WithParamInterface<MergeCase> {};

// getMergedBody returns the merged text and leaves the record's subject untouched.
TEST_P(Merge, ReplacesTagsInOrder) {
    EmailTemplate record;
    record.body = GetParam().body;
    record.subject = "<<FIRST_NAME>>";
    const QStringList& a = GetParam().args;
    EXPECT_EQ(record.getMergedBody(a[0], a[1], a[2], a[3], a[4]), GetParam().merged);
    EXPECT_EQ(record.subject, "<<FIRST_NAME>>");
}

// Each tag is replaced in one pass over the body. Text brought in by a value is not scanned again,
// whether the tag inside it comes earlier or later in the order. A tag formed across a value and
// the following body stays. Tags match in any letter case, and an empty value leaves its tag in
// place.
INSTANTIATE_TEST_SUITE_P(
    Cases, Merge,
    ::testing::Values(
        MergeCase{"EmptyArgumentsLeaveTags",
                  "Hi <<FIRST_NAME>> <<CLIENT_PASSWORD>>",
                  {"", "", "", "", ""},
                  "Hi <<FIRST_NAME>> <<CLIENT_PASSWORD>>"},
        MergeCase{"AnyCaseAndTwice", "<<first_name>>/<<First_Name>>", {"Bo", "", "", "", ""}, "Bo/Bo"},
        MergeCase{"LaterTagInEarlierValueStays",
                  "<<FIRST_NAME>>",
                  {"x<<CLIENT_PASSWORD>>", "", "", "", "pw"},
                  "x<<CLIENT_PASSWORD>>"},
        MergeCase{"TagMadeOfValueAndBodyStays",
                  "<<FIRST_NAME>>CLIENT_EMAIL>>",
                  {"<<", "", "", "mail", ""},
                  "<<CLIENT_EMAIL>>"},
        MergeCase{"EarlierTagInLaterValueStays",
                  "<<CLIENT_PASSWORD>>",
                  {"Bo", "", "", "", "<<FIRST_NAME>>"},
                  "<<FIRST_NAME>>"},
        MergeCase{"AllFive",
                  "<<FIRST_NAME>>|<<LOGIN_LINK>>|<<PHOTOGRAPHER_NAME>>|<<CLIENT_EMAIL>>|<<CLIENT_PASSWORD>>",
                  {"a", "b", "c", "d", "e"},
                  "a|b|c|d|e"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EmailTemplateTest, StoredTemplatesReadBackAndMissingOnesGiveTheDefault) {
    Preferences prefs;
    EmailTemplate record;
    record.name = "Mine";
    record.subject = "  Subject  ";
    record.cc = "cc@velbo.test";
    // The body's outer blanks, CRLF and non-ASCII letters must survive the round trip, while the
    // subject comes back trimmed.
    record.body = QString::fromUtf8("  Grüße\r\nline two\n  ");
    prefs.setValueEmailTemplate(&record);
    // The stored body has no line feed, so a multi-line body fits on one preference line; the raw
    // file in a later test shows it as base64.
    EXPECT_FALSE(prefs.getValue("EmailTemplateMinebody").contains('\n'));

    const EmailTemplate back = prefs.getEmailTemplate("Mine");
    EXPECT_EQ(back.subject, "Subject");
    EXPECT_EQ(back.body, record.body);
    // An unknown name reads back as the default template.
    EXPECT_EQ(prefs.getEmailTemplate("Not saved").name, "Untitled Email Template");

    // Deleting one field's key leaves the template's other entries; the missing cc reads as empty.
    prefs.DeleteValue("EmailTemplateMinecc");
    EXPECT_EQ(prefs.getEmailTemplate("Mine").cc, "");

    prefs.DeleteAllEmailTemplates();
    EXPECT_TRUE(prefs.getSavedEmailTemplateNames().isEmpty());
}

TEST_F(EmailTemplateTest, ATemplateWithAnEmptyNameFromADamagedFileCanBeDeleted) {
    // The second and third lines belong to a template with an empty name, so their keys are
    // "EmailTemplate" followed directly by the field.
    const QByteArray damaged = "<PreferenceItem>email<PreferenceValue>ann@velbo.test\n"
                               "<PreferenceItem>EmailTemplatename<PreferenceValue>\n"
                               "<PreferenceItem>EmailTemplatesubject<PreferenceValue>Lost\n"
                               "<PreferenceItem>EmailTemplateKeptname<PreferenceValue>Kept\n";
    {
        writePrefsFile(damaged);
        Preferences prefs;
        // The empty name is listed, and listed first, so it can be selected and deleted like any
        // other.
        ASSERT_EQ(prefs.getSavedEmailTemplateNames(), (QStringList{"", "Kept"}));
        prefs.DeleteEmailTemplate("");
        EXPECT_EQ(prefs.getSavedEmailTemplateNames(), QStringList{"Kept"});
        EXPECT_TRUE(prefs.getValue("EmailTemplatesubject").isEmpty()) << "all four of its entries go";
        // The expected file keeps the non-template entry and the other template, and drops every
        // line of the empty-named one.
        prefs.save();
    }
    EXPECT_EQ(readPrefsFile(), "<PreferenceItem>email<PreferenceValue>ann@velbo.test\n"
                               "<PreferenceItem>EmailTemplateKeptname<PreferenceValue>Kept\n");
    {
        // "Delete all", as the template editor's save does before it writes its rows.
        writePrefsFile(damaged);
        Preferences prefs;
        prefs.DeleteAllEmailTemplates();
        prefs.save();
    }
    EXPECT_EQ(readPrefsFile(), "<PreferenceItem>email<PreferenceValue>ann@velbo.test\n");
}

// An empty name leaves the tags. The first real name replaces them, so the later call with "Bea"
// finds no tag, and the other tags stay.
TEST_F(EmailTemplateTest, PhotographerNameIsWrittenIntoEverySavedTemplateOnce) {
    Preferences prefs;
    prefs.populateDeliveredSettings();
    prefs.replaceAllPhotographerNameTags("");
    EXPECT_TRUE(prefs.getEmailTemplate("New Album Email Template").body.contains("<<PHOTOGRAPHER_NAME>>"));

    prefs.replaceAllPhotographerNameTags("Ann");
    prefs.replaceAllPhotographerNameTags("Bea");
    const QString body = prefs.getEmailTemplate("New Album Email Template").body;
    EXPECT_TRUE(body.endsWith("Cheers,\nAnn\n"));
    EXPECT_TRUE(body.contains("<<FIRST_NAME>>"));
    EXPECT_TRUE(body.contains("<<CLIENT_PASSWORD>>"));
    // Saved by the call itself.
    EXPECT_TRUE(Preferences().getEmailTemplate("Album Updated Email Template").body.endsWith("Ann\n"));
}

// The merge runs at every sign-in: a file it has nothing to change in stays as it is, with
// whatever this program could not read in it.
TEST_F(EmailTemplateTest, PhotographerNameLeavesTheFileAloneWhenNoTemplateHoldsTheTag) {
    // The file holds a stray line, invalid UTF-8 bytes, a base64 body, a subject with an invalid
    // byte, and a cut-off last item with no value or line feed. With no tag to replace, both calls
    // must leave it byte for byte.
    const QByteArray file = QByteArray("stray line\n\xff\xfe\n") +
                            "<PreferenceItem>EmailTemplateMinename<PreferenceValue>Mine\n"
                            "<PreferenceItem>EmailTemplateMinebody<PreferenceValue>" +
                            QByteArray("Cheers,\nBea\n").toBase64() +
                            "\n<PreferenceItem>EmailTemplateMinesubject<PreferenceValue>  Hello \xff\n"
                            "<PreferenceItem>EmailTemplateCut";
    writePrefsFile(file);
    {
        Preferences prefs;
        prefs.replaceAllPhotographerNameTags("Ann");
        prefs.replaceAllPhotographerNameTags("");
        EXPECT_EQ(prefs.getEmailTemplate("Mine").body, "Cheers,\nBea\n");
    }
    EXPECT_EQ(readPrefsFile(), file);

    // One template with the tag is enough for a save, which keeps the tag-less one as it reads.
    {
        // The default template body carries the tag, so this template is enough to trigger a save.
        Preferences prefs;
        EmailTemplate tagged;
        tagged.name = "Tagged";
        prefs.setValueEmailTemplate(&tagged);
        prefs.replaceAllPhotographerNameTags("Ann");
    }
    Preferences reread;
    EXPECT_TRUE(reread.getEmailTemplate("Tagged").body.endsWith("Cheers,\nAnn\n"));
    EXPECT_EQ(reread.getEmailTemplate("Mine").body, "Cheers,\nBea\n");
    // Once a save happens, lines the program could not read, such as the stray line, are gone.
    EXPECT_FALSE(readPrefsFile().contains("stray line"));
}

// The key is built from the trimmed name, so the second save overwrites the first instead of
// adding a second entry.
TEST_F(EmailTemplateTest, NamesAreStoredTrimmedSoKeyAndNameAgree) {
    Preferences prefs;
    EmailTemplate record;
    record.name = "  Mine \t";
    record.subject = "first";
    prefs.setValueEmailTemplate(&record);
    record.name = "Mine";
    record.subject = "second";
    prefs.setValueEmailTemplate(&record);
    EXPECT_EQ(prefs.getSavedEmailTemplateNames(), QStringList{"Mine"});
    EXPECT_EQ(prefs.getEmailTemplate("Mine").name, "Mine");
    EXPECT_EQ(prefs.getEmailTemplate("Mine").subject, "second");
    // A name made only of the file's item marker and blanks comes back from
    // storedEmailTemplateName as empty text.
    EXPECT_EQ(Preferences::storedEmailTemplateName(" <PreferenceItem> "), "");
}

// populateDeliveredSettings overwrites a saved template only where its name equals a built-in one;
// other templates stay.
TEST_F(EmailTemplateTest, BuiltInTemplatesOverwriteOnlyTheirOwnNames) {
    Preferences prefs;
    EmailTemplate other;
    other.name = "Other";
    prefs.setValueEmailTemplate(&other);
    EmailTemplate clash;
    clash.name = "New Album Email Template";
    clash.subject = "old";
    prefs.setValueEmailTemplate(&clash);
    prefs.populateDeliveredSettings();
    EXPECT_EQ(prefs.getEmailTemplate("New Album Email Template").subject, "Your album is ready to view!");
    EXPECT_TRUE(prefs.getSavedEmailTemplateNames().contains("Other"));
    // The built-in body is checked verbatim, with its quotes, apostrophes and the asterisks in its
    // name.
    const QString sorry = prefs.getEmailTemplate("What you *want* to say (sometimes) but can't").body;
    EXPECT_TRUE(sorry.contains("4. I've \"zipped\" the best man's fly in all the formal photos.\n"));
    EXPECT_TRUE(sorry.endsWith("\"Sincerely\",\nYour Loving Photographer\n"));
}
} // namespace
