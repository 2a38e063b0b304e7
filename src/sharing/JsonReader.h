#pragma once

#include <QString>
#include <QVariant>

// A small reader of the JSON replies of the web services into Qt variants:
// objects become QVariantMap, arrays QVariantList, strings QString (escape
// sequences kept as written), numbers double, true and false bool, null an
// invalid QVariant. Every function reads from pos, advances it and sets error
// when it meets a fault; a set flag means the result must not be used.
namespace json {

// The kind of the next token, after white space.
enum TokenKind {
    kEnd = 0,
    kString = 1,
    kNumber = 2,
    kObjectOpen = 3,
    kObjectClose = 4,
    kArrayOpen = 5,
    kArrayClose = 6,
    kComma = 7,
    kTrue = 8,
    kFalse = 9,
    kNull = 10,
};

// Objects and arrays nested deeper than this are refused, so no reply can
// exhaust the stack.
inline constexpr int kMaxNesting = 256;

// The first value of the text; what follows it is not examined.
QVariant ParseJSon(QString text, bool& error);
QVariant ParseValue(QString text, int& pos, bool& error);
QVariant ParseObject(QString text, int& pos, bool& error);
QVariant ParseArray(QString text, int& pos, bool& error);
QVariant ParseNumber(QString text, int& pos, bool& error);
QString ParseString(QString text, int& pos, bool& error);
int WhatsNextValue(QString text, int& pos, bool& error);
void GotoNextToken(QString text, int& pos, bool& error);

}  // namespace json
