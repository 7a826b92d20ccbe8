/*
 * Runs one sprite character of a scene: loading its file, stepping its animation, answering the
 * mouse, painting, finding its place and saving its state in the decor. UpdateTime drives it,
 * first taking the frame steps due through RunClock, then passing to UpdateMouse; OnPaint and
 * MarkDirtyCells later use the frame those steps left in the current record. That record,
 * m_current, is an iterator into an animation table the item does not own, and it may be read only
 * while m_hasCurrent is true. The kind chosen in Create, sprite world or plain sprite, decides
 * which of two data members serves drawing, hit tests and transparency.
 */
#include "items/SpwItem.h"
#include "items/SpwItemFrames.h"

#include "items/LoaderReads.h"
#include "items/NewItem.h"
#include "items/TicManager.h"
#include "items/WarpItem.h"
#include "items/TicManagerLink.h"

#include "base/ByteReader.h"
#include "core/Core.h"
#include "display/device/Display.h"
#include "display/device/RenderState.h"
#include "core/FrameInput.h"
#include "foundation/Camera.h"
#include "foundation/DebugLog.h"
#include "foundation/Exception.h"
#include "foundation/FileManager.h"
#include "core/world/Decor.h"
#include "core/world/FixedView3DItemBase.h"
#include "core/world/Scene.h"
#include "foundation/BFLoader.h"
#include "foundation/Path.h"
#include "geometry/ViewTable.h"
#include "platform/win32/AsciiCase.h"
#include "platform/win32/Time.h"
#include "script/ScriptManager.h"
#include "world3d/3DWorld.h"
#include "world3d/db/DbScene.h"

#include <memory>
#include <stdexcept>

CTicManagerLink* CSpwItem::s_ticManager = nullptr;
std::int8_t CSpwItem::s_spwFps = 15;
bool CSpwItem::s_notifyEnabled = true;

namespace {

// The file name without its folder and extension.
std::string BaseName(const std::string& file)
{
    const std::size_t slash = file.find_last_of("\\/");
    std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
    // The dot is sought in the base name, not in the whole path, so a folder such as "a.b/hero"
    // does not lose part of its name.
    const std::size_t dot = base.rfind('.');
    if (dot != std::string::npos)
        base.resize(dot);
    return base;
}

} // namespace

CSpwItem::CSpwItem() = default;

//-- Creation and the clock

CSpwItem::~CSpwItem() { CSpwItem::Reset(); }

void CSpwItem::Reset()
{
    // Once: the scene resets its items before it deletes them, and deleting resets again.
    if (m_anims && m_soundsCreated)
        for (auto& [name, anim] : *m_anims)
            anim.sounds->DestroySounds(m_soundBank);
    // Clearing the flag makes a second Reset skip the loop above, which would otherwise go through
    // m_anims again although the item does not own that table.
    m_soundsCreated = false;
    m_spwData.Reset();
    m_spr.Release();
}

bool CSpwItem::Create(const char* name, const char* file, std::int32_t framePeriod)
{
    if (file == nullptr || *file == '\0')
        return false;
    const std::string path = file;
    // The length test comes first because size() - 4 would wrap around for a shorter name and
    // substr would throw.
    const bool world = path.size() >= 4 && EqualsNoCase(path.substr(path.size() - 4), ".spw");
    SetPlainSprite(!world);
    if (world ? !m_spwData.Load(file) : !m_spr.Load(file))
        return false;
    m_spriteFile = path;
    SetFrameCount(world ? m_spwData.GetFrameCount() : std::int32_t(m_spr.GetCount()));
    // -1 means "not started": RunClock then loads a full period instead of subtracting the elapsed
    // time.
    m_countdown = -1;
    m_framePeriod = framePeriod;
    return Init(name, GetX(), GetY(), GetWidth(), GetHeight());
}

