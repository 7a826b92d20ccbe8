// Loads the input as a model's ".db" file, as a 3D item or a fixed view does: its cameras and
// lights converted, its materials and their textures (placeholders: the loader serves no
// picture), its draw meshes built in mode 0x13 with their buffers, its key tracks and node
// trees; then its collision meshes built in mode 3 with their trees, and a segment cast
// through its bounds. A refused file is an exception.
#include "FuzzDisplay.h"

#include "foundation/Exception.h"
#include "foundation/Loader.h"
#include "world3d/model/3DModel.h"

#include <cstdint>
#include <sstream>
#include <string>

namespace {

// "fuzz.db" is the input; every other name (the textures) is missing.
class MemoryLoader : public CLoader {
public:
    explicit MemoryLoader(std::string bytes) : m_bytes(std::move(bytes)) {}
    std::istream* Open(const char* name, std::ios::openmode) override
    {
        return std::string(name) == "fuzz.db" ? new std::istringstream(m_bytes) : nullptr;
    }
    void Close(std::istream* stream) override { delete stream; }

private:
    std::string m_bytes;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    InitializeFuzzDisplayOnce();
    MemoryLoader loader(std::string(reinterpret_cast<const char*>(data), size));
    C3DModel model;
    try {
        model.Load("fuzz.db", &loader);
    } catch (const Tarnwel::CException&) {
        return 0;
    }
    model.BuildMeshes({});
    const COrientedBox& box = model.bounds;
    const C3DVector reach = box.axes[0] * box.halfLengths[0] + box.axes[1] * box.halfLengths[1];
    CRayCastResult hit;
    model.RayCast(hit, box.centre - reach, box.centre + reach, 0.01f);
    return 0;
}
