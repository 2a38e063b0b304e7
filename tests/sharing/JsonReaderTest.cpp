/*
 * Feeds JSON text to json::ParseJSon and compares both the error flag and the value it returns. A
 * table of cases fixes what the reader tolerates, such as missing or repeated commas, and what it
 * flags, along with the partial value left behind. Further tests push nesting past
 * json::kMaxNesting, start json::WhatsNextValue and json::ParseString beyond the text's end, and
 * read the seed files found under VELMO_SOURCE_DIR. The helpers build long or deep inputs, and the
 * values expected for them, from a repeat count.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "sharing/JsonReader.h"

namespace velmo::test {
namespace {

// One input with both results it must give. The expected value is compared for flagged texts too,
// so a change in what the reader keeps after an error fails a case.
struct JsonCase {
    char const* name;
    QString text;
    bool error;
    QVariant expected;
};

QVariantMap Map(std::initializer_list<std::pair<QString, QVariant>> members) {
    QVariantMap map;
    for (auto const& [key, value] : members) map.insert(key, value);
    return map;
}

QString Repeated(QString const& piece, int n) {
    return piece.repeated(n);
}

// The comma after the 1 is deliberate and relies on the reader allowing it: Nested(2) is "[[1,]]".
QString Nested(int depth) {
    return Repeated("[", depth) + "1," + Repeated("]", depth);
}

// The innermost list counts as the first level, so the loop starts at 1: a depth of 3 wraps twice
// and gives [[[1.0]]], matching Nested(3).
QVariant NestedValue(int depth) {
    QVariant value = QVariantList{1.0};
    for (int i = 1; i < depth; ++i) value = QVariantList{value};
    return value;
}

TEST(JsonReaderTest, ReadsTheRepliesAndFlagsWhatItCannotRead) {
    // A run of 200000 ones is too large for a double and must be flagged, while as many zeros
    // before a 5 must still read as 5.0.
    QString const longDigits = Repeated("1", 200000);
    // Numbers are expected as doubles and escapes as their raw characters. A flagged text still
    // states what it leaves: "[1,}" gives 1.0 followed by an invalid value, and "[1-2]" gives a
    // single 0.0.
    QList<JsonCase> const cases{
        {"empty", "", true, QVariant()},
        {"white space only", " \n\t ", true, QVariant()},
        {"object", R"({"id": "123", "n": 2.5, "ok": true, "no": false, "none": null})", false,
         Map({{"id", "123"}, {"n", 2.5}, {"ok", true}, {"no", false}, {"none", QVariant()}})},
        {"nested", R"({"data":[{"id":"1"},{"id":"2"}]})", false,
         Map({{"data", QVariantList{Map({{"id", "1"}}), Map({{"id", "2"}})}}})},
        {"optional and repeated commas", R"([,1,,2 , 3,] )", false, QVariantList{1.0, 2.0, 3.0}},
        {"members without commas", R"({"a":"x" "b":"y"})", false, Map({{"a", "x"}, {"b", "y"}})},
        {"later key wins", R"({"a":1,"a":2})", false, Map({{"a", 2.0}})},
        {"bracket in object", R"({"a":1])", true, Map({{"a", 1.0}})},
        {"brace in array", R"([1,})", true, QVariantList{1.0, QVariant()}},
        {"number key", R"({1:2})", true, QVariantMap()},
        {"no colon", R"({"a" 1})", true, QVariantMap()},
        {"escaped quote kept", R"(["a\"b"])", false, QVariantList{R"(a\"b)"}},
        // An escaped backslash is a whole escape: the quote after it closes.
        {"escaped backslash ends the string", R"(["a\\"]"])", false, QVariantList{R"(a\\)"}},
        {"album name ending in a backslash", R"({"data":[{"name":"Trip \\"},{"name":"Home"}]})",
         false,
         Map({{"data", QVariantList{Map({{"name", R"(Trip \\)"}}), Map({{"name", "Home"}})}}})},
        {"escaped backslash then escaped quote", R"(["\\\"x"])", false, QVariantList{R"(\\\"x)"}},
        {"backslash escapes the closing quote", R"(["a\"])", true, QVariantList{QString()}},
        {"escapes as written", R"(["\n\u00e9\/"])", false, QVariantList{R"(\n\u00e9\/)"}},
        {"unclosed string", R"(["abc)", true, QVariantList{QString()}},
        {"number alone", "42", true, QVariant()},
        {"number with blank before comma", "[ 7 ,1]", false, QVariantList{7.0, 1.0}},
        {"number that does not convert", "[1-2]", true, QVariantList{0.0}},
        {"word prefix", "[nullx]", true, QVariantList{QVariant(), QVariant()}},
        {"text after the value", R"({"a":1} garbage)", false, Map({{"a", 1.0}})},
        {"long number", "[" + longDigits + "]", true, QVariantList{QVariant()}},
        {"long zero-padded number", "[" + Repeated("0", 200000) + "5]", false, QVariantList{5.0}},
        {"deep but allowed nesting", Nested(json::kMaxNesting), false,
         NestedValue(json::kMaxNesting)},
        // Reading a token must not copy the text: this would take hours if it did.
        {"long array", "[" + Repeated("0,", 200000) + "]", false,
         QVariant(QVariantList(200000, 0.0))},
    };
    for (JsonCase const& c : cases) {
        // Starts as true, so a text that reads well passes only if the reader clears the flag
        // itself.
        bool error = true;
        QVariant const value = json::ParseJSon(c.text, error);
        EXPECT_EQ(error, c.error) << c.name;
        if (c.name == std::string("long number")) continue;  // any value: it is flagged
        EXPECT_EQ(value, c.expected) << c.name;
    }
}

TEST(JsonReaderTest, NestingBeyondTheLimitIsRefusedWithoutRecursingFurther) {
    // The first text is well formed and fails by its depth alone. The other two never close their
    // million levels, so they are errors anyway; what they show is that the stack survives them.
    for (QString const& text :
         {Nested(json::kMaxNesting + 1), Repeated("[", 1000000), Repeated("{\"a\":", 1000000)}) {
        bool error = false;
        json::ParseJSon(text, error);
        EXPECT_TRUE(error);
    }
}

TEST(JsonReaderTest, PositionsAtOrPastTheEndAreErrors) {
    // The text is three characters long, so 3 is the first position past its end.
    QString const text = QStringLiteral("[1]");
    for (int start : {3, 4, 100}) {
        int pos = start;
        bool error = false;
        EXPECT_EQ(json::WhatsNextValue(text, pos, error), json::kEnd);
        EXPECT_TRUE(error);
        pos = start;
        error = false;
        json::ParseString(text, pos, error);
        EXPECT_TRUE(error);
    }
    int pos = 0;
    bool error = false;
    EXPECT_EQ(json::WhatsNextValue(QStringLiteral("  {"), pos, error), json::kObjectOpen);
    // The position moves over the two blanks and stays on the brace instead of passing it.
    EXPECT_EQ(pos, 2);
    EXPECT_FALSE(error);
}

// Every seed of the reader's fuzz corpus reads or is flagged, never crashes.
TEST(JsonReaderTest, EveryFuzzSeedReadsOrIsFlagged) {
    QByteArray const source = qgetenv("VELMO_SOURCE_DIR");
    if (source.isEmpty()) GTEST_SKIP() << "VELMO_SOURCE_DIR names no source tree";
    QDir const corpus(QString::fromLocal8Bit(source) + QStringLiteral("/fuzz/corpus/json"));
    QStringList const seeds = corpus.entryList(QDir::Files);
    EXPECT_FALSE(seeds.isEmpty());
    for (QString const& name : seeds) {
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        bool error = false;
        QVariant const value = json::ParseJSon(QString::fromUtf8(file.readAll()), error);
        // An unflagged result may be invalid only when it stands for JSON null, which such seeds
        // announce by a file name starting with "null".
        if (!error) {
            EXPECT_TRUE(value.isValid() || name.startsWith("null")) << name.toStdString();
        }
    }
}

}  // namespace
}  // namespace velmo::test
