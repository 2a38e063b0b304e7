/*
 * Works out the number an XMP packet's RDF gives as its top-level tiff:Orientation from a run of
 * element, text and instruction events, without keeping a tree. A stack of open elements drives
 * it: the role and form of the innermost one decide what an event means, and names are held just
 * for structures still open, to catch duplicates. An rdf:RDF met outside another is a candidate,
 * whose shared state (refused, treeName, orientation) starts afresh with it and becomes an Answer
 * when it ends. Answers climb through the Pick of the enclosing elements to the document, where
 * Orientation() chooses. Events must come in document order, with starts and ends balanced.
 */
#include "host/XmpRdfReading.h"

#include <cstdint>
#include <string>
#include <unordered_set>

namespace {

constexpr std::string_view kRdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
constexpr std::string_view kTiff = "http://ns.adobe.com/tiff/1.0/";
constexpr std::string_view kMeta = "adobe:ns:meta/";
constexpr std::string_view kXml = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kIx = "http://ns.adobe.com/iX/1.0/";

// No packet a JPEG marker can hold comes near these.
constexpr std::size_t kNamesAtMost = 65536;
// Counts the bytes of the keys Key() builds, so a name costs its URI, a space and its local part
// each time a structure holds it.
constexpr std::size_t kNameBytesAtMost = std::size_t{8} << 20;
constexpr std::size_t kDepthAtMost = 65536;

// The RDF names the toolkit gives a meaning of their own.
enum class Term {
    kOther,
    kRdf,
    kId,
    kAbout,
    kParseType,
    kResource,
    kNodeId,
    kDatatype,
    kDescription,
    kLi,
    kOld,  // aboutEach, aboutEachPrefix, bagID
};

inline bool Is(XmpName name, std::string_view uri, std::string_view local) {
    return name.local == local && name.uri == uri;
}

// RDF names without a meaning here, such as rdf:value, rdf:type and rdf:Bag, come out as kOther
// just like names of other namespaces; callers that care test for them with Is.
Term TermOf(XmpName name) {
    if (name.uri != kRdf) return Term::kOther;
    std::string_view const l = name.local;
    if (l == "li") return Term::kLi;
    if (l == "parseType") return Term::kParseType;
    if (l == "Description") return Term::kDescription;
    if (l == "about") return Term::kAbout;
    if (l == "resource") return Term::kResource;
    if (l == "RDF") return Term::kRdf;
    if (l == "ID") return Term::kId;
    if (l == "nodeID") return Term::kNodeId;
    if (l == "datatype") return Term::kDatatype;
    if (l == "aboutEach" || l == "aboutEachPrefix" || l == "bagID") return Term::kOld;
    return Term::kOther;
}

bool IsLang(XmpName name) {
    return Is(name, kXml, "lang");
}

bool IsBlankText(std::string_view text) {
    for (char const c : text) {
        if (!IsXmlBlank(c)) return false;
    }
    return true;
}

// Accepts rdf:_1, rdf:_2 and so on as array items. A bare "_" fails on its length, while the
// number itself is not compared with the item's position.
bool IsNumberedItem(XmpName name) {
    if (name.uri != kRdf || name.local.size() < 2 || name.local[0] != '_') return false;
    for (char const c : name.local.substr(1)) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Names are compared as these strings in Compound::names and in the qualifier lists, so both must
// be built here for Fixup to find a clash.
std::string Key(XmpName name) {
    std::string key(name.uri);
    key.push_back(' ');
    key.append(name.local);
    return key;
}

std::string const kLangKey = Key({kXml, "lang"});
std::string const kTypeKey = Key({kRdf, "type"});

// A value read as the toolkit reads an integer, a character at a time:
// blanks around it; 0x and hexadecimal digits, taken modulo 2^64 (all ones
// past that) as a signed 64-bit number; or a sign and decimal digits; and
// the result within 32 bits.
class IntegerText {
public:
    // May be called again and again for one value: the state carries over, so "1" followed by "2"
    // reads as 12, just as "12" does.
    void Add(std::string_view text) {
        for (char const c : text) Step(c);
    }

    // None for text that is empty or blank (still kLead), a sign without digits (kSign) or
    // anything kInvalid. "0x" with no digits after it has reached kHex with magnitude 0, and so
    // gives 0.
    std::optional<int> Value() const {
        switch (at) {
            case At::kZero:
                return 0;
            case At::kHex:
            case At::kDecimal:
            case At::kTrail:
                break;
            default:
                return std::nullopt;
        }
        if (hex) {
            // The 64 bits are taken as signed before the range check: sixteen F digits give -1,
            // which passes, while 0x100000000 is 2^32 and gives none.
            auto const value = std::int64_t(magnitude);
            if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
            return int(value);
        }
        if (over) return std::nullopt;
        // Without over the magnitude is at most 2^31, so negating it cannot overflow.
        // "-2147483648" is accepted, while "2147483648" fails the check below.
        std::int64_t const value = negative ? -std::int64_t(magnitude) : std::int64_t(magnitude);
        if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
        return int(value);
    }

private:
    // kZero is a lone leading 0, which an x may still turn into hexadecimal. kTrail means that a
    // blank has ended the number, so "1 2" is invalid.
    enum class At { kLead, kZero, kHex, kSign, kDecimal, kTrail, kInvalid };

    void Step(char c) {
        bool const digit = c >= '0' && c <= '9';
        switch (at) {
            case At::kLead:
                if (IsXmlBlank(c)) return;
                if (c == '0') {
                    at = At::kZero;
                } else if (digit) {
                    at = At::kDecimal;
                    Decimal(c);
                } else if (c == '+' || c == '-') {
                    negative = c == '-';
                    at = At::kSign;
                } else {
                    at = At::kInvalid;
                }
                return;
            case At::kZero:
                // A small x directly after a single unsigned leading 0 starts hexadecimal. "-0x6"
                // and "00x6" are already in kDecimal when the x comes, and so are invalid.
                if (c == 'x') {
                    hex = true;
                    at = At::kHex;
                } else if (digit) {
                    // A leading 0 does not mean octal: "010" is 10.
                    at = At::kDecimal;
                    Decimal(c);
                } else {
                    at = IsXmlBlank(c) ? At::kTrail : At::kInvalid;
                }
                return;
            case At::kHex: {
                int const value = digit                  ? c - '0'
                                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                         : -1;
                if (value >= 0) {
                    // If the top four bits are in use, the shift would lose them, so the value
                    // becomes all ones. It stays so for further digits, since all ones is again
                    // above the limit.
                    magnitude = magnitude > (UINT64_MAX >> 4) ? UINT64_MAX
                                                              : (magnitude << 4) | unsigned(value);
                } else {
                    at = IsXmlBlank(c) ? At::kTrail : At::kInvalid;
                }
                return;
            }
            case At::kSign:
                at = digit ? At::kDecimal : At::kInvalid;
                if (digit) Decimal(c);
                return;
            case At::kDecimal:
                if (digit) {
                    Decimal(c);
                } else {
                    at = IsXmlBlank(c) ? At::kTrail : At::kInvalid;
                }
                return;
            case At::kTrail:
                if (!IsXmlBlank(c)) at = At::kInvalid;
                return;
            case At::kInvalid:
                return;
        }
    }

    // Appends a digit. Past 2^31 the value can no longer fit, so over is set for good and the
    // magnitude is put back to 2^32, which keeps the next multiplication by ten far from
    // overflowing 64 bits however many digits follow.
    void Decimal(char c) {
        magnitude = magnitude * 10 + std::uint64_t(c - '0');
        if (magnitude > (std::uint64_t{1} << 31)) {
            over = true;
            magnitude = std::uint64_t{1} << 32;
        }
    }

    At at = At::kLead;
    bool hex = false;
    bool negative = false;
    bool over = false;
    std::uint64_t magnitude = 0;
};

// What a node of the toolkit's tree came to, as far as a structure it is
// the value of, or the orientation, needs it.
struct Summary {
    // False for a structure or an array, which can give no orientation even where it is the value
    // of tiff:Orientation.
    bool simple = true;
    IntegerText integer;
    // Kept apart from the other qualifiers because Fixup refuses a second xml:lang by a rule of
    // its own.
    bool lang = false;
    std::vector<std::string> qualifiers;  // but xml:lang
};

// A structure, an array, or the top level, as its children are added.
struct Compound {
    enum class Kind { kTop, kStruct, kArray };
    Kind kind = Kind::kTop;
    // Keys of the children added so far. Array items and rdf:value are left out, so they may
    // repeat, and a long array takes no room here.
    std::unordered_set<std::string> names;
    // The xml:lang of the property this compound is the value of; an xml:lang on the node element
    // itself goes into names instead.
    bool lang = false;
    // Qualifiers the compound has from elsewhere than its children: rdf:type, for a typed node.
    std::vector<std::string> qualifiers;
    // Once set, Fixup replaces the whole structure by its rdf:value and makes the other fields
    // qualifiers of that.
    bool hasValue = false;
    Summary value;  // its last rdf:value
};

// An Answer that is refused or has no orientation is still an answer: its candidate can be the one
// picked, and the packet then records none. An empty optional<Answer> means that no candidate was
// found at all.
struct Answer {
    bool refused = false;
    std::optional<int> orientation;
};

// The root the toolkit picks among an element's content, when the packet has
// more than one rdf:RDF: the one an x:xmpmeta child picks, else the first
// rdf:RDF child, else the first any child picks.
struct Pick {
    // The flags are apart from the answers because the first x:xmpmeta child is decisive even when
    // it holds no rdf:RDF; fromMeta is then empty, and so is the result.
    bool meta = false;
    std::optional<Answer> fromMeta;
    bool rdf = false;
    std::optional<Answer> fromRdf;
    std::optional<Answer> found;

    // With an rdf:RDF child A followed by an x:xmpmeta child that holds B, the result is B's
    // answer; without the x:xmpmeta it is A's.
    std::optional<Answer> Result() const { return meta ? fromMeta : rdf ? fromRdf : found; }
};

enum class Role {
    kOutside,    // outside every rdf:RDF
    kCandidate,  // an rdf:RDF, which the toolkit may take for the root
    kIgnored,    // what no rule of the toolkit reads
    kNode,       // a node element: an rdf:Description, a typed node or an array
    kProperty,
};

enum class Form {
    kEmpty,       // its attributes give its value or fields; no content
    kLiteral,     // text
    kStruct,      // rdf:parseType="Resource"
    kUndecided,   // its content will tell: none, text, or one node element
    kMaybeChaff,  // the same for a top-level iX:changes, which the toolkit drops as a resource
    kChaff,
};

// An open element of the RDF the toolkit reads.
struct Frame {
    Role role = Role::kNode;
    // Null for a property until it proves to be a structure or gets its node element. The
    // top-level nodes all point to the compound of their rdf:RDF.
    Compound* compound = nullptr;  // the node's, or the property's own
    // Held on the heap so that the raw pointers to it in other frames stay valid when the vector
    // of frames grows and moves its elements.
    std::unique_ptr<Compound> owned;
    Compound* parent = nullptr;  // the property's
    bool topLevel = false;
    bool orientation = false;  // the top-level tiff:Orientation
    bool value = false;        // an rdf:value
    bool relevant = false;     // its value may become the orientation
    Form form = Form::kEmpty;
    bool content = false;
    // Text other than blanks has come, after which a node element is refused.
    bool nonBlank = false;
    bool node = false;  // its node element has started
    // kMaybeChaff: its name, for adding it once it proves no resource.
    std::string chaffUri;
    std::string chaffLocal;
    Summary summary;
};

// Any open element: most are outside the RDF or unread, and cost little.
struct Open {
    Role role = Role::kOutside;
    bool meta = false;  // an x:xmpmeta
    Pick pick;
    // Tells EndElement whether a Frame must be popped along with this entry. The frames match, in
    // order, the open entries that have this set.
    bool full = false;  // it has a Frame
};

}  // namespace

bool IsXmlBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

struct XmpRdfReading::State {
    // Both stacks grow and shrink together through PushOpen, Push and EndElement. Inside RDF being
    // read, the last frame belongs to the last open element.
    std::vector<Open> open;
    std::vector<Frame> frames;
    Pick document;
    // Counts the rdf:RDF elements wherever they stand, those nested in other RDF or in ignored
    // content included.
    int rdfCount = 0;
    std::optional<Answer> lastCandidate;
    // The candidate open.
    bool refused = false;
    // The rdf:about the top-level nodes of the open candidate agree on; an empty one may still be
    // replaced by a later name.
    std::optional<std::string> treeName;
    std::optional<Summary> orientation;
    // The names held, and their bytes.
    std::size_t names = 0;
    std::size_t nameBytes = 0;
    // Goes false for good once a bound is passed, even if the structure that passed it closes
    // later.
    bool bounded = true;

