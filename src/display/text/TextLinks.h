#pragma once

// Hyperlinks of a text as character ranges, and the screen zones the text library computes
// for them while it outputs the lines: one zone per link part on a line.

#include "platform/gdi/Gdi.h"

#include <memory>
#include <vector>

class CTextStyle;
struct TextRun;

struct TextLink {
    const char* position; // the link's first byte in the text that will be laid out
    int charCount;
    void* user; // the client's, not interpreted
};

struct TextLinkZone {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
    int lineIndex;        // 0-based over the whole text
    const char* position; // where the zone's characters begin in the client's text
    int charCount;        // characters of the link on this line
    const TextLink* link;
};

class CTextLinks {
public:
    // Appends a link; refused (false) when its start or end lies within the closed range
    // of a link already in the list.
    bool AddLink(const char* position, int charCount, void* user);
    // Deletes every zone, keeps the links.
    void ClearZones();
    // Deletes the links, then the zones.
    void Clear();
    // Walk every zone: lines in increasing index, each line's zones in creation order;
    // null past the last.
    const TextLinkZone* FirstZone();
    const TextLinkZone* NextZone();
    std::size_t LinkCount() const { return m_links.size(); }

    // Computes the zones of every link on one visible run; x is the run's left edge, or its
    // right edge for a right-to-left style.
    void ScanRun(HDC dc, CTextStyle& style, int lineIndex, const TextRun& run, int x, int y, int extra);

private:
    static int MeasureChars(HDC dc, CTextStyle& style, const TextRun& run, int startByte, int count, int extra);
    const TextLinkZone* Settle();

    std::vector<std::unique_ptr<TextLink>> m_links;
    std::vector<std::vector<std::unique_ptr<TextLinkZone>>> m_zones;
    std::size_t m_line = 0;
    std::size_t m_zone = 0;
};
