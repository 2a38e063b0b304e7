#include "host/XmpOrientation.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::string_view kRdfSpace = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
constexpr std::string_view kTiffSpace = "http://ns.adobe.com/tiff/1.0/";
constexpr std::string_view kMetaSpace = "adobe:ns:meta/";

// No name, namespace or value that matters is longer; a longer one is kept
// cut, and marked so.
constexpr std::size_t kShortAtMost = 128;
// The property and its value lie within the outermost elements: deeper ones
// and the namespaces they declare cannot change what it reads.
constexpr std::size_t kDepthFollowed = 6;
// What a hostile packet could make it hold beyond any sound one.
constexpr std::size_t kAttributesAtMost = 1024;
constexpr std::size_t kBindingsAtMost = 4096;

enum class Space { kNone, kRdf, kTiff, kMeta, kOther };

// What an element is to the look.
enum class Role {
    kDocument,  // none yet: the outermost element's parent
    kOther,
    kMeta,       // x:xmpmeta
    kRoot,       // the packet's rdf:RDF
    kNode,       // an rdf:Description of it
    kProperty,   // its tiff:Orientation
    kResource,   // the same with rdf:parseType="Resource"
    kValueNode,  // an rdf:Description within the property
    kValue,      // rdf:value within the property
};

struct Short {
    std::string text;
    bool cut = false;

    void Add(char const* from, std::size_t count) {
        std::size_t const room = kShortAtMost - text.size();
        if (count > room) cut = true;
        text.append(from, std::min(count, room));
    }
    void Clear() {
        text.clear();
        cut = false;
    }
};

struct Attribute {
    Short name;
    Short value;
};

struct Binding {
    std::size_t depth;
    std::string prefix;
    Space space;
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

void AppendUtf8(std::string& out, std::uint32_t code) {
    // Only digits, signs and blanks make a value: anything else need only
    // stay something else.
    out.push_back(code < 0x80 ? char(code) : '?');
}

// The text with its references to characters and entities replaced; none
// where it names an entity XML does not define.
std::optional<std::string> Decoded(std::string_view raw) {
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '&') {
            out.push_back(raw[i]);
            continue;
        }
        std::size_t const end = raw.find(';', i);
        if (end == std::string_view::npos) return std::nullopt;
        std::string_view const name = raw.substr(i + 1, end - i - 1);
        i = end;
        if (name == "lt") {
            out.push_back('<');
        } else if (name == "gt") {
            out.push_back('>');
        } else if (name == "amp") {
            out.push_back('&');
        } else if (name == "quot") {
            out.push_back('"');
        } else if (name == "apos") {
            out.push_back('\'');
        } else if (name.size() > 1 && name[0] == '#') {
            bool const hex = name[1] == 'x';
            std::string const digits(name.substr(hex ? 2 : 1));
            if (digits.empty() || digits.size() > 8) return std::nullopt;
            char* stop = nullptr;
            unsigned long const code = std::strtoul(digits.c_str(), &stop, hex ? 16 : 10);
            if (*stop != '\0') return std::nullopt;
            AppendUtf8(out, std::uint32_t(code));
        } else {
            return std::nullopt;
        }
    }
    return out;
}

// The value as the toolkit reads an integer: blanks around it, a sign, or
// 0x before hexadecimal digits, within 32 bits.
std::optional<int> IntegerOf(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    bool const hex = text.size() > 1 && text[0] == '0' && text[1] == 'x';
    bool negative = false;
    if (hex) {
        text.remove_prefix(2);
    } else if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (char const c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) return std::nullopt;
        value = value * (hex ? 16 : 10) + digit;
        if (value > std::int64_t{INT32_MAX} + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
    return int(value);
}

// The name's prefix and local part.
std::pair<std::string_view, std::string_view> Split(std::string_view name) {
    std::size_t const colon = name.find(':');
    if (colon == std::string_view::npos) return {{}, name};
    return {name.substr(0, colon), name.substr(colon + 1)};
}

bool Declares(std::string_view name) {
    return name == "xmlns" || name.substr(0, 6) == "xmlns:";
}

// Only these attributes can change what the look reads; the others are
// skipped unheld.
bool Matters(Short const& name) {
    if (name.cut) return false;
    if (Declares(name.text)) return true;
    std::string_view const local = Split(name.text).second;
    return local == "Orientation" || local == "value" || local == "resource" ||
           local == "parseType";
}

}  // namespace

