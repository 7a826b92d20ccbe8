#pragma once

// Checks of the PDF documents the print layer hands to the spooler.

#include <cstdint>
#include <string>
#include <vector>

inline bool IsPdf(const std::vector<std::uint8_t>& pdf)
{
    const std::string text(pdf.begin(), pdf.end());
    return text.rfind("%PDF-", 0) == 0 && text.find("%%EOF") != std::string::npos;
}

// The pages as cairo writes them: objects of type Page (not Pages).
inline int PdfPageCount(const std::vector<std::uint8_t>& pdf)
{
    const std::string text(pdf.begin(), pdf.end());
    const std::string page = "/Type /Page";
    int count = 0;
    for (std::size_t at = text.find(page); at != std::string::npos; at = text.find(page, at + 1))
        count += at + page.size() < text.size() && text[at + page.size()] != 's';
    return count;
}

// Each page's media box as written, "left bottom right top" in points.
inline std::vector<std::string> PdfPageSizes(const std::vector<std::uint8_t>& pdf)
{
    const std::string text(pdf.begin(), pdf.end());
    const std::string key = "/MediaBox [ ";
    std::vector<std::string> sizes;
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        const std::size_t end = text.find(" ]", at);
        if (end != std::string::npos)
            sizes.push_back(text.substr(at + key.size(), end - at - key.size()));
    }
    return sizes;
}
