/*
 * Parses a line-based text into a CDbScene and stops at the first thing that is wrong.
 * ParseDescription drives it: ReadLine picks a reader by the line's first word, and the readers
 * return an empty text on success or say what is wrong. A mesh is gathered in a PendingMesh over
 * its following lines and built by FinishMesh once a line of another kind, or the end of the text,
 * closes it. Other records go straight into the scene, and key and event lines go to the animation
 * opened last.
 */
#include "dbpack/DbDescription.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <set>
#include <sstream>

namespace DbPack {

namespace {

constexpr std::uint32_t TriangleListPrimitive = 4;
constexpr std::uint32_t MaxVertexNumber = 65535;

// Words are split at white space, so an empty name cannot be written as nothing; two quote
// characters stand for it.
std::string Name(const std::string& word) { return word == "\"\"" ? std::string() : word; }

bool ReadName(std::istringstream& in, std::string& name)
{
    std::string word;
    if (!(in >> word))
        return false;
    name = Name(word);
    return true;
}

// Puts the stream back to decimal, since the lines mix both: left in hex, a following 10 would be
// read as 16.
bool ReadHex(std::istringstream& in, std::uint32_t& value)
{
    in >> std::hex >> value >> std::dec;
    return bool(in);
}

bool ReadVector(std::istringstream& in, C3DVector& v) { return bool(in >> v.x >> v.y >> v.z); }

bool ReadRotation(std::istringstream& in, CQuaternion& q) { return bool(in >> q.x >> q.y >> q.z >> q.w); }

std::string RestOfLine(std::istringstream& in)
{
    std::string rest;
    std::getline(in >> std::ws, rest);
    return rest;
}

struct PendingFace {
    std::uint32_t corners[3] = {};
    std::string material;
    std::optional<std::array<C3DVector, 3>> normals;
    std::optional<std::array<CDbTexCoord, 3>> uvs;
};

struct PendingWeight {
    std::uint32_t vertex = 0;
    CDbSkinWeight weight;
};

// A mesh as its lines give it, made into its record once its last line is read.
struct PendingMesh {
    // The number of the mesh line itself, since errors found while building the mesh have no line
    // of their own.
    int line = 0;
    std::string name;
    bool flat = false;
    std::vector<C3DVector> positions;
    // One entry for each position, 0 where the vertex line names no bone.
    std::vector<std::uint32_t> vertexBones;
    // Set by a single vertex that names a bone; then the bones of all vertices are kept.
    bool hasVertexBones = false;
    std::vector<PendingFace> faces;
    std::vector<std::string> bones;
    std::vector<std::string> skin;
    std::vector<PendingWeight> weights;
    std::optional<std::array<std::uint32_t, 2>> partFormat;
};

struct Parser {
    CDbScene& scene;
    std::optional<PendingMesh> mesh;
    // Points into the scene's map, whose elements stay in place as others are added; null when no
    // animation is open.
    CDbAnimation* animation = nullptr;
};

// The unit normal from two edges at a; swapping b and c turns it round. Corners on one line or in
// one point have no direction, and the length test avoids dividing by 0.
C3DVector FaceNormal(const C3DVector& a, const C3DVector& b, const C3DVector& c)
{
    const C3DVector n = Cross(b - a, c - a);
    const float length = n.Length();
    return length > 0.0f ? n * (1.0f / length) : C3DVector();
}

// An axis-aligned box around the points: x from 2 to 6 gives a centre of 4 and a half size of 2.
COrientedBox Bounds(const std::vector<C3DVector>& positions)
{
    if (positions.empty())
        return {};
    C3DVector low = positions[0];
    C3DVector high = positions[0];
    for (const C3DVector& p : positions) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    const C3DVector half = (high - low) * 0.5f;
    return COrientedBox(low + half, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, half.x, half.y, half.z);
}

// The faces grouped by material in the order the materials first appear.
std::string GroupFaces(PendingMesh& pending, CDbMesh& mesh)
{
    for (const PendingFace& face : pending.faces)
        if (std::find(mesh.materialNames.begin(), mesh.materialNames.end(), face.material) == mesh.materialNames.end())
            mesh.materialNames.push_back(face.material);
    // The index of a face's material is kept in 8 bits, 0 to 255.
    if (mesh.materialNames.size() > 256)
        return "more than 256 materials";
    auto materialIndex = [&](const PendingFace& face) {
        return std::find(mesh.materialNames.begin(), mesh.materialNames.end(), face.material) -
               mesh.materialNames.begin();
    };
    // Stable, so faces of one material keep the order of their lines. Materials a, b, a put the
    // third face second and give counts of 2 and 1. AddCorners reads pending.faces in this new
    // order, which keeps faceMaterials in step with the corner arrays.
    std::stable_sort(pending.faces.begin(), pending.faces.end(),
                     [&](const PendingFace& a, const PendingFace& b) { return materialIndex(a) < materialIndex(b); });
    mesh.facesPerMaterial.assign(mesh.materialNames.size(), 0);
    for (const PendingFace& face : pending.faces) {
        mesh.faceMaterials.push_back(std::uint8_t(materialIndex(face)));
        ++mesh.facesPerMaterial[mesh.faceMaterials.back()];
    }
    return {};
}

std::string AddCorners(const PendingMesh& pending, CDbMesh& mesh)
{
    // The first face after sorting decides whether the mesh has corner normals and texture
    // coordinates; the others must agree, because the arrays hold either one entry per corner or
    // none.
    const bool normals = pending.flat || (!pending.faces.empty() && pending.faces[0].normals);
    const bool uvs = !pending.faces.empty() && pending.faces[0].uvs;
    for (const PendingFace& face : pending.faces) {
        for (std::uint32_t corner : face.corners)
            if (corner >= pending.positions.size())
                return "a face names vertex " + std::to_string(corner) + " of " +
                       std::to_string(pending.positions.size());
        // A flat mesh takes the face's own normal for its corners, so normals on its face lines
        // are neither needed nor used.
        if (!pending.flat && bool(face.normals) != normals)
            return "corner normals for some faces only";
        if (bool(face.uvs) != uvs)
            return "texture coordinates for some faces only";
        const C3DVector& a = pending.positions[face.corners[0]];
        const C3DVector n = FaceNormal(a, pending.positions[face.corners[1]], pending.positions[face.corners[2]]);
        // The plane's distance is Dot(n, p) for a point p on it; the first corner serves as that
        // point.
        mesh.facePlanes.emplace_back(n, Dot(n, a));
        for (int k = 0; k < 3; ++k) {
            mesh.faceIndices.push_back(std::uint16_t(face.corners[k]));
            mesh.cornerColors.push_back(0xFFFFFFFF);
            if (normals)
                mesh.cornerNormals.push_back(pending.flat ? n : (*face.normals)[std::size_t(k)]);
            if (uvs)
                mesh.texCoords[0].push_back((*face.uvs)[std::size_t(k)]);
        }
    }
    return {};
}

std::string AddBones(const PendingMesh& pending, CDbMesh& mesh)
{
    mesh.boneNames = pending.bones;
    if (pending.hasVertexBones) {
        // Vertices without a bone count as bone 0, so one vertex with a bone makes all of them
        // need a bones line with at least one name.
        for (std::uint32_t bone : pending.vertexBones)
            if (bone >= pending.bones.size() || bone > 255)
                return "a vertex names bone " + std::to_string(bone) + " of " + std::to_string(pending.bones.size());
        mesh.vertexBones.assign(pending.vertexBones.begin(), pending.vertexBones.end());
    }
    mesh.skinBoneNames = pending.skin;
    if (pending.skin.empty() && pending.weights.empty())
        return {};
    // One entry per vertex; those without a weight line keep the default. Skin names with no
    // weight line at all are enough to fill this.
    mesh.skinWeights.assign(pending.positions.size(), CDbSkinWeight{});
    for (const PendingWeight& weight : pending.weights) {
        if (weight.vertex >= pending.positions.size())
            return "a weight names vertex " + std::to_string(weight.vertex);
        for (std::int32_t bone : weight.weight.bones)
            if (bone >= std::int32_t(pending.skin.size()))
                return "a weight names skin bone " + std::to_string(bone) + " of " +
                       std::to_string(pending.skin.size());
        // A later weight line for the same vertex replaces the earlier one whole.
        mesh.skinWeights[weight.vertex] = weight.weight;
    }
    // The reader copies the skin bone names over the bone names.
    if (!mesh.skinBoneNames.empty())
        mesh.boneNames = mesh.skinBoneNames;
    return {};
}

// One group of one part: a vertex per corner, all drawn as one triangle list.
std::string AddParts(const PendingMesh& pending, CDbMesh& mesh)
{
    if (!pending.partFormat)
        return {};
    // Indices are 16-bit and each corner is its own vertex, so the last index allowed is 65,535.
    // At three corners a face, 21,845 faces fit and 21,846 do not.
    if (mesh.faceIndices.size() > 65536)
        return "parts of more than 65,536 corners";
    mesh.partVertexFormat[0] = (*pending.partFormat)[0];
    mesh.partVertexFormat[1] = (*pending.partFormat)[1];
    CDbMeshPart part;
    TriangleList list{TriangleListPrimitive, {}};
    for (std::size_t c = 0; c < mesh.faceIndices.size(); ++c) {
        CVertex vertex;
        const C3DVector& p = mesh.positions[mesh.faceIndices[c]];
        vertex.position[0] = p.x;
        vertex.position[1] = p.y;
        vertex.position[2] = p.z;
        vertex.position[3] = 1.0f;
        // The corner arrays are either empty or as long as faceIndices, so c indexes them too.
        if (!mesh.cornerNormals.empty()) {
            vertex.normal[0] = mesh.cornerNormals[c].x;
            vertex.normal[1] = mesh.cornerNormals[c].y;
            vertex.normal[2] = mesh.cornerNormals[c].z;
        }
        if (!mesh.texCoords[0].empty()) {
            vertex.texture[0][0] = mesh.texCoords[0][c].u;
            vertex.texture[0][1] = mesh.texCoords[0][c].v;
        }
        vertex.diffuse = 0xFFFFFFFF;
        part.vertices.push_back(vertex);
        list.indices.push_back(std::uint16_t(c));
    }
    part.triangleLists.push_back(std::move(list));
    // AddBones has run by now, so with a skin these are the skin bone names.
    part.boneNames = mesh.boneNames;
    mesh.parts.push_back({std::move(part)});
    return {};
}

std::string FinishMesh(PendingMesh& pending, CDbScene& scene)
{
    CDbMesh mesh;
    mesh.name = pending.name;
    mesh.positions = pending.positions;
    mesh.vertexCount = std::uint32_t(pending.positions.size());
    mesh.faceCount = std::uint32_t(pending.faces.size());
    mesh.cornerCount = 3 * mesh.faceCount;
    mesh.bounds = Bounds(pending.positions);
    mesh.flags = CDbMesh::HasMatrix;
    // The order matters: AddCorners follows the face order GroupFaces sets, and AddParts reads the
    // corners and bone names the two before it fill in. An error skips the remaining steps and
    // keeps the mesh out of the scene.
    std::string wrong = GroupFaces(pending, mesh);
    if (wrong.empty())
        wrong = AddCorners(pending, mesh);
    if (wrong.empty())
        wrong = AddBones(pending, mesh);
    if (wrong.empty())
        wrong = AddParts(pending, mesh);
    if (!wrong.empty())
        return wrong;
    scene.meshes[mesh.name] = std::move(mesh);
    return {};
}

std::string ReadFace(std::istringstream& in, PendingMesh& mesh)
{
    PendingFace face;
    if (!(in >> face.corners[0] >> face.corners[1] >> face.corners[2]) || !ReadName(in, face.material))
        return "face wants three vertex numbers and a material";
    // The file keeps corners as 16-bit vertex numbers.
    for (std::uint32_t corner : face.corners)
        if (corner > MaxVertexNumber)
            return "face names vertex " + std::to_string(corner) + ", past the last one a file holds (65,535)";
    // No normals, or all nine numbers: a line cut short is no face without normals.
    std::vector<float> numbers;
    // Reads up to ten numbers, so that a tenth is noticed and fails the count below.
    for (float number; numbers.size() <= 9 && in >> number;)
        numbers.push_back(number);
    // The read that ended the loop may have failed the stream; cleared, it lets ReadLine find
    // words left over.
    in.clear();
    if (numbers.empty()) {
        mesh.faces.push_back(face);
        return {};
    }
    if (numbers.size() != 9)
        return "face wants nine numbers for its corner normals";
    std::array<C3DVector, 3> normals;
    for (std::size_t k = 0; k < 3; ++k)
        normals[k] = {numbers[3 * k], numbers[3 * k + 1], numbers[3 * k + 2]};
    face.normals = normals;
    mesh.faces.push_back(face);
    return {};
}

// "weight 7 0 0.75 2 0.25" binds vertex 7 to skin bone 0 by 0.75 and to bone 2 by 0.25. The
// weights need not add up to 1. The vertex and bone numbers are checked against the mesh in
// AddBones, since the lines that define them may come later.
std::string ReadWeight(std::istringstream& in, PendingMesh& mesh)
{
    PendingWeight weight;
    if (!(in >> weight.vertex))
        return "weight wants a vertex number";
    int slot = 0;
    for (std::int32_t bone = 0; in >> bone; ++slot) {
        if (slot == 4)
            return "weight holds four bones at most";
        if (bone < 0 || !(in >> weight.weight.weights[slot]))
            return "weight wants pairs of a bone number and a weight";
        weight.weight.bones[slot] = bone;
    }
    if (slot == 0)
        return "weight wants pairs of a bone number and a weight";
    in.clear();
    mesh.weights.push_back(weight);
    return {};
}

std::string ReadMeshLine(const std::string& keyword, std::istringstream& in, PendingMesh& mesh)
{
    if (keyword == "vertex") {
        C3DVector p;
        if (!ReadVector(in, p))
            return "vertex wants three numbers";
        std::uint32_t bone = 0;
        if (in >> bone)
            mesh.hasVertexBones = true;
        in.clear();
        mesh.positions.push_back(p);
        mesh.vertexBones.push_back(bone);
        return {};
    }
    if (keyword == "face")
        return ReadFace(in, mesh);
    if (keyword == "uv") {
        if (mesh.faces.empty())
            return "uv before any face";
        std::array<CDbTexCoord, 3> uvs;
        for (CDbTexCoord& uv : uvs)
            if (!(in >> uv.u >> uv.v))
                return "uv wants six numbers";
        // The coordinates belong to the latest face line; a second uv line replaces them.
        mesh.faces.back().uvs = uvs;
        return {};
    }
    if (keyword == "bones" || keyword == "skin") {
        std::vector<std::string>& names = keyword == "bones" ? mesh.bones : mesh.skin;
        // Reads to the end of the line and appends, so a long list can be split over several
        // lines.
        for (std::string name; ReadName(in, name);)
            names.push_back(name);
        in.clear();
        return {};
    }
    if (keyword == "weight")
        return ReadWeight(in, mesh);
    // ReadLine passes only words from MeshKeywords, so what is left is "parts"; a new mesh keyword
    // needs its branch above this.
    std::array<std::uint32_t, 2> formats{};
    if (!ReadHex(in, formats[0]) || !ReadHex(in, formats[1]))
        return "parts wants two vertex format words";
    mesh.partFormat = formats;
    return {};
}

// The tension, continuity and bias that may end a spline key line.
bool ReadSpline(std::istringstream& in, CDbSplineParams& spline)
{
    // No number at all leaves the defaults; once there is a tension, the other two must follow.
    if (!(in >> spline.tension)) {
        in.clear();
        return true;
    }
    return bool(in >> spline.continuity >> spline.bias);
}

std::string ReadAnimationLine(const std::string& keyword, std::istringstream& in, CDbAnimation& animation)
{
    std::int32_t time = 0;
    if (!(in >> time))
        return keyword + " wants a time";
    bool read = true;
    // Keys of rot, scale and pos hold a bare value; the same words with an s in front also take
    // spline numbers. Keys stay in the order of their lines, not sorted by time.
    if (keyword == "rot") {
        CDbPlainRotationKey key{time, {}};
        read = ReadRotation(in, key.value);
        animation.plainRotationKeys.push_back(key);
    } else if (keyword == "scale" || keyword == "sscale") {
        float s = 0.0f;
        read = bool(in >> s);
        if (keyword == "scale") {
            animation.plainScaleKeys.push_back({time, {s, s, s}});
        } else {
            CDbScaleKey key{time, {s, s, s}, {}};
            read = read && ReadSpline(in, key.spline);
            animation.scaleKeys.push_back(key);
        }
    } else if (keyword == "pos") {
        CDbPlainPositionKey key{time, {}};
        read = ReadVector(in, key.value);
        animation.plainPositionKeys.push_back(key);
    } else if (keyword == "srot") {
        CDbRotationKey key;
        key.time = time;
        read = ReadRotation(in, key.value) && ReadSpline(in, key.spline);
        animation.rotationKeys.push_back(key);
    } else if (keyword == "spos") {
        CDbPositionKey key;
        key.time = time;
        read = ReadVector(in, key.value) && ReadSpline(in, key.spline);
        animation.positionKeys.push_back(key);
    } else {
        // The only keyword left is event, whose text may hold spaces.
        animation.events.push_back({time, RestOfLine(in)});
    }
    return read ? std::string() : keyword + " wants a time and its value";
}

template <typename Record>
std::string Unique(const std::map<std::string, Record>& map, const std::string& kind, const std::string& name)
{
    // Must be asked before the entry is made with [], as that creates the name.
    return map.contains(name) ? kind + " " + name + " named twice" : std::string();
}

std::string ReadNode(std::istringstream& in, CDbScene& scene)
{
    CDbNode node;
    if (!ReadName(in, node.name) || !ReadName(in, node.parentName) || !ReadName(in, node.meshName) ||
        !ReadName(in, node.kindText) || !(in >> node.kindWord) || !ReadVector(in, node.position) ||
        !ReadRotation(in, node.rotation) || !(in >> node.scale))
        return "node wants a name, a parent, a mesh, a kind text and word, a position, a rotation and a scale";
    if (std::string wrong = Unique(scene.hierarchy, "node", node.name); !wrong.empty())
        return wrong;
    scene.hierarchy[node.name] = node;
    return {};
}

std::string ReadMaterial(std::istringstream& in, CDbScene& scene)
{
    CDbMaterial material;
    if (!ReadName(in, material.name) || !ReadHex(in, material.ambient) || !ReadHex(in, material.diffuse) ||
        !ReadHex(in, material.emissive) || !ReadHex(in, material.specular) || !(in >> material.specularPower) ||
        !(in >> material.transparency) || !ReadHex(in, material.flags) || !ReadName(in, material.textureFile))
        return "material wants a name, four colours, a power, a transparency, flags and a texture file";
    if (std::string wrong = Unique(scene.materials, "material", material.name); !wrong.empty())
        return wrong;
    scene.materials[material.name] = material;
    return {};
}

std::string ReadCamera(std::istringstream& in, CDbScene& scene)
{
    CDbCamera camera;
    if (!ReadName(in, camera.name) || !ReadVector(in, camera.position) || !ReadRotation(in, camera.rotation) ||
        !(in >> camera.fieldOfView >> camera.nearDistance >> camera.farDistance))
        return "camera wants a name, a position, a rotation, a field of view, a near and a far distance";
    // The second name may be left out; a line that ends before it fails the stream, hence the
    // clear.
    if (!ReadName(in, camera.secondName))
        in.clear();
    if (std::string wrong = Unique(scene.cameras, "camera", camera.name); !wrong.empty())
        return wrong;
    scene.cameras[camera.name] = camera;
    return {};
}

std::string ReadLight(std::istringstream& in, CDbScene& scene)
{
    CDbLight light;
    if (!ReadName(in, light.name) || !ReadVector(in, light.position) || !ReadRotation(in, light.rotation) ||
        !ReadHex(in, light.flags) || !ReadHex(in, light.ambient) || !ReadHex(in, light.diffuse) ||
        !ReadHex(in, light.specular) ||
        !(in >> light.values[0] >> light.values[1] >> light.values[2] >> light.coneAngle >> light.intensity))
        return "light wants a name, a position, a rotation, flags, three colours, three values, a cone angle and an "
               "intensity";
    if (std::string wrong = Unique(scene.lights, "light", light.name); !wrong.empty())
        return wrong;
    scene.lights[light.name] = light;
    return {};
}

// These two sets decide which reader gets a line. A word missing from both counts as a new record,
// which closes an open mesh and ends an animation.
const std::set<std::string> MeshKeywords = {"vertex", "face", "uv", "bones", "skin", "weight", "parts"};
const std::set<std::string> AnimationKeywords = {"rot", "scale", "pos", "srot", "sscale", "spos", "event"};

std::string ReadRecord(const std::string& keyword, std::istringstream& in, Parser& parser, int number)
{
    CDbScene& scene = parser.scene;
    if (keyword == "env") {
        std::string key;
        if (!ReadName(in, key))
            return "env wants a key and a value";
        // A repeated key replaces the earlier value without an error, unlike the names of meshes
        // or nodes.
        scene.environment[key] = RestOfLine(in);
        return {};
    }
    if (keyword == "mesh") {
        PendingMesh mesh;
        mesh.line = number;
        std::string option;
        if (!ReadName(in, mesh.name))
            return "mesh without a name";
        if (in >> option && option != "flat")
            return "mesh takes flat or nothing after its name";
        in.clear();
        mesh.flat = option == "flat";
        // An earlier mesh of this name is already in the scene, since ParseDescription finishes
        // the open mesh before it hands over this line.
        if (std::string wrong = Unique(scene.meshes, "mesh", mesh.name); !wrong.empty())
            return wrong;
        parser.mesh = std::move(mesh);
        return {};
    }
    if (keyword == "anim") {
        std::string name;
        std::int32_t frames = 0;
        if (!ReadName(in, name) || !(in >> frames))
            return "anim wants a name and a frame count";
        if (std::string wrong = Unique(scene.animations, "anim", name); !wrong.empty())
            return wrong;
        // Makes the entry at once, so the key lines that follow write into the scene directly.
        parser.animation = &scene.animations[name];
        parser.animation->name = name;
        parser.animation->frameCount = frames;
        return {};
    }
    if (keyword == "node")
        return ReadNode(in, scene);
    if (keyword == "material")
        return ReadMaterial(in, scene);
    if (keyword == "camera")
        return ReadCamera(in, scene);
    if (keyword == "light")
        return ReadLight(in, scene);
    return "unknown record " + keyword;
}

// Reads one line; the empty text when it reads, else what is wrong.
std::string ReadLine(const std::string& line, Parser& parser, int number)
{
    std::istringstream in(line);
    std::string keyword;
    if (!(in >> keyword) || keyword.starts_with("#"))
        return {};
    std::string wrong;
    if (MeshKeywords.contains(keyword)) {
        if (!parser.mesh)
            return keyword + " without a mesh";
        wrong = ReadMeshLine(keyword, in, *parser.mesh);
    } else if (AnimationKeywords.contains(keyword)) {
        if (!parser.animation)
            return keyword + " without an anim";
        wrong = ReadAnimationLine(keyword, in, *parser.animation);
    } else {
        // Cleared before the record is read, so that an anim line can set it anew and key lines
        // after other records are refused.
        parser.animation = nullptr;
        wrong = ReadRecord(keyword, in, parser, number);
    }
    if (!wrong.empty())
        return wrong;
    // A word still unread means the line has too much. The test works only on a usable stream,
    // which is why readers clear it after a failed optional read.
    std::string extra;
    if (in >> extra)
        return "more than the record holds: " + extra;
    return {};
}

std::string LineError(int number, const std::string& wrong) { return "line " + std::to_string(number) + ": " + wrong; }

} // namespace

// On failure the scene keeps the records read so far, and its version is not set; error then names
// the line.
bool ParseDescription(std::string_view text, CDbScene& scene, std::string& error)
{
    std::istringstream lines{std::string(text)};
    std::string line;
    Parser parser{scene, std::nullopt, nullptr};
    auto finishMesh = [&]() {
        PendingMesh mesh = std::move(*parser.mesh);
        // Moving out of an optional does not empty it; reset does, so later mesh lines are refused
        // until a new mesh is opened.
        parser.mesh.reset();
        const std::string wrong = FinishMesh(mesh, scene);
        if (!wrong.empty())
            error = LineError(mesh.line, "mesh " + mesh.name + ": " + wrong);
        return wrong.empty();
    };
    for (int number = 1; std::getline(lines, line); ++number) {
        std::istringstream first(line);
        std::string keyword;
        first >> keyword;
        // Blank lines and comments may stand inside a mesh without ending it.
        const bool closesMesh = !keyword.empty() && !keyword.starts_with("#") && !MeshKeywords.contains(keyword);
        if (parser.mesh && closesMesh && !finishMesh())
            return false;
        const std::string wrong = ReadLine(line, parser, number);
        if (!wrong.empty()) {
            error = LineError(number, wrong);
            return false;
        }
    }
    // The last mesh may have no line after it to close it.
    if (parser.mesh && !finishMesh())
        return false;
    scene.version = CDbScene::CurrentVersion;
    return true;
}

} // namespace DbPack
