#pragma once

// Page 8 recto, the fountain puzzle as the notebook shows it: its 17 zones under the
// notebook's root, its 16 sprites (the pieces in place, the five machine parts with their
// animation tables, the frame and the pieces' cursors), the page drawn in a fixed order, the
// cursors and hint texts over the zones, and the success fade started five seconds after the
// success. The rules are CFountainRules'; this page is their link to the widgets and to the
// notebook that holds the page.
//
// The page belongs to the notebook that shows it; its zones and sprites live from the page's
// init to its clear, and the puzzle's values outlive them (CCarnetPuzzleState, CFountainState).

#include "game/screens/notebook/AnimSprItem.h"
#include "game/screens/notebook/FountainPageLink.h"
#include "game/screens/notebook/FountainRules.h"
#include "game/screens/notebook/PagePiece.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class CCarnetInterface;
class CItem;
class CLayoutArea;
class CSprItem;

class CFountainPage : public CFountainPageLink {
public:
    // The sprites in the order the page makes them.
    enum class Sprite : std::size_t {
        BA,
        BS,
        T0,
        T1,
        T2,
        Screw,
        Press,
        Jack,
        Pump,
        Flood,
        Frame,
        BACur,
        BSCur,
        T0Cur,
        T1Cur,
        T2Cur,
    };
    static constexpr std::size_t SpriteCount = 16;
    // How long the solved page stays before the closing fade, in milliseconds.
    static constexpr std::uint32_t FadeDelay = 5000;
    static constexpr const char* FadeName = "Fontaine";
    static constexpr std::int32_t NoFadeWait = -1;

    // Every zone at its place, nothing built.
    CFountainPage();

    // Zones and sprites made anew, the machine parts with their animations, playing their
    // first; the notebook hears their ends.
    void Build(CCarnetInterface& notebook);
    // Zones out of the root and sprites deleted; nothing when the page was never built.
    void Clear(CCarnetInterface& notebook);
    bool IsBuilt() const { return m_built; }

    // The rules over the page, acting on this notebook.
    CFountainRules Rules(CCarnetInterface& notebook);

    CLayoutArea* GetZone(FountainZone zone) const { return m_zones[std::size_t(zone)].zone; }
    // The page's zone that the area is; nothing for any other area.
    std::optional<FountainZone> ZoneOf(const CLayoutArea* area) const;
    // Null while the page is not built.
    CSprItem* GetSprite(Sprite sprite) const { return m_sprites[std::size_t(sprite)].get(); }
    CAnimSprItem* GetPart(FountainPart part) const;
    CSprItem* GetPieceSprite(FountainPiece piece) const;
    CSprItem* GetCursorSprite(FountainPiece piece) const;
    // The game time the fade wait began at, NoFadeWait while none runs.
    std::int32_t& FadeWaitStart() { return m_fadeWaitStart; }

    //-- The rules' link
    void EnableZone(FountainZone zone, bool enabled) override;
    void PlayAnimation(FountainPart part, const std::string& animation) override;
    void ShowFlood(bool shown) override;
    std::optional<std::string> HeldSpriteName() override;
    void HoldPieceCursor(FountainPiece piece) override;
    void ReleaseHeldTool() override;
    void SetNotebookInput(bool enabled) override;
    float GetScriptNumber(const char* name) override;
    void SetScriptNumber(const char* name, float value) override;
    void RunScript(const char* text) override;

private:
    void BuildSprites(CCarnetInterface& notebook);

    std::array<CPagePiece, FountainZoneCount> m_zones;
    std::array<std::unique_ptr<CSprItem>, SpriteCount> m_sprites;
    // The notebook the rules act on, set by Rules.
    CCarnetInterface* m_notebook = nullptr;
    std::int32_t m_fadeWaitStart = NoFadeWait;
    bool m_built = false;
};

// The page handlers. The notebook's init runs InitFountainPuzzle, then SyncPieceFrames.
void InitFountainPuzzle(CCarnetInterface& notebook);
// Each piece lying at home or in place shows the image of its place.
void SyncPieceFrames(CCarnetInterface& notebook);
void ClearFountainPuzzle(CCarnetInterface& notebook);
bool FountainMouseMove(CCarnetInterface& notebook, CLayoutArea* area, std::uintptr_t parameter, bool entering);
bool FountainClick(CCarnetInterface& notebook, CLayoutArea* area, std::uint32_t event, std::uintptr_t button);
bool FountainRightClick(CCarnetInterface& notebook, CLayoutArea* area, std::uint32_t event, std::uintptr_t button);
// The leave handler: a piece in the hand goes back to where it was taken from.
bool ReturnHeldPiece(CCarnetInterface& notebook);
void FountainUpdate(CCarnetInterface& notebook, std::uint32_t time);
void FountainDraw(CCarnetInterface& notebook);
// The end of an animation of one of the machine's parts.
void OnFountainAnimEnd(CCarnetInterface& notebook, CItem* item, const std::string& animation);
