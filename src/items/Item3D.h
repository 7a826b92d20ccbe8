#pragma once

// A 3D character or object of a fixed-view scene (kind "3D"): a model read from a ".db" file
// and, when one stands beside it, the animation automaton of its ".aut" file, with the sounds
// of each automaton state. It draws with its view's lighting (the projector, its two strongest
// lights and the fog), and tells the scene's script when states end and start. A decor keeps
// its 3D items from one scene to the next.

#include "core/Item.h"
#include "items/Item3DAnimationAutomataState.h"
#include "items/Item3DParams.h"
#include "world3d/model/3DModel.h"
#include "world3d/animation/AnimationAutomaton.h"
#include "world3d/render/LitModel.h"

#include "foundation/Quaternion.h"
#include "foundation/Vector.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

class ByteReader;
class CCamera;
class CFixedView3DItem;
class CItemSoundSet;
class CLoader;
class CModelRenderer;
class CScene;
class CSoundManagerEx;
struct CFixedViewPath;

class C3DItem : public CItem {
public:
    // The size of the loader's parameter block as the registry records it.
    static constexpr std::uint32_t ParamsSize = 64;
    // Bit 0 of the shadow flags: the item casts a shadow in its view.
    static constexpr std::uint32_t CastsShadow = 1;

    C3DItem();
    // Runs Reset.
    ~C3DItem() override;

    //-- The level-file road
    // Registers the loader, creater and deleter under "C3DItem".
    static bool Register();
    // Reads the item name, the model path, a third text and the state sound sets.
    static bool Loader(ByteReader& file, void** params);
    // Takes the item of the block's name back from the decor's kept items, else makes it;
    // either way with the scene's script, view and state sounds. Null when it cannot be made.
    static CItem* Creater(void* params, CScene* scene);
    static void Deleter(void* params, CScene* scene);

    // The model from modelPath and the automaton from its file name + ".aut", both read
    // through a loader on the model's folder; a missing model leaves an empty model and a
    // missing or invalid ".aut" no automaton. False, after its line, when a reader throws.
    virtual bool Create(const char* name, const char* modelPath);
    // A kept item made ready for its new scene: a fresh clock, no path, no movement.
    void Reinit();
    // Destroys the state sounds' sounds in the bank of the scene's decor.
    void Reset() override;

    //-- Drawing
    // Through a renderer of its own and the current scene's camera, while visible; the
    // developer's overlay with the "d" toggle.
    void OnPaint() override;
    // The item's meshes seen through frame, with the view's projector, lights and fog.
    void Draw(CModelRenderer& renderer, CCamera& frame);
    // The meshes alone, with the states the caller set.
    void AddToDrawList(CModelRenderer& renderer);
    // The item as the view's passes draw it this frame: its model, sphere, position, shadow
    // flag and its view's lighting.
    CLitModel GetLitModel();
    // A 3D item is never under the 2D mouse.
    bool IsInside(float, float) override { return false; }

    //-- Over time
    // The clock, the animation while playing, ground following, the item sounds, the
    // triggers and the script's "PostUpdate".
    void UpdateTime(std::int32_t now) override;
    void UpdateKeys(float dt, bool loop);
    void AdvanceAutomaton(float dt);
    // The global "UpdateAutomaton" (item, behaviour, path empty as 1 or 0).
    void NotifyUpdateAutomaton();
    // "Enter", "Inside" and "Leave" of the view's "#Trigger" boxes, in name order.
    void UpdateTriggers();

    //-- Where it stands
    // The world position of the automaton's moved node, or of the model's active root.
    C3DVector GetPosition3D();
    void SetPosition3D(const C3DVector& position, bool asPathEnd);
    CQuaternion GetRotation();
    // Reading back gives the rotation set, with or without an automaton.
    void SetRotation(const CQuaternion& rotation);
    // The look-at rotation of the direction's horizontal part; nothing when it is too short.
    void SetOrientation(const C3DVector& direction);
    // The same with the up vector turned by rotation.
    void SetOrientation(const CQuaternion& rotation);
    void TurnTowards(const C3DVector& direction, float t);
    void TurnTowards(const CQuaternion& rotation, float t);
    void SteerTowardsPosition(const C3DVector& target, float t);
    // The signed angle from the item's z axis to (position - target), radians.
    float GetAngle(const C3DVector& target);
    void MoveTowards(const C3DVector& target, float f);

