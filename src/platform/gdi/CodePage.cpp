/*
 * Walks multibyte text by character, relying on the lead-byte test of the current code page, and
 * maps character sets to code pages and back. The forward walks go through MbNext or apply its
 * pairing rule to a counted range.
 */
#include "platform/gdi/CodePage.h"

const char* MbNext(const char* p)
{
    // Must not be called at the terminator, since it would step past it.
    if (MbIsLeadByte(static_cast<unsigned char>(*p)) && p[1] != '\0')
        return p + 2;
    return p + 1;
}

const char* MbPrev(const char* start, const char* p)
{
    if (!start || !p || p <= start)
        return nullptr;
    // A run of lead-range bytes pairs up from its first byte, and the byte before such a run
    // always ends a character; so the parity of the run decides where the last character
    // begins, without walking from the start of the text.
    const char* last = p - 1;
    // With 'a' followed by two lead-range bytes and p after them, q stops at index 1 and last is
    // 2; the distance 1 is odd, so the character starts at 1.
    const char* q = last;
    while (q > start && MbIsLeadByte(static_cast<unsigned char>(q[-1])))
        --q;
    return ((last - q) % 2 == 1) ? last - 1 : last;
}

int MbCharCount(const char* text, std::size_t byteCount)
{
    int count = 0;
    std::size_t i = 0;
    while (i < byteCount) {
        i += (MbIsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < byteCount) ? 2 : 1;
        ++count;
    }
    return count;
}

std::size_t MbByteCount(const char* text, std::size_t charCount)
{
    const char* p = text;
    // Stops early when the text is shorter than charCount, so the result never exceeds its length.
    for (std::size_t n = 0; n < charCount && *p != '\0'; ++n)
        p = MbNext(p);
    return static_cast<std::size_t>(p - text);
}

int MbLength(const char* text)
{
    int count = 0;
    for (const char* p = text; *p != '\0'; p = MbNext(p))
        ++count;
    return count;
}

int CharSetToCodePage(unsigned charSet)
{
    switch (charSet) {
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    default:
        return 1252;
    }
}

unsigned CodePageToCharSet(int codePage)
{
    switch (codePage) {
    case 932:
        return 128;
    case 949:
        return 129;
    case 936:
        return 134;
    case 950:
        return 136;
    case 1253:
        return 161;
    case 1254:
        return 162;
    case 1258:
        return 163;
    case 1255:
        return 177;
    case 1256:
        return 178;
    case 1257:
        return 186;
    case 1251:
        return 204;
    case 874:
        return 222;
    case 1250:
        return 238;
    // Not a full inverse of CharSetToCodePage: an unknown set becomes 1252, which comes back as 0.
    default:
        return 0;
    }
}
