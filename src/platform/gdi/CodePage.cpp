#include "platform/gdi/CodePage.h"

#include <array>
#include <cstring>
#include <iconv.h>
#include <map>
#include <memory>
#include <unordered_map>

namespace {

// Converts character codes of one code page through iconv, caching every answer: the text
// layer asks for the same few hundred characters over and over.
class CodePageTable {
public:
    explicit CodePageTable(int codePage)
    {
        std::string name = "CP" + std::to_string(codePage);
        m_iconv = iconv_open("UTF-32LE", name.c_str());
        for (unsigned b = 0; b < 256; ++b)
            m_single[b] = Convert(b);
    }
    ~CodePageTable()
    {
        if (m_iconv != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_iconv);
    }
    CodePageTable(const CodePageTable&) = delete;
    CodePageTable& operator=(const CodePageTable&) = delete;

    char32_t ToUnicode(unsigned code)
    {
        if (code < 256)
            return m_single[code];
        if (code > 0xFFFF)
            return 0;
        auto found = m_double.find(code);
        if (found != m_double.end())
            return found->second;
        char32_t u = Convert(code);
        m_double.emplace(code, u);
        return u;
    }

private:
    char32_t Convert(unsigned code)
    {
        if (m_iconv == reinterpret_cast<iconv_t>(-1))
            return code < 128 ? code : 0;
        char in[2];
        std::size_t inLeft = 0;
        if (code < 256) {
            in[0] = static_cast<char>(code);
            inLeft = 1;
        } else {
            in[0] = static_cast<char>(code >> 8);
            in[1] = static_cast<char>(code & 0xFF);
            inLeft = 2;
        }
        unsigned char out[8] = {};
        char* inPtr = in;
        char* outPtr = reinterpret_cast<char*>(out);
        std::size_t outLeft = sizeof out;
        iconv(m_iconv, nullptr, nullptr, nullptr, nullptr);
        std::size_t r = iconv(m_iconv, &inPtr, &inLeft, &outPtr, &outLeft);
        if (r == static_cast<std::size_t>(-1) || inLeft != 0 || outLeft != 4)
            return 0;
        return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
    }

    iconv_t m_iconv;
    std::array<char32_t, 256> m_single{};
    std::unordered_map<unsigned, char32_t> m_double;
};

CodePageTable& TableOf(int codePage)
{
    static std::map<int, std::unique_ptr<CodePageTable>> tables;
    auto& slot = tables[codePage];
    if (!slot)
        slot = std::make_unique<CodePageTable>(codePage);
    return *slot;
}

} // namespace

const char* MbNext(const char* p)
{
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

char32_t MbCodeToUnicode(int codePage, unsigned code) { return TableOf(codePage).ToUnicode(code); }

std::u32string MbToUnicode(int codePage, std::string_view text)
{
    CodePageTable& table = TableOf(codePage);
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        unsigned code = static_cast<unsigned char>(text[i]);
        std::size_t len = 1;
        if (MbIsLeadByte(codePage, static_cast<unsigned char>(code)) && i + 1 < text.size()) {
            code = code << 8 | static_cast<unsigned char>(text[i + 1]);
            len = 2;
        }
        char32_t u = table.ToUnicode(code);
        out.push_back(u != 0 || code == 0 ? u : U'\uFFFD');
        i += len;
    }
    return out;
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
    default:
        return 0;
    }
}