void CSpwItem::UpdateTime(std::int32_t now)
{
    // An item held here skips everything, including the base update, its sounds and the mouse.
    if (s_ticManager && !s_ticManager->CanUpdate(*this))
        return;
    // Taken before any work, so that the times given to steps and sounds can be now plus what this
    // update has already spent.
    const DWORD wallStart = timeGetTime();
    CItem::UpdateTime(now);
    if (!m_anims)
        return;
    // With notifications off UpdateMouse returns before it can report a leave, so the hover is
    // given up here.
    if (!s_notifyEnabled)
        LeaveIfHovered();
    if (!m_hasCurrent || m_current->second.mode == SpwAnimRecord::ModeNone)
        return;
    // A paused item takes no frame step but still answers the mouse.
    if (!IsPaused() && !RunClock(std::uint32_t(now), wallStart))
        return;
    UpdateMouse();
}

bool CSpwItem::RunClock(std::uint32_t now, DWORD wallStart)
{
    // With a period of 66, a countdown of 10 and a delta of 100, this gives -90. The loop then
    // takes two steps, at -24 with tics refused and at 42 with tics allowed, and the remaining 42
    // carries over to the next update.
    m_countdown = m_countdown == -1 ? m_framePeriod : m_countdown - GetDelta();
    CItemSoundSet* lastSounds = nullptr;
    // A period of 0 would never raise the countdown and the loop would not end. The current
    // animation is tested again each time because a step may end it.
    while (m_countdown <= 0 && m_framePeriod != 0 && m_hasCurrent) {
        m_countdown += m_framePeriod;
        if (s_ticManager)
            s_ticManager->SetAllowStart(m_countdown >= 0);
        // Kept before the step, which may change or end the current animation; the test after the
        // loop needs the set that was playing.
        lastSounds = m_current->second.sounds.get();
        // A handler that left the current record without a sequence ends the update here.
        if (!StepFrame(now + (timeGetTime() - wallStart)) && m_hasCurrent)
            return false;
    }
    // The place is evaluated before the sounds because they are updated at m_position.
    if (m_hasCurrent) {
        UpdatePlace();
        m_current->second.sounds->Update(m_soundBank, m_position, now + (timeGetTime() - wallStart));
    }
    // The sounds of an animation that ended here stop, unless its set keeps them playing.
    if (!m_hasCurrent && lastSounds && !lastSounds->IsRestartedOnPlay())
        lastSounds->StopAll(m_soundBank, now + (timeGetTime() - wallStart));
    // True even when the animation has ended: UpdateMouse then runs, HitTest fails without a
    // current animation, and the hover can be released.
    return true;
}

//-- The mouse

bool CSpwItem::HitTest(float x, float y)
{
    if (!IsVisible() || !IsEnabled() || !m_hasCurrent)
        return false;
    const std::int32_t frame = m_current->second.frame;
    if (IsPlainSprite()) {
        CCore& core = *CCore::GetInstance();
        // Where OnPaint draws it, not at the screen's origin.
        const LONG left = m_hasScreenPos ? LONG(float(core.GetScreenWidth()) * GetX()) : 0;
        const LONG top = m_hasScreenPos ? LONG(float(core.GetScreenHeight()) * GetY()) : 0;
        return m_spr.Collision(0, LONG(x), LONG(y), left, top, DWORD(frame));
    }
    CViewTable* table = CWarpItem::GetViewTable();
    if (m_spwData.GetHandle() == nullptr || table == nullptr)
        return false;
    CFacePoint onFace;
    ScreenPointToRay(*table, onFace, CWarpItem::GetCamera(), {std::int32_t(x), std::int32_t(y)});
    // A negative face means that no face lies under the point, so there is no pixel to test.
    if (onFace.face < 0)
        return false;
    const SprPoint pixel{onFace.x, onFace.y};
    return Spw_Collision(m_spwData.GetHandle(), &pixel, frame, onFace.face) != 0;
}

std::string CSpwItem::GetHoverKey() const { return SpriteKeyPrefix + GetName(); }

