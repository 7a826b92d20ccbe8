#pragma once

// A developer-mode core link with a file manager of its own, installed while it lives: for the
// fuzz targets whose readers need the link's file manager and nothing else of the core.

#include "foundation/CoreLink.h"
#include "foundation/FileManager.h"

class FuzzLink : public CCoreLink {
public:
    FuzzLink()
    {
        CCoreLink::Install(this);
        files.LoadManifest(nullptr);
    }
    ~FuzzLink() override { CCoreLink::Install(nullptr); }
    FuzzLink(const FuzzLink&) = delete;
    FuzzLink& operator=(const FuzzLink&) = delete;

    bool IsDeveloperMode() const override { return true; }
    CFileManager& GetFileManager() override { return files; }

    CFileManager files;
};
