#pragma once

// Prints encyclopedia cards, whole chapters, the whole database and a picture of the game
// window on the default printer. Each job opens the printer afresh, opens one document named
// after the job, draws its pages and closes it inside the script call that started it; the print
// layer's thread assembles the pages and hands the document over, and a document refused there
// is logged from that thread. A card is laid out in fractions of the printable area, so it looks
// the same at every resolution.

#include "core/ui/PrintManagerBase.h"
#include "platform/gdi/GdiDraw.h"
#include "platform/gdi/PrintSpooler.h"

#include <cstdint>
#include <string>

class CPrintManager : public CPrintManagerBase {
public:
    CPrintManager();
    ~CPrintManager() override;
    CPrintManager(const CPrintManager&) = delete;
    CPrintManager& operator=(const CPrintManager&) = delete;

    bool Create();
    bool Release() override;
    // Opens the default printer and makes its device context; false with a line on failure.
    bool CreatePrinter();

    // Each text may be null: a card prints its text part when title and body are given, its
    // picture part when picture file and legend are.
    bool PrintCard(const char* chapterName, const char* subChapterName, const char* title, const char* body,
                   const char* caption, const char* legend, const char* pictureFile);
    // False for a chapter the database does not know.
    bool PrintChapter(std::uint32_t chapter, bool withPictures);
    bool PrintDatabase(bool withPictures);
    bool Screenshot();

    // Level 0 high, 1 medium, 2 low, any other the lowest quality.
    void SetQuality(int level);
    int GetQuality() const;
    void SetGreyscale(bool greyscale) { m_greyscale = greyscale; }
    bool GetGreyscale() const { return m_greyscale; }
    HDC GetPrinterDC() const { return m_printerDC; }

    //-- The steps of a job
    bool DrawCard(const char* chapterName, const char* subChapterName, const char* title, const char* body,
                  const char* caption, const char* legend, const char* pictureFile);
    bool PrintChapterCards(std::uint32_t chapter, bool withPictures);
    // A top-down 24-bit DIB section of the JPEG file, made on dc; null when the file is missing
    // or cannot be decoded.
    HBITMAP LoadPicture(const char* file, HDC dc, int& width, int& height, bool grey);
    // Removes the hyperlink markup ("@", the card number, the link text in brackets), keeping
    // the link texts; false, the text unchanged, for a card number of more than 15 digits.
    static bool StripLinkMarkup(std::string& text);
    // The longest start of text that ends before a blank and fits the rectangle in the font,
    // and at least its first word: count bytes, rest the text after the blanks that follow
    // them (null when the whole text fits, and then the answer is true).
    static bool FitText(const char* text, HDC dc, const RECT& rect, HFONT font, int& count, const char*& rest);
    // Rows of width 24-bit pixels, stride bytes apart, to grey.
    static bool ConvertToGrey(std::uint8_t* pixels, int width, int height, int stride);

private:
    // Ends the job's document; false, with the reason in a line, when it could not be ended.
    bool EndDocument(const char* job);
    bool StartDocument(const char* name);

    GdiPrintReport m_previousReport = nullptr;
    HANDLE m_printer = nullptr;
    HDC m_printerDC = nullptr;
    std::int32_t m_printQuality = -3;
    bool m_landscape = false;
    bool m_monochrome = false;
    bool m_greyscale = false;
};
