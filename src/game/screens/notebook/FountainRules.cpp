/*
 * Turns clicks on the fountain page and the ends of its animations into changes of the puzzle's
 * values, then into pictures and open zones. A left click enters through FountainClick, which
 * moves a piece or goes on to the machine's click methods; these start an animation, store any new
 * state at once and lock the zones. OnFountainAnimEnd looks up the finished animation and reopens
 * the zones, passes the pumped water on, or starts or ends the flood. The place variables, machine
 * states and solved script value are read afresh at each event, so they must be written before
 * UpdateFountainZones runs.
 */
#include "game/screens/notebook/FountainRules.h"

#include "foundation/CaseFold.h"

#include <array>
#include <span>

namespace {

using Zone = FountainZone;
using Piece = FountainPiece;

constexpr std::array<const char*, FountainZoneCount> ZoneNames = {
    "P8_ZBA",   "P8_ZBS",  "P8_ZT0",  "P8_ZT1",  "P8_ZT2",  "P8_ZPose", "P8_ZVis", "P8_ZPresse", "P8_ZMachine",
    "P8_ZCric", "P8_ZBac", "P8_ZPTA", "P8_ZPTB", "P8_ZPTC", "P8_ZPTD",  "P8_ZPBA", "P8_ZPBB",
};

constexpr std::array<Piece, FountainPieceCount> AllPieces = {Piece::BA, Piece::BS, Piece::T0, Piece::T1, Piece::T2};

struct PieceRecord {
    // The sprite that shows the piece in the hand.
    const char* cursor;
    Zone home;
    std::int32_t CCarnetPuzzleState::*place;
};
// Indexed by FountainPiece through Record, so the rows must stay in the enum's order. The member
// pointers let PlaceOf reach the right variable of whichever CCarnetPuzzleState the rules were
// given.
constexpr std::array<PieceRecord, FountainPieceCount> Pieces = {{
    {"SPR_P8_BACur", Zone::ZBA, &CCarnetPuzzleState::nPlaceBA},
    {"SPR_P8_BSCur", Zone::ZBS, &CCarnetPuzzleState::nPlaceBS},
    {"SPR_P8_T0Cur", Zone::ZT0, &CCarnetPuzzleState::nPlaceT0},
    {"SPR_P8_T1Cur", Zone::ZT1, &CCarnetPuzzleState::nPlaceT1},
    {"SPR_P8_T2Cur", Zone::ZT2, &CCarnetPuzzleState::nPlaceT2},
}};

const PieceRecord& Record(Piece piece) { return Pieces[std::size_t(piece)]; }

// The place zones with each piece's number there, in piece order; 0 where the zone is no
// place of that piece. Holding a piece, a zone where a piece of this list sits is closed.
struct PlaceZone {
    Zone zone;
    // Numbered per piece, so one zone carries different numbers: ZPTA has {0, 0, 2, 1, 3}, that is
    // place 2 for T0, 1 for T1 and 3 for T2, and no place for BA and BS.
    std::array<std::int32_t, FountainPieceCount> numbers;
};
// Number 1 marks the solution, since IsFountainSolved wants every piece at 1: T1 in ZPTA, T2 in
// ZPTB, T0 in ZPTC, BA in ZPBA and BS in ZPBB. A zone may hold a 1 for one piece at most, or two
// pieces would need the same spot.
constexpr PlaceZone PlaceZones[] = {
    {Zone::ZPTA, {0, 0, 2, 1, 3}}, {Zone::ZPTB, {0, 0, 0, 3, 1}}, {Zone::ZPTC, {0, 0, 1, 2, 2}},
    {Zone::ZPTD, {0, 0, 0, 0, 4}}, {Zone::ZPBA, {1, 2, 0, 0, 0}}, {Zone::ZPBB, {2, 1, 0, 0, 0}},
};

// A balloon at one of its places passes over a tube place, which it closes to a held tube.
struct Crossing {
    Zone zone;
    Piece piece;
    std::int32_t place;
};
// With the numbers above, BA at 2 is in ZPBB and BS at 2 is in ZPBA; either one closes ZPTB. BS at
// 1, its solution place in ZPBB, closes ZPTD, which no piece of the solution needs.
constexpr Crossing Crossings[] = {{Zone::ZPTB, Piece::BA, 2}, {Zone::ZPTB, Piece::BS, 2}, {Zone::ZPTD, Piece::BS, 1}};

// Open whenever the puzzle is not solved.
constexpr Zone MachineZones[] = {Zone::ZBac, Zone::ZMachine, Zone::ZVis, Zone::ZCric, Zone::ZPresse};

// What a part plays from a state, and its state afterwards.
struct Move {
    std::int32_t from;
    const char* animation;
    std::int32_t to;
};
// The jack clicked: up and down, empty or almost; lowered full it overflows.
constexpr Move JackMoves[] = {{0, "TrBasVideVersHaut", 1},
                              {1, "TrHautVideVersBas", 0},
                              {2, "BasPresqueVideMonte", 3},
                              {3, "HautPresqueVideDescend", 2},
                              {4, "HautPleinDescendEtDeborde", 4}};
// The empty press clicked; the full one is the test of the pieces.
constexpr Move PressMoves[] = {{0, "TrHautVideBas", 1}, {1, "TrBasVideHaut", 0}};
// The pumped water into the vessel: only a raised vessel that is not full takes it.
constexpr Move JackFillings[] = {{0, "BasVideSeRemplitEtDeborde", 0},
                                 {1, "HautVideSeRemplit", 4},
                                 {2, "BasPresqueVideSeRemplitEtDeborde", 2},
                                 {3, "HautPresqueVideSeRemplit", 4},
                                 {4, "HautPleinSeRemplitEtDeborde", 4}};

const Move* FindMove(std::span<const Move> moves, std::int32_t from)
{
    for (const Move& move : moves)
        if (move.from == from)
            return &move;
    return nullptr;
}

enum class Reaction { OpenZones, Flood, FillJack, EndFlood };
struct AnimationEnd {
    const char* item;
    // Null for any animation of the item.
    const char* animation;
    Reaction reaction;
};
// An animation that locks the zones needs a row whose reaction leads to UpdateFountainZones, or
// the page stays closed. TransitionPuiseEau takes the long way: FillJack starts a jack animation,
// whose own end opens the zones or starts the flood, and the flood's end opens them. TourneAvecEau
// and HautPleinSeVidange have no row, since the press animation started with them reports the end.
constexpr AnimationEnd AnimationEnds[] = {
    {"SPR_P8_Vis", "TourneSansEau", Reaction::OpenZones},
    {"SPR_P8_Presse", "HautPleinSeRemplitEtDeborde", Reaction::Flood},
    {"SPR_P8_Presse", "BasVideSeRemplitEchec", Reaction::Flood},
    {"SPR_P8_Presse", "HautPleinDescendEchec", Reaction::Flood},
    {"SPR_P8_Presse", "TrHautVideBas", Reaction::OpenZones},
    {"SPR_P8_Presse", "TrBasVideHaut", Reaction::OpenZones},
    {"SPR_P8_Presse", "HautVideSeRemplit", Reaction::OpenZones},
    {"SPR_P8_Cric", "BasVideSeRemplitEtDeborde", Reaction::Flood},
    {"SPR_P8_Cric", "HautPleinDescendEtDeborde", Reaction::Flood},
    {"SPR_P8_Cric", "BasPresqueVideSeRemplitEtDeborde", Reaction::Flood},
    {"SPR_P8_Cric", "HautPleinSeRemplitEtDeborde", Reaction::Flood},
    {"SPR_P8_Cric", "HautVideSeRemplit", Reaction::OpenZones},
    {"SPR_P8_Cric", "HautPresqueVideSeRemplit", Reaction::OpenZones},
    {"SPR_P8_Cric", "TrBasVideVersHaut", Reaction::OpenZones},
    {"SPR_P8_Cric", "TrHautVideVersBas", Reaction::OpenZones},
    {"SPR_P8_Cric", "BasPresqueVideMonte", Reaction::OpenZones},
    {"SPR_P8_Cric", "HautPresqueVideDescend", Reaction::OpenZones},
    {"SPR_P8_Machine", "TransitionPuiseEau", Reaction::FillJack},
    {"SPR_P8_Machine", "TransitionBaisse", Reaction::OpenZones},
    {"SPR_P8_Inondation", nullptr, Reaction::EndFlood},
};

// The still pictures of the parts, by state.
constexpr const char* JackStills[] = {"BasVide", "HautVide", "BasPresqueVide", "HautPresqueVide", "HautPlein"};
constexpr const char* PumpStills[] = {"InitialeDansEau", "HauteSansEau"};
constexpr const char* PressStills[] = {"HautVide", "BasVide", "HautPlein"};

void PlayStill(CFountainPageLink& page, FountainPart part, std::span<const char* const> stills, std::int32_t state)
{
    if (state >= 0 && std::size_t(state) < stills.size())
        page.PlayAnimation(part, stills[std::size_t(state)]);
}

// The way back from the hand to a piece: the held sprite's name is compared with the cursor names
// of Pieces. Nothing comes back for a tool's sprite, which is how callers tell tools from pieces.
std::optional<Piece> PieceOfCursor(const std::string& sprite)
{
    for (Piece piece : AllPieces)
        if (CaseFold::Equal(sprite, Record(piece).cursor))
            return piece;
    return std::nullopt;
}

std::optional<Piece> PieceAtHome(Zone zone)
{
    for (Piece piece : AllPieces)
        if (Record(piece).home == zone)
            return piece;
    return std::nullopt;
}

bool IsPlaceZone(Zone zone)
{
    for (const PlaceZone& place : PlaceZones)
        if (place.zone == zone)
            return true;
    return false;
}

} // namespace

