#pragma once

// What the model tests share: scenes described in dbpack's text, a loader over files in
// memory that records every open and close, and TGA pictures.

#include "dbpack/DbDescription.h"
#include "foundation/Loader.h"
#include "geometry/ModelNode.h"
#include "pictures/TgaWriter.h"
#include "world3d/db/DbScene.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

inline std::string SceneFile(const char* description)
{
    CDbScene scene;
    std::string error;
    EXPECT_TRUE(DbPack::ParseDescription(description, scene, error)) << error;
    const std::vector<std::uint8_t> bytes = SaveDbFile(scene);
    return std::string(bytes.begin(), bytes.end());
}

// The names of the tree's nodes in list order.
inline std::vector<std::string> Names(const CModelNodeTree& tree)
{
    std::vector<std::string> names;
    for (const CModelNode& node : tree.nodes)
        names.push_back(node.name);
    return names;
}

inline std::string Bytes(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A width by height true-colour picture of one colour.
inline std::string TgaFile(std::uint16_t width, std::uint16_t height, std::uint8_t depth, std::uint32_t argb)
{
    CTgaPicture picture;
    picture.width = width;
    picture.height = height;
    picture.pixelDepth = depth;
    picture.pixels.assign(std::size_t(width) * height, argb);
    return Bytes(WriteTgaFile(picture));
}

// Files by name in memory. Every open is recorded (with the mode), every close too, null
// ones included; the streams still open are counted.
class RecordingLoader : public CLoader {
public:
    std::istream* Open(const char* name, std::ios::openmode mode) override
    {
        opens.push_back(name);
        modes.push_back(mode);
        const auto found = files.find(name);
        if (found == files.end())
            return nullptr;
        auto stream = std::make_unique<std::istringstream>(found->second);
        std::istream* raw = stream.get();
        m_open.emplace(raw, std::move(stream));
        return raw;
    }
    void Close(std::istream* stream) override
    {
        closes.push_back(stream);
        m_open.erase(stream);
    }
    std::size_t OpenStreams() const { return m_open.size(); }

    std::map<std::string, std::string> files;
    std::vector<std::string> opens;
    std::vector<std::ios::openmode> modes;
    std::vector<std::istream*> closes;

private:
    std::map<std::istream*, std::unique_ptr<std::istringstream>> m_open;
};
