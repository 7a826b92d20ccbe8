#pragma once

// The save-game manager: writes and reads saved games, keeps the catalogue of the current
// profile's saves (their files and descriptions), holds the thumbnails the save slots show
// and the script variables marked for saving. The game derives its own from it and hands it
// to the core in the creation info; the core owns it from then on.
//
// A saved game: "SAV", version 1, the entry count, the description, the date, in catalogue
// files a thumbnail (width, height, rows of "a8r8g8b8" pixels, top row first), then the state
// entries, each opened by its type byte. Profile files (catalogue and work files) lie in the
// profile folder, the data folder + "..\\Users\\" + the profile; the temporary save lies in the
// core's data folder.

#include "display/image/ImageBuffer.h"
#include "display/surface/DirectDrawSurface.h"
#include "platform/win32/Time.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CSaveManager {
public:
    // Entry types of the marked variables and of the state entries; 6 and above belong to a
    // derived class.
    static constexpr int NumberEntry = 1;
    static constexpr int TextEntry = 2;
    static constexpr int FlagEntry = 3;
    static constexpr int ItemNameEntry = 4;
    static constexpr int ArrayEntry = 5;
    // A description is 1 to this many bytes.
    static constexpr std::size_t MaxDescription = 255;
    // The description of a save made without one.
    static constexpr const char* DefaultDescription = "temporaire";

    CSaveManager() = default;
    virtual ~CSaveManager() = default;
    CSaveManager(const CSaveManager&) = delete;
    CSaveManager& operator=(const CSaveManager&) = delete;

    // Writes a saved game: slot -2 and below the work file numbered -slot, slot -1 without a
    // description the temporary save, any other the catalogue file of the slot ("temporaire"
    // when not described). The new file is read back, and replaces the old one only once it
    // is complete and restores. A failure logs one line and keeps the old file. userValue is
    // a derived class's.
    virtual bool SaveGame(int slot, const char* description, int userValue);
    // Reads a saved game back: slot -2 and below the work file, -1 the temporary save, 0 and
    // above catalogue entry slot. The whole file is read and checked before anything is
    // applied; a damaged one logs one line and changes nothing.
    virtual bool RestoreGame(int slot, int userValue);
    // Loads the thumbnail of catalogue entry slot into the shown thumbnail; a damaged header
    // or thumbnail leaves the shown one as it was.
    virtual bool SelectGameSav(int slot);
    // True when no readable saved game header is at the slot (-1: the temporary save).
    virtual bool IsEmptySav(int slot);
    // False in the base; value is not touched.
    virtual bool GetUserdataSav(int slot, int& value);
    // Makes the profile current, removes the new files that interrupted saves left in its
    // folder and beside the temporary save, and rebuilds the catalogue. A name that is not one
    // folder name is refused with a line: no profile is current then.
    virtual void UpdateTextSav(const char* profile);
    // Writes the state entries of the marked variables in name order; their count, or -1.
    virtual int WriteState(std::FILE* file);
    // Reads one state entry into what the restore under way applies once the whole file has
    // been read; its type, or -1. Types 6 and above come back unread, for a derived class.
    virtual int ReadState(std::FILE* file);

    // Marks a variable; false when the name is marked already (its type stays).
    bool AddVariableSav(const char* name, int type);
    // Drops every marked variable.
    void ReInitGame() { m_variables.clear(); }
    // The description of catalogue entry index; null outside the catalogue.
    const char* GetTextSav(int index) const;
    // The local date and time now, "%02d/%02d/%02d %02d:%02d", day first for French
    // keyboard layouts; the text stays valid until the next call.
    const char* GetSaveTime();
    // Captures the back buffer, scaled, into the capture and the last image. Returns true.
    bool UpdateGameSav();
    // Draws the loaded thumbnail: over the whole target when x is 0, else its own size at
    // (x, y).
    void DrawThumbnail(int x, int y, Tarnwel::CDirectDrawSurface* target, int unused);
    // The thumbnail images at scale times the screen size, rounded, or of the given size.
    // False, with no images, for a side of 0 or past MaxImageSide or images that cannot be
    // allocated; a surface the device refuses throws, as the display does.
    bool CreateSurfaces(float scale);
    bool CreateSurfaces(DWORD width, DWORD height);
    // The display-format surfaces go before a display reset and come back after it, filled
    // from the last image.
    void ReleaseSurfaces();
    void RefreshSurfaces();
    // The thumbnail of the capture; the shown thumbnail then shows it.
    bool WriteThumbnail(std::FILE* file);
    // A stored thumbnail into the shown one, scaled when it was made at another size.
    bool ReadThumbnail(std::FILE* file);

    // The local time of the saves' date texts; tests give their own.
    using LocalClock = void (*)(SYSTEMTIME* time);
    void SetLocalClock(LocalClock clock) { m_clock = clock; }

    DWORD GetThumbnailWidth() const { return m_width; }
    DWORD GetThumbnailHeight() const { return m_height; }
    bool IsThumbnailLoaded() const { return m_thumbnailLoaded; }
    const std::string& GetProfile() const { return m_profile; }
    std::size_t GetCatalogueSize() const { return m_paths.size(); }
    Tarnwel::CDirectDrawSurface* GetShownThumbnail() const { return m_shown.get(); }
    Tarnwel::CDirectDrawSurface* GetCapture() const { return m_capture.get(); }
    CImageBuffer* GetLastImage() const { return m_lastImage.get(); }

