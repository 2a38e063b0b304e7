#include "host/XmpRouting.h"

#include <algorithm>
#include <new>
#include <optional>
#include <unordered_map>
#include <vector>

#include "host/ExpatMemory.h"

// Named, so that its helpers meet no others where files are compiled together.
namespace xmp_routing {
namespace {

// Cannot occur in a namespace name: XML forbids the character.
constexpr char kSeparator = '\x01';
constexpr char kSeparators[] = {kSeparator, '\0'};
constexpr std::string_view kRdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
constexpr std::string_view kXml = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kMeta = "adobe:ns:meta/";

// An element's or attribute's name as expat gives it with triplets:
// "ns<sep>local<sep>prefix", "ns<sep>local" (default namespace) or "local".
struct QName {
    std::string_view ns;
    std::string_view local;
    std::string_view prefix;
};

QName Split(char const* triplet) {
    std::string_view const text(triplet);
    std::size_t const first = text.find(kSeparator);
    if (first == std::string_view::npos) return {{}, text, {}};
    std::size_t const second = text.find(kSeparator, first + 1);
    if (second == std::string_view::npos)
        return {text.substr(0, first), text.substr(first + 1), {}};
    return {text.substr(0, first), text.substr(first + 1, second - first - 1),
            text.substr(second + 1)};
}

void AppendName(std::string& out, QName const& name) {
    if (!name.prefix.empty()) {
        out += name.prefix;
        out += ':';
    }
    out += name.local;
}

// Text as character data: a '>' is escaped only where it would close "]]>".
void AppendText(std::string& out, std::string_view text) {
    while (!text.empty()) {
        std::size_t const plain = text.find_first_of("&<>\r");
        out.append(text.substr(0, plain));
        if (plain == std::string_view::npos) return;
        switch (text[plain]) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += out.size() >= 2 && out.compare(out.size() - 2, 2, "]]") == 0 ? "&gt;" : ">";
                break;
            default:
                out += "&#13;";
        }
        text.remove_prefix(plain + 1);
    }
}

// An attribute's value, quoted by whichever quote it holds fewer of, which
// alone is escaped: never longer than the source had to write it.
void AppendValue(std::string& out, std::string_view value) {
    std::size_t doubles = 0;
    std::size_t singles = 0;
    for (char const c : value) {
        doubles += c == '"';
        singles += c == '\'';
    }
    char const quote = singles < doubles ? '\'' : '"';
    char const special[] = {'&', '<', '\t', '\n', '\r', quote, '\0'};
    out += quote;
    while (!value.empty()) {
        std::size_t const plain = value.find_first_of(special);
        out.append(value.substr(0, plain));
        if (plain == std::string_view::npos) break;
        switch (value[plain]) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '\t':
                out += "&#9;";
                break;
            case '\n':
                out += "&#10;";
                break;
            case '\r':
                out += "&#13;";
                break;
            default:
                out += quote == '"' ? "&#34;" : "&#39;";
        }
        value.remove_prefix(plain + 1);
    }
    out += quote;
}

void AppendAttribute(std::string& out, QName const& name, char const* value) {
    out += ' ';
    AppendName(out, name);
    out += '=';
    AppendValue(out, value);
}

struct Binding {
    std::string prefix;  // empty for the default namespace
    std::string uri;     // empty where the default namespace is undeclared
};

// What a binding kept takes of the reading's memory.
std::size_t BytesOf(Binding const& b) {
    return sizeof(Binding) + b.prefix.size() + b.uri.size();
}

void AppendDeclaration(std::string& out, Binding const& b) {
    out += b.prefix.empty() ? " xmlns" : " xmlns:";
    out += b.prefix;
    out += '=';
    AppendValue(out, b.uri);
}

class Router {
public:
    Router(XmpRouter const& router, std::size_t decideWithin, std::size_t budget, XmpParts& parts)
        : router(router),
          decideWithin(decideWithin),
          budget(parts.main.size() + parts.extended.size() + budget),
          parts(parts) {}