struct XmpOrientationLook::State {
    // Where the reader stands in the text.
    enum class At {
        kText,
        kOpen,  // after <
        kBang,  // after <!
        kComment,
        kCData,
        kInstruction,
        kEndTag,
        kName,  // an element's name
        kInTag,
        kAttributeName,
        kEquals,
        kQuote,
        kAttributeValue,
        kEmptyEnd,  // after / in a tag
        kDone,
    };

    At at = At::kText;
    std::string bang;
    int run = 0;  // of the characters that end a comment, CDATA or instruction
    char quote = 0;
    bool keep = false;  // the attribute being read matters
    Short name;
    std::vector<Attribute> attributes;
    Attribute attribute;

    std::size_t depth = 0;
    std::vector<Role> roles;  // of the followed elements open
    std::vector<Binding> bindings;
    bool rooted = false;
    bool ended = false;
    bool refused = false;

    // The property being read.
    struct {
        Short text;
        Short valueText;
        std::optional<Short> value;
        bool elements = false;
        bool invalid = false;
    } property;
    int found = 0;
    std::optional<int> orientation;

    void Feed(char const* data, std::size_t size);
    Short* Capture();
    std::pair<Space, std::string_view> Resolve(Short const& qualified, bool element) const;
    Space SpaceOf(std::string_view uri) const;
    void StartElement(bool empty);
    Role RoleOf(Role parent, Space space, std::string_view local);
    Role StartProperty();
    void EndElement();
    void FinishProperty();
    void Record(std::optional<Short> const& raw);
    std::optional<std::string_view> AttributeValue(Space space, std::string_view local) const;
};

Short* XmpOrientationLook::State::Capture() {
    if (depth == 0 || depth > kDepthFollowed) return nullptr;
    switch (roles.back()) {
        case Role::kProperty:
            return &property.text;
        case Role::kValue:
            return &property.valueText;
        default:
            return nullptr;
    }
}

Space XmpOrientationLook::State::SpaceOf(std::string_view uri) const {
    if (uri == kRdfSpace) return Space::kRdf;
    if (uri == kTiffSpace) return Space::kTiff;
    if (uri == kMetaSpace) return Space::kMeta;
    return Space::kOther;
}

std::pair<Space, std::string_view> XmpOrientationLook::State::Resolve(Short const& qualified,
                                                                      bool element) const {
    if (qualified.cut) return {Space::kOther, {}};
    auto const [prefix, local] = Split(qualified.text);
    // An attribute without a prefix is in no namespace, not the default one.
    bool const bare = local.size() == qualified.text.size();
    if (bare && !element) return {Space::kNone, local};
    for (auto b = bindings.rbegin(); b != bindings.rend(); ++b) {
        if (b->prefix == prefix) return {b->space, local};
    }
    return {Space::kNone, local};
}

std::optional<std::string_view> XmpOrientationLook::State::AttributeValue(
    Space space, std::string_view local) const {
    for (Attribute const& a : attributes) {
        if (Resolve(a.name, false) == std::pair{space, local}) return a.value.text;
    }
    return std::nullopt;
}

void XmpOrientationLook::State::StartElement(bool empty) {
    if (depth < kDepthFollowed) {
        for (Attribute const& a : attributes) {
            if (!Declares(a.name.text)) continue;
            std::string_view const prefix = a.name.text.size() > 5
                                                ? std::string_view(a.name.text).substr(6)
                                                : std::string_view();
            std::optional<std::string> const uri = Decoded(a.value.text);
            if (bindings.size() >= kBindingsAtMost) {
                refused = true;
                break;
            }
            bindings.push_back(
                {depth, std::string(prefix), uri && !a.value.cut ? SpaceOf(*uri) : Space::kOther});
        }
    }
    auto const [space, local] = Resolve(name, true);
    Role const parent = depth == 0                ? Role::kDocument
                        : depth <= kDepthFollowed ? roles.back()
                                                  : Role::kOther;
    Role const role = RoleOf(parent, space, local);
    if (depth < kDepthFollowed) roles.push_back(role);
    ++depth;
    attributes.clear();
    name.Clear();
    if (empty) EndElement();
}