CFountainRules::CFountainRules(CFountainPageLink& page, CCarnetPuzzleState& places, CFountainState& machine)
    : m_page(page), m_places(places), m_machine(machine)
{
}

const char* CFountainRules::ZoneName(FountainZone zone) { return ZoneNames[std::size_t(zone)]; }

std::optional<FountainZone> CFountainRules::FindZone(const std::string& name)
{
    for (std::size_t i = 0; i < FountainZoneCount; ++i)
        if (CaseFold::Equal(name, ZoneNames[i]))
            return FountainZone(i);
    return std::nullopt;
}

std::int32_t CFountainRules::PlaceNumber(FountainPiece piece, FountainZone zone)
{
    for (const PlaceZone& place : PlaceZones)
        if (place.zone == zone)
            return place.numbers[std::size_t(piece)];
    return 0;
}

std::int32_t& CFountainRules::PlaceOf(FountainPiece piece) { return m_places.*Record(piece).place; }

// Relies on the offset: place numbers run from 0 to 4, so a carried piece reads -100 to -96 and a
// resting one is not negative.
std::optional<FountainPiece> CFountainRules::HeldPiece()
{
    for (Piece piece : AllPieces)
        if (PlaceOf(piece) < 0)
            return piece;
    return std::nullopt;
}

