#pragma once

// The fixed view (kind "FixedView"): a scene seen from one fixed camera. A pre-rendered
// background picture fills the screen and the scene's other items lie over it; the view itself
// never takes the mouse. Level records of "CFixedViewItem" always make the 3D form of the view
// (CFixedView3DItem), which adds the 3D layer of the place.

#include "core/world/FixedView3DItemBase.h"
#include "items/SceneItem.h"

#include <cstdint>
#include <memory>
#include <string>

class ByteReader;
class CJpegItemBase;
class CScene;

// What the loader reads of a fixed-view record: the item name, the background picture and the
// ".db" scene of the 3D layer (empty: named after the background).
struct CFixedViewItemParams {
    std::string name;
    std::string background;
    std::string scene;
};

class CFixedViewItem : public CSceneItem<CFixedView3DItemBase> {
public:
    // The size of the loader's parameter block as the registry records it.
    static constexpr std::uint32_t ParamsSize = 48;

    CFixedViewItem();
    ~CFixedViewItem() override;

    //-- The level-file road
    // Registers the loader, creater and deleter under "CFixedViewItem".
    static bool Register();
    static bool Loader(ByteReader& file, void** params);
    // Always makes the 3D view, at the screen's size, with the scene's script.
    static CItem* Creater(void* params, CScene* scene);
    static void Deleter(void* params, CScene* scene);

    // The background "Background" from file (a picture that cannot be read still makes the
    // view) and the scene path from the file's name.
    bool Create(const char* name, const char* file, float x, float y, float width, float height) override;

    //-- The item protocol
    void Reset() override {}
    // The background, or the whole screen grey while hidden.
    void OnPaint() override;
    // The base clock, then the default cursor: set directly without a script, else asked of it.
    void UpdateTime(std::int32_t now) override;
    // The items over the view take the mouse.
    bool IsInside(float x, float y) override;
    void Release() override;
    // Back on the screen surface, and the background's picture made again.
    void Refresh() override;
    CCamera* FindCamera(const std::string&) override { return nullptr; }

    // The folders and the name of a file name, without its drive and its extension.
    static std::string ScenePathOf(const std::string& file);
    const std::string& GetScenePath() const { return m_scenePath; }
    CJpegItemBase* GetBackground() const { return m_background.get(); }

protected:
    std::string m_scenePath;

private:
    std::unique_ptr<CJpegItemBase> m_background;
};