    // Only sets the flag. The caller must still leave an entry on the stack for the element it is
    // starting, or the matching EndElement would pop another element's.
    void Refuse() { refused = true; }
    void PushOpen(Role role, bool meta = false) { open.push_back({role, meta, {}, false}); }
    // The reference returned, like any taken into frames earlier, is invalid after the next Push,
    // as the vector may move.
    Frame& Push(Role role) {
        open.push_back({role, false, {}, true});
        Frame& frame = frames.emplace_back();
        frame.role = role;
        return frame;
    }
    void StartTopNode(XmpName name, std::vector<XmpAttribute> const& attributes);
    void NodeAttributes(std::vector<XmpAttribute> const& attributes, Compound& compound,
                        bool topLevel, bool description);
    void StartProperty(XmpName name, std::vector<XmpAttribute> const& attributes,
                       Frame const& owner);
    void EmptyProperty(XmpName name, std::vector<XmpAttribute> const& attributes, Frame& frame);
    void StartNodeOfProperty(XmpName name, std::vector<XmpAttribute> const& attributes,
                             Frame& property);
    // The toolkit's checks of a child added to compound; false where it refuses.
    bool AddChild(Compound& compound, XmpName name, bool topLevel, bool& value);
    void Deliver(Frame& property, Summary summary);
    Summary Fixup(Compound& compound);
    void EndProperty(Frame& property);
    void Forget(Compound const& compound);
    void Report(Pick& pick, Open const& child, std::optional<Answer> const& result);
};

// Sets value when the child is an rdf:value, which the caller must then store in compound.value,
// now or when the property ends. The caller must also call Refuse where this returns false.
bool XmpRdfReading::State::AddChild(Compound& compound, XmpName name, bool topLevel, bool& value) {
    value = false;
    if (name.uri.empty()) return false;
    bool item = Is(name, kRdf, "li");
    // An array takes rdf:li and numbered items and nothing else; any other compound takes no
    // rdf:li.
    if (item && compound.kind != Compound::Kind::kArray) return false;
    if (!item && compound.kind == Compound::Kind::kArray) {
        if (!IsNumberedItem(name)) return false;
        item = true;
    }
    value = Is(name, kRdf, "value");
    if (!item && !value) {
        std::string key = Key(name);
        std::size_t const bytes = key.size();
        // A name already in the compound refuses the RDF. Since the top-level nodes share one
        // compound, a tiff:Orientation in two rdf:Descriptions of one rdf:RDF is such a duplicate.
        if (!compound.names.insert(std::move(key)).second) return false;
        nameBytes += bytes;
        if (++names > kNamesAtMost || nameBytes > kNameBytesAtMost) bounded = false;
    }
    if (value) {
        // Leaves rdf:value to structures below the top level. Repeats are accepted, and the last
        // one to be stored wins.
        if (topLevel || compound.kind != Compound::Kind::kStruct) return false;
        compound.hasValue = true;
    }
    return true;
}

// Gives back what AddChild counted, so that the bounds measure open structures alone. It must run
// once for a compound, before it is destroyed and with its names still in place.
void XmpRdfReading::State::Forget(Compound const& compound) {
    for (std::string const& name : compound.names) nameBytes -= name.size();
    names -= compound.names.size();
}

// Reads a node element's attributes: the RDF ones are checked, and the others become children with
// a simple value. An xml:lang is added as a child too, which is why Fixup looks for it among the
// names.
void XmpRdfReading::State::NodeAttributes(std::vector<XmpAttribute> const& attributes,
                                          Compound& compound, bool topLevel, bool description) {
    int exclusive = 0;
    for (XmpAttribute const& a : attributes) {
        XmpName name = a.name;
        // The toolkit reads a bare about or ID of an rdf:Description as RDF's.
        if (description && name.uri.empty() && (name.local == "about" || name.local == "ID")) {
            name.uri = kRdf;
        }
        switch (TermOf(name)) {
            case Term::kId:
            case Term::kNodeId:
            case Term::kAbout:
                // A node may have one of rdf:ID, rdf:nodeID and rdf:about; a second one refuses.
                if (exclusive++ > 0) return Refuse();
                if (topLevel && TermOf(name) == Term::kAbout) {
                    // The first non-empty rdf:about names the tree, and an empty one agrees with
                    // any name. The sequence "", "a", "" is accepted with the name "a"; a "b"
                    // after that refuses.
                    if (!treeName || treeName->empty()) {
                        treeName = std::string(a.value);
                    } else if (!a.value.empty() && *treeName != a.value) {
                        return Refuse();
                    }
                }
                break;
            case Term::kOther: {
                bool value = false;
                if (!AddChild(compound, name, topLevel, value)) return Refuse();
                Summary summary;
                summary.integer.Add(a.value);
                // The two moves cannot both happen: at the top level, where the orientation is
                // taken, AddChild has refused an rdf:value.
                if (value) compound.value = std::move(summary);
                if (topLevel && Is(name, kTiff, "Orientation")) orientation = std::move(summary);
                break;
            }
            default:
                return Refuse();
        }
    }
}

void XmpRdfReading::State::StartTopNode(XmpName name, std::vector<XmpAttribute> const& attributes) {
    // Read before Push, which may move the frame it comes from.
    Compound* const compound = frames.back().compound;
    Frame& frame = Push(Role::kNode);
    frame.compound = compound;
    frame.topLevel = true;
    // The toolkit takes no typed node at the top.
    if (TermOf(name) != Term::kDescription) return Refuse();
    NodeAttributes(attributes, *compound, true, true);
}

// The owner is a node, or a property with rdf:parseType="Resource" whose fields stand directly in
// it. It is a reference into frames, so what is needed of it is copied before Push.
void XmpRdfReading::State::StartProperty(XmpName name, std::vector<XmpAttribute> const& attributes,
                                         Frame const& owner) {
    // The role is checked as well because a top-level property may itself be the owner, and its
    // fields are not top-level.
    bool const topLevel = owner.role == Role::kNode && owner.topLevel;
    bool const ownerRelevant = owner.relevant;
    Compound* const parent = owner.compound;
    Frame& frame = Push(Role::kProperty);
    frame.parent = parent;
    frame.topLevel = topLevel;
    Term const term = TermOf(name);
    if (term != Term::kOther && term != Term::kLi) return Refuse();
    frame.orientation = topLevel && Is(name, kTiff, "Orientation");
    // Passes relevance down through nested values: in a tiff:Orientation whose rdf:Description
    // holds an rdf:value of 6, the text 6 is read as a number because the rdf:value is relevant
    // too.
    frame.relevant = frame.orientation || (Is(name, kRdf, "value") && ownerRelevant);
    // The first attribute other than xml:lang and rdf:ID tells the form.
    XmpAttribute const* telling = nullptr;
    for (XmpAttribute const& a : attributes) {
        if (!IsLang(a.name) && !Is(a.name, kRdf, "ID")) {
            telling = &a;
            break;
        }
    }
    // With more than three attributes the form is kEmpty whatever they are. An rdf:datatype or
    // rdf:parseType among them is then refused by EmptyProperty.
    if (attributes.size() > 3) {
        frame.form = Form::kEmpty;
    } else if (!telling) {
        // Whether an iX:changes is dropped depends on its content, so its name is not added yet: a
        // dropped one must not count as a child or clash with another.
        bool const chaff = topLevel && Is(name, kIx, "changes");
        frame.form = chaff ? Form::kMaybeChaff : Form::kUndecided;
    } else if (Is(telling->name, kRdf, "datatype")) {
        frame.form = Form::kLiteral;
    } else if (!Is(telling->name, kRdf, "parseType")) {
        frame.form = Form::kEmpty;
    } else if (telling->value == "Resource") {
        frame.form = Form::kStruct;
    } else {
        // Literal, Collection and any other parse type.
        return Refuse();
    }
    if (frame.form == Form::kEmpty) return EmptyProperty(name, attributes, frame);

    Summary& summary = frame.summary;
    // xml:lang is kept as a qualifier and rdf:ID is let pass. Beside them just the attribute that
    // told the form may stand, so an rdf:datatype together with a further property attribute
    // refuses.
    for (XmpAttribute const& a : attributes) {
        if (IsLang(a.name)) {
            summary.lang = true;
        } else if (!Is(a.name, kRdf, "ID") &&
                   !(frame.form == Form::kLiteral && Is(a.name, kRdf, "datatype")) &&
                   !(frame.form == Form::kStruct && Is(a.name, kRdf, "parseType"))) {
            return Refuse();
        }
    }
    if (frame.form == Form::kMaybeChaff) {
        // Copied because the name is needed again in EndProperty, long after this event.
        frame.chaffUri = std::string(name.uri);
        frame.chaffLocal = std::string(name.local);
    } else if (!AddChild(*parent, name, topLevel, frame.value)) {
        return Refuse();
    }
    if (frame.form == Form::kStruct) {
        // The fields that follow are added here. The property's xml:lang goes along, for Fixup to
        // weigh against that of an rdf:value.
        frame.owned = std::make_unique<Compound>();
        frame.owned->kind = Compound::Kind::kStruct;
        frame.owned->lang = summary.lang;
        frame.compound = frame.owned.get();
    }
}

// Goes over the attributes twice: first to find which one, if any, gives the value and to refuse
// combinations that conflict, then to sort the rest into fields or qualifiers, which depends on
// that outcome.
void XmpRdfReading::State::EmptyProperty(XmpName name, std::vector<XmpAttribute> const& attributes,
                                         Frame& frame) {
    XmpAttribute const* valueFrom = nullptr;
    bool resource = false, nodeId = false, valued = false, fields = false;
    for (XmpAttribute const& a : attributes) {
        switch (TermOf(a.name)) {
            case Term::kId:
                break;
            case Term::kResource:
                // rdf:resource excludes both rdf:nodeID and rdf:value, whichever comes first, so
                // at most one attribute ends up as valueFrom.
                if (nodeId || valued) return Refuse();
                resource = true;
                valueFrom = &a;
                break;
            case Term::kNodeId:
                if (resource) return Refuse();
                nodeId = true;
                break;
            case Term::kOther:
                if (Is(a.name, kRdf, "value")) {
                    if (resource) return Refuse();
                    valued = true;
                    valueFrom = &a;
                } else if (!IsLang(a.name)) {
                    fields = true;
                }
                break;
            default:
                return Refuse();
        }
    }
    if (!AddChild(*frame.parent, name, frame.topLevel, frame.value)) return Refuse();
    Summary& summary = frame.summary;
    // An rdf:value="6" beside another property attribute gives a simple 6 with that attribute as a
    // qualifier. The other attribute alone makes a structure, which is not simple and so gives no
    // orientation.
    bool const structure = !valueFrom && fields;
    summary.simple = !structure;
    if (valueFrom) summary.integer.Add(valueFrom->value);
    // Exists just to let AddChild check the fields' names, and is dropped at the end of this
    // method. Its names are counted for the bounds meanwhile.
    Compound fieldsOf;
    fieldsOf.kind = Compound::Kind::kStruct;
    bool sound = true;
    for (XmpAttribute const& a : attributes) {
        Term const term = TermOf(a.name);
        if (&a == valueFrom || term == Term::kId || term == Term::kNodeId) continue;
        bool value = false;
        if (a.name.uri.empty()) {
            sound = false;
        } else if (IsLang(a.name)) {
            summary.lang = true;
        } else if (!structure) {
            summary.qualifiers.push_back(Key(a.name));
        } else if (!AddChild(fieldsOf, a.name, false, value)) {
            sound = false;
        }
        // Leaves the loop instead of the method, so that Forget still takes the names added so far
        // out of the counts.
        if (!sound) break;
    }
    Forget(fieldsOf);
    if (!sound) Refuse();
}

// Starts the node element that is the value of a property. The property's compound is made and
// filled here, but turned into its Summary by EndProperty, once the node's own children are known.
void XmpRdfReading::State::StartNodeOfProperty(XmpName name,
                                               std::vector<XmpAttribute> const& attributes,
                                               Frame& property) {
    bool const second = property.node;
    property.node = true;
    property.content = true;
    if (property.form == Form::kMaybeChaff) {
        // A node element makes the iX:changes a resource: it and all its content are passed over,
        // and its name is never added.
        property.form = Form::kChaff;
        PushOpen(Role::kIgnored);
        return;
    }
    // Text or an instruction before the node element, or a second one.
    if (property.nonBlank || second) {
        Refuse();
        PushOpen(Role::kIgnored);
        return;
    }
    auto compound = std::make_unique<Compound>();
    compound->lang = property.summary.lang;
    bool const array = Is(name, kRdf, "Bag") || Is(name, kRdf, "Seq") || Is(name, kRdf, "Alt");
    compound->kind = array ? Compound::Kind::kArray : Compound::Kind::kStruct;
    Term const term = TermOf(name);
    // A typed node is read as a structure with an rdf:type qualifier, and its element name must
    // have a namespace.
    if (!array && term != Term::kDescription) {
        if (name.uri.empty()) Refuse();
        compound->qualifiers.push_back(kTypeKey);
    }
    // Refuses rdf:li, rdf:RDF and the RDF attribute names as node elements. The frame is pushed
    // all the same, to match the element's end.
    if (term != Term::kDescription && term != Term::kOther) Refuse();
    property.owned = std::move(compound);
    property.compound = property.owned.get();
    // Taken out before Push, after which property may refer to memory the vector has left.
    bool const relevant = property.relevant;
    Compound* const filled = property.compound;
    Frame& frame = Push(Role::kNode);
    frame.relevant = relevant;
    frame.compound = filled;
    if (!refused) NodeAttributes(attributes, *filled, false, term == Term::kDescription);
}

// Turns a closed compound into the Summary of the property holding it. A structure with an
// rdf:value of 6 and one other field becomes a simple 6 with that field as a qualifier; without an
// rdf:value it stays a compound, as an array does.
Summary XmpRdfReading::State::Fixup(Compound& compound) {
    Summary summary;
    if (!compound.hasValue) {
        summary.simple = false;
        return summary;
    }
    Summary& value = compound.value;
    // The value's own qualifiers and those the structure brings end up in one list, so a name
    // found on both sides refuses. xml:lang can come from three places: the value, the property
    // and the node's attributes.
    if (value.lang && compound.lang) Refuse();
    for (std::string const& q : value.qualifiers) {
        if (compound.names.count(q)) Refuse();
    }
    bool const lang = compound.lang || value.lang;
    if (lang && compound.names.count(kLangKey)) Refuse();
    summary.simple = value.simple;
    summary.integer = value.integer;
    summary.lang = lang || compound.names.count(kLangKey);
    summary.qualifiers = std::move(value.qualifiers);
    // The names are copied, not moved, because Forget still needs them to put the counts right.
    for (std::string const& n : compound.names) {
        if (n != kLangKey) summary.qualifiers.push_back(n);
    }
    for (std::string const& q : compound.qualifiers) summary.qualifiers.push_back(q);
    return summary;
}

// Hands a finished property on to where it matters; for others the summary is dropped. A property
// cannot be both an rdf:value and the orientation, so it is moved once at most.
void XmpRdfReading::State::Deliver(Frame& property, Summary summary) {
    if (property.value) property.parent->value = std::move(summary);
    if (property.orientation) orientation = std::move(summary);
}

// Called while the candidate is not refused. Forms that had their name added at the start only
// deliver their value here.
void XmpRdfReading::State::EndProperty(Frame& property) {
    switch (property.form) {
        case Form::kEmpty:
        case Form::kLiteral:
            return Deliver(property, std::move(property.summary));
        case Form::kMaybeChaff:
            // Not a resource after all: the toolkit adds it as text or empty.
            if (!AddChild(*property.parent, {property.chaffUri, property.chaffLocal}, true,
                          property.value)) {
                return Refuse();
            }
            return Deliver(property, std::move(property.summary));
        case Form::kChaff:
            return;
        case Form::kStruct:
        case Form::kUndecided:
            break;
    }
    // No node element came, so the value is the text gathered, or empty.
    if (!property.compound) return Deliver(property, std::move(property.summary));
    Deliver(property, Fixup(*property.compound));
}

// Records a closed child's answer in the Pick of the element around it. First come, first kept, in
// each of the three classes; Pick::Result ranks them.
void XmpRdfReading::State::Report(Pick& pick, Open const& child,
                                  std::optional<Answer> const& result) {
    if (child.role == Role::kCandidate) {
        if (!pick.rdf) {
            pick.rdf = true;
            pick.fromRdf = result;
        }
        return;
    }
    if (child.meta && !pick.meta) {
        pick.meta = true;
        pick.fromMeta = result;
    }
    // Lets an answer from deep inside plain wrapper elements climb one level at a time.
    if (!pick.found && result) pick.found = result;
}

XmpRdfReading::XmpRdfReading() : state(std::make_unique<State>()) {}

XmpRdfReading::~XmpRdfReading() = default;

void XmpRdfReading::StartElement(XmpName name, std::vector<XmpAttribute> const& attributes) {
    State& s = *state;
    // Reading goes on past the bound, but WithinBounds and Orientation report it from here on.
    if (s.open.size() >= kDepthAtMost) s.bounded = false;
    bool const rdf = Is(name, kRdf, "RDF");
    if (rdf) ++s.rdfCount;
    Role const around = s.open.empty() ? Role::kOutside : s.open.back().role;
    if (around == Role::kOutside) {
        if (!rdf)
            return s.PushOpen(Role::kOutside,
                              Is(name, kMeta, "xmpmeta") || Is(name, kMeta, "xapmeta"));
        Frame& frame = s.Push(Role::kCandidate);
        frame.owned = std::make_unique<Compound>();
        frame.compound = frame.owned.get();
        // An rdf:RDF with any attribute is refused from the start. Setting the three together
        // keeps what an earlier candidate left from reaching this one.
        s.refused = !attributes.empty();
        s.treeName.reset();
        s.orientation.reset();
        return;
    }
    // Nothing can mend a refused candidate, so the rest of it gets light entries without frames,
    // kept to pair starts with ends.
    if (around == Role::kIgnored || s.refused) return s.PushOpen(Role::kIgnored);
    // Neither outside nor ignored, so the innermost open element has a frame, and it is the last
    // one.
    Frame& parent = s.frames.back();
    switch (around) {
        case Role::kCandidate:
            return s.StartTopNode(name, attributes);
        case Role::kNode:
            return s.StartProperty(name, attributes, parent);
        case Role::kProperty:
            switch (parent.form) {
                case Form::kStruct:
                    return s.StartProperty(name, attributes, parent);
                case Form::kUndecided:
                case Form::kMaybeChaff:
                    return s.StartNodeOfProperty(name, attributes, parent);
                case Form::kChaff:
                    return s.PushOpen(Role::kIgnored);
                case Form::kEmpty:
                case Form::kLiteral:
                    break;
            }
            break;
        default:
            break;
    }
    // Content where the form allows none.
    s.Refuse();
    s.PushOpen(Role::kIgnored);
}

void XmpRdfReading::EndElement() {
    State& s = *state;
    if (s.open.empty()) return;
    Open const ended = s.open.back();
    s.open.pop_back();
    // Where the answer goes: the document for a root element, the parent's Pick outside the RDF,
    // and nowhere inside RDF.
    Pick* const pick = s.open.empty()                         ? &s.document
                       : s.open.back().role == Role::kOutside ? &s.open.back().pick
                                                              : nullptr;
    if (!ended.full) {
        // Most elements outside the RDF hold none and are no x:xmpmeta.
        std::optional<Answer> const result = ended.pick.Result();
        // An x:xmpmeta is reported even without an answer, since being the first of its kind
        // already decides the pick.
        if (ended.role == Role::kOutside && pick && (result || ended.meta)) {
            s.Report(*pick, ended, result);
        }
        return;
    }
    Frame& frame = s.frames.back();
    switch (frame.role) {
        case Role::kCandidate: {
            Answer answer;
            answer.refused = s.refused;
            // An orientation that is a structure or an array, or whose text is no integer, leaves
            // the answer without a number but not refused.
            if (!s.refused && s.orientation && s.orientation->simple) {
                answer.orientation = s.orientation->integer.Value();
            }
            s.lastCandidate = answer;
            s.refused = false;
            if (pick) s.Report(*pick, ended, answer);
            break;
        }
        case Role::kProperty:
            // After a refusal the property may be half read, and the answer no longer depends on
            // it.
            if (!s.refused) s.EndProperty(frame);
            break;
        default:
            break;
    }
    // Must come before the pop, which destroys the compound. Nodes own none, so the names of
    // top-level nodes stay counted until their rdf:RDF ends.
    if (frame.owned) s.Forget(*frame.owned);
    s.frames.pop_back();
}

// Text may come in several pieces, so blankness is judged piece by piece and remembered in
// nonBlank. Text outside the RDF or in ignored elements is passed over.
void XmpRdfReading::Text(std::string_view text) {
    State& s = *state;
    if (s.open.empty() || !s.open.back().full || s.refused) return;
    Frame& f = s.frames.back();
    bool const blank = IsBlankText(text);
    switch (f.role) {
        case Role::kCandidate:
        case Role::kNode:
            if (!blank) s.Refuse();
            return;
        case Role::kProperty:
            break;
        default:
            return;
    }
    switch (f.form) {
        case Form::kEmpty:
            // Here even blanks count as content, unlike in a structure or between the properties
            // of a node.
            return s.Refuse();
        case Form::kStruct:
            if (!blank) s.Refuse();
            return;
        case Form::kChaff:
            return;
        case Form::kLiteral:
        case Form::kUndecided:
        case Form::kMaybeChaff:
            break;
    }
    if (f.node) {
        // Once the node element has come, blanks around it are fine and other text refuses.
        if (!blank) s.Refuse();
        return;
    }
    f.content = true;
    f.nonBlank = f.nonBlank || !blank;
    if (f.relevant) f.summary.integer.Add(text);
}

// An instruction directly inside RDF being read refuses it, except in an iX:changes, which it
// makes a resource to be dropped.
void XmpRdfReading::PacketInstruction() {
    State& s = *state;
    if (s.open.empty() || !s.open.back().full || s.refused) return;
    Frame& f = s.frames.back();
    switch (f.role) {
        case Role::kCandidate:
        case Role::kNode:
            return s.Refuse();
        case Role::kProperty:
            if (f.form == Form::kChaff) return;
            // Dropped unread as a resource.
            if (f.form == Form::kMaybeChaff && !f.node) {
                f.form = Form::kChaff;
                return;
            }
            return s.Refuse();
        default:
            return;
    }
}

bool XmpRdfReading::WithinBounds() const {
    return state->bounded;
}

// A sole rdf:RDF is taken wherever it stands, even in an element the pick would pass over; with
// more than one, the document's Pick decides. With none, the Pick is empty and so is the result.
std::optional<int> XmpRdfReading::Orientation() const {
    State const& s = *state;
    if (!s.bounded) return std::nullopt;
    std::optional<Answer> const chosen = s.rdfCount == 1 ? s.lastCandidate : s.document.Result();
    // A refused pick ends the matter: another candidate that did give a number is not tried in its
    // place.
    if (!chosen || chosen->refused) return std::nullopt;
    return chosen->orientation;
}
