/*
 * Decodes text of a Windows code page, one or two bytes to a character, into UTF-32 or UTF-8.
 * MbToUtf8 builds on MbToUnicode, which splits the text by lead byte and looks each code up in the
 * code page's table; a table is made at first use and kept until exit. The current code page
 * matters only to MbGetCodePage and the one-argument MbIsLeadByte, as the conversions take theirs
 * as an argument. In the tables 0 also stands for "no mapping", which MbToUnicode turns into
 * U+FFFD.
 */
#include "platform/win32/MbCodePage.h"

#include <array>
#include <iconv.h>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

namespace {

int g_codePage = 1252;

// Converts character codes of one code page through iconv, caching every answer: the text
// layer asks for the same few hundred characters over and over.
class CodePageTable {
public:
    explicit CodePageTable(int codePage)
    {
        std::string name = "CP" + std::to_string(codePage);
        // Naming the byte order keeps iconv from writing a byte order mark, so Convert can count
        // on four bytes a character. This must come before the loop, which already converts.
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
        // A failed code is cached as 0 too, so it is not tried again.
        m_double.emplace(code, u);
        return u;
    }

private:
    char32_t Convert(unsigned code)
    {
        // Without a converter for the code page, ASCII still maps to itself and the rest to
        // nothing.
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
        // Clears any state an earlier, perhaps failed, conversion left, so each code is converted
        // on its own.
        iconv(m_iconv, nullptr, nullptr, nullptr, nullptr);
        std::size_t r = iconv(m_iconv, &inPtr, &inLeft, &outPtr, &outLeft);
        // Exactly one character must come out, leaving four of the eight bytes. A lone lead byte
        // fails here as incomplete input.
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

void MbSetCodePage(int codePage) { g_codePage = codePage; }

int MbGetCodePage() { return g_codePage; }

bool MbIsDoubleByteCodePage(int codePage)
{
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

bool MbIsLeadByte(int codePage, unsigned char b)
{
    switch (codePage) {
    case 932:
        // The bytes between the two ranges include the half-width katakana, which are single
        // bytes.
        return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 936:
    case 949:
    case 950:
        return b >= 0x81 && b <= 0xFE;
    default:
        return false;
    }
}

bool MbIsLeadByte(unsigned char b) { return MbIsLeadByte(g_codePage, b); }

char32_t MbCodeToUnicode(int codePage, unsigned code) { return TableOf(codePage).ToUnicode(code); }

std::u32string MbToUnicode(int codePage, std::string_view text)
{
    CodePageTable& table = TableOf(codePage);
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        unsigned code = static_cast<unsigned char>(text[i]);
        std::size_t len = 1;
        // A lead byte that ends the text is taken alone and becomes U+FFFD. In 932 the bytes 0x82
        // 0xA0 give the code 0x82A0, which is U+3042.
        if (MbIsLeadByte(codePage, static_cast<unsigned char>(code)) && i + 1 < text.size()) {
            code = code << 8 | static_cast<unsigned char>(text[i + 1]);
            len = 2;
        }
        char32_t u = table.ToUnicode(code);
        // A zero byte in the text is a real character and is kept.
        out.push_back(u != 0 || code == 0 ? u : U'\uFFFD');
        i += len;
    }
    return out;
}

std::string MbToUtf8(int codePage, std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char32_t u : MbToUnicode(codePage, text)) {
        if (u < 0x80) {
            out.push_back(static_cast<char>(u));
        } else if (u < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (u >> 6)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        } else if (u < 0x10000) {
            // U+3042 is written as 0xE3 0x81 0x82.
            out.push_back(static_cast<char>(0xE0 | (u >> 12)));
            out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (u >> 18)));
            out.push_back(static_cast<char>(0x80 | ((u >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        }
    }
    return out;
}
