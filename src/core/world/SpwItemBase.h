#pragma once

#include "core/Item.h"

#include <cstdint>
#include <string>

class CDecor;
class CTransform;
struct Sound3DParams;

// A sprite character (kind "Spw") as its scene drives it: the scene sorts the characters by
// their distance to the camera, plays, stops and pauses their animations for the scripts,
// and hands their animation states to the decor between two of its scenes.
class CSpwItemBase : public CItem {
public:
    CSpwItemBase() : CItem(ItemSpw) {}

    // The sprite's 3D frame; its position is the sprite's place in the scene.
    virtual CTransform& GetTransform() = 0;
    // The first two characters and the fourth character of the sprite file's base name.
    virtual void GetSpriteName(std::string& first, std::string& second) const = 0;
    // Makes the named animation current at frame (-1: its own start); false when the sprite
    // has no such animation. The second keeps the frame countdown as it runs.
    virtual bool PlayAnim(const std::string& name, std::int32_t frame, bool resetLoops) = 0;
    virtual bool PlayAnimNoTimeReset(const std::string& name, std::int32_t frame, bool resetLoops) = 0;
    virtual std::int32_t StopAnim() = 0;
    // The 3D sound parameters of the named entity of the sprite, or null.
    virtual Sound3DParams* HasEntity(const char* entity) = 0;
    // Writes the current animation state into the decor's states under the sprite key.
    virtual void StoreAnimState(CDecor& decor) = 0;
    // Takes back the state the decor holds under the sprite key; false when it holds none.
    virtual bool RestoreAnimState(CDecor& decor) = 0;

    // The key under which the decor and the sounds know the sprite.
    std::string GetSpriteKey() const
    {
        std::string first;
        std::string second;
        GetSpriteName(first, second);
        return first + second;
    }

    // Set when the sprite file is not a ".SPW" sprite world; the scene updates those last.
    bool IsPlainSprite() const { return m_plainSprite; }
    // While set the sprite's frame does not advance.
    bool IsPaused() const { return m_paused; }
    void SetPaused(bool paused) { m_paused = paused; }

protected:
    // Told by the sprite once it knows its file.
    void SetPlainSprite(bool plain) { m_plainSprite = plain; }

private:
    bool m_plainSprite = false;
    bool m_paused = false;
};