Role XmpOrientationLook::State::RoleOf(Role parent, Space space, std::string_view local) {
    bool const rdf = space == Space::kRdf;
    switch (parent) {
        case Role::kDocument:
            if (space == Space::kMeta && (local == "xmpmeta" || local == "xapmeta")) {
                return Role::kMeta;
            }
            [[fallthrough]];
        case Role::kMeta:
            if (rdf && local == "RDF" && !rooted) {
                rooted = true;
                return Role::kRoot;
            }
            return Role::kOther;
        case Role::kRoot:
            // The toolkit refuses a typed node at the top.
            if (!rdf || local != "Description") {
                refused = true;
                return Role::kOther;
            }
            for (Attribute const& a : attributes) {
                if (Resolve(a.name, false) ==
                    std::pair{Space::kTiff, std::string_view("Orientation")}) {
                    Record(a.value);
                }
            }
            return Role::kNode;
        case Role::kNode:
            return space == Space::kTiff && local == "Orientation" ? StartProperty() : Role::kOther;
        case Role::kProperty:
            // A value with qualifiers; anything else is no simple value.
            property.elements = true;
            if (rdf && local == "Description") {
                if (auto const value = AttributeValue(Space::kRdf, "value")) {
                    property.value = Short{std::string(*value), false};
                }
                return Role::kValueNode;
            }
            property.invalid = true;
            return Role::kOther;
        case Role::kResource:
        case Role::kValueNode:
            if (rdf && local == "value") {
                property.valueText.Clear();
                return Role::kValue;
            }
            return Role::kOther;
        case Role::kValue:
            property.invalid = true;
            return Role::kOther;
        case Role::kOther:
            return Role::kOther;
    }
    return Role::kOther;
}

Role XmpOrientationLook::State::StartProperty() {
    property.text.Clear();
    property.valueText.Clear();
    property.value.reset();
    property.elements = false;
    property.invalid = false;
    for (std::string_view const form : {"resource", "value"}) {
        if (auto const value = AttributeValue(Space::kRdf, form)) {
            property.value = Short{std::string(*value), false};
        }
    }
    if (auto const parse = AttributeValue(Space::kRdf, "parseType")) {
        if (*parse == "Resource") return Role::kResource;
        property.invalid = true;
    }
    return Role::kProperty;
}

void XmpOrientationLook::State::EndElement() {
    if (depth == 0) return;
    --depth;
    Role const role = depth < kDepthFollowed ? roles.back() : Role::kOther;
    if (depth < kDepthFollowed) roles.pop_back();
    while (!bindings.empty() && bindings.back().depth >= depth) bindings.pop_back();
    if (role == Role::kValue && !property.value) property.value = property.valueText;
    if (role == Role::kProperty || role == Role::kResource) FinishProperty();
    if (depth == 0) {
        ended = true;
        at = At::kDone;
    }
}

void XmpOrientationLook::State::FinishProperty() {
    if (property.invalid) return Record(std::nullopt);
    if (property.value) return Record(property.value);
    if (property.elements) return Record(std::nullopt);
    Record(property.text);
}

void XmpOrientationLook::State::Record(std::optional<Short> const& raw) {
    // The toolkit refuses a packet that gives a property twice.
    if (++found > 1) {
        orientation.reset();
        return;
    }
    if (!raw || raw->cut) return;
    if (std::optional<std::string> const text = Decoded(raw->text)) orientation = IntegerOf(*text);
}

