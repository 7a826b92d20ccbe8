/*
 * Shows the fountain puzzle and connects it to CFountainRules, which handles clicks and finished
 * animations. CFountainPage owns the zones and sprites and also serves as the rules' link to the
 * screen, the hand and the scripts. The handlers get a rules object from Rules, which first
 * records the notebook that several link methods need. The places of the pieces are read through
 * the rules, and each update turns them into sprite frames. InitFountainPuzzle has to run first,
 * since it builds the sprites and brings places, zones and animations into agreement.
 */
#include "game/screens/notebook/FountainPage.h"

#include "core/Core.h"
#include "core/ui/LayoutArea.h"
#include "game/interface/FadeHelpers.h"
#include "game/screens/notebook/CarnetInterface.h"
#include "script/ScriptGlobals.h"
#include "script/ScriptManager.h"

#include <span>

namespace {

using Zone = FountainZone;
using Piece = FountainPiece;
using Sprite = CFountainPage::Sprite;

// In the order of FountainZone, in pixels of the 1024 by 768 design: left, top, right, bottom.
constexpr CPageRect ZoneRects[FountainZoneCount] = {
    {529, 116, 529 + 48, 116 + 49},  {511, 57, 511 + 47, 57 + 50},    {507, 139, 507 + 11, 139 + 126},
    {534, 173, 534 + 11, 173 + 92},  {558, 208, 558 + 11, 208 + 57},  {507, 55, 507 + 72, 55 + 221},
    {656, 373, 656 + 86, 373 + 101}, {759, 263, 759 + 29, 263 + 170}, {492, 281, 492 + 129, 281 + 103},
    {535, 402, 535 + 85, 402 + 128}, {594, 170, 594 + 142, 170 + 43}, {649, 213, 649 + 19, 213 + 79},
    {671, 253, 671 + 17, 253 + 74},  {690, 213, 690 + 19, 213 + 82},  {708, 325, 708 + 17, 325 + 62},
    {646, 236, 646 + 49, 236 + 48},  {668, 299, 668 + 47, 299 + 48},
};

// The name is more than a label: OnFountainAnimEnd passes it to the rules to tell which part has
// finished, and HeldSpriteName reports it for the sprite in the hand.
struct SpriteFile {
    const char* name;
    const char* file;
    // Must stay true for the sprites listed in PartSprites, because GetPart casts them to
    // CAnimSprItem without a test.
    bool animated;
};
// In the order of CFountainPage::Sprite.
constexpr SpriteFile SpriteFiles[CFountainPage::SpriteCount] = {
    {"SPR_P8_BA", "Spr\\F8_ballon_asym_S.SPR", false},        {"SPR_P8_BS", "Spr\\F8_ballon_sym_S.SPR", false},
    {"SPR_P8_T0", "Spr\\F8_grand_tube_S.SPR", false},         {"SPR_P8_T1", "Spr\\F8_moyen_tube_S.SPR", false},
    {"SPR_P8_T2", "Spr\\F8_petit_tube_S.SPR", false},         {"SPR_P8_Vis", "Spr\\F8_vis_S.SPR", true},
    {"SPR_P8_Presse", "Spr\\F8_presse_S.SPR", true},          {"SPR_P8_Cric", "Spr\\F8_cric_S.SPR", true},
    {"SPR_P8_Machine", "Spr\\F8_machine_puiser_S.SPR", true}, {"SPR_P8_Inondation", "Spr\\F8_inondation_S.SPR", true},
    {"SPR_P8_Cadre", "Spr\\F8_cadre_S.SPR", false},           {"SPR_P8_BACur", "Spr\\F8_ballon_asym_N.SPR", false},
    {"SPR_P8_BSCur", "Spr\\F8_ballon_sym_N.SPR", false},      {"SPR_P8_T0Cur", "Spr\\F8_grand_tube_N.SPR", false},
    {"SPR_P8_T1Cur", "Spr\\F8_moyen_tube_N.SPR", false},      {"SPR_P8_T2Cur", "Spr\\F8_petit_tube_N.SPR", false},
};

// Images in playing order: from above to plays backwards.
struct AnimationRow {
    const char* name;
    std::int32_t from;
    std::int32_t to;
    bool loop;
    // Whether the end is reported to the notify target, which is the notebook; OnFountainAnimEnd
    // hands such an end to the rules.
    bool notify;
    // The row that follows, empty for none. It has to name a row of the same table, as a part is
    // given only its own rows.
    const char* next;
};

// The first row of each table is the still picture that BuildSprites starts with, so it must stay
// first. Both turns of the screw, images 1 to 3 and 4 to 6, lead back to it.
constexpr AnimationRow ScrewAnimations[] = {
    {"InitialeSansEau", 0, 0, false, false, ""},
    {"TourneSansEau", 1, 3, false, true, "InitialeSansEau"},
    {"TourneAvecEau", 4, 6, false, true, "InitialeSansEau"},
};

// Success ends in a loop over the last images just played: 29 to 31 after 13 to 31, and 60 to 63
// after 46 to 63. The second halves of the failures and of the overflow name no follower but
// report their end, so what comes next is left to the rules.
constexpr AnimationRow PressAnimations[] = {
    {"HautVide", 0, 0, false, false, ""},
    {"TrHautVideBas", 1, 4, false, true, "BasVide"},
    {"BasVide", 4, 4, false, false, ""},
    {"TrBasVideHaut", 5, 8, false, true, "HautVide"},
    {"HautVideSeRemplit", 9, 12, false, true, "HautPlein"},
    {"HautPlein", 12, 12, false, false, ""},
    {"HautPleinDescendReussite", 13, 31, false, true, "BoucleReussite"},
    {"BoucleReussite", 29, 31, true, false, ""},
    {"HautPleinDescendEchec", 32, 36, false, true, "HautPleinDescendEchec2"},
    {"HautPleinDescendEchec2", 37, 45, false, true, ""},
    {"BasVideSeRemplitReussite", 46, 63, false, true, "BoucleReussite2"},
    {"BoucleReussite2", 60, 63, true, false, ""},
    {"BasVideSeRemplitEchec", 64, 67, false, true, "BasVideSeRemplitEchec2"},
    {"BasVideSeRemplitEchec2", 68, 76, false, true, ""},
    {"HautPleinSeRemplitEtDeborde", 77, 78, false, true, "HautPleinSeRemplitEtDeborde2"},
    {"HautPleinSeRemplitEtDeborde2", 79, 84, false, true, ""},
};

// The empty jack uses the same images both ways, 0 to 2 going up and 2 to 0 going down, and so
// does the nearly empty one with 28 and 29. The chains lead into rows of a single image, where the
// part rests until another animation is played.
constexpr AnimationRow JackAnimations[] = {
    {"BasVide", 0, 0, false, false, ""},
    {"TrBasVideVersHaut", 0, 2, false, true, "HautVide"},
    {"TrHautVideVersBas", 2, 0, false, true, "BasVide"},
    {"HautVide", 2, 2, false, false, ""},
    {"BasVideSeRemplitEtDeborde", 3, 7, false, true, "BasVideSeRemplitEtDeborde2"},
    {"BasVideSeRemplitEtDeborde2", 8, 9, false, true, "BasSchplouf"},
    {"BasSchplouf", 9, 9, false, false, ""},
    {"HautVideSeRemplit", 10, 16, false, true, "HautPlein"},
    {"HautPlein", 16, 16, false, false, ""},
    {"HautPleinSeVidange", 17, 20, false, true, "HautPresqueVide"},
    {"HautPresqueVide", 20, 20, false, false, ""},
    {"HautPresqueVideSeRemplit", 21, 24, false, true, "HautPlein2"},
    {"HautPlein2", 24, 24, false, false, ""},
    {"HautPleinDescendEtDeborde", 25, 26, false, true, "HautPleinDescendEtDeborde2"},
    {"HautPleinDescendEtDeborde2", 26, 27, false, true, "HautSchplouf3"},
    {"HautSchplouf3", 27, 27, false, false, ""},
    {"HautPresqueVideDescend", 28, 29, false, true, "BasPresqueVide"},
    {"BasPresqueVideMonte", 29, 28, false, true, "HautPresqueVide"},
    {"BasPresqueVide", 29, 29, false, false, ""},
    {"BasPresqueVideSeRemplitEtDeborde", 30, 31, false, true, "BasSchplouf2"},
    {"BasSchplouf2", 32, 32, false, false, ""},
    {"HautPleinSeRemplitEtDeborde", 33, 34, false, true, "HautPleinSeRemplitEtDeborde2"},
    {"HautPleinSeRemplitEtDeborde2", 34, 39, false, true, "HautSchplouf4"},
    {"HautSchplouf4", 39, 39, false, false, "BasSchplouf2"},
};

// Drawing water is split into two rows, and only the first reports its end: the rules hear of it
// after image 2, while images 3 and 4 are still to come.
constexpr AnimationRow PumpAnimations[] = {
    {"InitialeDansEau", 0, 0, false, false, ""},
    {"TransitionPuiseEau", 0, 2, false, true, "TransitionPuiseEau2"},
    {"TransitionPuiseEau2", 3, 4, false, false, "HauteSansEau"},
    {"HauteSansEau", 4, 4, false, false, ""},
    {"TransitionBaisse", 4, 5, false, true, "InitialeDansEau"},
};

constexpr AnimationRow FloodAnimations[] = {
    {"Initiale", 0, 0, false, false, ""},
    {"Deborde", 0, 12, false, true, "Initiale"},
};

// The table of each machine part, by its sprite.
std::span<const AnimationRow> AnimationsOf(Sprite sprite)
{
    switch (sprite) {
    case Sprite::Screw:
        return ScrewAnimations;
    case Sprite::Press:
        return PressAnimations;
    case Sprite::Jack:
        return JackAnimations;
    case Sprite::Pump:
        return PumpAnimations;
    // Stands for the flood. BuildSprites asks only for animated sprites, so the others do not end
    // up here.
    default:
        return FloodAnimations;
    }
}

// Indexed by FountainPart, so the order must be that of the enum.
constexpr Sprite PartSprites[] = {Sprite::Screw, Sprite::Press, Sprite::Jack, Sprite::Pump, Sprite::Flood};

// Hint texts over the zones, with an empty hand.
constexpr std::int32_t BasinText = 844;
constexpr std::int32_t TubeHomeText = 849;
constexpr std::int32_t BalloonHomeText = 851;
struct MachineHint {
    Zone zone;
    std::int32_t text;
};
constexpr MachineHint MachineHints[] = {
    {Zone::ZCric, 846}, {Zone::ZVis, 847}, {Zone::ZPresse, 848}, {Zone::ZMachine, 845}};

// HomeZones and Pieces run in parallel: EnterWithEmptyHand finds an index in the one and uses it
// in the other.
constexpr Zone HomeZones[FountainPieceCount] = {Zone::ZBA, Zone::ZBS, Zone::ZT0, Zone::ZT1, Zone::ZT2};
constexpr Piece Pieces[FountainPieceCount] = {Piece::BA, Piece::BS, Piece::T0, Piece::T1, Piece::T2};

bool IsBalloon(Piece piece) { return piece == Piece::BA || piece == Piece::BS; }

// Relies on the places for pieces being the last zones of the enum, from ZPTA to the end.
bool IsPlaceZone(Zone zone) { return zone >= Zone::ZPTA; }

void SetCursor(CCarnetInterface& notebook, int mode) { notebook.SetPageCursor(notebook.GetHeldTool().sprite, mode); }

void ClearText(CCarnetInterface& notebook) { notebook.ShowTextString("", -1); }

// Compares pointers, not names: HoldPieceCursor puts the page's own cursor sprite in the hand, so
// the sprite of some other tool matches none of them.
bool HoldsPieceCursor(const CCarnetInterface& notebook)
{
    const CSprItem* held = notebook.GetHeldTool().sprite;
    if (!held)
        return false;
    const CFountainPage& page = notebook.GetPageWidgets().fountain;
    for (Piece piece : Pieces)
        if (page.GetCursorSprite(piece) == held)
            return true;
    return false;
}

// The hovered zone with an empty hand.
void EnterWithEmptyHand(CCarnetInterface& notebook, Zone zone)
{
    CFountainRules rules = notebook.GetPageWidgets().fountain.Rules(notebook);
    for (std::size_t i = 0; i < FountainPieceCount; ++i) {
        if (HomeZones[i] != zone)
            continue;
        // Place 0 is home. A piece that is anywhere else, the hand included, leaves its home zone
        // with nothing to take and no text to show.
        if (rules.PlaceOf(Pieces[i]) != 0) {
            SetCursor(notebook, CCarnetInterface::NormalCursor);
            return;
        }
        SetCursor(notebook, CCarnetInterface::TakeCursor);
        notebook.ShowTextTimed(IsBalloon(Pieces[i]) ? BalloonHomeText : TubeHomeText, -1);
        return;
    }
    for (const MachineHint& hint : MachineHints) {
        if (hint.zone != zone)
            continue;
        SetCursor(notebook, CCarnetInterface::ActionCursor);
        notebook.ShowTextTimed(hint.text, -1);
        return;
    }
    if (zone == Zone::ZBac) {
        notebook.ShowTextTimed(BasinText, -1);
        SetCursor(notebook, CCarnetInterface::ZoomCursor);
        return;
    }
    // What remains are the places for pieces: an occupied one can be emptied, a free one offers
    // nothing to an empty hand. No text is shown here, which is why FountainMouseMove clears none
    // on leaving such a zone.
    const bool occupied = rules.IsPlaceOccupied(zone);
    SetCursor(notebook, occupied ? CCarnetInterface::TakeCursor : CCarnetInterface::NoActionCursor);
}

} // namespace

