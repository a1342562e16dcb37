// Text helpers: Base64, hexadecimal, leading numbers, case-blind matching, the record parser.
#include <limits>
#include <optional>

#include <QDateTime>

#include <gtest/gtest.h>

#include "textutil.h"

// Lines are cut from the encoded text, not from the data. 16 bytes encode to 24 characters, so a
// length of 8 gives three lines and 6 gives four, joined by CRLF with none after the last. A
// length of 0 or below means one unbroken line, and empty data gives an empty string.
TEST(Base64Lines, BreaksIntoLinesJoinedByCrLf) {
    struct Case {
        QByteArray data;
        int lineLength;
        QString expected;
    };
    const Case cases[] = {
        {"", 76, ""},
        {"abcdefghijklmnop", 0, "YWJjZGVmZ2hpamtsbW5vcA=="},
        {"abcdefghijklmnop", 8, "YWJjZGVm\r\nZ2hpamts\r\nbW5vcA=="},
        {"abcdefghijklmnop", 6, "YWJjZG\r\nVmZ2hp\r\namtsbW\r\n5vcA=="},
        // Exactly one full line: no line break at the end.
        {"abcdef", 8, "YWJjZGVm"},
        {"abcdefghijklmnop", -3, "YWJjZGVmZ2hpamtsbW5vcA=="},
        {QByteArray("\x00\xff\xfe", 3), 76, "AP/+"},
    };
    // The data is printed as hex because some cases hold bytes such as 0x00 that would not print.
    for (const Case& c : cases)
        EXPECT_EQ(base64Lines(c.data, c.lineLength), c.expected)
            << c.data.toHex().constData() << " / " << c.lineLength;
}

TEST(Base64Decode, SkipsWhiteSpaceAndUndoesLines) {
    const QByteArray data =
        QByteArray::fromHex("000102fdfeff") + QByteArray("some text over several lines", 28);
    // Binary bytes and a line length of 8 must survive the round trip, so the CRLFs that
    // base64Lines adds are dropped on decoding.
    EXPECT_EQ(base64Decode(base64Lines(data, 8)), data);
    // Spaces, tabs and newlines anywhere in the input are ignored. "Z2g=" ends with padding and
    // yields "gh".
    EXPECT_EQ(base64Decode(" YWJj\tZGVm \n Z2g= "), QByteArray("abcdefgh"));
    EXPECT_EQ(base64Decode(""), QByteArray());
}

