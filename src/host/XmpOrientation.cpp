#include "host/XmpOrientation.h"

#include <cstring>
#include <string>
#include <vector>

#include "host/ExpatMemory.h"
#include "host/XmpRdfReading.h"
#include "host/XmpTextMend.h"

namespace {

// All the parser may hold: the longest token it must see whole, the open
// elements, the namespaces in force and the names it has met. A JPEG marker's
// packet needs a few megabytes at most.
constexpr std::size_t kParserBytesAtMost = std::size_t{16} << 20;
// The toolkit's parser splits names this way; a namespace may hold it.
constexpr char kSeparator = '@';
constexpr char kSeparators[] = {kSeparator, '\0'};
constexpr std::string_view kTrailerStart = "<?xpacket end=";
constexpr std::string_view kPacketId = "W5M0MpCehiHzreSzNTczkc9d";

// Early writers named Dublin Core by this; the toolkit reads it as the other.
constexpr std::string_view kOldDc = "http://purl.org/dc/1.1/";
constexpr std::string_view kDc = "http://purl.org/dc/elements/1.1/";

XmpName NameOf(char const* name) {
    std::string_view const full(name);
    std::size_t const separator = full.rfind(kSeparator);
    if (separator == std::string_view::npos) return {{}, full};
    std::string_view const uri = full.substr(0, separator);
    return {uri == kOldDc ? kDc : uri, full.substr(separator + 1)};
}

// Takes a quoted value off the front of text; none where it has none.
std::optional<std::string_view> Quoted(std::string_view& text) {
    if (text.empty() || (text[0] != '"' && text[0] != '\'')) return std::nullopt;
    std::size_t const close = text.find(text[0], 1);
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view const value = text.substr(1, close - 1);
    text.remove_prefix(close + 1);
    return value;
}

// The header a packet among other bytes starts with, as the toolkit's packet
// scanner takes it: begin="" (or a byte order mark), then the id.
bool IsPacketHeader(std::string_view data) {
    if (data.substr(0, 6) != "begin=") return false;
    data.remove_prefix(6);
    std::optional<std::string_view> const begin = Quoted(data);
    if (!begin || !(begin->empty() || *begin == "\xEF\xBB\xBF")) return false;
    if (data.empty() || !IsXmlBlank(data[0])) return false;
    while (!data.empty() && IsXmlBlank(data[0])) data.remove_prefix(1);
    if (data.substr(0, 3) != "id=") return false;
    data.remove_prefix(3);
    std::optional<std::string_view> const id = Quoted(data);
    if (!id || *id != kPacketId) return false;
    for (char const c : data) {
        if (!IsXmlBlank(c)) return false;
    }
    return true;
}

}  // namespace

struct XmpOrientationLook::State {
    explicit State(End end);
    ~State();

    void Feed(char const* data, std::size_t size);
    void Parse(bool last);
    void Finish();
    // Stops the parse for good: the packet records nothing.
    void Fail();
    // Where the raw bytes fed end the trailer; npos while they do not.
    std::size_t TrailerEnd(char const* data, std::size_t size);

    static void OnStart(void* user, XML_Char const* name, XML_Char const** attributes);
    static void OnEnd(void* user, XML_Char const* name);
    static void OnText(void* user, XML_Char const* text, int length);
    static void OnInstruction(void* user, XML_Char const* target, XML_Char const* data);
    static void OnDocumentType(void* user, XML_Char const*, XML_Char const*, XML_Char const*, int);

    End end;
    ExpatMemory memory{kParserBytesAtMost};
    ExpatFeed feed;
    XML_Parser const parser = feed.Parser();
    XmpTextMend mend;
    XmpRdfReading rdf;
    std::string mended;
    bool failed = false;
    bool finished = false;
    int depth = 0;
    std::vector<XmpAttribute> attributes;
    bool headerSeen = false;
    // The trailer's bytes met so far.
    std::string trailer;
};

XmpOrientationLook::State::State(End end) : end(end), feed(memory.NewParser(kSeparators)) {
    if (!parser) {
        failed = true;
        return;
    }
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser, OnText);
    XML_SetProcessingInstructionHandler(parser, OnInstruction);
    // The toolkit takes no document type, and so no entity of its own.
    XML_SetStartDoctypeDeclHandler(parser, OnDocumentType);
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetBillionLaughsAttackProtectionMaximumAmplification(parser, 2.0f);
    XML_SetBillionLaughsAttackProtectionActivationThreshold(parser, 1u << 20);
}

XmpOrientationLook::State::~State() = default;

