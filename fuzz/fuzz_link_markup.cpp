// Reads the input as the markup of a hyperlink text, in a single-byte and a double-byte code
// page; every link it records lies within the plain text it leaves.
#include "ui/widgets/LinkMarkup.h"

#include <cstdint>
#include <string>

namespace {

void Read(const std::string& markup, int codePage)
{
    const LinkMarkup read = ReadLinkMarkup(markup.c_str(), codePage);
    if (read.text.size() > markup.size())
        __builtin_trap();
    for (const LinkMarkupLink& link : read.links)
        if (link.card < 0 || link.start > read.text.size() || link.length > read.text.size() - link.start)
            __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The reader takes terminated texts, as scripts and the string table give them.
    const std::string markup(reinterpret_cast<const char*>(data), size);
    const std::string text = markup.substr(0, markup.find('\0'));
    Read(text, 1252);
    Read(text, 932);
    return 0;
}
