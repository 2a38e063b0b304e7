/*
 * Passes pieces straight to expat or gathers them first, depending on how many bytes the last
 * parse left unfinished. Once a parse fails, later calls return false without touching the parser.
 */
#include "host/ExpatFeed.h"

#include <algorithm>
#include <climits>

ExpatFeed::ExpatFeed(XML_Parser parser) : parser(parser), stopped(!parser) {}

ExpatFeed::~ExpatFeed() {
    if (parser) XML_ParserFree(parser);
}

bool ExpatFeed::Feed(std::string_view bytes) {
    if (stopped) return false;
    if (gathered.empty() && bytes.size() >= held) return Parse(bytes, false);
    gathered.append(bytes);
    if (gathered.size() < held) return true;
    bool const parsed = Parse(gathered, false);
    gathered.clear();
    return parsed;
}

bool ExpatFeed::Finish() {
    if (stopped) return false;
    bool const parsed = Parse(gathered, true);
    // Unlike clear(), the swap also gives up the string's storage.
    std::string().swap(gathered);
    return parsed;
}

// The body runs once even for no bytes, since expat must still be told that the document ends.
bool ExpatFeed::Parse(std::string_view bytes, bool last) {
    // Expat counts in ints.
    do {
        std::size_t const size = std::min<std::size_t>(bytes.size(), INT_MAX);
        bool const final = last && size == bytes.size();
        scanned += held + size;
        if (XML_Parse(parser, bytes.data(), int(size), final) != XML_STATUS_OK) {
            stopped = true;
            return false;
        }
        bytes.remove_prefix(size);
        handed += size;
        XML_Index const parsed = XML_GetCurrentByteIndex(parser);
        // With 4096 bytes handed over and the unfinished token starting at 1000, 3096 are held,
        // and Feed waits for that many new ones.
        held = parsed >= 0 && std::size_t(parsed) <= handed ? handed - std::size_t(parsed) : 0;
    } while (!bytes.empty());
    return true;
}