void XmpOrientationLook::State::Fail() {
    failed = true;
    if (parser) XML_StopParser(parser, XML_FALSE);
}

void XmpOrientationLook::State::OnStart(void* user, XML_Char const* name, XML_Char const** given) {
    State& s = *static_cast<State*>(user);
    if (s.end == End::kTrailer && !s.headerSeen) return s.Fail();
    ++s.depth;
    s.attributes.clear();
    for (XML_Char const** a = given; *a; a += 2) {
        s.attributes.push_back({NameOf(a[0]), a[1]});
    }
    s.rdf.StartElement(NameOf(name), s.attributes);
    if (!s.rdf.WithinBounds()) s.Fail();
}

void XmpOrientationLook::State::OnEnd(void* user, XML_Char const*) {
    State& s = *static_cast<State*>(user);
    --s.depth;
    s.rdf.EndElement();
}

void XmpOrientationLook::State::OnText(void* user, XML_Char const* text, int length) {
    static_cast<State*>(user)->rdf.Text(std::string_view(text, std::size_t(length)));
}

void XmpOrientationLook::State::OnInstruction(void* user, XML_Char const* target,
                                              XML_Char const* data) {
    State& s = *static_cast<State*>(user);
    if (std::strcmp(target, "xpacket") != 0) return;
    if (s.end == End::kTrailer && !s.headerSeen) {
        s.headerSeen = true;
        if (!IsPacketHeader(data)) s.Fail();
        return;
    }
    if (s.depth > 0) s.rdf.PacketInstruction();
}

void XmpOrientationLook::State::OnDocumentType(void* user, XML_Char const*, XML_Char const*,
                                               XML_Char const*, int) {
    static_cast<State*>(user)->Fail();
}

void XmpOrientationLook::State::Parse(bool last) {
    if (failed) return;
    ExpatMemory::Running const on(memory);
    if (!(last ? feed.Feed(mended) && feed.Finish() : feed.Feed(mended))) failed = true;
    mended.clear();
}

std::size_t XmpOrientationLook::State::TrailerEnd(char const* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        char const c = data[i];
        std::size_t const n = trailer.size();
        if (n < kTrailerStart.size()) {
            if (c == kTrailerStart[n]) {
                trailer.push_back(c);
            } else {
                trailer.assign(c == '<' ? 1 : 0, '<');
            }
            continue;
        }
        // Then "w" or "r" in quotes, and the end of the instruction.
        std::size_t const after = n - kTrailerStart.size();
        bool const fits = after == 0   ? c == '"' || c == '\''
                          : after == 1 ? c == 'w' || c == 'r'
                          : after == 2 ? c == trailer[kTrailerStart.size()]
                          : after == 3 ? c == '?'
                                       : c == '>';
        if (!fits) {
            Fail();
            return std::string::npos;
        }
        trailer.push_back(c);
        if (after == 4) return i + 1;
    }
    return std::string::npos;
}

void XmpOrientationLook::State::Feed(char const* data, std::size_t size) {
    if (failed || finished) return;
    std::size_t const trailerEnd =
        end == End::kTrailer ? TrailerEnd(data, size) : std::string::npos;
    if (failed) return;
    mend.Feed(data, trailerEnd == std::string::npos ? size : trailerEnd, mended);
    if (trailerEnd != std::string::npos) return Finish();
    Parse(false);
}

void XmpOrientationLook::State::Finish() {
    if (finished) return;
    finished = true;
    if (failed) return;
    // A packet among other bytes ends with its trailer, or not at all.
    if (end == End::kTrailer && trailer.size() < kTrailerStart.size() + 5) {
        failed = true;
        return;
    }
    mend.Finish(mended);
    Parse(true);
}

XmpOrientationLook::XmpOrientationLook() : XmpOrientationLook(End::kBytes) {}

XmpOrientationLook::XmpOrientationLook(End end) : state(std::make_unique<State>(end)) {}

XmpOrientationLook::~XmpOrientationLook() = default;

void XmpOrientationLook::Feed(char const* data, std::size_t size) {
    state->Feed(data, size);
}

bool XmpOrientationLook::Ended() const {
    return state->failed || state->finished;
}

std::optional<int> XmpOrientationLook::Orientation() const {
    state->Finish();
    if (state->failed) return std::nullopt;
    return state->rdf.Orientation();
}

std::optional<int> XmpOrientation(std::string_view packet) {
    XmpOrientationLook look;
    look.Feed(packet.data(), packet.size());
    return look.Orientation();
}
