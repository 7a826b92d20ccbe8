#pragma once

#include "core/world/SpwItemBase.h"
#include "foundation/Transform.h"
#include "items/SpwAnimationAutomataState.h"
#include "items/SpwAnimationAutomaton.h"
#include "items/SpwData.h"
#include "items/SpwItemParams.h"
#include "display/sprite/Spr.h"
#include "world3d/animation/KeyTrack.h"

#include <cstdint>
#include <string>
#include <vector>

class ByteReader;
class CSoundManagerEx;
class CTicManagerLink;

// An animated sprite character of a scene (kind "Spw"), drawn from a sprite world onto the
// panorama's faces or from a plain sprite onto the screen, placed in the scene's 3D space.
// It plays named animations: the frame step advances the current one, and the end of each
// sequence loops, moves to the next sequence, falls back to a default animation, starts an
// idle animation or steps the automaton, with the scene script's SpriteAnimNotify. Under the
// mouse it shows the cursor of its behaviour, claims the hover key and reports entering,
// leaving and clicks through SpriteNotify.
class CSpwItem : public CSpwItemBase {
public:
    CSpwItem();
    // Runs Reset.
    ~CSpwItem() override;

    // The size of the loader's parameter block as the registry records it.
    static constexpr std::uint32_t ParamsSize = 88;

    //-- The level-file road
    // Registers the loader, creater and deleter under "CSpwItem".
    static bool Register();
    // The scene's character from a block: null without block, scene or background item, or
    // when the sprite file does not load.
    static CItem* Creater(void* params, CScene* scene);
    // Reads a record into a new block; false, with its line and nothing kept, for a record
    // the file cannot hold: a text of 65,536 bytes or more, or a count of animations, tics or
    // sound names beyond the bytes left.
    static bool Loader(ByteReader& file, void** params);
    static void Deleter(void* params, CScene* scene);

    //-- Creation and the clock
    // Loads the sprite file: a sprite world for a ".SPW" name whatever its case, a plain
    // sprite for any other; false for an empty name or a failed load. Then the item takes
    // its place and size under name.
    bool Create(const char* name, const char* file, std::int32_t framePeriod);
    // Destroys the sounds of every animation in the decor's bank and lets the sprite file go.
    void Reset() override;
    bool IsSpriteWorld() const { return !IsPlainSprite(); }
    CSpwData& GetSpwData() { return m_spwData; }
    CSpr& GetSpr() { return m_spr; }
    std::int32_t GetFramePeriodOfItem() const { return m_framePeriod; }
    void SetFramePeriod(std::int32_t period) { m_framePeriod = period; }
    std::int32_t GetCountdown() const { return m_countdown; }
    // The frame clock: while the item is not held by a tic, each period elapsed takes one
    // frame step, only the last step due allowed to start a tic; the sounds of an animation
    // that ended in the update are stopped.
    // Then, with a current animation, the mouse: the cursor of cursorKind, the hover key
    // "SPW" + name, the click (consumed) and the entering and leaving reported to the scene
    // script through SpriteNotify.
    void UpdateTime(std::int32_t now) override;
    // True when the point (screen pixels) lies on a visible pixel of the current frame: for
    // a sprite world on the face pixel the panorama camera sees there, for a plain sprite
    // where it is drawn. False unless visible, enabled and with a current animation.
    virtual bool HitTest(float x, float y);
    // "SPW" followed by the item name: the core's hover key while the mouse is on the item.
    std::string GetHoverKey() const;
    static constexpr const char* SpriteKeyPrefix = "SPW";

    //-- Drawing
    // While visible with a current animation in a mode other than none: a sprite world's
    // frame goes onto the panorama's faces, a plain sprite's onto the screen at its place
    // (the screen's origin without one), at its depth in the scene's 3D frame.
    void OnPaint() override;
    // The depth of the character in the scene's 3D frame, f (z - n) / ((f - n) z) for its
    // distance z along the frame's axis; 0 without a frame.
    float GetDepth();
    // A plain sprite is drawn at its item position (screen fractions) unless both are -1.
    void SetPosition(float x, float y) override;
    bool HasScreenPosition() const { return m_hasScreenPos; }
    // The panorama cells under that frame, before the faces are drawn.
    void MarkDirtyCells() override;
    // 0 to 31, 31 opaque: the sprite world's level or the plain sprite's.
    void SetTransparence(std::int32_t level);
    std::int32_t GetTransparence() const;

