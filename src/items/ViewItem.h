#pragma once

// A named viewpoint of a scene (kind "View"): a camera orientation, position and field of
// view read from the level file, which a panorama scene turns its camera to when its script
// asks for the view. It draws nothing and reacts to nothing.

#include "core/world/ViewItemBase.h"
#include "foundation/Quaternion.h"
#include "foundation/Vector.h"

#include <cstdint>
#include <string>

class ByteReader;
class CScene;

// What the loader reads of a view record; the item system owns it.
struct CViewItemParams {
    std::string name;
    CQuaternion rotation{0.0f, 0.0f, 0.0f, 1.0f};
    C3DVector position{0.0f, 0.0f, 0.0f};
    float fieldOfView = 0.0f;
};

class CViewItem : public CViewItemBase {
public:
    static constexpr std::uint32_t ParamsSize = 48;

    //-- The level-file road
    // Registers the loader, creater and destroyer under "CViewItem".
    static bool Register();
    // False, after its line, when the record is cut or its name longer than the file holds
    // or the file manager's scratch area takes; nothing is handed out then.
    static bool Loader(ByteReader& file, void** params);
    static CItem* Creater(void* params, CScene* scene);
    static void Destroyer(void* params, CScene* scene);

    // Names the item and keeps the record, which stays the item system's.
    bool Create(const char* name, const CViewItemParams* params);
    void Reset() override {}

    void GetStoredView(CQuaternion& rotation, C3DVector& position, float& fieldOfView) const override;
    const CViewItemParams* GetParams() const { return m_params; }

private:
    const CViewItemParams* m_params = nullptr;
};
