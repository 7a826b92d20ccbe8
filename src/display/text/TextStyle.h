#pragma once

// The text library's style: the parameters of a GDI font, the special characters and the
// newline convention, and what the selected font brings with it (metrics, script class,
// line breaker and renderer).

#include "display/text/LineBreaker.h"
#include "display/text/TextRenderer.h"
#include "platform/gdi/Gdi.h"

#include <memory>

class CTextStyle {
public:
    enum NewlineMode { NewlineCR = 0, NewlineLF = 1, NewlineCRLF = 2 };

    CTextStyle() = default;
    ~CTextStyle() { ReleaseObjects(); }
    CTextStyle(const CTextStyle&) = delete;
    CTextStyle& operator=(const CTextStyle&) = delete;

    // CreateFontA with the fourteen parameters below; the caller owns the font.
    HFONT CreateFont() const;
    // Selects the font into the DC, makes it current and sets up breaker, renderer and
    // flags for its script. Returns the object the font replaced; the font stays selected.
    HGDIOBJ SelectFont(HDC dc, HFONT font);
    // Reads the current font's metrics into the style.
    void ReadMetrics(HDC dc);
    // True when a line ends at position, by the newline mode.
    bool IsLineEnd(const char* position) const;
    // Deletes the renderer and the line breaker.
    void ReleaseObjects();

    // The script class of a GDI character set.
    static int ScriptClassOf(unsigned charSet);
    // Whether the platform is of the NT family, as the version check found; library-wide.
    static bool s_ntFamily;

    // Font-creation parameters, in the order of CreateFontA's arguments.
    int height = 12;
    int width = 9;
    int escapement = 0;
    int orientation = 0;
    int weight = FW_NORMAL;
    DWORD italic = 0;
    DWORD underline = 0;
    DWORD strikeOut = 0;
    DWORD charSet = DEFAULT_CHARSET;
    DWORD outPrecision = 0;
    DWORD clipPrecision = 0;
    DWORD quality = ANTIALIASED_QUALITY;
    DWORD pitchAndFamily = VARIABLE_PITCH;
    const char* faceName = "Arial";

    char breakChar = ' ';
    char tabChar = '\t';
    char terminator = '\0';
    int newlineMode = NewlineLF;

    int scriptClass = 0;
    int lineHeight = 0;
    std::unique_ptr<CLineBreaker> breaker;
    int languageOverride = 0;
    bool rightToLeft = false;
    bool noSpace = false; // break characters are not part of the laid-out text
    bool doubleByte = false;
    HFONT font = nullptr; // not owned
    int aveCharWidth = 0;
    std::unique_ptr<CTextRenderer> renderer;

private:
    void SetUpObjects(bool fontChanged, HDC dc);
};