    XmpRouted Run(std::vector<std::string_view> const& packet, std::size_t* scanned) {
        ExpatFeed feed(memory.NewParser(kSeparators));
        parser = feed.Parser();
        if (!parser) throw std::bad_alloc();
        ExpatMemory::Running const on(memory);
        XML_SetReturnNSTriplet(parser, 1);
        XML_SetUserData(parser, this);
        XML_SetStartNamespaceDeclHandler(parser, OnDeclaration);
        XML_SetElementHandler(parser, OnStart, OnEnd);
        XML_SetCharacterDataHandler(parser, OnText);
        XML_SetStartDoctypeDeclHandler(parser, OnDoctype);
        bool fed = true;
        for (std::string_view const piece : packet) {
            fed = feed.Feed(piece);
            if (!fed) break;
        }
        fed = fed && feed.Finish();
        if (scanned) *scanned = feed.Scanned();
        if (memory.Refused()) return XmpRouted::kTooMuchMemory;
        if (refused) return *refused;
        return fed ? XmpRouted::kDone : XmpRouted::kNotWellFormed;
    }

private:
    static Router& Of(void* data) { return *static_cast<Router*>(data); }

    static void OnDeclaration(void* data, XML_Char const* prefix, XML_Char const* uri) {
        Router& r = Of(data);
        if (r.refused) return;
        if (r.declared.size() == kXmpAttributesAtMost)
            return r.Refuse(XmpRouted::kTooManyAttributes);
        Binding b{prefix ? prefix : "", uri ? uri : ""};
        if (!r.memory.Take(BytesOf(b))) return r.Refuse(XmpRouted::kTooMuchMemory);
        r.declared.push_back(std::move(b));
    }

    // XMP has no document type, and its entities could make a few bytes
    // into gigabytes.
    static void OnDoctype(void* data, XML_Char const*, XML_Char const*, XML_Char const*, int) {
        XML_StopParser(Of(data).parser, XML_FALSE);
    }

    // Expat may go on to the events of a token after a handler stopped it:
    // they are passed over.
    static void OnStart(void* data, XML_Char const* name, XML_Char const** attributes) {
        Router& r = Of(data);
        if (!r.refused) r.Start(Split(name), attributes);
    }
    static void OnEnd(void* data, XML_Char const* name) {
        Router& r = Of(data);
        if (!r.refused) r.End(Split(name));
    }
    static void OnText(void* data, XML_Char const* text, int length) {
        Router& r = Of(data);
        if (r.refused) return;
        std::string_view rest(text, std::size_t(length));
        while (r.sink && !rest.empty() && !r.refused) {
            // An undecided property takes no more than decides it.
            std::size_t const n =
                r.decided ? rest.size()
                          : std::min(rest.size(), r.decideWithin + 1 -
                                                      std::min(r.decideWithin, r.pending.size()));
            AppendText(*r.sink, rest.substr(0, n));
            rest.remove_prefix(n);
            r.justStarted = false;
            r.Check();
        }
    }

    void Refuse(XmpRouted why) {
        refused = why;
        XML_StopParser(parser, XML_FALSE);
    }

    void Start(QName const& name, XML_Char const** attributes) {
        if (std::size_t(depth) == kXmpDepthAtMost) return Refuse(XmpRouted::kTooDeep);
        if (++elements > kXmpElementsAtMost) return Refuse(XmpRouted::kTooManyElements);
        // Counted in pairs of name and value.
        std::size_t const given = std::size_t(XML_GetSpecifiedAttributeCount(parser)) / 2;
        if (given > kXmpAttributesAtMost - declared.size()) {
            return Refuse(XmpRouted::kTooManyAttributes);
        }
        ++depth;
        scopeMarks.push_back(scope.size());
        scope.insert(scope.end(), declared.begin(), declared.end());
        if (rdfDepth != 0 && depth > rdfDepth + 1) {
            Use(name);
            for (XML_Char const** a = attributes; *a; a += 2) Use(Split(a[0]));
        }
        if (rdfDepth == 0) {
            if (!done && name.ns == kRdf && name.local == "RDF") StartRdf();
        } else if (depth == rdfDepth + 1) {
            StartDescription(name, attributes);
        } else if (depth == rdfDepth + 2) {
            StartProperty(name, attributes);
        } else if (sink) {
            AppendStartTag(*sink, name, attributes);
            Check();
        }
        declared.clear();
    }

    void End(QName const& name) {
        if (rdfDepth != 0) {
            if (depth == rdfDepth) {
                rdfDepth = 0;
                done = true;
            } else if (depth == rdfDepth + 1) {
                EndDescription();
            } else if (sink) {
                AppendEndTag(*sink, name);
                if (depth == rdfDepth + 2) {
                    if (!decided) Decide();
                    sink = nullptr;
                } else {
                    Check();
                }
            }
        }
        for (std::size_t i = scopeMarks.back(); i < scope.size(); ++i)
            memory.Give(BytesOf(scope[i]));
        scope.resize(scopeMarks.back());
        scopeMarks.pop_back();
        --depth;
    }