void XmpOrientationLook::State::Feed(char const* data, std::size_t size) {
    char const* p = data;
    char const* const end = data + size;
    while (p < end && !refused) {
        char const c = *p;
        switch (at) {
            case At::kText: {
                char const* const open =
                    static_cast<char const*>(std::memchr(p, '<', std::size_t(end - p)));
                char const* const stop = open ? open : end;
                if (Short* const text = Capture()) text->Add(p, std::size_t(stop - p));
                p = stop;
                if (open) {
                    at = At::kOpen;
                    ++p;
                }
                continue;
            }
            case At::kOpen:
                if (c == '/') {
                    at = At::kEndTag;
                } else if (c == '!') {
                    at = At::kBang;
                    bang.clear();
                } else if (c == '?') {
                    at = At::kInstruction;
                    run = 0;
                } else {
                    at = At::kName;
                    name.Clear();
                    name.Add(p, 1);
                }
                break;
            case At::kBang:
                bang.push_back(c);
                if (bang == "--") {
                    at = At::kComment;
                    run = 0;
                } else if (bang == "[CDATA[") {
                    at = At::kCData;
                    run = 0;
                } else if (std::string_view("--").substr(0, bang.size()) != bang &&
                           std::string_view("[CDATA[").substr(0, bang.size()) != bang) {
                    // A document type: the toolkit takes no packet that has one.
                    refused = true;
                }
                break;
            case At::kComment:
                if (c == '>' && run >= 2) at = At::kText;
                run = c == '-' ? run + 1 : 0;
                break;
            case At::kCData:
                if (c == '>' && run >= 2) {
                    if (Short* const text = Capture(); text && !text->cut) {
                        text->text.resize(text->text.size() - 2);
                    }
                    at = At::kText;
                } else if (Short* const text = Capture()) {
                    text->Add(p, 1);
                }
                run = c == ']' ? run + 1 : 0;
                break;
            case At::kInstruction:
                if (c == '>' && run == 1) at = At::kText;
                run = c == '?' ? 1 : 0;
                break;
            case At::kEndTag:
                if (c == '>') {
                    at = At::kText;
                    EndElement();
                }
                break;
            case At::kName:
                if (IsBlank(c) || c == '/' || c == '>') {
                    at = At::kInTag;
                    continue;
                }
                name.Add(p, 1);
                break;
            case At::kInTag:
                if (c == '>') {
                    at = At::kText;
                    StartElement(false);
                } else if (c == '/') {
                    at = At::kEmptyEnd;
                } else if (!IsBlank(c)) {
                    at = At::kAttributeName;
                    attribute.name.Clear();
                    attribute.name.Add(p, 1);
                }
                break;
            case At::kEmptyEnd:
                at = At::kText;
                StartElement(true);
                if (c != '>') continue;
                break;
            case At::kAttributeName:
                if (IsBlank(c) || c == '=') {
                    at = At::kEquals;
                    continue;
                }
                attribute.name.Add(p, 1);
                break;
            case At::kEquals:
                if (c == '=') at = At::kQuote;
                break;
            case At::kQuote:
                if (c == '"' || c == '\'') {
                    quote = c;
                    keep = Matters(attribute.name);
                    attribute.value.Clear();
                    at = At::kAttributeValue;
                }
                break;
            case At::kAttributeValue: {
                char const* const close =
                    static_cast<char const*>(std::memchr(p, quote, std::size_t(end - p)));
                char const* const stop = close ? close : end;
                if (keep) attribute.value.Add(p, std::size_t(stop - p));
                p = stop;
                if (close) {
                    if (keep) {
                        if (attributes.size() >= kAttributesAtMost) refused = true;
                        attributes.push_back(attribute);
                    }
                    at = At::kInTag;
                    ++p;
                }
                continue;
            }
            case At::kDone:
                return;
        }
        ++p;
    }
}

XmpOrientationLook::XmpOrientationLook() : state(std::make_unique<State>()) {}

XmpOrientationLook::~XmpOrientationLook() = default;

void XmpOrientationLook::Feed(char const* data, std::size_t size) {
    state->Feed(data, size);
}

bool XmpOrientationLook::Ended() const {
    return state->ended || state->refused;
}

std::optional<int> XmpOrientationLook::Orientation() const {
    // The toolkit takes nothing from a packet cut short.
    if (state->refused || !state->ended) return std::nullopt;
    return state->orientation;
}

std::optional<int> XmpOrientation(std::string_view packet) {
    XmpOrientationLook look;
    look.Feed(packet.data(), packet.size());
    return look.Orientation();
}