// Upper case, no prefix and no leading zeros. A negative value gets a minus before its magnitude,
// so -26 gives "-1A" since 26 is 0x1A. The minimum gives "-8000000000000000", although that
// magnitude exceeds the qint64 maximum.
TEST(HexText, UpperCaseWithSignForNegatives) {
    struct Case {
        qint64 value;
        const char* expected;
    };
    const Case cases[] = {
        {0, "0"},
        {255, "FF"},
        {0xABCDEF, "ABCDEF"},
        {-26, "-1A"},
        {std::numeric_limits<qint64>::max(), "7FFFFFFFFFFFFFFF"},
        {std::numeric_limits<qint64>::min(), "-8000000000000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hexText(c.value), QString::fromLatin1(c.expected)) << c.value;
}

// Leading blanks and one sign are skipped, then decimal digits are read up to the first other
// character, so "22.9" gives 22 and "-22.9" gives -22. Text with no digit at that point gives 0,
// "1e5" stops at the "e", and values past the qint64 range clamp to its maximum or minimum.
TEST(LeadingNumber, ReadsTheNumberAtTheStart) {
    struct Case {
        const char* text;
        qint64 expected;
    };
    const Case cases[] = {
        {"42", 42},
        {"22.9", 22},
        {"-22.9", -22},
        {"-7x", -7},
        {"+8", 8},
        {"  \t 15 apples", 15},
        {"3 4", 3},
        {"0012", 12},
        {"abc", 0},
        {"", 0},
        {"   ", 0},
        {"-", 0},
        {".5", 0},
        {"x12", 0},
        {"1e5", 1},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"99999999999999999999999", std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"-99999999999999999999999", std::numeric_limits<qint64>::min()},
    };
    // The text is quoted so blank and empty cases can be told apart in a failure.
    for (const Case& c : cases)
        EXPECT_EQ(leadingNumber(QString::fromLatin1(c.text)), c.expected) << '"' << c.text << '"';
}

// Only case is ignored: a leading or trailing space still counts, ÄRGER and ärger match beyond
// ASCII, and an empty prefix matches anything.
TEST(CaseBlindMatching, IgnoresLetterCaseOnly) {
    EXPECT_TRUE(equalsIgnoreCase("Ok", "OK"));
    EXPECT_TRUE(equalsIgnoreCase("", ""));
    EXPECT_FALSE(equalsIgnoreCase("OK ", "OK"));
    EXPECT_TRUE(equalsIgnoreCase(QString::fromUtf8("ÄRGER"), QString::fromUtf8("ärger")));

    EXPECT_TRUE(startsWithIgnoreCase("Error: no album", "ERROR:"));
    EXPECT_TRUE(startsWithIgnoreCase("anything", ""));
    EXPECT_FALSE(startsWithIgnoreCase("Err", "Error"));
    EXPECT_FALSE(startsWithIgnoreCase(" error", "error"));
}

TEST(SqlDateTime, IsTheServicesFormat) {
    const QDateTime when(QDate(2024, 3, 7), QTime(9, 5, 1));
    // Zero-padded year-month-day, a space, then 24-hour time, so 7 March at 09:05:01 becomes
    // "2024-03-07 09:05:01".
    EXPECT_EQ(sqlDateTime(when), "2024-03-07 09:05:01");
}

namespace {
// This is the record marker passed to parseRecords. The field divider is never passed, yet
// "<<divider>>" splits fields in every case here.
const QString kEnd = QStringLiteral("<<end>>");
using Records = QList<QStringList>;
} // namespace

// The reply is split at each marker and each piece at each divider, both matched case-blind.
// Pieces that are empty or whose field count differs from fieldCount are dropped, and fields keep
// their spaces and line ends. The result is nullopt when the reply holds no marker or anything but
// line ends follows the last one. Traced: in "wrong field counts skipped", "a<<divider>>1" has two
// fields, "lonely" one and the last piece three, so only {"a","1"} stays.
TEST(ParseRecords, SplitsRecordsAndFields) {
    struct Case {
        const char* name;
        QString reply;
        int fieldCount;
        std::optional<Records> expected;
    };
    const Case cases[] = {
        {"two records", "a<<divider>>1<<end>>b<<divider>>2<<end>>", 2, Records{{"a", "1"}, {"b", "2"}}},
        {"no marker at all", "a<<divider>>1", 2, std::nullopt},
        {"empty reply", "", 2, std::nullopt},
        {"marker alone", "<<end>>", 2, Records{}},
        {"markers only", "<<end>><<END>><<end>>", 1, Records{}},
        {"marker and divider in any case", "a<<DIVIDER>>1<<End>>b<<Divider>>2<<END>>", 2,
         Records{{"a", "1"}, {"b", "2"}}},
        {"wrong field counts skipped", "a<<divider>>1<<end>>lonely<<end>>c<<divider>>2<<divider>>x<<end>>", 2,
         Records{{"a", "1"}}},
        {"empty pieces skipped", "<<end>>a<<divider>>1<<end>><<end>>", 2, Records{{"a", "1"}}},
        {"fields kept untrimmed", " a <<divider>>\r\n1<<end>>", 2, Records{{" a ", "\r\n1"}}},
        {"empty fields kept", "<<divider>><<end>>", 2, Records{{"", ""}}},
        {"a last record without its marker was cut short", "a<<divider>>1<<end>>b<<divider>>2", 2,
         std::nullopt},
        {"a cut inside the last marker", "a<<divider>>1<<end>>b<<divider>>2<<en", 2, std::nullopt},
        {"line ends after the last marker", "a<<divider>>1<<end>>\r\n\n", 2, Records{{"a", "1"}}},
        {"a blank after the last marker is text", "a<<divider>>1<<end>> ", 2, std::nullopt},
        {"one field per record", "x<<end>>y<<end>>", 1, Records{{"x"}, {"y"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseRecords(c.reply, kEnd, c.fieldCount), c.expected) << c.name;
}

// Only pieces with text and the wrong field count are counted: "lonely" has one field and the last
// piece three, giving 2. Blank text between markers is neither a record nor a skip.
TEST(ParseRecords, CountsTheRecordsItSkips) {
    struct Case {
        const char* name;
        QString reply;
        qsizetype skipped;
    };
    const Case cases[] = {
        {"none", "a<<divider>>1<<end>>b<<divider>>2<<end>>", 0},
        {"too few and too many fields", "lonely<<end>>a<<divider>>1<<end>>c<<divider>>2<<divider>>x<<end>>",
         2},
        {"blank text between markers is no record", "<<end>> \r\n<<end>>a<<divider>>1<<end>>\r\n", 0},
    };
    for (const Case& c : cases) {
        // Starting at -1 means a call that never writes the count fails the check.
        qsizetype skipped = -1;
        ASSERT_TRUE(parseRecords(c.reply, kEnd, 2, &skipped)) << c.name;
        EXPECT_EQ(skipped, c.skipped) << c.name;
    }
}

TEST(ParseRecords, SurvivesHostileInput) {
    // fromUtf8 turns the invalid bytes into replacement characters. The ten bytes end in a lone
    // 0xC3 after the marker, so the last record lacks its marker and the result is nullopt.
    const QString invalidUtf8 = QString::fromUtf8(QByteArray("\xff\xfe<<end>>\xc3", 10));
    EXPECT_EQ(parseRecords(invalidUtf8, kEnd, 1), std::nullopt) << "the last record lacks its marker";
    // With a marker added, both pieces hold one field each, giving two records.
    EXPECT_EQ(parseRecords(invalidUtf8 + "<<end>>", kEnd, 1).value_or(Records{}).size(), 2);
    // An empty marker would be found everywhere; it counts as no marker.
    EXPECT_EQ(parseRecords("a<<divider>>1", QString(), 2), std::nullopt);
    // With fieldCount 0 the one piece still has two fields, so it is skipped and the result is an
    // empty list, not nullopt.
    EXPECT_EQ(parseRecords("<<divider>><<end>>", kEnd, 0), Records{});
    // A marker cut short counts as no marker.
    EXPECT_EQ(parseRecords("<<end", kEnd, 1), std::nullopt);
    // A million '<' characters hold no marker, so the answer is nullopt.
    EXPECT_EQ(parseRecords(QString(1'000'000, QLatin1Char('<')), kEnd, 1), std::nullopt);
}

// Each record has three fields; the last, number 9999, holds 9999 * 2 = 19998.
TEST(ParseRecords, TenThousandRecordsInOnePass) {
    QString reply;
    for (int i = 0; i < 10000; ++i)
        reply += QStringLiteral("album %1<<divider>>%2<<divider>>x<<end>>").arg(i).arg(i * 2);
    const auto records = parseRecords(reply, kEnd, 3);
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 10000);
    EXPECT_EQ(records->at(9999), (QStringList{"album 9999", "19998", "x"}));
}

// Valid UTF-8 is read as UTF-8 as a whole; otherwise every byte becomes one Windows-1252
// character, and the bytes Windows-1252 leaves undefined keep their own code points. A
// UTF-8-encoded surrogate is invalid, so ED A0 80 becomes U+00ED, U+00A0 and U+20AC. A NUL byte is
// kept, and the size-3 view makes the expected text include it.
TEST(DecodeServiceText, ReadsUtf8WhenValidAndWindows1252Otherwise) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringView expected;
    };
    const Case cases[] = {
        {"empty", "", u""},
        {"ascii", "No Albums Found", u"No Albums Found"},
        {"utf-8", "Caf\xC3\xA9 \xE2\x80\x9CRen\xC3\xA9\xE2\x80\x9D \xE2\x82\xAC",
         u"Caf\u00E9 \u201CRen\u00E9\u201D \u20AC"},
        {"latin-1", "Caf\xE9 M\xFCller \xC5se", u"Caf\u00E9 M\u00FCller \u00C5se"},
        {"windows-1252 quotes, dash and euro", "\x93Ren\xE9\x94 \x96 \x80\x35",
         u"\u201CRen\u00E9\u201D \u2013 \u20AC5"},
        {"windows-1252 ends of the range", "\x80\x8A\x8C\x9C\x9F", u"\u20AC\u0160\u0152\u0153\u0178"},
        {"undefined windows-1252 bytes keep their place",
         "a\x81\x8D\x8F\x90\x9D"
         "b",
         u"a\u0081\u008D\u008F\u0090\u009Db"},
        // One stray byte makes the whole reply Windows-1252, the valid UTF-8 pair included.
        {"mixed", "\xC3\xA9 \xE9", u"\u00C3\u00A9 \u00E9"},
        {"cut-off utf-8 sequence", "caf\xC3", u"caf\u00C3"},
        {"utf-8 encoded surrogate is not valid", "\xED\xA0\x80", u"\u00ED\u00A0\u20AC"},
        {"nul byte", QByteArray("a\0b", 3), QStringView(u"a\0b", 3)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeServiceText(c.bytes), c.expected) << c.name;
}

TEST(DecodeServiceText, EveryLoneByteBecomesOneCharacterAndNoneIsLost) {
    // Each lone byte from 0x80 to 0xFF is invalid UTF-8 on its own, so it goes through
    // Windows-1252 and must give exactly one character, never U+FFFD.
    for (int code = 0x80; code <= 0xFF; ++code) {
        const QString text = decodeServiceText(QByteArray(1, char(code)));
        ASSERT_EQ(text.size(), 1) << code;
        EXPECT_NE(text[0], QChar(QChar::ReplacementCharacter)) << code;
        if (code >= 0xA0) {
            EXPECT_EQ(text[0].unicode(), code) << "Latin-1 and Windows-1252 agree from 0xA0 on";
        }
    }
}