CFountainPage::CFountainPage()
{
    // Only rectangles and names are set here, by the shared index of ZoneRects and FountainZone;
    // the notebook gets the zones in Build.
    for (std::size_t i = 0; i < FountainZoneCount; ++i) {
        m_zones[i].rect = ZoneRects[i];
        m_zones[i].zoneName = CFountainRules::ZoneName(Zone(i));
    }
}

void CFountainPage::Build(CCarnetInterface& notebook)
{
    // Lets a second build start afresh instead of adding the zones twice; on a page that is not
    // built, Clear returns at once.
    Clear(notebook);
    for (CPagePiece& zone : m_zones) {
        zone.Build(notebook, true);
        if (zone.zone)
            zone.zone->SetVisible(true);
    }
    BuildSprites(notebook);
    m_built = true;
}

void CFountainPage::BuildSprites(CCarnetInterface& notebook)
{
    for (std::size_t i = 0; i < SpriteCount; ++i) {
        const SpriteFile& file = SpriteFiles[i];
        std::unique_ptr<CSprItem> item;
        CAnimSprItem* part = nullptr;
        if (file.animated) {
            auto animated = std::make_unique<CAnimSprItem>();
            // This pointer stays valid after the moves below, which hand over ownership and leave
            // the object where it is.
            part = animated.get();
            item = std::move(animated);
        } else {
            item = std::make_unique<CSprItem>();
        }
        // A file that does not load leaves an item without images, which draws nothing; it
        // keeps its name, by which the rules know its animations' ends.
        if (!item->Create(file.name, file.file, -1, 0.0f, 0.0f, CCarnetInterface::DesignWidth,
                          CCarnetInterface::DesignHeight, true, 0))
            item->Init(file.name, 0.0f, 0.0f, 0.0f, 0.0f);
        if (part) {
            // The flood is painted in each FountainDraw like the other parts, so it has to start
            // hidden and wait for ShowFlood.
            if (Sprite(i) == Sprite::Flood)
                part->SetVisible(false);
            part->SetNotifyTarget(&notebook);
            const std::span<const AnimationRow> rows = AnimationsOf(Sprite(i));
            for (const AnimationRow& row : rows)
                part->AddAnimation(row.name, row.from, row.to, row.loop, row.next, row.notify);
            // The opening rows neither loop nor report an end, so building the page sends nothing
            // to the rules.
            part->PlayAnimSpr(rows.front().name);
        }
        m_sprites[i] = std::move(item);
    }
}