    //-- Class-wide settings
    // The rate of the items created from now on, in frames a second; a rate of 0 or below
    // keeps the previous one, since the frame period divides by it.
    static void SetSpwFPS(std::int8_t fps);
    static std::int8_t GetSpwFPS() { return s_spwFps; }
    // Milliseconds a frame at the current rate: 66 at 15.
    static std::int32_t GetFramePeriod();
    // While off, the items answer no mouse (an interface is modal).
    static void EnableNotify(bool enabled) { s_notifyEnabled = enabled; }
    static bool IsNotifyEnabled() { return s_notifyEnabled; }
    // The cursor shown over an item of cursorKind; -1 for a kind with none.
    static std::int32_t CursorOfKind(std::uint32_t cursorKind);

    //-- The sprite keys and the place
    // The sprite file the keys come from.
    void SetSpriteFile(const std::string& file) { m_spriteFile = file; }
    const std::string& GetSpriteFile() const { return m_spriteFile; }
    void GetSpriteName(std::string& first, std::string& second) const override;
    // The first two characters of the base name and everything from its fourth on.
    std::string GetLongSpriteKey() const;
    CTransform& GetTransform() override { return m_transform; }
    // The entity's place relative to the world root, as last evaluated.
    const C3DVector& GetPosition() const { return m_position; }
    // Evaluates the place at the current frame: the key track's pose at that frame (an
    // empty track keeps the transform), then the transform's position.
    void UpdatePlace();
    // The place, from the first of: the fixed view's model node of the long key, else of
    // the short key; the decor's frame of the long key, else of the short key; the first
    // animation (in name order) of the ".db" scene named by the short key and the decor's db
    // name, as the key track. False, at the identity with no track, when none is found.
    bool AnchorInScene();
    const CKeyTrack& GetKeyTrack() const { return m_keyTrack; }
    // A panorama background takes the sprite world's frames.
    void SetBackground(CItem* background);
    // Whether the item answers the mouse, and the cursor and click switch over it.
    void SetMouseSettings(bool interactive, std::uint32_t cursorKind)
    {
        m_interactive = interactive;
        m_cursorKind = cursorKind;
    }
    bool IsInteractive() const { return m_interactive; }
    std::uint32_t GetCursorKind() const { return m_cursorKind; }
    // The sound record of the named animation's set; null for an unknown name.
    Sound3DParams* FindStateSound(const std::string& animation) const;
    Sound3DParams* HasEntity(const char* animation) override { return FindStateSound(animation ? animation : ""); }

    //-- Visibility and the saved states of the decor
    // Hiding saves the state (marking invisible every state of the same first two key
    // characters) and stops the animation quietly; showing takes the state back, or the
    // first default animation.
    void SetVisible(bool visible) override;
    void SetDecor(CDecor* decor) { m_decor = decor; }
    // The scene whose 3D frame gives the depth and whose panorama the mouse looks through.
    void SetScene(CScene* scene) { m_scene = scene; }
    void StoreAnimState(CDecor& decor) override;
    bool RestoreAnimState(CDecor& decor) override;

    // The idle-animation manager that every sprite character asks; null for none. Not owned.
    static void SetTicManager(CTicManagerLink* manager) { s_ticManager = manager; }
    static CTicManagerLink* GetTicManager() { return s_ticManager; }

    //-- Animations

    // Reads the ".aut" file beside the block's sprite file, or else the one named by the
    // first four characters of its base name; false when neither is found.
    bool LoadAutomaton(SpwItemParams& params);
    // Plays the animation at frame (its first sequence's first frame when frame lies outside
    // it); false for an unknown name or an animation with no sequence.
    bool PlayAnim(const std::string& name, std::int32_t frame, bool resetLoops) override;
    // The same, keeping the frame countdown as it runs.
    bool PlayAnimNoTimeReset(const std::string& name, std::int32_t frame, bool resetLoops) override;
    // Both end the current animation and answer its frame within its sequence (0 without one);
    // StopAnim first sends the notifications the animation asks for.
    std::int32_t StopAnim() override;
    std::int32_t StopAnimQuiet();
    // The frame within the current sequence; -1 without an animation or a sequence.
    std::int32_t GetCurrentAnimFrame() const;
    // The first frame of the animation's sequence mode, its current frame for other modes.
    std::int32_t GetAnimFirstFrame(const std::string& name, std::int32_t mode) const;
    // Keeps only the sequence of mode in the animation, for good; the previous mode.
    virtual std::int32_t SetAnimMode(const std::string& name, std::int32_t mode);
    // Sets the animation's frame when it is one of the sprite's frames.
    virtual bool SetAnimFrame(const std::string& name, std::int32_t frame);
    // The event of the next transition; a breakable state is left at once.
    void SetAnimEvent(const std::string& name);
    // The automaton takes the transition of the animation that ended: loop is true at the
    // end of its loop sequence, end when the animation is over.
    void OnAutomatonStateEnd(bool loop, bool end);

