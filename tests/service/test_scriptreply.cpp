// How a script's reply is classified before its own rules read it, and the words for a failure.
#include <gtest/gtest.h>

#include "scriptreply.h"

namespace {
// classifyScriptReply takes the body, whether the reply was cut short, and the HTTP status. It
// sorts the reply into a kind before any script-specific parsing reads it.
TEST(ScriptReplyKind, ErrorPagesCutRepliesAndNoReplyAreToldApart) {
    struct Case {
        const char* name;
        QString body;
        bool cut;
        long status;
        ScriptReply::Kind kind;
        QString message;
    };
    // A page is recognised by markup at its start, even after blanks and in any letter case. Its
    // title is cleaned for the message: in the hotel case the entity is decoded, the inner tags
    // are dropped and the line break with its blank becomes one space, which gives "Hotel & Wi-Fi
    // sign-in". An error status makes a page even for plain text, and markup later in an ordinary
    // reply does not.
    const Case cases[] = {
        {"a word of the script", "completed", false, 200, ScriptReply::Kind::Reply, ""},
        {"nothing", "", false, 0, ScriptReply::Kind::NoReply,
         "We didn't hear back in time, Please check your Connection"},
        {"a cut reply keeps no text", "AlbumId=41", true, 200, ScriptReply::Kind::CutOff,
         "The reply from Velbo was cut off, Please check your Connection"},
        {"status 500 with a titled page",
         "<html><head><title>500 Internal Server Error</title></head></html>", false, 500,
         ScriptReply::Kind::ErrorPage, "Velbo answered with an error page: 500 Internal Server Error"},
        {"a page with status 200, blanks and any case before it",
         " \r\n<!doctype html><HTML><TITLE>Hotel &amp; <b>Wi-Fi</b>\n sign-in</TITLE>", false, 200,
         ScriptReply::Kind::ErrorPage, "Velbo answered with an error page: Hotel & Wi-Fi sign-in"},
        {"status 404 in plain text, no title", "Not here", false, 404, ScriptReply::Kind::ErrorPage,
         "Velbo answered with an error page (status 404)"},
        {"a page without title or error status", "<html><body>x</body></html>", false, 200,
         ScriptReply::Kind::ErrorPage, "Velbo answered with an error page"},
        {"markup later in a reply is no page", "First=<b>Ann</b>", false, 200, ScriptReply::Kind::Reply, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScriptReply reply = classifyScriptReply(c.body, c.cut, c.status);
        EXPECT_EQ(reply.kind, c.kind);
        EXPECT_EQ(scriptFailureText(reply), c.message);
        // Whatever the reply held, the failure text never carries markup.
        EXPECT_FALSE(scriptFailureText(reply).contains(QLatin1Char('<')));
        // A cut reply keeps no text. Otherwise the text is empty only when the body was empty, so
        // the text of an error page is kept.
        EXPECT_EQ(reply.text.isEmpty(), c.cut || c.body.isEmpty());
    }
}

// failureWithReason puts the reason on a new line after the fixed message only for a cut reply or
// an error page. Other replies and no reply show the message alone.
TEST(ScriptReplyKind, AFixedFailureMessageGetsTheReasonOnlyForAPageOrACutReply) {
    const QString message = QStringLiteral("We were unable to send the email.  Please try again later");
    struct Case {
        const char* name;
        ScriptReply reply;
        QString shown;
    };
    // An empty body with status 502 counts as an error page rather than no reply, because the
    // status alone marks it.
    const Case cases[] = {
        {"the script's own other words", classifyScriptReply("not all good", false, 200), message},
        {"no reply, which the message covers", classifyScriptReply("", false, 0), message},
        {"a reply cut off", classifyScriptReply("all good", true, 200),
         message + "\nThe reply from Velbo was cut off, Please check your Connection"},
        {"a sign-in page with status 200",
         classifyScriptReply("<!DOCTYPE html><title>Lobby Wi-Fi</title>", false, 200),
         message + "\nVelbo answered with an error page: Lobby Wi-Fi"},
        {"an error status with an empty body", classifyScriptReply("", false, 502),
         message + "\nVelbo answered with an error page (status 502)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failureWithReason(message, c.reply), c.shown);
    }
}
} // namespace