bool CSpwItem::IsOwnKey(const std::string& key) const
{
    // Compared in place: every character asks every frame, and a key is rarely its own.
    const std::string& name = GetName();
    // The exact length is required, so for an item "hero" only a key of 7 characters can match and
    // "SPWhero2" is refused. The 3 is the length of SpriteKeyPrefix.
    return key.size() == 3 + name.size() && key.compare(0, 3, SpriteKeyPrefix) == 0 &&
           key.compare(3, name.size(), name) == 0;
}

void CSpwItem::LeaveIfHovered()
{
    CCore& core = *CCore::GetInstance();
    if (GetScriptItem() == NoScript || !IsOwnKey(core.GetOverKey()))
        return;
    // The two flags tell the events apart: false, false for leaving, true, false for entering and
    // true, true for a click. Clearing the key afterwards keeps the leave from being reported
    // again.
    core.GetScriptManager().SpriteNotifyScript(GetScriptItem(), GetName().c_str(), false, false);
    core.SetOverKey("");
}

void CSpwItem::UpdateMouse()
{
    CCore& core = *CCore::GetInstance();
    if (!core.GetCursorState().IsShown() || !s_notifyEnabled || !m_interactive)
        return;
    CFrameInput& input = CFrameInput::Get();
    if (!HitTest(float(input.GetX()), float(input.GetY()))) {
        LeaveIfHovered();
        return;
    }
    // Only the first item to find no hot spot yet chooses the cursor; items updated after it leave
    // the cursor alone.
    if (!core.IsOverHotSpot()) {
        SelectCursor();
        core.SetOverHotSpot(true);
    }
    // The first item under the mouse in the scene's order holds it for this frame.
    if (!core.GetNewOverKey().empty())
        return;
    core.SetNewOverKey(GetHoverKey());
    CScriptManager& scripts = core.GetScriptManager();
    // An item of cursor kind 0 lets the click through, while any other kind consumes it even when
    // there is no script to tell.
    if (input.IsLeftPressed() && m_cursorKind != 0) {
        if (GetScriptItem() != NoScript)
            scripts.SpriteNotifyScript(GetScriptItem(), GetName().c_str(), true, true);
        input.TakeClick();
    }
    if (GetScriptItem() == NoScript)
        return;
    // Copied: the notifications below may change the key.
    const std::string over = core.GetOverKey();
    // The mouse was already on this item, so entering has been reported before.
    if (IsOwnKey(over))
        return;
    // The previous holder's leave is sent before this item's entering. Its key is a
    // three-character prefix and a name: "SPWdoor" reports sprite "door", and any other prefix is
    // reported as a zone.
    if (!over.empty()) {
        const std::string rest = over.size() > 3 ? over.substr(3) : std::string();
        if (over.compare(0, 3, SpriteKeyPrefix) == 0)
            scripts.SpriteNotifyScript(GetScriptItem(), rest.c_str(), false, false);
        else
            scripts.ZoneClicNotifyScript(GetScriptItem(), rest.c_str(), false, false);
        core.SetOverKey("");
    }
    scripts.SpriteNotifyScript(GetScriptItem(), GetName().c_str(), true, false);
}

void CSpwItem::SelectCursor()
{
    const std::int32_t cursor = CursorOfKind(m_cursorKind);
    // A kind without a cursor leaves the present one unchanged.
    if (cursor < 0)
        return;
    if (GetScriptItem() == NoScript)
        CCore::GetInstance()->SetCurCursor(cursor);
    else
        CItem::Notify("SetCursor", 0, std::uint32_t(cursor));
}

//-- Drawing