    // One frame step of the current animation at time (milliseconds); false when the update
    // should take no further step: no animation left, or one without a sequence.
    bool StepFrame(std::uint32_t time);

    //-- What the item's creation gives it

    // The animation table of the item's parameter block; null for none. Not owned.
    void SetAnimations(SpwAnimTable* anims) { m_anims = anims; }
    void SetFrameCount(std::int32_t count) { m_frameCount = count; }
    // The idle animations of the item's parameter block; null for none. Not owned.
    void SetTics(std::vector<SpwTicEntry>* tics) { m_tics = tics; }
    std::vector<SpwTicEntry>* GetTics() const { return m_tics; }
    bool HasAnim(const std::string& name) const { return m_anims && m_anims->contains(name); }
    // The named animation's record; null for an unknown name.
    const SpwAnimRecord* FindAnim(const std::string& name) const
    {
        if (!m_anims)
            return nullptr;
        const auto record = m_anims->find(name);
        return record == m_anims->end() ? nullptr : &record->second;
    }
    // The decor's sound bank, in which the animations' sounds play. Not owned.
    void SetSoundBank(CSoundManagerEx* bank) { m_soundBank = bank; }

    bool HasCurrentAnim() const { return m_hasCurrent; }
    // The current animation's name; empty without one.
    std::string GetCurrentAnimName() const { return m_hasCurrent ? m_current->first : std::string(); }
    const SpwAnimRecord* GetCurrentAnim() const { return m_hasCurrent ? &m_current->second : nullptr; }
    // True when the current animation shows one of the sprite's frames.
    bool HasDrawableFrame() const;
    bool IsAutomatonLoaded() const { return m_automatonLoaded; }
    const CSpwAnimationAutomaton& GetAutomaton() const { return m_automaton; }
    const CSpwAnimationAutomataState& GetAutomatonState() const { return m_automatonState; }
    const std::string& GetAnimEvent() const { return m_animEvent; }

protected:
    // -1: the next clock update starts a full frame period before the next step.
    std::int32_t m_countdown = -1;

private:
    // The third road of the place: the key track of the decor's ".db" scene for the item.
    bool AnchorOnKeyTrack(const std::string& shortKey);
    // The frame steps due, the place and the sounds; false when the update ends there.
    bool RunClock(std::uint32_t now, DWORD wallStart);
    void UpdateMouse();
    // SpriteNotify (name, 0, 0) when the last frame's hover key is the item's own.
    void LeaveIfHovered();
    bool IsOwnKey(const std::string& key) const;
    void SelectCursor();
    bool Play(const std::string& name, std::int32_t frame, bool resetLoops, bool resetTime);
    std::int32_t Stop(bool notify);
    void EndStart(SpwAnimTable::iterator record, std::uint32_t time);
    void EndLoop(SpwAnimTable::iterator record, std::uint32_t time);
    void EndEnd(SpwAnimTable::iterator record, std::uint32_t time);
    // Plays the first default animation in name order, or leaves the item with none.
    void FallBack();
    // True while record is still the current animation.
    bool IsStillCurrent(SpwAnimTable::iterator record) const { return m_hasCurrent && m_current == record; }
    // SpriteAnimNotify of the current animation, when its flag asks for it.
    void NotifyCurrent(bool SpwAnimRecord::*flag, bool start, bool loop, bool end);
    void Notify(const std::string& anim, bool start, bool loop, bool end);
    bool EndTic(std::uint32_t time);

    static CTicManagerLink* s_ticManager;
    static std::int8_t s_spwFps;
    static bool s_notifyEnabled;

    std::string m_spriteFile;
    CSpwData m_spwData;
    CSpr m_spr;
    std::int32_t m_framePeriod = 0;
    CTransform m_transform;
    // The animated place; empty when the place is fixed.
    CKeyTrack m_keyTrack;
    C3DVector m_position{0.0f, 0.0f, 0.0f};
    bool m_hasScreenPos = false;
    CDecor* m_decor = nullptr;
    CScene* m_scene = nullptr;
    bool m_interactive = false;
    std::uint32_t m_cursorKind = 0;

    SpwAnimTable* m_anims = nullptr;
    std::vector<SpwTicEntry>* m_tics = nullptr;
    SpwAnimTable::iterator m_current;
    bool m_hasCurrent = false;
    // Set by every start and stop: the next step shows the frame instead of advancing.
    bool m_firstStep = false;
    std::int32_t m_frameCount = 0;
    std::string m_animEvent;
    CSpwAnimationAutomaton m_automaton;
    CSpwAnimationAutomataState m_automatonState;
    bool m_automatonLoaded = false;
    CSoundManagerEx* m_soundBank = nullptr;
    // Set once the creation has made the animations' sounds in the bank.
    bool m_soundsCreated = false;
};