void CFountainPage::Clear(CCarnetInterface& notebook)
{
    if (!m_built)
        return;
    for (CPagePiece& zone : m_zones)
        zone.Remove(notebook);
    for (std::unique_ptr<CSprItem>& sprite : m_sprites)
        sprite.reset();
    // From here on the link methods that work on the hand or the notebook's input do nothing,
    // until Rules records a notebook again.
    m_notebook = nullptr;
    m_built = false;
}

// The way to the rules for all the handlers: the link methods take the notebook from m_notebook,
// so it must be set before the rules can call them. The object itself is made anew for each use,
// while the puzzle and machine states it works on are shared and outlast it.
CFountainRules CFountainPage::Rules(CCarnetInterface& notebook)
{
    m_notebook = &notebook;
    return CFountainRules(*this, CCarnetPuzzleState::Get(), CFountainState::Get());
}

std::optional<FountainZone> CFountainPage::ZoneOf(const CLayoutArea* area) const
{
    const int index = FindPieceZone(m_zones, area, 0, int(FountainZoneCount));
    if (index < 0)
        return std::nullopt;
    return FountainZone(index);
}

CAnimSprItem* CFountainPage::GetPart(FountainPart part) const
{
    // The cast holds because BuildSprites makes the five sprites of PartSprites as CAnimSprItem.
    // Callers test the result for null, as the sprites exist only between Build and Clear.
    return static_cast<CAnimSprItem*>(GetSprite(PartSprites[std::size_t(part)]));
}