void CSpwItem::OnPaint()
{
    if (!IsVisible() || !m_hasCurrent || m_current->second.mode == SpwAnimRecord::ModeNone)
        return;
    const float depth = GetDepth();
    // The early return stands above this line, so each Push meets the Pop at the end.
    CRenderState::Push(false);
    const CDisplayMode& mode = CDisplay::GetMode();
    const int kind = int(CDisplay::GetProjectionType()) | CMatrix::Orthographic;
    // An orthographic projection the size of the display, with identity view and model, lets
    // coordinates be given in pixels.
    CRenderState::SetTransform(CRenderState::MatrixProjection,
                               CMatrix(0.0f, 0.0f, float(mode.width), float(mode.height), 0.0f, 1.0f, kind));
    CRenderState::SetTransform(CRenderState::MatrixView, CMatrix());
    CRenderState::SetTransform(CRenderState::MatrixModel, CMatrix());
    // It may be negative. The plain sprite is then skipped, since the cast to DWORD would turn it
    // into a huge frame number.
    const std::int32_t frame = m_current->second.frame;
    if (IsSpriteWorld()) {
        m_spwData.Draw(frame);
    } else if (frame >= 0) {
        CCore& core = *CCore::GetInstance();
        // The position is a fraction of the screen: 0.5 on a width of 800 gives 400. HitTest
        // computes the same corner, so both must change together or clicks will miss the picture.
        const LONG x = m_hasScreenPos ? LONG(float(core.GetScreenWidth()) * GetX()) : 0;
        const LONG y = m_hasScreenPos ? LONG(float(core.GetScreenHeight()) * GetY()) : 0;
        m_spr.Draw(core.GetScreenSurface(), x, y, DWORD(frame), false, depth);
    }
    CRenderState::Pop();
}

float CSpwItem::GetDepth()
{
    CCamera* frame = m_scene ? m_scene->GetFrame() : nullptr;
    if (frame == nullptr)
        return 0.0f;
    const C3DVector p = m_transform.GetPosition(&frame->GetTransform());
    const CMatrix perspective(0.0f, 1.0f, 0.0f, 1.0f, frame->GetNear(), frame->GetFar(),
                              CMatrix::Perspective | CMatrix::DepthZeroToOne);
    const float in[4] = {p.x, p.y, p.z, 1.0f};
    float out[4] = {};
    perspective.TransformVector4(out, in);
    // The division by the fourth component gives 0 at the near plane and 1 at the far one. With
    // near 1 and far 101, a distance of 2 gives 101 * 1 / (100 * 2) = 0.505.
    return out[2] / out[3];
}

void CSpwItem::SetPosition(float x, float y)
{
    CItem::SetPosition(x, y);
    // Both coordinates must be -1 to mean "no place"; a single -1 is still a position.
    m_hasScreenPos = !(x == -1.0f && y == -1.0f);
}

void CSpwItem::UpdatePlace()
{
    if (m_hasCurrent)
        CKeyTrack::EvaluatePose(m_keyTrack, static_cast<float>(m_current->second.frame), m_transform,
                                CKeyTrack::PoseItems);
    m_position = m_transform.GetPosition(CTransform::Root);
}

Sound3DParams* CSpwItem::FindStateSound(const std::string& animation) const
{
    if (!m_anims)
        return nullptr;
    const auto record = m_anims->find(animation);
    return record == m_anims->end() ? nullptr : &record->second.sounds->GetCurrentRecord();
}

void CSpwItem::MarkDirtyCells()
{
    if (!m_hasCurrent || m_current->second.mode == SpwAnimRecord::ModeNone || !IsSpriteWorld())
        return;
    m_spwData.MarkCells(m_current->second.frame);
}

void CSpwItem::SetTransparence(std::int32_t level)
{
    if (IsSpriteWorld())
        m_spwData.SetTransparence(level);
    else
        m_spr.SetTransparency(level);
}

std::int32_t CSpwItem::GetTransparence() const
{
    return IsSpriteWorld() ? m_spwData.GetTransparence() : std::int32_t(m_spr.GetTransparency());
}

//-- Class-wide settings

void CSpwItem::SetSpwFPS(std::int8_t fps)
{
    if (fps > 0)
        s_spwFps = fps;
}

