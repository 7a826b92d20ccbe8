#pragma once

// The engine core as the foundation reads it, answering from plain fields a test sets. It
// installs itself for its lifetime; it starts with the plain core's answers and a file
// manager of its own.

#include "foundation/CoreLink.h"
#include "foundation/FileManager.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

struct CoreLinkDouble : CCoreLink {
    CoreLinkDouble() { CCoreLink::Install(this); }
    ~CoreLinkDouble() override { CCoreLink::Install(nullptr); }
    CoreLinkDouble(const CoreLinkDouble&) = delete;
    CoreLinkDouble& operator=(const CoreLinkDouble&) = delete;

    bool IsLogEnabled() const override { return logEnabled; }
    bool IsDeveloperMode() const override { return developerMode; }
    void SetGameVersion(int major, int minor, int patch) override { versions.push_back({major, minor, patch}); }
    void ShowMessageBox(const char* text, const char* caption) override { messageBoxes.emplace_back(text, caption); }
    CFileManager& GetFileManager() override { return files; }

    bool logEnabled = DefaultLogEnabled;
    bool developerMode = DefaultDeveloperMode;
    CFileManager files;
    // What the core was given, in order.
    std::vector<std::array<int, 3>> versions;
    std::vector<std::pair<std::string, std::string>> messageBoxes; // text, caption
};