    void AppendStartTag(std::string& out, QName const& name, XML_Char const** attributes) {
        out += '<';
        AppendName(out, name);
        for (Binding const& b : declared) AppendDeclaration(out, b);
        for (XML_Char const** a = attributes; *a; a += 2) AppendAttribute(out, Split(a[0]), a[1]);
        out += '>';
        justStarted = true;
    }

    void AppendEndTag(std::string& out, QName const& name) {
        if (justStarted) {
            out.back() = '/';
            out += '>';
        } else {
            out += "</";
            AppendName(out, name);
            out += '>';
        }
        justStarted = false;
    }

    // The bindings in scope within rdf:RDF, the latest of each prefix, that
    // the head of a whole packet does not make: a description declares those
    // it uses again.
    void StartRdf() {
        rdfDepth = depth;
        std::unordered_map<std::string_view, std::size_t> latest;
        for (std::size_t i = 0; i < scope.size(); ++i) latest[scope[i].prefix] = i;
        outer.clear();
        for (std::size_t i = 0; i < scope.size(); ++i) {
            Binding const& b = scope[i];
            bool const made = b.uri.empty() || (b.prefix == "rdf" && b.uri == kRdf) ||
                              (b.prefix == "x" && b.uri == kMeta);
            if (latest[b.prefix] == i && !made) outer.push_back(b);
        }
        outerByPrefix.clear();
        for (std::size_t i = 0; i < outer.size(); ++i) outerByPrefix[outer[i].prefix] = i;
        usedBy.assign(outer.size(), 0);
        // Kept to the end: an rdf:RDF is read once.
        std::size_t bytes = 0;
        for (Binding const& b : outer) bytes += BytesOf(b) + sizeof(std::size_t);
        if (!memory.Take(bytes)) Refuse(XmpRouted::kTooMuchMemory);
    }

    // A name within the current description that takes its namespace from
    // outside it.
    void Use(QName const& name) {
        if (name.ns.empty()) return;
        auto const found = outerByPrefix.find(name.prefix);
        if (found == outerByPrefix.end()) return;
        std::size_t const i = found->second;
        if (outer[i].uri != name.ns || usedBy[i] == descriptions) return;
        usedBy[i] = descriptions;
        used.push_back(i);
    }

    void StartDescription(QName const& name, XML_Char const** attributes) {
        ++descriptions;
        used.clear();
        own = declared;
        Use(name);
        descriptionName.clear();
        AppendName(descriptionName, name);
        description.clear();
        for (Binding const& b : own) AppendDeclaration(description, b);
        for (std::string& a : partAttributes) a.clear();
        for (XML_Char const** a = attributes; *a; a += 2) {
            QName const attribute = Split(a[0]);
            Use(attribute);
            if (attribute.ns == kRdf || attribute.ns == kXml) {
                AppendAttribute(description, attribute, a[1]);
                continue;
            }
            std::string text;
            AppendAttribute(text, attribute, a[1]);
            XmpPart const part = router({attribute.ns, attribute.local}, text.size());
            if (part == XmpPart::kDropped) continue;
            std::string& to = partAttributes[Index(part)];
            if (to.empty()) {
                to = std::move(text);
            } else {
                to += text;
            }
        }
        for (int i = 0; i < 2; ++i) {
            opened[i] = false;
            if (!partAttributes[i].empty()) Open(i);
        }
        Check();
    }

    // The namespaces from outside that the description and its content
    // used go into its start tag in each part, now that all are known:
    // each part's description moves once.
    void EndDescription() {
        std::string declarations;
        for (std::size_t const i : used) {
            Binding const& b = outer[i];
            bool const declaresItself = std::any_of(
                own.begin(), own.end(), [&b](Binding const& o) { return o.prefix == b.prefix; });
            if (!declaresItself) AppendDeclaration(declarations, b);
        }
        for (int i = 0; i < 2; ++i) {
            if (!opened[i]) continue;
            std::string& out = Part(i);
            out.insert(declarationsAt[i], declarations);
            out += "</";
            out += descriptionName;
            out += '>';
        }
        Check();
    }

    void StartProperty(QName const& name, XML_Char const** attributes) {
        propertyNs.assign(name.ns);
        propertyName.assign(name.local);
        pending.clear();
        decided = false;
        sink = &pending;
        AppendStartTag(pending, name, attributes);
        Check();
    }

