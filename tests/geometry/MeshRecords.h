#pragma once

// Small ".db" mesh records for the mesh builder and collision tree tests, built in place:
// positions and faces, every face of material 0 unless a test says otherwise.

#include "geometry/DbMesh.h"

#include "foundation/DebugLog.h"
#include "support/CoreLinkDouble.h"
#include "support/TempFolder.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

using Face = std::array<std::uint16_t, 3>;

inline CDbMesh MakeRecord(const std::vector<C3DVector>& positions, const std::vector<Face>& faces)
{
    CDbMesh record;
    record.name = "mesh";
    record.vertexCount = std::uint32_t(positions.size());
    record.faceCount = std::uint32_t(faces.size());
    record.cornerCount = 3 * record.faceCount;
    record.positions = positions;
    record.materialNames = {"m"};
    for (const Face& face : faces) {
        record.faceIndices.insert(record.faceIndices.end(), face.begin(), face.end());
        record.faceMaterials.push_back(0);
    }
    return record;
}

// A unit square in z = 0 as two counter-clockwise faces about +z.
inline CDbMesh SquareRecord()
{
    return MakeRecord({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
}

// Every corner normal n.
inline void SetCornerNormals(CDbMesh& record, const C3DVector& n)
{
    record.cornerNormals.assign(record.cornerCount, n);
}

// The lines written to DebugStream while it lives.
class DebugStreamLines {
public:
    DebugStreamLines() : m_previous(SetDebugOutputFunction(&Receive)) { Lines().clear(); }
    ~DebugStreamLines() { SetDebugOutputFunction(m_previous); }
    DebugStreamLines(const DebugStreamLines&) = delete;
    DebugStreamLines& operator=(const DebugStreamLines&) = delete;

    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> lines;
        return lines;
    }

private:
    static void Receive(const char* text) { Lines().push_back(text); }

    DebugOutputFunction m_previous;
};

// The debug log, switched on into a file while it lives.
class DebugLogFile {
public:
    DebugLogFile()
    {
        m_core.logEnabled = true;
        InitDebugLog((m_folder.Path() + "/debug.log").c_str(), true, false);
    }
    ~DebugLogFile() { InitDebugLog(nullptr, true, true); }
    DebugLogFile(const DebugLogFile&) = delete;
    DebugLogFile& operator=(const DebugLogFile&) = delete;

    // How many lines hold text.
    int Count(const std::string& text) const
    {
        const std::string log = m_folder.Read("debug.log");
        int count = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++count;
        return count;
    }

private:
    TempFolder m_folder;
    CoreLinkDouble m_core;
};
