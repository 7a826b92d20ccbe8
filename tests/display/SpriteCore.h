#pragma once

// A developer-mode core over a temporary data folder, logging to a file of its own, for the
// tests of the sprite code.

#include "display/sprite/SprLib.h"
#include "foundation/CoreLink.h"
#include "foundation/DebugLog.h"
#include "foundation/FileManager.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

class SpriteCore : public CCoreLink {
public:
    explicit SpriteCore(unsigned format) : m_format(format)
    {
        CCoreLink::Install(this);
        files.SetDataPath(folder.Path().c_str());
        files.LoadManifest(nullptr);
        std::string log = folder.Path() + "/report.log";
        for (char& c : log)
            if (c == '/')
                c = '\\';
        InitDebugLog(log.c_str(), true, false);
    }
    ~SpriteCore() override
    {
        ReleaseSprLib();
        InitDebugLog(nullptr, true, true);
        CCoreLink::Install(nullptr);
    }

    bool IsLogEnabled() const override { return true; }
    bool IsDeveloperMode() const override { return true; }
    CFileManager& GetFileManager() override { return files; }
    unsigned GetDisplayPixelFormat() const override { return m_format; }
    void UpdateDecorClock() override { ++clockUpdates; }

    // Puts a file where the developer-mode lookup finds it by its plain name.
    void Store(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        folder.Write("CMN/CMN/" + name, std::string(bytes.begin(), bytes.end()));
    }
    // The log's lines after its five-line header.
    std::vector<std::string> LogLines() const
    {
        std::vector<std::string> lines;
        std::string text = folder.Read("report.log");
        for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
            lines.push_back(text.substr(at, end - at));
        return std::vector<std::string>(lines.begin() + std::min<std::size_t>(5, lines.size()), lines.end());
    }

    TempFolder folder;
    CFileManager files;
    int clockUpdates = 0;

private:
    unsigned m_format;
};