    // Decides a property whose text has grown past the caller's length, and
    // stops a packet whose descriptions, each declaring its namespaces
    // again, would grow far beyond it.
    void Check() {
        if (!decided && sink == &pending && pending.size() > decideWithin) Decide();
        if (parts.main.size() + parts.extended.size() + pending.size() > budget) {
            Refuse(XmpRouted::kTooLarge);
        }
    }

    void Decide() {
        decided = true;
        XmpPart const part = router({propertyNs, propertyName}, pending.size());
        if (part == XmpPart::kDropped) {
            sink = nullptr;
        } else {
            int const i = Index(part);
            Open(i);
            sink = &Part(i);
            sink->append(pending);
        }
        pending.clear();
    }

    void Open(int i) {
        if (opened[i]) return;
        opened[i] = true;
        std::string& out = Part(i);
        out += '<';
        out += descriptionName;
        declarationsAt[i] = out.size();
        out += description;
        out += partAttributes[i];
        std::string().swap(partAttributes[i]);
        out += '>';
    }

    static int Index(XmpPart part) { return part == XmpPart::kMain ? 0 : 1; }
    std::string& Part(int i) { return i == 0 ? parts.main : parts.extended; }

    XmpRouter const& router;
    std::size_t const decideWithin;
    std::size_t const budget;
    XmpParts& parts;
    // What the parser and the namespaces kept take: it outlives the parser.
    ExpatMemory memory{kXmpReadingBytesAtMost};
    XML_Parser parser = nullptr;
    std::optional<XmpRouted> refused;

    int depth = 0;
    std::size_t elements = 0;
    // Depth of the rdf:RDF element while within it; done once it has closed.
    int rdfDepth = 0;
    bool done = false;
    std::vector<Binding> scope;
    std::vector<std::size_t> scopeMarks;
    // Declared on the element about to start.
    std::vector<Binding> declared;
    // Declared outside the descriptions; of them by prefix, and by the
    // number of the last description that used each.
    std::vector<Binding> outer;
    std::unordered_map<std::string_view, std::size_t> outerByPrefix;
    std::vector<std::size_t> usedBy;

    // The description whose properties are read: its number, the outer
    // bindings it used so far, its own bindings, its name, its start tag
    // after its name (its own bindings and RDF's attributes), the properties
    // among its attributes by part, and where its start tag in each part is
    // to take the outer bindings.
    std::size_t descriptions = 0;
    std::vector<std::size_t> used;
    std::vector<Binding> own;
    std::string descriptionName;
    std::string description;
    std::string partAttributes[2];
    bool opened[2] = {false, false};
    std::size_t declarationsAt[2] = {0, 0};

    // The property being read: its name, its text while it is undecided,
    // and where its text goes (null where it is dropped).
    std::string propertyNs;
    std::string propertyName;
    std::string pending;
    bool decided = true;
    std::string* sink = nullptr;
    // The last thing written was a start tag, which an end tag closes as empty.
    bool justStarted = false;
};

}  // namespace
}  // namespace xmp_routing

XmpRouted RouteXmpProperties(std::vector<std::string_view> const& packet, XmpRouter const& router,
                             std::size_t decideWithin, XmpParts& parts, std::size_t* scanned) {
    std::size_t length = 0;
    for (std::string_view const piece : packet) length += piece.size();
    return xmp_routing::Router(router, decideWithin, XmpPartsBytesAtMost(length), parts)
        .Run(packet, scanned);
}

std::size_t XmpPartsBytesAtMost(std::size_t packetBytes) {
    return 2 * packetBytes + (std::size_t{1} << 20);
}

std::string XmpPacketAround(std::initializer_list<std::string_view> descriptions) {
    std::size_t size = kXmpHead.size() + kXmpTail.size();
    for (std::string_view const d : descriptions) size += d.size();
    std::string packet;
    packet.reserve(size);
    packet += kXmpHead;
    for (std::string_view const d : descriptions) packet += d;
    packet += kXmpTail;
    return packet;
}

std::string XmpPacketWith(std::string const& packet, std::string_view descriptions) {
    if (descriptions.empty()) return packet;
    XmpParts parts;
    // The toolkit's own packet, whose descriptions declare the namespaces
    // they use: routed, it takes no more than it did.
    if (!packet.empty() &&
        RouteXmpProperties(
            packet, [](XmpPropertyName const&, std::size_t) { return XmpPart::kMain; }, 0, parts) !=
            XmpRouted::kDone) {
        parts.main.clear();
    }
    return XmpPacketAround({parts.main, descriptions});
}
