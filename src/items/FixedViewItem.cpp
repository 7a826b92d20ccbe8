// The fixed view: its record, its background and its cursor.

#include "items/FixedViewItem.h"

#include "core/Core.h"
#include "core/CoreServices.h"
#include "core/ui/JpegItemBase.h"
#include "core/world/Decor.h"
#include "core/world/Scene.h"
#include "display/device/Display.h"
#include "display/device/RenderStateValues.h"
#include "foundation/DebugLog.h"
#include "items/FixedView3DItem.h"
#include "items/LoaderReads.h"
#include "items/NewItem.h"

#include <exception>

namespace {

// Supplies the flat part of the fixed view and the record it is made from. Loader reads a
// parameter block, Creater builds a full-screen CFixedView3DItem from it, and Deleter frees it.
// Create sets up the base item, then the background, then m_scenePath, which the 3D view reads for
// its default model. The background may be absent, so its uses are guarded by a null test.
constexpr std::uint32_t HiddenColor = 0xFF808080;
constexpr int DefaultCursor = 8;

} // namespace

CFixedViewItem::CFixedViewItem()
{
    // The background widget comes from a registered service; where none is set the view has no
    // background.
    if (const auto newJpegItem = CCoreServices::Get().newJpegItem)
        m_background.reset(newJpegItem());
}

CFixedViewItem::~CFixedViewItem() = default;

bool CFixedViewItem::Register() { return CItem::AddLoader("CFixedViewItem", Loader, Creater, Deleter, ParamsSize); }

bool CFixedViewItem::Loader(ByteReader& file, void** params)
{
    try {
        auto block = std::make_unique<CFixedViewItemParams>();
        // The reads must keep the record's order: name, background, scene.
        ReadLoaderText(file, block->name);
        ReadLoaderText(file, block->background);
        ReadLoaderText(file, block->scene);
        *params = block.release();
        return true;
    } catch (const std::exception&) {
        DebugLog("Erreur( CFixedViewItem \\ Loader ) : Erreur allocation stucture loader  !\n");
        *params = nullptr;
        return false;
    }
}

CItem* CFixedViewItem::Creater(void* params, CScene* scene)
{
    const auto* block = static_cast<const CFixedViewItemParams*>(params);
    if (block == nullptr || scene == nullptr)
        return nullptr;
    CCore& core = *CCore::GetInstance();
    const float width = float(std::uint16_t(core.GetScreenWidth()));
    const float height = float(std::uint16_t(core.GetScreenHeight()));
    // A "CFixedViewItem" record makes the derived 3D view, not this class.
    std::unique_ptr<CFixedView3DItem> item = NewItem<CFixedView3DItem>("CFixedViewItem");
    if (!item)
        return nullptr;
    // On failure the smart pointer destroys the half-made item; on success release() below hands
    // it to the caller.
    if (!item->Create(block->name.c_str(), block->background.c_str(), block->scene.c_str(), 0, 0, width, height)) {
        DebugLog("Erreur( CFixedViewItem \\ Creater ) : Erreur création objet  !\n");
        return nullptr;
    }
    item->SetScriptItem(scene->GetScriptHandle());
    item->SetNotifyItem(true, scene->GetScriptHandle());
    // The scene keeps its kind-19 item as its fixed view when it places it.
    return item.release();
}

// Takes back the block that Loader released; deleting null, which a failed Loader leaves, does
// nothing.
void CFixedViewItem::Deleter(void* params, CScene*) { delete static_cast<CFixedViewItemParams*>(params); }

bool CFixedViewItem::Create(const char* name, const char* file, float x, float y, float width, float height)
{
    if (!Init(name, x, y, width, height)) {
        DebugLog("Erreur( CFixedViewItem \\ Create ) : Erreur creation class de base !\n");
        return false;
    }
    CCore& core = *CCore::GetInstance();
    if (CDecor* decor = core.GetCurDecorPtr())
        decor->UpdateClock();
    const std::string background = file ? file : "";
    // A picture that cannot be read is the widget's own line; the view goes on without it.
    if (m_background)
        m_background->Create("Background", background.c_str(), core.GetScreenSurface(), 0, 0);
    m_scenePath = ScenePathOf(background);
    return true;
}

// Drops the drive and the extension: "C:\pics\room.v2.jpg" gives "\pics\room.v2", as only the last
// dot counts.
std::string CFixedViewItem::ScenePathOf(const std::string& file)
{
    std::string rest = file;
    if (rest.size() >= 2 && rest[1] == ':')
        rest.erase(0, 2);
    const std::size_t separator = rest.find_last_of("\\/");
    const std::size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
    const std::size_t dot = rest.find_last_of('.');
    // A dot in a folder name is no extension: in "pics.old\room" the dot is at 4 and the name
    // starts at 9, so nothing is cut.
    if (dot != std::string::npos && dot >= nameStart)
        rest.erase(dot);
    return rest;
}

void CFixedViewItem::OnPaint()
{
    if (!IsVisible()) {
        // A hidden view still fills the screen, so the previous picture does not remain.
        CDisplay::Clear(RenderStateValues::ClearColour, CColor(HiddenColor), 1.0f, 0);
        return;
    }
    if (m_background)
        m_background->OnPaint();
}

void CFixedViewItem::UpdateTime(std::int32_t now)
{
    CItem::UpdateTime(now);
    // Without a script the cursor is set directly; otherwise the script is told and the core's
    // cursor is left alone here.
    if (GetScriptItem() == NoScript) {
        CCore::GetInstance()->SetCurCursor(DefaultCursor);
        return;
    }
    Notify("SetCursor", 0, DefaultCursor);
}

// No point counts as inside, so a caller asking this does not find the view under the mouse; the
// 3D view offers PickPoint for that.
bool CFixedViewItem::IsInside(float, float) { return false; }

void CFixedViewItem::Release() { CItem::Release(); }

void CFixedViewItem::Refresh()
{
    // The current screen surface is fetched before the base and the background refresh, so the
    // item does not keep an earlier one.
    SetTargetSurface(CCore::GetInstance()->GetScreenSurface());
    CItem::Refresh();
    if (m_background)
        m_background->Refresh();
}
