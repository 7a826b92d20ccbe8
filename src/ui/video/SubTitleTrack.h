#pragma once

// The subtitles of a movie: entries of a start and an end time (seconds of the movie clock)
// and a text, read from a subtitle file, and a cursor that follows the clock forward. Two
// formats: one entry per line ("{1.5}{3}Bonjour|tout le monde"), read by CSubTitleTrack, and
// numbered blocks with hour:minute:second,fraction timings, whose texts may be string-table
// ids ("@1042"), read by CLocalizedSubTitleTrack.

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

class CStringManager;

struct CSubTitleEntry {
    float start = 0.0f;
    float end = 0.0f;
    std::string text;
};

class CSubTitleTrack {
public:
    static constexpr float DefaultTimeBase = 100.0f;

    CSubTitleTrack() = default;
    CSubTitleTrack(const CSubTitleTrack&) = delete;
    CSubTitleTrack& operator=(const CSubTitleTrack&) = delete;

    // Reads one entry at the stream's position; false when the entry cannot be read whole,
    // which ends the file.
    virtual bool ParseEntry(std::istream& stream, float& start, float& end, std::string& text);
    virtual ~CSubTitleTrack() = default;
    virtual void SetTimeBase(float base) { m_timeBase = base; }

    // The entries of the file, found through the core's file manager; false when it cannot
    // be opened or read whole (the track is then empty).
    bool Load(const char* file);
    // The entries of the file's bytes, up to the first one that cannot be read.
    void Parse(std::string_view bytes);
    // The text shown at the time (seconds), empty when none: an entry shows strictly between
    // its start and its end. The cursor only moves forward.
    const std::string& GetText(float time);
    // The cursor back to the first entry.
    void Reset() { m_cursor = 0; }
    void Clear();

    float GetTimeBase() const { return m_timeBase; }
    const std::vector<CSubTitleEntry>& GetEntries() const { return m_entries; }

protected:
    float m_timeBase = DefaultTimeBase;

private:
    std::vector<CSubTitleEntry> m_entries;
    std::size_t m_cursor = 0;
    std::string m_none;
};

class CLocalizedSubTitleTrack : public CSubTitleTrack {
public:
    // strings: where "@id" texts are looked up; null takes the core's string table.
    explicit CLocalizedSubTitleTrack(const CStringManager* strings = nullptr) : m_strings(strings) {}

    bool ParseEntry(std::istream& stream, float& start, float& end, std::string& text) override;
    ~CLocalizedSubTitleTrack() override = default;

private:
    float Seconds(int hours, int minutes, int seconds, int thousandths) const;
    std::string Localized(const std::string& text) const;

    const CStringManager* m_strings;
};
