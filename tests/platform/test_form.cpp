// The form body: field order, value texts and the service's own escaping.
#include <gtest/gtest.h>

#include "form.h"

namespace {

// One escape check: the test's name, the input text and the exact bytes expected from
// encodeFormText.
struct EscapeCase {
    const char* name;
    QString text;
    QByteArray wire;
};

class FormEscaping : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(FormEscaping, EncodesAsTheServiceExpects) {
    EXPECT_EQ(encodeFormText(GetParam().text), GetParam().wire);
}

// Blanks become +, and each character of the escaped set becomes a %XX escape in the order shown.
// Other printable characters, and the bytes of non-ASCII text, pass through unchanged.
const EscapeCase kEscapeCases[] = {
    {"BlanksHyphensUnderscoresAmpersands", "a b-c_d&e", "a+b%2Dc%5Fd%26e"},
    {"EmailPassesUnchanged", "anna.smith@example.com", "anna.smith@example.com"},
    {"PercentIsEscapedOnce", "50%-off", "50%25%2Doff"},
    {"PlusAndEquals", "1+1=2", "1%2B1%3D2"},
    {"LineBreaks", "one\r\ntwo\nthree", "one%0D%0Atwo%0Athree"},
    {"BlankAfterPlusStaysPlus", "+ +", "%2B+%2B"},
    {"AllTwentySevenInOrder", "%&=,/\\][{}`~-_()*^$#!+;<>\r\n",
     "%25%26%3D%2C%2F%5C%5D%5B%7B%7D%60%7E%2D%5F%28%29%2A%5E%24%23%21%2B%3B%3C%3E%0D%0A"},
    {"OthersPass", "a.b:c?d@e'f\"g|h\ti", "a.b:c?d@e'f\"g|h\ti"},
    {"Utf8BytesPassRaw", QString::fromUtf8("Café ü-€"), QByteArray("Caf\xC3\xA9+\xC3\xBC%2D\xE2\x82\xAC")},
    {"Empty", "", ""},
};

// The name lambda makes each case's name the test suffix, so a failure reports the case rather
// than an index.
INSTANTIATE_TEST_SUITE_P(Cases, FormEscaping, ::testing::ValuesIn(kEscapeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Form, KeepsFieldsInTheOrderAdded) {
    Form form;
    form.add("zeta", "1");
    form.add("alpha", "2");
    form.add("mid", "3");
    EXPECT_EQ(form.encoded(), "zeta=1&alpha=2&mid=3");
}

// Keys go through the same escaping as values, and an empty value still writes key=.
TEST(Form, EncodesKeysAndEmptyValues) {
    Form form;
    form.add("admin_id", "");
    form.add("note", "x y");
    EXPECT_EQ(form.encoded(), "admin%5Fid=&note=x+y");
}

TEST(Form, EmptyFormHasEmptyBody) {
    EXPECT_EQ(Form().encoded(), "");
}

struct NumberCase {
    const char* name;
    std::function<void(Form&)> add;
    QString text;
};

class FormNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(FormNumbers, WritesTheValueAsText) {
    Form form;
    GetParam().add(form);
    ASSERT_EQ(form.fields().size(), 1u);
    // Checks the stored text in fields(), before any escaping.
    EXPECT_EQ(form.fields().front().second, GetParam().text);
}

// Whole doubles are written without a point or exponent, even 1e21. Fractions take the shortest
// text that reads back to the same double, so 2.675 stays as typed, and tiny values are spelled
// out in full. 9007199254740993 is 2^53 + 1, which no double holds, so the Wide case shows that
// qint64 is not written through a double.
const NumberCase kNumberCases[] = {
    {"Integer", [](Form& f) { f.add("k", 42); }, "42"},
    {"NegativeInteger", [](Form& f) { f.add("k", -7); }, "-7"},
    {"Wide", [](Form& f) { f.add("k", qint64(9007199254740993)); }, "9007199254740993"},
    {"WholeDouble", [](Form& f) { f.add("k", 3.0); }, "3"},
    {"NegativeWholeDouble", [](Form& f) { f.add("k", -12.0); }, "-12"},
    {"LargeWholeDouble", [](Form& f) { f.add("k", 1e21); }, "1000000000000000000000"},
    {"ShortestFraction", [](Form& f) { f.add("k", 0.1); }, "0.1"},
    {"ShortestFractionNotRounded", [](Form& f) { f.add("k", 2.675); }, "2.675"},
    {"SmallFractionWithoutExponent", [](Form& f) { f.add("k", 1e-7); }, "0.0000001"},
};

INSTANTIATE_TEST_SUITE_P(Cases, FormNumbers, ::testing::ValuesIn(kNumberCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Form, NegativeNumberIsEscapedOnTheWire) {
    // "-" is one of the escaped characters, so a negative number goes out as %2D.
    Form form;
    form.add("spreadnumber", -3);
    EXPECT_EQ(form.encoded(), "spreadnumber=%2D3");
}

} // namespace