CSprItem* CFountainPage::GetPieceSprite(FountainPiece piece) const
{
    // Needs the piece sprites to follow Sprite::BA without gaps in the order of FountainPiece:
    // index 1 gives the sprite right after BA. GetCursorSprite counts from BACur in the same way.
    return GetSprite(Sprite(std::size_t(Sprite::BA) + std::size_t(piece)));
}

CSprItem* CFountainPage::GetCursorSprite(FountainPiece piece) const
{
    return GetSprite(Sprite(std::size_t(Sprite::BACur) + std::size_t(piece)));
}

//-- The rules' link

void CFountainPage::EnableZone(FountainZone zone, bool enabled) { m_zones[std::size_t(zone)].EnableZone(enabled); }

void CFountainPage::PlayAnimation(FountainPart part, const std::string& animation)
{
    if (CAnimSprItem* item = GetPart(part))
        item->PlayAnimSpr(animation);
}

void CFountainPage::ShowFlood(bool shown)
{
    if (CAnimSprItem* flood = GetPart(FountainPart::Flood))
        flood->SetVisible(shown);
}

std::optional<std::string> CFountainPage::HeldSpriteName()
{
    // With no notebook recorded, the hand counts as empty.
    const CSprItem* held = m_notebook ? m_notebook->GetHeldTool().sprite : nullptr;
    if (!held)
        return std::nullopt;
    return held->GetName();
}

