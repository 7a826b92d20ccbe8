#pragma once

// The invisible click zone of a scene (kind "Zone"): a quadrilateral that, in a panorama
// scene, lies in the space around the panorama camera and is hit by the line of sight under
// the mouse, and in a fixed-view scene has its corners in screen pixels. Every frame it
// tests the mouse, asks for a cursor, reports entering, leaving and clicks to the scene's
// script, and on a click changes the scene, starts a view sequence or hands the click to the
// scripts' default handler.

#include "core/Item.h"
#include "foundation/Vector.h"

#include <array>
#include <cstdint>
#include <string>

class ByteReader;
class CScene;

// What the loader reads of a zone record.
struct CZoneItemParams {
    std::string name;
    std::array<C3DVector, 4> corners{};
    // The target's decor, scene and view, or with the view-sequence flag five view names.
    std::array<std::string, 5> texts;
    bool viewSequence = false;
};

// Whether the pixel lies inside the polygon of four corners, by the crossings to its right;
// an edge counts from its lower y up to, but not including, its higher y.
bool PointInPolygon(std::int32_t px, std::int32_t py, const std::array<C3DVector, 4>& corners);

class CZoneItem : public CItem {
public:
    static constexpr std::uint32_t ParamsSize = 40;
    static constexpr const char* KeyPrefix = "ZCN";
    static constexpr const char* SpriteKeyPrefix = "SPW";

    CZoneItem() : CItem(ItemZone) {}

    //-- The level-file road
    // Registers the loader, creater and deleter under "CZoneItem".
    static bool Register();
    static bool Loader(ByteReader& file, void** params);
    static CItem* Creater(void* params, CScene* scene);
    static void Deleter(void* params, CScene* scene);

    // The scene's panorama or fixed view; false for none.
    bool SetWarp(CItem* item);
    // Names the zone and keeps its corners and texts, which must live as long as it does.
    bool Create(const char* name, const std::array<C3DVector, 4>* corners, const std::array<std::string, 5>* texts,
                bool viewSequence);
    void SetScene(CScene* scene) { m_scene = scene; }

    //-- The item protocol
    // The zone is never hit afterwards.
    void Reset() override;
    void OnPaint() override {}
    void UpdateTime(std::int32_t now) override;
    // The mouse at (x, y) pixels over the zone, while zones are enabled.
    bool HitTest(float x, float y) const;
    bool IsPointInZone(float x, float y) const;

    std::string GetKey() const { return KeyPrefix + GetName(); }

    //-- The class-wide switches
    static void EnableNotify(bool on) { s_enabled = on; }
    static bool IsNotifyEnabled() { return s_enabled; }
    // Handling isolated zones gives the zones whose second text is "unknow" the plain cursor.
    static void SetHandleIsolatedZone(bool handle) { s_isolatedZone = !handle; }

private:
    static constexpr std::int32_t PlainCursor = 8;
    static constexpr std::int32_t ZoneCursor = 9;

    bool IsIsolated() const;
    bool IsOwnKey(const std::string& key) const;
    void SelectCursor(std::int32_t cursor);
    void NotifyScript(const std::string& zone, bool flagA, bool flagB) const;
    // Leaves the zone when it is the hovered item.
    void LeaveIfHovered() const;
    void OnClick();
    void OnHover() const;

    const std::array<C3DVector, 4>* m_corners = nullptr;
    const std::array<std::string, 5>* m_texts = nullptr;
    bool m_viewSequence = false;
    CItem* m_view = nullptr;
    CScene* m_scene = nullptr;

    static bool s_enabled;
    static bool s_isolatedZone;
};