bool CFountainRules::IsHandEmpty() { return !m_page.HeldSpriteName().has_value(); }

bool CFountainRules::IsSolvedInScript() { return m_page.GetScriptNumber(SolvedVariable) >= 1.0f; }

//-- The pieces

void CFountainRules::PickUp(FountainPiece piece)
{
    // A piece taken from place 2 becomes -98 and one from home -100, so its origin is kept for the
    // return. This has to be written before the zones are updated, as they find the carried piece
    // by its negative value.
    PlaceOf(piece) -= HeldOffset;
    m_page.HoldPieceCursor(piece);
    UpdateFountainZones();
}

void CFountainRules::Place(FountainPiece piece, std::int32_t place)
{
    // The return adds the offset back, so the variable ends at place.
    PlaceOf(piece) = place - HeldOffset;
    ReturnHeldPiece();
    UpdateFountainZones();
}

// Works from the sprite in the hand, not from the place variables: with an empty hand or a tool it
// returns false and changes nothing. Place uses it too, after rewriting the origin, so putting
// down and going back share one path.
bool CFountainRules::ReturnHeldPiece()
{
    const std::optional<std::string> sprite = m_page.HeldSpriteName();
    if (!sprite)
        return false;
    const std::optional<Piece> piece = PieceOfCursor(*sprite);
    if (!piece)
        return false;
    // A notebook opened while this one still goes has put the piece back already.
    if (PlaceOf(*piece) < 0)
        PlaceOf(*piece) += HeldOffset;
    m_page.ReleaseHeldTool();
    UpdateFountainZones();
    return true;
}