void CFountainPage::HoldPieceCursor(FountainPiece piece)
{
    CSprItem* cursor = GetCursorSprite(piece);
    if (!m_notebook || !cursor)
        return;
    // The hand only borrows the sprite, which m_sprites still owns. From now on HoldsPieceCursor
    // recognises it as a piece.
    m_notebook->GetHeldTool().sprite = cursor;
    m_notebook->SetPageCursor(cursor, CCarnetInterface::NormalCursor);
}

void CFountainPage::ReleaseHeldTool()
{
    if (m_notebook)
        m_notebook->ReleaseHeldTool();
}

void CFountainPage::SetNotebookInput(bool enabled)
{
    if (m_notebook)
        m_notebook->SetInputEnabled(enabled);
}

float CFountainPage::GetScriptNumber(const char* name)
{
    // Starts at 0, so a read that fills in nothing gives 0, which InitFountainPuzzle takes for a
    // puzzle not yet begun.
    float value = 0.0f;
    ScriptGetGlobalNumber(name, value);
    return value;
}

void CFountainPage::SetScriptNumber(const char* name, float value) { ScriptSetGlobalNumber(name, value); }

void CFountainPage::RunScript(const char* text) { CCore::GetInstance()->GetScriptManager().ExecuteString(text); }

//-- The handlers

