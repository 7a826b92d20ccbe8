#pragma once

// The objects behind this layer's handles. Internal to the GDI layer.

#include "platform/gdi/Gdi.h"
#include "platform/gdi/SurfaceDC.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

// What CreateFontA asks for.
struct GdiFontRequest {
    int height = 0;
    int weight = FW_NORMAL;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    DWORD charSet = DEFAULT_CHARSET;
    DWORD pitchAndFamily = DEFAULT_PITCH;
    bool monochrome = false; // NONANTIALIASED_QUALITY: coverage 0 or 255
    std::string face;
};

// One GDI font: a FreeType face at the pixel size GDI would give the request, with its
// glyphs measured and rendered once and kept.
class GdiFont {
public:
    struct Metrics {
        int advance = 0;
        int abcA = 0;
        int abcB = 0;
        int abcC = 0;
    };
    struct Bitmap {
        int left = 0; // from the pen position
        int top = 0;  // from the baseline, upwards
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> coverage;
    };

    // Finds the face through fontconfig and sizes it; null when no face can be loaded.
    static std::unique_ptr<GdiFont> Create(const GdiFontRequest& request);
    ~GdiFont();
    GdiFont(const GdiFont&) = delete;
    GdiFont& operator=(const GdiFont&) = delete;

    const TEXTMETRICA& TextMetrics() const { return m_metrics; }
    int RequestedHeight() const { return m_request.height; }
    // The code page of the font's character set: the one its byte texts are read in.
    int CodePage() const { return m_codePage; }
    bool IsDoubleByte() const;
    // The glyph of a character code of the font's code page (byte, or lead * 256 + trail).
    unsigned GlyphOfCode(unsigned code);
    const Metrics& GlyphMetrics(unsigned glyph);
    const Bitmap& GlyphBitmap(unsigned glyph);
    bool Underline() const { return m_request.underline; }
    bool StrikeOut() const { return m_request.strikeOut; }
    // Line positions in pixels below the baseline (negative: above) and their thickness.
    int UnderlineOffset() const { return m_underlineOffset; }
    int StrikeOutOffset() const { return m_strikeOffset; }
    int LineThickness() const { return m_lineThickness; }

    // Selection bookkeeping: a font deleted while selected dies when it is deselected.
    int selections = 0;
    bool deletePending = false;

private:
    GdiFont() = default;
    bool Load(const GdiFontRequest& request);
    void SetSize();
    void FillMetrics();
    bool LoadGlyph(unsigned glyph);

    GdiFontRequest m_request;
    FT_Face m_face = nullptr;
    bool m_emboldenSynth = false;
    bool m_obliqueSynth = false;
    int m_codePage = 1252;
    TEXTMETRICA m_metrics{};
    int m_underlineOffset = 0;
    int m_strikeOffset = 0;
    int m_lineThickness = 1;
    std::unordered_map<unsigned, unsigned> m_glyphOfCode;
    std::unordered_map<unsigned, Metrics> m_glyphMetrics;
    std::unordered_map<unsigned, Bitmap> m_glyphBitmaps;
};

// A DIB section of 16-bit (5-5-5), 24-bit or 32-bit BI_RGB pixels: bottom-up or top-down rows
// of stride bytes.
struct GdiBitmap {
    int width = 0;
    int height = 0;
    int bitCount = 24;
    bool topDown = false;
    int stride = 0;
    std::vector<std::uint8_t> bits;
    int selections = 0;
    bool deletePending = false;
};

struct GdiBrush {
    COLORREF color = 0;
};

struct GdiRecordedCall;
class GdiPrinterDocument;
struct GdiPrinterDocumentDeleter {
    void operator()(GdiPrinterDocument* document) const;
};

// A device context: text state, the selected font and, for surface DCs, the pixels.
struct GdiDC {
    std::uint8_t* bits = nullptr;
    GdiSurfacePixels pixels = GdiSurfacePixels::Xrgb8888;
    int pitch = 0;
    int width = 0;
    int height = 0;
    int mapMode = MM_TEXT;
    UINT textAlign = 0;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int justifyExtra = 0;
    int justifyCount = 0;
    GdiFont* font = nullptr;
    // A memory DC draws into its selected section; a window DC owns a copy of a frame.
    GdiBitmap* bitmap = nullptr;
    std::vector<std::uint32_t> ownPixels;
    // The window a window DC draws into: its pixels become the window's at ReleaseDC.
    HWND window = nullptr;
    // A printer DC: its document, and bits over the page while one is open.
    std::unique_ptr<GdiPrinterDocument, GdiPrinterDocumentDeleter> printer;
    std::vector<GdiRecordedCall>* record = nullptr;
};

// Handle checks: null for a handle this layer did not make or has deleted.
GdiDC* GdiDCOf(HDC dc);
GdiFont* GdiFontOf(HGDIOBJ object);
GdiBitmap* GdiBitmapOf(HGDIOBJ object);
GdiBrush* GdiBrushOf(HGDIOBJ object);
// Registers a context made by another file of the layer.
HDC GdiNewDC(std::unique_ptr<GdiDC> dc);
HBITMAP GdiAdoptBitmap(std::unique_ptr<GdiBitmap> bitmap);
// The font text calls use: the selected one, or the stock font of a fresh DC.
GdiFont* GdiCurrentFont(GdiDC& dc);