bool CFountainRules::IsFountainSolved()
{
    for (Piece piece : AllPieces)
        if (PlaceOf(piece) != 1)
            return false;
    return true;
}

void CFountainRules::NormalisePlaces()
{
    for (Piece piece : AllPieces) {
        std::int32_t& place = PlaceOf(piece);
        // -98 goes back to 2 and -100 to 0, while -150 lies outside the offset's range, stays
        // negative and is sent home by the check below.
        if (place >= -HeldOffset && place < 0)
            place += HeldOffset;
        // 0 is home for every piece; other values must appear in the piece's column of PlaceZones.
        // T0 knows 1 and 2, so a 3 becomes 0.
        bool known = place == 0;
        for (const PlaceZone& zone : PlaceZones)
            known = known || zone.numbers[std::size_t(piece)] == place;
        if (!known)
            place = 0;
    }
}

//-- The zones

bool CFountainRules::IsPlaceTaken(FountainZone zone, std::optional<FountainPiece> except)
{
    for (Piece piece : AllPieces) {
        // The test for 0 matters: 0 means both no place here and lying at home, so without it a
        // piece on the shelf would seem to occupy zones it cannot enter.
        const std::int32_t number = PlaceNumber(piece, zone);
        if (piece != except && number != 0 && PlaceOf(piece) == number)
            return true;
    }
    return false;
}

bool CFountainRules::IsPlaceFree(FountainPiece held, FountainZone zone)
{
    if (PlaceNumber(held, zone) == 0 || IsPlaceTaken(zone, held))
        return false;
    for (const Crossing& crossing : Crossings)
        if (crossing.zone == zone && crossing.piece != held && PlaceOf(crossing.piece) == crossing.place)
            return false;
    return true;
}

void CFountainRules::UpdateFountainZones()
{
    std::array<bool, FountainZoneCount> open{};
    if (!IsSolvedInScript()) {
        for (Zone zone : MachineZones)
            open[std::size_t(zone)] = true;
        const std::optional<Piece> held = HeldPiece();
        for (const PlaceZone& place : PlaceZones)
            open[std::size_t(place.zone)] =
                held ? IsPlaceFree(*held, place.zone) : IsPlaceTaken(place.zone, std::nullopt);
        // A piece in the hand goes to a free place or back to the shelf; an empty hand takes
        // a piece from home or from its place.
        for (Piece piece : AllPieces)
            open[std::size_t(Record(piece).home)] = !held;
        open[std::size_t(Zone::ZPose)] = held.has_value();
    }
    for (std::size_t i = 0; i < FountainZoneCount; ++i)
        m_page.EnableZone(Zone(i), open[i]);
}

// Ignores the state, so the click that started an animation is not followed by another before
// OnFountainAnimEnd reopens the zones.
void CFountainRules::LockFountainZones()
{
    for (std::size_t i = 0; i < FountainZoneCount; ++i)
        m_page.EnableZone(Zone(i), false);
}