// The cast drops the fraction, so 30 frames a second give 33 ms. The division is defined because
// SetSpwFPS refuses rates of 0 or below.
std::int32_t CSpwItem::GetFramePeriod() { return std::int32_t(1.0f / float(s_spwFps) * 1000.0f); }

std::int32_t CSpwItem::CursorOfKind(std::uint32_t cursorKind)
{
    // The kinds are single bits and are not combined: 3, like 0, falls to the default.
    switch (cursorKind) {
    case 1:
        return 10;
    case 2:
        return 11;
    case 4:
        return 12;
    case 8:
        return 13;
    case 16:
        return 9;
    default:
        return -1;
    }
}

//-- The sprite keys

void CSpwItem::GetSpriteName(std::string& first, std::string& second) const
{
    const std::string base = BaseName(m_spriteFile);
    first = base.substr(0, 2);
    // The third character is skipped: "AB_12.spw" gives "AB" and "1", where GetLongSpriteKey gives
    // "AB12". The length test keeps substr from throwing on a name shorter than three characters.
    second = base.size() > 3 ? base.substr(3, 1) : std::string();
}

std::string CSpwItem::GetLongSpriteKey() const
{
    const std::string base = BaseName(m_spriteFile);
    return base.substr(0, 2) + (base.size() > 3 ? base.substr(3) : std::string());
}

bool CSpwItem::AnchorInScene()
{
    // Both are cleared first so that a new search keeps nothing of an earlier place.
    m_transform = CTransform();
    m_keyTrack = CKeyTrack();
    const std::string longKey = GetLongSpriteKey();
    const std::string shortKey = GetSpriteKey();
    auto* view = m_scene && m_scene->GetSceneType() == CScene::TypeFixedView
                     ? dynamic_cast<CFixedView3DItemBase*>(m_scene->GetViewItem())
                     : nullptr;
    if (view) {
        CTransform* node = view->FindModelNode(longKey);
        if (node == nullptr)
            node = view->FindModelNode(shortKey);
        if (node) {
            m_transform = *node;
            return true;
        }
    }
    // This test also covers AnchorOnKeyTrack, which uses m_decor without checking it.
    if (m_decor == nullptr)
        return false;
    if (m_decor->FindFrameTransform(longKey.c_str(), m_transform) ||
        m_decor->FindFrameTransform(shortKey.c_str(), m_transform))
        return true;
    return AnchorOnKeyTrack(shortKey);
}

bool CSpwItem::AnchorOnKeyTrack(const std::string& shortKey)
{
    const C3DWorld* world = CCore::GetInstance()->Get3DWorld();
    if (world == nullptr)
        return false;
    const std::string name = shortKey + m_decor->GetDbName();
    CDbScene scene;
    // An unreadable file costs the item its place, not the level.
    try {
        if (!world->LoadDb(name, scene))
            return false;
    } catch (const Tarnwel::CException&) {
        DebugLog("Erreur( CSpwItem \\ AnchorInScene ) : fichier db invalide %s !\n", name.c_str());
        return false;
    }
    if (scene.animations.empty())
        return false;
    // Only the track is built here; m_transform takes its pose when UpdatePlace evaluates the
    // track at the current frame.
    CKeyTrack::Build(scene.animations.begin()->second, m_keyTrack, 0);
    return true;
}

void CSpwItem::SetBackground(CItem* background)
{
    // The cast gives null for any other kind of item, and the panorama set before is then kept.
    if (auto* panorama = dynamic_cast<CWarpItem*>(background))
        m_spwData.SetWarp(panorama);
}

//-- Visibility and the saved states

