#pragma once

// A developer-mode data folder with a core whose log goes to a file, for readers that
// open their files through the core's file manager.

#include "foundation/DebugLog.h"
#include "foundation/FileManager.h"
#include "support/CoreLinkDouble.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

class PictureFiles : public testing::Test {
protected:
    PictureFiles()
    {
        core.logEnabled = true;
        core.developerMode = true;
        files.SetDataPath((root.Path() + "/Datas").c_str());
        EXPECT_TRUE(files.LoadManifest("anything"));
        std::string log = root.Path() + "/log.txt";
        for (char& c : log)
            if (c == '/')
                c = '\\';
        InitDebugLog(log.c_str(), true, false);
        m_logStart = root.Read("log.txt").size();
    }
    ~PictureFiles() override { InitDebugLog(nullptr, true, true); }

    void Put(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        root.Write("Datas/" + name, std::string(bytes.begin(), bytes.end()));
    }
    // What the engine logged since the fixture was made.
    std::string Logged() { return root.Read("log.txt").substr(m_logStart); }

    TempFolder root;
    CoreLinkDouble core;
    CFileManager& files = core.files;

private:
    std::size_t m_logStart = 0;
};
