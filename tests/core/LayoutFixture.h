#pragma once

// Layout areas over a core that answers a screen of the test's own: a fake item that records
// what its area does to it, a screen surface that hands its pixels out only while locked,
// and the core's string table filled from the strtab writer.

#include "core/Item.h"
#include "display/surface/PixelFormat.h"
#include "display/surface/Surface.h"
#include "strtab/StringTableWriter.h"

#include "ItemFolder.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Records SetPosition, SetSize, OnPaint, UpdateTime, Release, Refresh, SetEnabled and its
// deletion in a log shared by the test, each line beginning with the item's tag.
class RecordingItem : public CItem {
public:
    RecordingItem(std::vector<std::string>& log, std::string tag, std::uint32_t kind = ItemJpeg, float width = 0,
                  float height = 0)
        : CItem(kind), m_log(log), m_tag(std::move(tag))
    {
        CItem::SetSize(width, height);
    }
    ~RecordingItem() override { Note("deleted"); }

    void SetPosition(float x, float y) override
    {
        Note("SetPosition " + Number(x) + " " + Number(y));
        CItem::SetPosition(x, y);
    }
    void SetSize(float width, float height) override
    {
        Note("SetSize " + Number(width) + " " + Number(height));
        CItem::SetSize(width, height);
    }
    void OnPaint() override { Note("OnPaint"); }
    void UpdateTime(std::int32_t now) override
    {
        Note("UpdateTime " + std::to_string(now));
        CItem::UpdateTime(now);
    }
    void Release() override { Note("Release"); }
    void Refresh() override { Note("Refresh"); }
    void SetEnabled(bool enabled) override
    {
        Note(enabled ? "SetEnabled 1" : "SetEnabled 0");
        CItem::SetEnabled(enabled);
    }
    float GetMaxWidth() override { return maxWidth; }
    float GetMaxHeight() override { return maxHeight; }

    static std::string Number(float value)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.4g", value);
        return text;
    }

    float maxWidth = 0;
    float maxHeight = 0;

private:
    void Note(const std::string& line) { m_log.push_back(m_tag + " " + line); }

    std::vector<std::string>& m_log;
    std::string m_tag;
};

// An x8r8g8b8 screen whose pixels are reachable only between VirtualLock and VirtualUnlock;
// it notes the lock bits it was locked with.
class LockedScreen : public Tarnwel::CSurface {
public:
    static constexpr std::uint32_t Blank = 0x00123456;

    LockedScreen(DWORD w, DWORD h) : CSurface(w, h, PF_X8R8G8B8, 0, 0, 1), m_pixels(std::size_t(w) * h, Blank) {}

    void VirtualLock(DWORD) override
    {
        lockBits.push_back(flags);
        bits = m_pixels.data();
        pitch = static_cast<LONG>(width);
    }
    void VirtualUnlock() override
    {
        bits = nullptr;
        ++unlocks;
    }

    // The colour without the unused byte.
    std::uint32_t At(DWORD x, DWORD y) const { return m_pixels[std::size_t(y) * width + x] & 0xFFFFFF; }
    // The pixels no longer blank.
    std::vector<std::pair<DWORD, DWORD>> Drawn() const
    {
        std::vector<std::pair<DWORD, DWORD>> drawn;
        for (DWORD y = 0; y < height; ++y)
            for (DWORD x = 0; x < width; ++x)
                if (m_pixels[std::size_t(y) * width + x] != Blank)
                    drawn.emplace_back(x, y);
        return drawn;
    }

    std::vector<DWORD> lockBits;
    int unlocks = 0;

private:
    std::vector<std::uint32_t> m_pixels;
};

class AreaCore : public ItemCore {
public:
    using ItemCore::ItemCore;
    Tarnwel::CSurface* GetScreenSurface() override { return screen; }
    Tarnwel::CSurface* screen = nullptr;
};

// The core, installed, with the texts 1 "Bonjour" and 2 "" in its string table.
class LayoutFolder : public CoreFolder {
public:
    LayoutFolder()
    {
        core = areaCore = new AreaCore(ProgramFolder());
        CCore::SetInstance(areaCore);
        const std::vector<std::uint8_t> texts = WriteStringTable({{1, "Bonjour", ""}, {2, "", ""}});
        areaCore->GetStringManager().LoadFromMemory(texts);
    }

    AreaCore* areaCore = nullptr;
    std::vector<std::string> log;
};
