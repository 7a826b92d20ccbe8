#include "platform/win32/MbCodePage.h"

namespace {
int g_codePage = 1252;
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
