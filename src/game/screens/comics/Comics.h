#pragma once

// The comics screen: the panels of one sprite file shown one after the other, each fading in,
// with a sound track and per-panel lines. The game names the comic; the comic's own script,
// included while the module is current, describes it through the game's comics commands.

#include "game/screens/ScreenModule.h"

#include <cstdint>
#include <map>
#include <string>

class CComicsInterface;

class CComics : public CScreenModule {
public:
    static constexpr const char* Script = "scp\\Comics.scp";
    static constexpr const char* InterfaceScript = "scp\\ComicsInterface.scp";
    static constexpr std::uint32_t DefaultTextColour = 0xFFFFFFFFu;

    // The kinds of a panel's line.
    enum LineKind : int { VoiceOver = 0, Dialogue = 1, Caption = 2, NoLine = 3 };
    struct Line {
        std::int32_t textId = -1;
        int kind = NoLine;
    };

    // Runs Destroy.
    ~CComics() override;

    // The module's script, the comic's script included through the game's "include", then the
    // interface made current; false when the module's script cannot be made.
    bool Start() override;
    // The in-game text area emptied and hidden, then the interface gone.
    void Destroy() override;
    // The comic keeps nothing of the screen below across a display reset.
    void Release() override {}
    void Refresh() override {}

    // The frame's duration, and its end time: the previous frame's end time plus the duration.
    void SetFrameTime(std::int32_t frame, std::int32_t duration);
    // The frame's line, in place of an earlier one.
    void SetFrameDialog(std::int32_t frame, std::int32_t textId, int kind);
    // The kind a comics command's word stands for: "off", "dial", any other a caption.
    static int KindOfWord(const std::string& word);

    void SetName(std::string name) { m_name = std::move(name); }
    std::string GetName() const { return m_name; }
    void SetSpriteName(std::string name) { m_spriteFile = std::move(name); }
    std::string GetSpriteName() const { return m_spriteFile; }
    void SetSoundName(std::string name) { m_soundFile = std::move(name); }
    std::string GetSoundName() const { return m_soundFile; }
    void SetClear(bool clear) { m_clear = clear; }
    bool IsClear() const { return m_clear; }
    void SetTextColour(std::uint32_t colour) { m_textColour = colour; }
    std::uint32_t GetTextColour() const { return m_textColour; }

    // False when the frame has none.
    bool GetDuration(std::int32_t frame, std::int32_t& duration) const;
    bool GetEndTime(std::int32_t frame, std::int32_t& endTime) const;
    // (-1, NoLine) when the frame has none.
    Line GetLine(std::int32_t frame) const;
    CComicsInterface* GetInterface() const;

private:
    std::string m_name;
    std::string m_spriteFile;
    std::map<std::int32_t, std::int32_t> m_durations;
    std::map<std::int32_t, std::int32_t> m_endTimes;
    std::string m_soundFile;
    std::map<std::int32_t, Line> m_lines;
    bool m_clear = true;
    std::uint32_t m_textColour = DefaultTextColour;
};
