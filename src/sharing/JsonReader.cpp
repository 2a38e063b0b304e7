/*
 * Parses JSON by recursive descent with one token of lookahead. WhatsNextValue skips white space
 * and names the next token without consuming it; Value dispatches on that kind, and Object and
 * Array call Value again for what they contain. The public functions wrap a short-lived Reader
 * around the caller's pos and error, so all levels advance one position and raise one flag. A
 * fault ends the open loops, since they run only while error is unset.
 */
#include "sharing/JsonReader.h"

namespace json {
namespace {

// The recursive descent proper; depth counts the objects and arrays open
// around pos.
class Reader {
public:
    // Keeps references only, so a Reader must not outlive its arguments; the functions below use
    // one within a single expression.
    Reader(QString const& text, int& pos, bool& error) : text(text), pos(pos), error(error) {}

    QVariant Value(int depth) {
        switch (WhatsNextValue(text, pos, error)) {
            case kString:
                return String();
            case kNumber:
                return Number();
            case kObjectOpen:
                return Object(depth);
            case kArrayOpen:
                return Array(depth);
            case kTrue:
                pos += 4;
                return true;
            case kFalse:
                pos += 5;
                return false;
            case kNull:
                pos += 4;
                return QVariant();
            default:
                // A closing bracket, a comma, an unknown word or the end of the text stands where
                // a value must begin.
                error = true;
                return QVariant();
        }
    }

    QString String() {
        if (!At(u'"')) return Fail(QString());
        // A backslash escapes the one character after it, itself included, so
        // "\\" ends a name and the quote after it closes the string.
        for (int i = pos + 1; i < text.size(); ++i) {
            if (text[i] == u'\\') {
                ++i;
            } else if (text[i] == u'"') {
                QString const content = text.mid(pos + 1, i - pos - 1);
                pos = i + 1;
                return content;
            }
        }
        return Fail(QString());
    }

    QVariant Number() {
        if (pos >= text.size() || !StartsNumber(text[pos])) return Fail(QVariant());
        // One forward scan to the first closing brace, comma or closing
        // square bracket: linear in the length of the number.
        int end = pos;
        while (end < text.size() && text[end] != u'}' && text[end] != u',' && text[end] != u']') {
            ++end;
        }
        // A number cut off by the end of the text is a fault, and pos stays at its start.
        if (end == text.size()) return Fail(QVariant());
        bool converted = false;
        double const value = QStringView(text).mid(pos, end - pos).toDouble(&converted);
        // Text such as "1-2" passes the scan but fails the conversion; pos still moves on to the
        // terminator.
        if (!converted) error = true;
        pos = end;
        return converted ? value : 0.0;
    }

    QVariant Object(int depth) {
        // The outermost object has depth 0, so 256 levels may be open at once and the 257th is
        // refused before pos moves.
        if (!At(u'{') || depth >= kMaxNesting) return Fail(QVariant());
        ++pos;
        QVariantMap map;
        while (!error) {
            int const kind = WhatsNextValue(text, pos, error);
            if (kind == kObjectClose) {
                error = false;
                ++pos;
                break;
            }
            // Commas are stepped over, not counted, so one before the closing brace is accepted.
            if (kind == kComma) {
                ++pos;
            } else if (kind == kString) {
                QString const key = String();
                SkipSpace();
                if (error) break;
                if (!At(u':')) {
                    error = true;
                    break;
                }
                ++pos;
                QVariant const value = Value(depth + 1);
                // A repeated key keeps its last value; a value that failed is not stored.
                if (!error) map.insert(key, value);
            } else {
                error = true;
            }
        }
        return map;
    }

    QVariant Array(int depth) {
        if (!At(u'[') || depth >= kMaxNesting) return Fail(QVariant());
        ++pos;
        QVariantList list;
        while (!error) {
            int const kind = WhatsNextValue(text, pos, error);
            if (kind == kArrayClose) {
                ++pos;
                break;
            }
            if (kind == kComma) {
                ++pos;
            } else {
                // Value looks at the same token again, which works because the lookahead consumed
                // nothing but white space. A stray closing brace becomes a fault there.
                list.append(Value(depth + 1));
            }
        }
        return list;
    }

    // White space up to the next token; the end of the text is an error.
    void SkipSpace() {
        while (pos < text.size() && text[pos].isSpace()) ++pos;
        if (pos >= text.size()) error = true;
    }

    // A first sieve only: QChar::isNumber also accepts numerals outside ASCII, and the conversion
    // in Number decides.
    static bool StartsNumber(QChar c) { return c.isNumber() || c == u'-' || c == u'.'; }

private:
    bool At(char16_t c) const { return pos >= 0 && pos < text.size() && text[pos] == c; }

    // Leaves pos alone, so after a refusal it still marks where the token began.
    template <typename T>
    T Fail(T empty) {
        error = true;
        return empty;
    }

    QString const& text;
    int& pos;
    bool& error;
};

}  // namespace

QVariant ParseJSon(QString text, bool& error) {
    // Clears the flag. The functions that take a pos leave a set flag as it is, and Object and
    // Array then read no members, so their callers must pass it in unset.
    error = false;
    int pos = 0;
    return ParseValue(text, pos, error);
}

QVariant ParseValue(QString text, int& pos, bool& error) {
    return Reader(text, pos, error).Value(0);
}

// Unlike ParseValue, this skips no white space: pos must already be on the opening brace. The same
// holds for the array, number and string functions and their first character.
QVariant ParseObject(QString text, int& pos, bool& error) {
    return Reader(text, pos, error).Object(0);
}

QVariant ParseArray(QString text, int& pos, bool& error) {
    return Reader(text, pos, error).Array(0);
}

QVariant ParseNumber(QString text, int& pos, bool& error) {
    return Reader(text, pos, error).Number();
}

QString ParseString(QString text, int& pos, bool& error) {
    return Reader(text, pos, error).String();
}

int WhatsNextValue(QString text, int& pos, bool& error) {
    // A negative pos starts again at the beginning of the text.
    if (pos < 0) pos = 0;
    Reader(text, pos, error).SkipSpace();
    if (pos >= text.size()) {
        error = true;
        return kEnd;
    }
    // at(), not []: indexing this copy would detach it and copy the whole
    // text for every token.
    QChar const c = text.at(pos);
    if (c == u'"') return kString;
    if (c == u'{') return kObjectOpen;
    if (c == u'}') return kObjectClose;
    if (c == u'[') return kArrayOpen;
    if (c == u']') return kArrayClose;
    if (c == u',') return kComma;
    if (Reader::StartsNumber(c)) return kNumber;
    QStringView const rest = QStringView(text).mid(pos);
    if (rest.startsWith(u"true")) return kTrue;
    if (rest.startsWith(u"false")) return kFalse;
    if (rest.startsWith(u"null")) return kNull;
    error = true;
    return kEnd;
}

void GotoNextToken(QString text, int& pos, bool& error) {
    if (pos < 0) pos = 0;
    Reader(text, pos, error).SkipSpace();
}

}  // namespace json
