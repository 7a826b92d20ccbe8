#pragma once

#include "foundation/DbCamera.h"
#include "geometry/DbLight.h"
#include "geometry/DbMesh.h"
#include "world3d/db/DbAnimation.h"
#include "world3d/db/DbBoxRecord.h"
#include "world3d/db/DbMaterial.h"
#include "world3d/db/DbNode.h"
#include "world3d/db/DbParamRecord.h"

#include <cstdint>
#include <istream>
#include <map>
#include <ostream>
#include <span>
#include <string>
#include <vector>

// One 3D scene as a ".db" file holds it: the file version and nine maps from names to
// records, ordered by the names' bytes. Records are handed out as pointers into the maps.
class CDbScene {
public:
    // The newest file and record version, the one the writer writes.
    static constexpr std::uint32_t CurrentVersion = 18;

    // Empties all nine maps; the version stays.
    void Clear();
    // Clear, then LoadDbFile.
    void LoadDbScene(std::istream& stream);
    void Save(std::ostream& stream) const;
    // Brings a scene read from an older file into the version-18 form (world3d/db/DbUpgrade.h).
    void UpgradeDbScene(std::uint8_t flags);

    bool operator==(const CDbScene&) const = default;

    std::uint32_t version = 0;
    std::map<std::string, std::string> environment;
    std::map<std::string, CDbMesh> meshes;
    std::map<std::string, CDbNode> hierarchy;
    std::map<std::string, CDbMaterial> materials;
    std::map<std::string, CDbAnimation> animations;
    std::map<std::string, CDbCamera> cameras;
    std::map<std::string, CDbLight> lights;
    std::map<std::string, CDbParamRecord> paramRecords;
    std::map<std::string, CDbBoxRecord> boxRecords;
};

// Reads one ".db" file into scene, adding to what it holds. The stream is read whole from
// its position to its end, then parsed. A version above 18, a truncated file or a count or length its
// bytes cannot hold throws Tarnwel::CException "Load, invalid .db file"; the entries read
// before stay. A version above 18 is stored in the scene before the throw.
void LoadDbFile(std::istream& stream, CDbScene& scene);
void LoadDbFile(std::span<const std::uint8_t> bytes, CDbScene& scene);

// Writes scene as a version-18 file in one write; the stream's state tells of failures.
void SaveDbFile(std::ostream& stream, const CDbScene& scene);
std::vector<std::uint8_t> SaveDbFile(const CDbScene& scene);
