#pragma once

#include "support/LinkDouble.h"
#include "support/TempFolder.h"

#include <string>

// A developer-mode data folder whose files the world finds through the link's file manager.
class WorldFolder {
public:
    WorldFolder()
    {
        link.developerMode = true;
        link.files.SetDataPath((root.Path() + "/Datas").c_str());
        link.files.LoadManifest(nullptr);
    }
    void Store(const std::string& relative, const std::string& bytes) const
    {
        root.Write("Datas/CMN/CMN/" + relative, bytes);
    }

    TempFolder root;
    LinkDouble link;
};