void InitFountainPuzzle(CCarnetInterface& notebook)
{
    CFountainPage& page = notebook.GetPageWidgets().fountain;
    page.Build(notebook);
    CFountainState& machine = CFountainState::Get();
    // Building has just put the pump back on its first row, so its state restarts at zero on each
    // entry, whereas the places of the pieces may be kept.
    machine.nPumpState = 0;
    CFountainRules rules = page.Rules(notebook);
    // 0 means not yet begun: the pieces go home and -1 is written, so that later entries keep the
    // saved places. The conversion cuts off the fraction, so 0.5 would count as 0 too, while -1
    // and 1 do not.
    if (std::int32_t(page.GetScriptNumber(CFountainRules::SolvedVariable)) == 0) {
        for (Piece piece : Pieces)
            rules.PlaceOf(piece) = 0;
        page.SetScriptNumber(CFountainRules::SolvedVariable, -1.0f);
    }
    // A piece saved in the hand has no cursor now: it goes back where it was taken from.
    rules.NormalisePlaces();
    rules.UpdateFountainZones();
    rules.SelectFountainAnimations();
    // A fade still waiting from an earlier visit is dropped, together with the start of its wait.
    machine.bFountainFadePending = false;
    page.FadeWaitStart() = CFountainPage::NoFadeWait;
}

void SyncPieceFrames(CCarnetInterface& notebook)
{
    CFountainPage& page = notebook.GetPageWidgets().fountain;
    CFountainRules rules = page.Rules(notebook);
    for (Piece piece : Pieces) {
        CSprItem* sprite = page.GetPieceSprite(piece);
        const std::int32_t place = rules.PlaceOf(piece);
        // The place is the frame number: a piece at place 3 shows frame 3. A piece in the hand has
        // a negative place and keeps its last frame, and a place beyond the sprite's images
        // changes nothing.
        if (sprite && place >= 0 && place < sprite->GetFrameCount())
            sprite->SetCurFrame(place);
    }
}

void ClearFountainPuzzle(CCarnetInterface& notebook) { notebook.GetPageWidgets().fountain.Clear(notebook); }

bool FountainMouseMove(CCarnetInterface& notebook, CLayoutArea* area, std::uintptr_t, bool entering)
{
    const std::optional<Zone> zone = notebook.GetPageWidgets().fountain.ZoneOf(area);
    if (!zone)
        return false;
    const bool handEmpty = notebook.GetHeldTool().sprite == nullptr;
    if (*zone == Zone::ZPose) {
        // Off the shelf as onto it; the notebook goes on with the area.
        const bool piece = !handEmpty && HoldsPieceCursor(notebook);
        SetCursor(notebook, piece ? CCarnetInterface::ActionCursor : CCarnetInterface::NoActionCursor);
        return false;
    }
    if (!entering) {
        if (!IsPlaceZone(*zone))
            ClearText(notebook);
        SetCursor(notebook, CCarnetInterface::NormalCursor);
        return true;
    }
    if (!handEmpty) {
        SetCursor(notebook, IsPlaceZone(*zone) ? CCarnetInterface::ActionCursor : CCarnetInterface::NoActionCursor);
        return true;
    }
    EnterWithEmptyHand(notebook, *zone);
    return true;
}