void CFountainRules::SelectFountainAnimations()
{
    if (IsSolvedInScript()) {
        m_page.PlayAnimation(FountainPart::Jack, "BasVide");
        m_page.PlayAnimation(FountainPart::Pump, "InitialeDansEau");
        m_page.PlayAnimation(FountainPart::Press, "BoucleReussite");
        // Also writes the places, so the pieces stand in the solution whatever the stored values
        // were.
        for (Piece piece : AllPieces)
            PlaceOf(piece) = 1;
        return;
    }
    PlayStill(m_page, FountainPart::Jack, JackStills, m_machine.nJackState);
    PlayStill(m_page, FountainPart::Pump, PumpStills, m_machine.nPumpState);
    PlayStill(m_page, FountainPart::Press, PressStills, m_places.nPressState);
}

//-- Clicks

bool CFountainRules::FountainClick(const std::string& area)
{
    const std::optional<Zone> zone = FindZone(area);
    if (!zone)
        return false;
    const bool empty = IsHandEmpty();
    switch (*zone) {
    case Zone::ZPose: {
        if (empty)
            return false;
        const std::optional<Piece> piece = PieceOfCursor(*m_page.HeldSpriteName());
        if (!piece)
            return false;
        Place(*piece, 0);
        return true;
    }
    case Zone::ZMachine:
    case Zone::ZVis:
    case Zone::ZCric:
    case Zone::ZPresse:
        if (!empty)
            return false;
        ClickMachine(*zone);
        return true;
    case Zone::ZBac:
        return empty;
    default:
        break;
    }
    if (IsPlaceZone(*zone))
        return ClickPlace(*zone);
    const std::optional<Piece> piece = PieceAtHome(*zone);
    if (!piece || !empty || PlaceOf(*piece) != 0)
        return false;
    PickUp(*piece);
    return true;
}

bool CFountainRules::ClickPlace(FountainZone zone)
{
    if (IsHandEmpty()) {
        for (Piece piece : AllPieces) {
            const std::int32_t number = PlaceNumber(piece, zone);
            if (number != 0 && PlaceOf(piece) == number) {
                PickUp(piece);
                return true;
            }
        }
        return false;
    }
    // A tool in the hand is no piece: the notebook handles the click.
    const std::optional<Piece> held = HeldPiece();
    // Checks that the piece has a number here, but not whether the place is taken or crossed; that
    // rule is kept by UpdateFountainZones, which leaves such zones disabled while a piece is held.
    if (!held || PlaceNumber(*held, zone) == 0)
        return false;
    Place(*held, PlaceNumber(*held, zone));
    return true;
}

void CFountainRules::ClickMachine(FountainZone zone)
{
    switch (zone) {
    case Zone::ZMachine:
        ClickPump();
        return;
    case Zone::ZCric:
        ClickJack();
        return;
    case Zone::ZPresse:
        ClickPress();
        return;
    default:
        ClickScrew();
        return;
    }
}

// Every move locks the zones until its animation ends or the flood it leads to is over.

void CFountainRules::ClickPump()
{
    // Raising the pump draws water, which FillJack passes to the vessel when the animation ends;
    // lowering it moves no water.
    const bool lowered = m_machine.nPumpState == 0;
    m_page.PlayAnimation(FountainPart::Pump, lowered ? "TransitionPuiseEau" : "TransitionBaisse");
    m_machine.nPumpState = lowered ? 1 : 0;
    LockFountainZones();
}

void CFountainRules::ClickJack()
{
    const Move* move = FindMove(JackMoves, m_machine.nJackState);
    if (!move)
        return;
    m_page.PlayAnimation(FountainPart::Jack, move->animation);
    m_machine.nJackState = move->to;
    LockFountainZones();
}