void CSpwItem::SetVisible(bool visible)
{
    // Comes first because StoreAnimState copies IsVisible into the saved states.
    CItem::SetVisible(visible);
    if (!visible) {
        if (m_decor)
            StoreAnimState(*m_decor);
        // Must follow the store, which can save the animation and its frame only while there is a
        // current one.
        StopAnimQuiet();
        return;
    }
    if (m_decor && RestoreAnimState(*m_decor)) {
        // RestoreAnimState sets m_current but leaves this flag to its caller.
        m_hasCurrent = true;
        // The restored state may carry the invisible mark written when the item was hidden, so
        // visibility is set again.
        CItem::SetVisible(true);
        return;
    }
    if (m_anims)
        FallBack();
}

void CSpwItem::StoreAnimState(CDecor& decor)
{
    auto& states = decor.GetSpriteStates();
    if (m_hasCurrent) {
        const SpwAnimRecord& anim = m_current->second;
        SpwSavedState& state = states[GetSpriteKey()];
        state.animation = m_current->first;
        const std::int32_t first =
            anim.mode == SpwAnimRecord::ModeNone ? 0 : GetAnimFirstFrame(m_current->first, anim.mode);
        // The frame is saved relative to its sequence: frame 25 of a sequence starting at 20 is
        // stored as 5, and RestoreAnimState adds the 20 back. In ModeNone the base is 0, so the
        // frame is stored as it is.
        state.frame = Difference(anim.frame, first);
        state.loopCounter = anim.loopCounter;
        state.mode = anim.mode;
        if (m_automatonLoaded)
            state.automatonState = m_automatonState.GetCurrentName();
    }
    std::string first;
    std::string second;
    GetSpriteName(first, second);
    // Runs without a current animation too, and reaches the states of other sprites whose keys
    // share these first characters.
    for (auto& [key, state] : states)
        if (key.compare(0, first.size(), first) == 0 && key.size() >= first.size())
            state.visible = IsVisible();
}

bool CSpwItem::RestoreAnimState(CDecor& decor)
{
    if (!m_anims)
        return false;
    const auto& states = decor.GetSpriteStates();
    const auto state = states.find(GetSpriteKey());
    if (state == states.end())
        return false;
    // The saved animation may be missing from this item's table; the restore then fails before
    // anything has been changed.
    const auto record = m_anims->find(state->second.animation);
    if (record == m_anims->end())
        return false;
    m_current = record;
    SpwAnimRecord& anim = record->second;
    anim.loopCounter = state->second.loopCounter;
    anim.mode = state->second.mode;
    const std::int32_t first = anim.mode == SpwAnimRecord::ModeNone ? 0 : GetAnimFirstFrame(record->first, anim.mode);
    // Added as unsigned numbers so that an overflow wraps instead of being undefined.
    anim.frame =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(state->second.frame) + static_cast<std::uint32_t>(first));
    // The base version is called on purpose: the item's own SetVisible calls this method and would
    // recurse.
    CItem::SetVisible(state->second.visible);
    if (m_automatonLoaded)
        m_automatonState.SetState(state->second.automatonState);
    return true;
}

//-- The automaton file

bool CSpwItem::LoadAutomaton(SpwItemParams& params)
{
    const std::string folder = GetFileDirectory(params.file);
    const std::string base = GetFileName(RemoveExtension(params.file));
    CFileManager& files = CCore::GetInstance()->GetFileManager();
    // For "hero01.spw" the names tried are "hero01.aut", then "hero.aut", both in the sprite's
    // folder.
    for (const std::string& name : {folder + base + ".aut", folder + base.substr(0, 4) + ".aut"}) {
        std::uint32_t id = 0;
        // Opened only to learn whether the file exists, and closed at once; the automaton reads it
        // by name below.
        const bool found = files.Open(id, name.c_str(), "rb");
        files.Close(id);
        if (!found)
            continue;
        CBFLoader loader("");
        // The first file found decides: if it does not load, the second name is not tried and the
        // item stays without an automaton.
        if (!m_automaton.Load(name.c_str(), params, &loader))
            return false;
        m_automatonLoaded = true;
        m_automatonState.Bind(m_automaton);
        m_automatonState.SetOwner(this);
        return true;
    }
    return false;
}