bool FountainClick(CCarnetInterface& notebook, CLayoutArea* area, std::uint32_t, std::uintptr_t)
{
    CFountainPage& page = notebook.GetPageWidgets().fountain;
    if (!area || !page.ZoneOf(area))
        return false;
    // The rules get the zone by its name, which the constructor took from
    // CFountainRules::ZoneName, so both sides use the same names.
    return page.Rules(notebook).FountainClick(area->GetName());
}

// The area is ignored: a right click puts a held piece back wherever on the page it falls.
bool FountainRightClick(CCarnetInterface& notebook, CLayoutArea*, std::uint32_t, std::uintptr_t)
{
    return ReturnHeldPiece(notebook);
}

bool ReturnHeldPiece(CCarnetInterface& notebook)
{
    return notebook.GetPageWidgets().fountain.Rules(notebook).ReturnHeldPiece();
}

void FountainUpdate(CCarnetInterface& notebook, std::uint32_t time)
{
    CFountainPage& page = notebook.GetPageWidgets().fountain;
    CFountainState& machine = CFountainState::Get();
    if (machine.bFountainFadePending) {
        std::int32_t& start = page.FadeWaitStart();
        // The wait counts from the first update that sees the flag, not from the moment it was
        // raised, since the time is known only here.
        if (start == CFountainPage::NoFadeWait)
            start = std::int32_t(time);
        // The unsigned difference stays right when the clock wraps: a start of 4294967290, stored
        // as -6, and a time of 4 are 10 apart.
        if (time - std::uint32_t(start) > CFountainPage::FadeDelay) {
            // Both the start and the flag are reset before the call, so one raised flag starts one
            // fade and the next wait begins afresh.
            start = CFountainPage::NoFadeWait;
            machine.bFountainFadePending = false;
            CallStartFadeHelper(CFountainPage::FadeName, 0, 1000, 500, 1000);
        }
    }
    SyncPieceFrames(notebook);
    // The cursor sprites are left out of this list and get no time from the page; the frames of
    // the pieces were set just before.
    for (Sprite sprite : {Sprite::BA, Sprite::BS, Sprite::T0, Sprite::T1, Sprite::T2, Sprite::Screw, Sprite::Press,
                          Sprite::Jack, Sprite::Pump, Sprite::Flood, Sprite::Frame})
        if (CSprItem* item = page.GetSprite(sprite))
            item->UpdateTime(std::int32_t(time));
}

// The order of painting is the order of stacking: machine parts at the bottom, then the pieces,
// then the flood, with the frame on top.
void FountainDraw(CCarnetInterface& notebook)
{
    CFountainPage& page = notebook.GetPageWidgets().fountain;
    CFountainRules rules = page.Rules(notebook);
    // An animated part's end, told to the rules, may play on another part: each is read anew.
    for (FountainPart part : {FountainPart::Press, FountainPart::Jack, FountainPart::Screw, FountainPart::Pump})
        if (CAnimSprItem* item = page.GetPart(part))
            item->OnPaint();
    // A piece in the hand is drawn by the cursor.
    for (Piece piece : Pieces)
        if (CSprItem* sprite = page.GetPieceSprite(piece); sprite && rules.PlaceOf(piece) >= 0)
            sprite->OnPaint();
    if (CAnimSprItem* flood = page.GetPart(FountainPart::Flood))
        flood->OnPaint();
    if (CSprItem* frame = page.GetSprite(Sprite::Frame))
        frame->OnPaint();
}

// The finished part is told apart by its item name, so a name changed in SpriteFiles must be
// changed in the rules as well. An end that comes without an item is ignored.
void OnFountainAnimEnd(CCarnetInterface& notebook, CItem* item, const std::string& animation)
{
    if (!item)
        return;
    notebook.GetPageWidgets().fountain.Rules(notebook).OnFountainAnimEnd(item->GetName(), animation);
}