void CFountainRules::ClickPress()
{
    // 2 is the full press, and lowering it tests the pieces. A failure leaves the state at 2 until
    // EndFlood resets it.
    if (m_places.nPressState == 2) {
        if (IsFountainSolved()) {
            m_page.PlayAnimation(FountainPart::Press, "HautPleinDescendReussite");
            Succeed();
            return;
        }
        m_page.PlayAnimation(FountainPart::Press, "HautPleinDescendEchec");
        LockFountainZones();
        return;
    }
    const Move* move = FindMove(PressMoves, m_places.nPressState);
    if (!move)
        return;
    m_page.PlayAnimation(FountainPart::Press, move->animation);
    m_places.nPressState = move->to;
    LockFountainZones();
}

void CFountainRules::ClickScrew()
{
    if (m_machine.nJackState != 4) {
        m_page.PlayAnimation(FountainPart::Screw, "TourneSansEau");
        LockFountainZones();
        return;
    }
    m_page.PlayAnimation(FountainPart::Screw, "TourneAvecEau");
    m_page.PlayAnimation(FountainPart::Jack, "HautPleinSeVidange");
    m_machine.nJackState = 3;
    LockFountainZones();
    FillPress();
}

// The result depends on the press: raised and empty (0) it fills and becomes 2, lowered (1) the
// pieces are tested at once, already full (2) it overflows. Only the first case changes the press
// state; the failures leave it for EndFlood.
void CFountainRules::FillPress()
{
    switch (m_places.nPressState) {
    case 0:
        m_page.PlayAnimation(FountainPart::Press, "HautVideSeRemplit");
        m_places.nPressState = 2;
        return;
    case 1:
        if (IsFountainSolved()) {
            m_page.PlayAnimation(FountainPart::Press, "BasVideSeRemplitReussite");
            Succeed();
            return;
        }
        m_page.PlayAnimation(FountainPart::Press, "BasVideSeRemplitEchec");
        return;
    case 2:
        m_page.PlayAnimation(FountainPart::Press, "HautPleinSeRemplitEtDeborde");
        return;
    default:
        return;
    }
}

void CFountainRules::Succeed()
{
    // Written first, because UpdateFountainZones reads it back and then closes the whole page.
    m_page.SetScriptNumber(SolvedVariable, 1.0f);
    m_machine.bFountainFadePending = true;
    m_page.SetNotebookInput(false);
    UpdateFountainZones();
}

//-- Ends of animations

void CFountainRules::OnFountainAnimEnd(const std::string& item, const std::string& animation)
{
    // The first matching row decides; an end that is not listed, such as that of a still picture,
    // has no effect.
    for (const AnimationEnd& end : AnimationEnds) {
        if (!CaseFold::Equal(item, end.item) || (end.animation && !CaseFold::Equal(animation, end.animation)))
            continue;
        switch (end.reaction) {
        case Reaction::OpenZones:
            UpdateFountainZones();
            return;
        case Reaction::Flood:
            Flood();
            return;
        case Reaction::FillJack:
            FillJack();
            return;
        case Reaction::EndFlood:
            EndFlood();
            return;
        }
    }
}

// The vessel's position decides what the water does: raised, 1 and 3 become 4; low, 0 and 2
// overflow, as does 4. The zones are still locked by the pump click and stay so until this
// animation has ended.
void CFountainRules::FillJack()
{
    const Move* filling = FindMove(JackFillings, m_machine.nJackState);
    if (!filling)
        return;
    m_page.PlayAnimation(FountainPart::Jack, filling->animation);
    m_machine.nJackState = filling->to;
}

void CFountainRules::Flood()
{
    m_page.ShowFlood(true);
    m_page.PlayAnimation(FountainPart::Flood, "Deborde");
    m_page.RunScript(FloodSound);
}

void CFountainRules::EndFlood()
{
    m_page.ShowFlood(false);
    m_machine.nJackState = 0;
    m_machine.nPumpState = 0;
    m_places.nPressState = 0;
    // Follows the reset, since the pictures and then the zones are chosen from the new states. The
    // pieces keep their places, so the player tries again with the same layout.
    SelectFountainAnimations();
    UpdateFountainZones();
}
