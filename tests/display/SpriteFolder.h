#pragma once

// A developer-mode core over a temporary data folder, logging to a file of its own, for the
// tests of the sprite code.

#include "display/sprite/SprLib.h"
#include "foundation/DebugLog.h"
#include "support/LinkDouble.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

class SpriteFolder : public LinkDouble {
public:
    explicit SpriteFolder(unsigned format)
    {
        logEnabled = true;
        developerMode = true;
        displayPixelFormat = format;
        spriteTextureFormat = format;
        files.SetDataPath(folder.Path().c_str());
        files.LoadManifest(nullptr);
        std::string log = folder.Path() + "/report.log";
        for (char& c : log)
            if (c == '/')
                c = '\\';
        InitDebugLog(log.c_str(), true, false);
    }
    ~SpriteFolder() override
    {
        ReleaseSprLib();
        InitDebugLog(nullptr, true, true);
    }

    unsigned GetSpriteTextureFormat() const override { return spriteTextureFormat; }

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
    // The core's: the display's format, a8r8g8b8 with hardware sprite drawing.
    unsigned spriteTextureFormat;
};
