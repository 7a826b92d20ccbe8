#include "world3d/db/DbDump.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr const char* Separator =
    "\n--------------------------------------------------------------------------------\n";

void EndLine(std::ostream& stream)
{
    stream << '\n';
    stream.flush();
}

// Red, green, blue and alpha of an 0xAARRGGBB colour.
void WriteColor(std::ostream& stream, std::uint32_t argb)
{
    stream << ((argb >> 16) & 0xFF) << ' ' << ((argb >> 8) & 0xFF) << ' ' << (argb & 0xFF) << ' ' << (argb >> 24);
}

void DumpEnvironment(std::ostream& stream, const CDbScene& scene)
{
    stream << Separator << "Environnement :\n\n"
           << ".db version : " << scene.version;
    EndLine(stream);
    EndLine(stream);
    for (const auto& [key, value] : scene.environment) {
        stream << key << " : " << value;
        EndLine(stream);
    }
}

void DumpMaterials(std::ostream& stream, const CDbScene& scene)
{
    struct FlagWord {
        std::uint32_t bit;
        const char* word;
    };
    static constexpr FlagWord Words[] = {
        {CDbMaterial::Tile, "tile "},         {CDbMaterial::Clamp, "clamp "},
        {CDbMaterial::Mirror, "mirror "},     {CDbMaterial::Opacity, "opacity "},
        {CDbMaterial::Additive, "additive "}, {CDbMaterial::Substractive, "substractive "},
    };
    stream << Separator << "Materials :\n\n";
    for (const auto& [key, material] : scene.materials) {
        stream << key << " : " << material.textureFile << " ";
        for (const FlagWord& flag : Words)
            if ((material.flags & flag.bit) != 0)
                stream << flag.word;
        stream << material.transparency;
        EndLine(stream);
    }
}

void DumpMeshes(std::ostream& stream, const CDbScene& scene)
{
    stream << Separator << "Meshes :\n\n";
    std::uint64_t vertices = 0;
    std::uint64_t faces = 0;
    for (const auto& [key, mesh] : scene.meshes) {
        stream << key << " : " << mesh.vertexCount << " vertices, " << mesh.faceCount << " faces";
        EndLine(stream);
        vertices += mesh.vertexCount;
        faces += mesh.faceCount;
    }
    EndLine(stream);
    stream << vertices << " vertices, " << faces << " faces";
    EndLine(stream);
}

// path holds the parent names entered so far, parent last. Each record is written once, under
// the first record of its parent's name that the walk enters: records that share names would
// otherwise be written again under every one of them.
void DumpLevel(std::ostream& stream, const CDbScene& scene, std::vector<std::string>& path, int depth,
               std::set<std::string>& written)
{
    for (const auto& [key, node] : scene.hierarchy) {
        if (node.parentName != path.back() || !written.insert(key).second)
            continue;
        for (int i = 0; i < depth; ++i)
            stream << "  ";
        stream << key << " : " << node.meshName;
        if ((node.kindWord & 0x1) != 0)
            stream << " (s)";
        stream << " : " << node.kindText << " ";
        EndLine(stream);
        if (std::find(path.begin(), path.end(), node.name) != path.end())
            continue;
        path.push_back(node.name);
        DumpLevel(stream, scene, path, depth + 1, written);
        path.pop_back();
    }
}

void DumpAnimations(std::ostream& stream, const CDbScene& scene)
{
    stream << Separator << "Animations :\n\n";
    for (const auto& [key, animation] : scene.animations) {
        const bool spline =
            !animation.rotationKeys.empty() || !animation.positionKeys.empty() || !animation.scaleKeys.empty();
        const std::size_t r = spline ? animation.rotationKeys.size() : animation.plainRotationKeys.size();
        const std::size_t p = spline ? animation.positionKeys.size() : animation.plainPositionKeys.size();
        const std::size_t s = spline ? animation.scaleKeys.size() : animation.plainScaleKeys.size();
        stream << key << " : " << animation.frameCount << " frames, " << r << " r, " << p << " p, " << s << " s, "
               << animation.meshKeys.size() << " m";
        EndLine(stream);
    }
}

void DumpCameras(std::ostream& stream, const CDbScene& scene)
{
    stream << Separator << "Cameras :\n\n";
    for (const auto& entry : scene.cameras) {
        stream << entry.first;
        EndLine(stream);
    }
}

void DumpLights(std::ostream& stream, const CDbScene& scene)
{
    stream << Separator << "Lights :\n\n";
    for (const auto& [key, light] : scene.lights) {
        stream << key << " - a : ";
        WriteColor(stream, light.ambient);
        stream << " - d : ";
        WriteColor(stream, light.diffuse);
        stream << " - s : ";
        WriteColor(stream, light.specular);
        EndLine(stream);
    }
}

} // namespace

void DumpDbHierarchy(std::ostream& stream, const CDbScene& scene, const std::string& parent, int depth)
{
    std::vector<std::string> path{parent};
    std::set<std::string> written;
    DumpLevel(stream, scene, path, depth, written);
}

std::ostream& DumpDbFile(std::ostream& stream, const CDbScene& scene)
{
    DumpEnvironment(stream, scene);
    if (!scene.materials.empty())
        DumpMaterials(stream, scene);
    if (!scene.meshes.empty())
        DumpMeshes(stream, scene);
    if (!scene.hierarchy.empty()) {
        stream << Separator << "Hierarchy :\n\n";
        DumpDbHierarchy(stream, scene, std::string(), 0);
    }
    if (!scene.animations.empty())
        DumpAnimations(stream, scene);
    if (!scene.cameras.empty())
        DumpCameras(stream, scene);
    if (!scene.lights.empty())
        DumpLights(stream, scene);
    return stream;
}
