#pragma once

#include "foundation/CoreLink.h"
#include "foundation/FileManager.h"

#include <array>
#include <vector>

// A core for file tests: its own file manager, a developer flag the test sets, the game
// versions it was given, and a log switch that is on so refusals are written.
class TestCore : public CCoreLink {
public:
    explicit TestCore(bool developer = false) : m_developer(developer) { CCoreLink::Install(this); }
    ~TestCore() override { CCoreLink::Install(nullptr); }

    bool IsLogEnabled() const override { return true; }
    bool IsDeveloperMode() const override { return m_developer; }
    void SetGameVersion(int major, int minor, int patch) override
    {
        versions.push_back({major, minor, patch});
    }
    CFileManager& GetFileManager() override { return files; }

    CFileManager files;
    std::vector<std::array<int, 3>> versions;

private:
    bool m_developer;
};