    //-- Paths
    void SetPath(const CFixedViewPath& path);
    void SetPath(const CFixedViewPath& path, const CQuaternion& finalRotation);
    // The look-ahead along the path by distance; the point reached is kept, arrival returned.
    bool ComputePathNextPosition(float distance);
    const C3DVector& GetPathNextPosition() const { return m_nextPathPosition; }
    // The path's last point, (0, 0, 0) for an empty path.
    C3DVector GetPathEndPosition() const;
    // One step towards the path end and the final rotation; true, after "InterpolationNotify",
    // once both are reached.
    bool FinalizeInterpolation(float positionFactor, float rotationFactor);
    void ClearPath() { m_path.clear(); }
    void SetInterpolationNotify(const std::string& text) { m_interpolationNotify = text; }

    //-- Animation control
    void PlayAnim(const std::string& name);
    void AddAnim(const std::string& name, float time);
    void SetAnimEvent(const std::string& name);
    void SetAnimBehavior(const std::string& name);
    void StopAnim();
    void SetPlaying(bool playing) { m_playing = playing; }
    bool IsPlaying() const { return m_playing; }
    std::string GetAnim() const;
    const std::string& GetBehavior() const { return m_behavior; }
    float GetSpeed() const { return m_speed; }
    void SetSpeed(float speed) { m_speed = speed; }
    float GetFrame() const { return m_frame; }
    const std::set<std::string>& GetTriggersInside() const { return m_triggersInside; }
    const C3DVector& GetPathEnd() const { return m_pathEnd; }
    // The model's bounding sphere in world space; the radius unscaled.
    CBoundingSphere GetBoundingSphere();

    //-- Its automaton and its scripts
    // "Anim3DNotify" of the item's script, else "DefaultAnim3DNotify"; the last answer.
    bool NotifyAnim3D(const char* event, const std::string& name);
    // The old state's sounds stop (unless one-shot), the new state's set becomes current,
    // then "End" and "Start" are told.
    void OnStateChanged(const std::string& oldName, const std::string& newName);

    CFixedView3DItem* GetView() const { return m_view; }
    void SetView(CFixedView3DItem* view) { m_view = view; }
    // The state sound sets of the block that made (or last took) the item.
    void SetStateSounds(C3DItemParams::StateSounds* sounds, CScene* scene);
    C3DModel& GetModel() { return m_model; }
    bool HasAutomaton() const { return m_hasAutomaton; }
    CAnimationAutomaton& GetAutomaton() { return m_automaton; }
    C3DItemAnimationAutomataState& GetAutomataState() { return m_state; }
    CItemSoundSet* GetCurrentSoundSet() const { return m_currentSoundSet; }
    std::uint32_t GetShadowFlags() const { return m_shadowFlags; }
    std::int32_t GetLastUpdate() const { return m_lastUpdate; }
    const std::deque<C3DVector>& GetPath() const { return m_path; }
    bool IsMoving() const { return m_moving; }
    bool IsTurning() const { return m_turning; }
    CScene* GetScene() const { return m_scene; }

private:
    CTransform& ItemNode();
    // The moved node changes between the automaton's two bookkeeping calls.
    template <typename Change>
    void MoveItemNode(Change change);
    void FollowGround();
    void SendTrigger(const char* event, const std::string& trigger);
    // The state's sound set in the current block, or null.
    CItemSoundSet* SoundSetOf(const std::string& state) const;
    CSoundManagerEx* SoundBank() const;
    void DrawOverlay(CCamera& frame);

    CFixedView3DItem* m_view = nullptr;
    // The model reads its textures through the loader it was read through.
    std::unique_ptr<CLoader> m_loader;
    C3DModel m_model;
    std::deque<C3DVector> m_path;
    std::int32_t m_lastUpdate = -1;
    bool m_hasAutomaton = false;
    CAnimationAutomaton m_automaton;
    C3DItemAnimationAutomataState m_state;
    bool m_moving = false;
    bool m_turning = false;
    bool m_playing = false;
    float m_speed = 30.0f;
    float m_frame = 0.0f;
    C3DVector m_nextPathPosition;
    std::string m_pendingEvent;
    std::string m_behavior;
    C3DVector m_pathEnd;
    CQuaternion m_finalRotation;
    std::string m_interpolationNotify;
    std::set<std::string> m_triggersInside;
    std::uint32_t m_shadowFlags = CastsShadow;
    CItemSoundSet* m_currentSoundSet = nullptr;
    C3DItemParams::StateSounds* m_stateSounds = nullptr;
    bool m_soundsCreated = false;
    CScene* m_scene = nullptr;
};
