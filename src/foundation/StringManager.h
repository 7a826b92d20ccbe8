#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>

// The game's localised texts by id, from the text database ("Txt\Fendral.bin"), each with
// the name of the voice sound of a dialogue line. Texts are bytes in the code page of the
// language; nothing is converted.
class CStringManager {
public:
    // The one empty text given for id 0 and for ids without an entry; callers compare
    // the pointer with it to tell a missing entry from an empty one.
    static const char NoEntryText[1];

    CStringManager() = default;
    virtual ~CStringManager();

    // Reads the database through the core's file manager. On any failure (no file, wrong
    // magic, a record or text that is cut short or longer than the file can hold) the
    // table is left exactly as it was.
    bool Load(const char* path);
    // The same over the database's bytes in memory.
    bool LoadFromMemory(std::span<const std::uint8_t> database);

    // Returns the entry's text, valid until the table is emptied, or NoEntryText.
    const char* GetString(std::uint32_t id) const;
    // Copies the entry's text and voice name; false, leaving both, when there is none.
    bool CopyString(std::uint32_t id, std::string& text, std::string& voice) const;
    bool HasVoice(std::uint32_t id) const;
    // Removes every entry; the header word stays.
    void Clear();

    std::uint32_t GetHeaderWord() const { return m_headerWord; }

private:
    struct Entry {
        std::uint32_t extra = 0;
        std::uint32_t textLength = 0;
        std::uint32_t voiceLength = 0;
        std::string voice;
        std::string text;
    };

    std::uint32_t m_headerWord = 0;
    std::map<std::uint32_t, Entry> m_entries;
};
