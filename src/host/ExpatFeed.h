#pragma once

// Debian's expat is built with document types; its header declares their
// amplification bounds only when told so.
#ifndef XML_DTD
#define XML_DTD
#endif
#include <expat.h>

#include <cstddef>
#include <string>
#include <string_view>

// An expat parser fed a document in pieces as they come, in time in
// proportion to the document's size. Expat 2.5 parses a token cut by the end
// of what it is given again from its start at every call, so that one
// comment, attribute or start tag of megabytes given in pieces of kilobytes
// would take time in the square of its length: pieces are gathered until
// they are at least as many bytes as the parser holds of such a token, and no
// byte is parsed more than a few times.
class ExpatFeed {
public:
    // Takes the parser (null where it could not be made) and frees it.
    explicit ExpatFeed(XML_Parser parser);
    ~ExpatFeed();
    ExpatFeed(ExpatFeed const&) = delete;
    ExpatFeed& operator=(ExpatFeed const&) = delete;

    XML_Parser Parser() const { return parser; }

    // The document's next bytes; false once the parser has stopped, at an
    // error or stopped by a handler.
    bool Feed(std::string_view bytes);
    // The document ends; false where the parser has stopped.
    bool Finish();
    // The bytes the parser went over, each as often as it did: what the
    // parse's time grows with.
    std::size_t Scanned() const { return scanned; }

private:
    bool Parse(std::string_view bytes, bool last);

    XML_Parser const parser;
    std::string gathered;
    // Bytes handed to the parser, and of them those it holds unparsed, the
    // start of a token cut by the end of what it was given.
    std::size_t handed = 0;
    std::size_t held = 0;
    std::size_t scanned = 0;
    bool stopped = false;
};
