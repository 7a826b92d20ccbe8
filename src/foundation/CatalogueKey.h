#pragma once

#include "foundation/Path.h"
#include "platform/win32/MbCodePage.h"

#include <string>

// The form in which the manifest's catalogue files a data-file name and a lookup asks for
// it: lower-cased, a run of backslashes taken as one and "." parts dropped, so a name the
// engine composes from a folder and a name that each bring a separator ("chars\hero\" +
// "\idle.db") finds its entry and its archive member. '/' is a separator too, turned into a
// backslash, only when turnSlashes is set (the opening by id). In a double-byte code page
// the byte after a lead byte belongs to its character and is never a separator.
inline std::string CatalogueKey(const std::string& name, bool turnSlashes)
{
    const int codePage = MbGetCodePage();
    std::string key;
    std::string part;
    const auto endPart = [&] {
        if (!part.empty() && part != ".")
            key += (key.empty() ? "" : "\\") + part;
        part.clear();
    };
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '\\' || (turnSlashes && c == '/')) {
            endPart();
            continue;
        }
        part += c;
        if (MbIsLeadByte(codePage, static_cast<unsigned char>(c)) && i + 1 < name.size())
            part += name[++i];
    }
    endPart();
    return ToLower(key);
}
