#include "display/text/TextLinks.h"

#include "display/text/TextManager.h"
#include "platform/gdi/CodePage.h"

namespace {

const char* Advance(const char* p, int chars)
{
    for (int n = 0; n < chars && *p != '\0'; ++n)
        p = MbNext(p);
    return p;
}

} // namespace

bool CTextLinks::AddLink(const char* position, int charCount, void* user)
{
    const char* end = Advance(position, charCount);
    for (const auto& link : m_links) {
        const char* linkEnd = Advance(link->position, link->charCount);
        const bool startInside = position >= link->position && position <= linkEnd;
        const bool endInside = end >= link->position && end <= linkEnd;
        if (startInside || endInside)
            return false;
    }
    m_links.push_back(std::make_unique<TextLink>(TextLink{position, charCount, user}));
    return true;
}

void CTextLinks::ClearZones()
{
    m_zones.clear();
    m_line = 0;
    m_zone = 0;
}

void CTextLinks::Clear()
{
    m_links.clear();
    ClearZones();
}

const TextLinkZone* CTextLinks::Settle()
{
    while (m_line < m_zones.size() && m_zone >= m_zones[m_line].size()) {
        ++m_line;
        m_zone = 0;
    }
    return m_line < m_zones.size() ? m_zones[m_line][m_zone].get() : nullptr;
}

const TextLinkZone* CTextLinks::FirstZone()
{
    m_line = 0;
    m_zone = 0;
    return Settle();
}

const TextLinkZone* CTextLinks::NextZone()
{
    if (m_line >= m_zones.size())
        return nullptr;
    ++m_zone;
    return Settle();
}

int CTextLinks::MeasureChars(HDC dc, CTextStyle& style, const TextRun& run, int startByte, int count, int extra)
{
    if (count == 0 || !style.renderer)
        return 0;
    SIZE size{};
    style.renderer->Measure(dc, run.text.c_str(), static_cast<int>(run.text.size()), &size, extra, startByte, count);
    return size.cx;
}

void CTextLinks::ScanRun(HDC dc, CTextStyle& style, int lineIndex, const TextRun& run, int x, int y, int extra)
{
    const int n = MbLength(run.text.c_str());
    const bool rtl = style.rightToLeft;
    for (const auto& link : m_links) {
        // A character is one byte or two: a link whose bytes end before the run, or, without
        // the no-space rule, that starts 2n bytes or more after the run's start, has no piece
        // in it, and is passed over without walking the text between.
        const std::ptrdiff_t distance = link->position - run.source;
        if (distance < 0 && -distance >= 2 * static_cast<std::ptrdiff_t>(link->charCount))
            continue;
        if (!style.noSpace && distance >= 2 * static_cast<std::ptrdiff_t>(n))
            continue;
        int length = 0;
        int removedInside = 0;
        const char* p = link->position;
        for (int k = 0; k < link->charCount && *p != '\0'; ++k, p = MbNext(p)) {
            if (style.noSpace && *p == style.breakChar)
                ++removedInside;
            else
                ++length;
        }
        // Characters from the run's start to the link's, in the client's text; with the
        // no-space rule the break characters there are not in the run text. A link that starts
        // the run's length or more after its start, or ends before it, has no piece in it: the
        // count stops there, so each run walks only its own stretch of the text.
        int offset = 0;
        int removedBefore = 0;
        if (link->position >= run.source) {
            for (p = run.source; p < link->position && *p != '\0' && offset < n; p = MbNext(p)) {
                if (style.noSpace && *p == style.breakChar)
                    ++removedBefore;
                else
                    ++offset;
            }
        } else {
            for (p = link->position; p < run.source && *p != '\0' && length + offset > 0; p = MbNext(p))
                if (!(style.noSpace && *p == style.breakChar))
                    --offset;
        }
        if (offset >= n || length + offset < 1)
            continue;
        if (offset < 0) {
            length += offset;
            offset = 0;
        }
        if (offset + length > n)
            length = n - offset;
        if (length < 1 || length > link->charCount)
            continue;

        const int w0 = MeasureChars(dc, style, run, 0, offset, extra);
        const int x0 = rtl ? x - w0 : x + w0;
        auto zone = std::make_unique<TextLinkZone>();
        zone->top = y;
        zone->bottom = y + run.height;
        zone->lineIndex = lineIndex;
        zone->position = Advance(run.source, offset + removedBefore);
        zone->charCount = length + removedInside;
        zone->link = link.get();
        const int startByte = static_cast<int>(MbByteCount(run.text.c_str(), static_cast<std::size_t>(offset)));
        const int w1 = MeasureChars(dc, style, run, startByte, length, extra);
        if (rtl) {
            zone->right = x0;
            zone->left = x0 - w1;
        } else {
            zone->left = x0;
            zone->right = x0 + w1;
        }
        if (m_zones.size() <= static_cast<std::size_t>(lineIndex))
            m_zones.resize(static_cast<std::size_t>(lineIndex) + 1);
        m_zones[static_cast<std::size_t>(lineIndex)].push_back(std::move(zone));
    }
}