protected:
    // Closes the file once, whichever way the operation leaves.
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    using OpenedFile = std::unique_ptr<std::FILE, FileCloser>;
    // A save's file by its engine path; null for "" or a file that cannot be opened.
    static OpenedFile OpenForReading(const std::string& enginePath);

    struct Header {
        std::uint32_t count = 0;
        std::string description;
        // A derived class's user value; -1 for a file without one.
        std::int32_t userData = -1;
    };
    // Magic, version (only the one written is known), count, description (at most
    // maxDescription bytes), date and what ReadUserBlock reads after it.
    bool ReadHeader(std::FILE* file, Header& header, std::size_t maxDescription = MaxDescription);
    // A derived class's block after the date; none in the base.
    virtual bool WriteUserBlock(std::FILE* file, int userValue);
    virtual bool ReadUserBlock(std::FILE* file, Header& header);
    // Writes a whole save at the engine path, as SaveGame describes.
    bool WriteSave(const std::string& path, const std::string& description, int userValue, bool thumbnail);

    // The highest entry type the manager reads; a file with a higher one is refused.
    virtual int LastEntryType() const { return ArrayEntry; }
    // What a derived class has read of its own entries: dropped before a file is read and
    // after it is refused, checked once every entry is read (false refuses the file), and
    // applied after the engine's entries.
    virtual void DropStaged() {}
    virtual bool StagedWhole() const { return true; }
    virtual void ApplyStaged() {}

    // The profile folder, "" while no profile is current.
    std::string ProfileFolder() const;
    std::string CataloguePath(int slot) const;
    std::string WorkPath(int slot) const;
    std::string TemporaryPath() const;
    // The path RestoreGame reads for the slot; "" when there is none.
    virtual std::string RestorePath(int slot, int userValue) const;
    // The path IsEmptySav reads for the slot; "" when there is none.
    std::string ReadPath(int slot) const;
    // Lists the catalogue after entry 0, which UpdateTextSav has made.
    virtual void ListSaves();
    // The one line of a damaged save.
    static void LogReadError(const char* operation, const std::string& path);
    // The description as written: at most MaxDescription bytes, never ending inside a
    // double-byte character; "temporaire" for none.
    static std::string CutDescription(const char* description);
    // The date and time of a saved game, "%02d/%02d/%02d %02d:%02d:%02d", day first for
    // French keyboard layouts.
    static std::string DateText(const SYSTEMTIME& time);

    std::string m_profile;
    bool m_thumbnailLoaded = false;
    bool m_anySave = false;
    std::vector<std::string> m_texts;
    std::vector<std::string> m_paths;

private:
    // An engine entry read and not yet applied; an array keeps where its fields lie.
    struct StagedEntry {
        int type = 0;
        std::string name;
        float number = 0;
        std::string text;
        bool flag = false;
        long arrayAt = 0;
        long arrayEnd = 0;
    };

    bool WriteFile(std::FILE* file, const std::string& description, int userValue, bool thumbnail);
    // Reads a whole file, held in memory, without applying anything: the header, the
    // thumbnail when asked (kept in thumbnailImage when given), every entry staged, nothing
    // after the last. False, with nothing staged, for a damaged file.
    bool CheckSave(std::FILE* file, bool thumbnail, std::unique_ptr<CImageBuffer>* thumbnailImage);
    // The check of a new file before it replaces the old one.
    bool ReadsBack(const std::string& hostPath, bool thumbnail);
    // Applies the staged engine entries; on a failing one, every global and the inventory go
    // back to what they were, and false.
    bool ApplyEntries(std::FILE* file);
    bool ApplyEntry(const StagedEntry& entry, std::FILE* file, bool& inventoryEmptied);
    void DropAllStaged();
    // A stored thumbnail, read and scaled to the current size; null for a bad or cut one.
    std::unique_ptr<CImageBuffer> ReadThumbnailImage(std::FILE* file);
    void ShowThumbnail(CImageBuffer& image);
    // The new files of saves that an interrupted write left in folder, by their pattern.
    static void RemoveStaleTemporaries(const std::string& folder, const std::string& pattern);
    std::string Date() const;
    void MakeDisplaySurfaces();

    LocalClock m_clock = &GetLocalTime;
    std::vector<StagedEntry> m_staged;
    std::map<std::string, int> m_variables;
    DWORD m_width = 0;
    DWORD m_height = 0;
    std::unique_ptr<Tarnwel::CDirectDrawSurface> m_shown;
    std::unique_ptr<Tarnwel::CDirectDrawSurface> m_capture;
    std::unique_ptr<CImageBuffer> m_fileImage;
    std::unique_ptr<CImageBuffer> m_lastImage;
    std::string m_saveTime;
};
