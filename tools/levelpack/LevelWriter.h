#pragma once

// Writes the records of level files, little-endian and field by field: texts as a 32-bit
// length and the bytes without terminator, item records as item name, class name, the
// 32-bit record size and the class record's bytes.

#include "base/ByteWriter.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace LevelPack {

// One background sound of a decor or scene.
struct AmbianceSound {
    std::string name;
    std::uint32_t volume = 100;
    std::int32_t pan = 0;
    std::int32_t pitch = 0;
    std::uint32_t probability = 100;
    std::uint32_t period = 0;
};

// One item record: its class record as the item class's own writer gives it.
struct Item {
    std::string name;
    std::string className;
    std::vector<std::uint8_t> classRecord;
};

struct Scene {
    std::uint32_t type = 0; // 2 a fixed view, any other a panorama; 1 has no ambiance block
    std::string name;
    std::string script;
    float ambianceVolume = 1.0f;
    std::vector<Item> items;
    std::vector<AmbianceSound> ambiance;
};

struct Decor {
    std::string name;
    std::vector<Scene> scenes;
    std::vector<AmbianceSound> ambiance;
    std::string dbName;
};

struct Level {
    std::string name;
    std::vector<Decor> decors;
};

void WriteText(ByteWriter& out, std::string_view text);
// The head of an item record, its record size as given (tests write sizes that lie).
void WriteItemHead(ByteWriter& out, std::string_view itemName, std::string_view className, std::uint32_t recordSize);
// A whole item record, its record size that of classRecord.
void WriteItemRecord(ByteWriter& out, std::string_view itemName, std::string_view className,
                     std::span<const std::uint8_t> classRecord);

void WriteAmbiance(ByteWriter& out, std::span<const AmbianceSound> sounds);
// The heads: every field before the records that follow them, their count as given.
void WriteLevelHead(ByteWriter& out, std::string_view name, std::uint32_t decorCount);
void WriteDecorHead(ByteWriter& out, std::string_view name, std::uint32_t sceneCount);
void WriteSceneHead(ByteWriter& out, std::uint32_t type, std::string_view name, std::string_view script,
                    float ambianceVolume, std::uint32_t itemCount);
// Whole records, in file order.
void WriteScene(ByteWriter& out, const Scene& scene);
void WriteDecor(ByteWriter& out, const Decor& decor);
std::vector<std::uint8_t> WriteLevel(const Level& level);

} // namespace LevelPack
