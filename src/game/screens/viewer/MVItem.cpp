/*
 * Turns the description of one media element into a widget inside a layout area. Build drops the
 * previous area, MakeWidget picks a maker by kind, and the maker returns a Made: the widget with
 * the place and size its area shall have. Build then creates the area, hands it the widget and
 * applies the active flag. Ownership passes from Made to the area, which this item holds.
 * Allocations use nothrow new, so a maker short of memory returns a Made without a widget and
 * Build answers null.
 */
#include "game/screens/viewer/MVItem.h"

#include "core/Core.h"
#include "core/ui/LayoutArea.h"
#include "ui/widgets/ButtonItem2.h"
#include "ui/widgets/JpegItem.h"
#include "ui/widgets/LstBoxItem.h"
#include "ui/widgets/SaveItem.h"
#include "ui/widgets/SliderItem.h"
#include "ui/widgets/SprItem.h"
#include "ui/widgets/TxtItem.h"

#include <algorithm>
#include <new>

namespace {

// Stands for "no size given"; a real size is a fraction of the screen and never negative.
constexpr float OwnSize = -1.0f;
// A list box's lines are 30 pixels high.
constexpr float ListLineHeight = 30.0f;
constexpr std::int32_t NoLineLimit = -1;

float ScreenWidth() { return float(CCore::GetInstance()->GetScreenWidth()); }
float ScreenHeight() { return float(CCore::GetInstance()->GetScreenHeight()); }

} // namespace

// What a maker hands to Build. Positions and sizes are fractions of the screen, not pixels, and
// the sizes stay at OwnSize unless the maker sets them.
struct CMVItem::Made {
    std::unique_ptr<CItem> widget;
    float x = 0;
    float y = 0;
    float width = OwnSize;
    float height = OwnSize;
    // The widget keeps the place it was made at; the area does not move it.
    bool measured = false;
};

bool CMVItem::IsNoName(const std::string& name) { return name.empty() || name == "-" || name == "--"; }

// Both tests read the constructor's parameter, not the member, which already holds the substitute
// name by then. With index 3, the name "-" gives an inactive item called "MV_WMedia3".
CMVItem::CMVItem(std::int32_t kind, std::int32_t x, std::int32_t y, std::int32_t captionId, const std::string& name,
                 std::int32_t index)
    : kind(kind), x(x), y(y), captionId(captionId), name(IsNoName(name) ? "MV_WMedia" + std::to_string(index) : name),
      active(!IsNoName(name)), index(index)
{
}

CMVItem::~CMVItem() { DestroyArea(); }

CMVItem::CMVItem(CMVItem&& other) noexcept = default;
CMVItem& CMVItem::operator=(CMVItem&& other) noexcept = default;

// Build and the destructor call this unconditionally, so it also runs for an item that has no
// area.
void CMVItem::DestroyArea() { CCore::Retire(m_area); }

std::string CMVItem::WidgetName(const char* prefix) const { return prefix + std::to_string(index); }

void CMVItem::ApplyActive()
{
    // Without an area the flag simply waits: Build calls this again once the area exists.
    if (m_area)
        m_area->Enable(active);
}

CMVItem::Made CMVItem::MakeText(float fx, float fy) const
{
    Made made{std::unique_ptr<CItem>(new (std::nothrow) CTxtItem), fx, fy};
    auto* text = static_cast<CTxtItem*>(made.widget.get());
    if (!text)
        return made;
    // The text is looked up at build time, so a later change of textId shows only after another
    // Build.
    const char* shown = CCore::GetInstance()->GetStringManager().GetString(std::uint32_t(textId));
    const float boxWidth = float(width) / ScreenWidth();
    // A text given a height is centred in its box both ways, whatever its alignment.
    if (height == Unset)
        text->Create(WidgetName("MV_Txt").c_str(), shown, std::uint8_t(font), &textColour, 0.0f, 0.0f, alignment, 0,
                     boxWidth, OwnSize);
    else
        text->Create(WidgetName("MV_Txt").c_str(), shown, std::uint8_t(font), &textColour, 0.0f, 0.0f, AlignCentre,
                     AlignCentre, boxWidth, float(height) / ScreenHeight());
    return made;
}

CMVItem::Made CMVItem::MakePicture(float fx, float fy) const
{
    Made made{std::unique_ptr<CItem>(new (std::nothrow) CJpegItem), fx, fy};
    if (auto* picture = static_cast<CJpegItem*>(made.widget.get()))
        picture->Create(WidgetName("MV_Pic").c_str(), file.c_str(), CCore::GetInstance()->GetScreenSurface(), 0.0f,
                        0.0f);
    return made;
}

CMVItem::Made CMVItem::MakeSprite(float fx, float fy) const
{
    Made made{std::unique_ptr<CItem>(new (std::nothrow) CSprItem), fx, fy};
    auto* sprite = static_cast<CSprItem*>(made.widget.get());
    if (!sprite)
        return made;
    const auto screenWidth = std::int32_t(ScreenWidth());
    const auto screenHeight = std::int32_t(ScreenHeight());
    sprite->Create(WidgetName("MV_Spr").c_str(), file.c_str(), framePeriod, 0.0f, 0.0f, screenWidth, screenHeight, true,
                   0);
    // A frame number outside the file's range is ignored, and the sprite stays on the frame Create
    // left it at.
    if (frame >= 0 && frame < sprite->GetFrameCount())
        sprite->SetCurFrame(frame);
    // One missing coordinate is enough to have both taken from the file, replacing the fx and fy
    // computed from them.
    if (x != Unset && y != Unset)
        return made;
    // Placed by its file: the area covers every frame where the file puts it.
    const CSpriteBounds bounds = GetSpriteBounds(*sprite);
    // The bounds are in pixels: a left edge of 80 on a screen 800 wide becomes 0.1.
    made.x = float(bounds.left) / ScreenWidth();
    made.y = float(bounds.top) / ScreenHeight();
    made.width = float(bounds.width) / ScreenWidth();
    made.height = float(bounds.height) / ScreenHeight();
    made.measured = true;
    return made;
}

CMVItem::Made CMVItem::MakeButton(float fx, float fy) const
{
    Made made{std::unique_ptr<CItem>(new (std::nothrow) CButtonItem2), fx, fy};
    auto* button = static_cast<CButtonItem2*>(made.widget.get());
    if (!button)
        return made;
    button->Create(WidgetName("MV_Button").c_str(), made.x, made.y, file.c_str(), nullptr, 0, OwnSize, 0, 0, 0.0f,
                   false, false, true);
    // Its clicks reach the viewer and the scripts through its area.
    button->SetNotifyItem(false, 0);
    return made;
}

// The knob's sprite must be created before its width can be read. With a track of 200 pixels and a
// value of 50, the knob's centre lies 100 pixels right of x; half the knob's width is taken off
// because the area is placed by its left edge.
CMVItem::Made CMVItem::MakeSlider(float fx, float fy) const
{
    Made made{std::unique_ptr<CItem>(new (std::nothrow) CSprItem), fx, fy};
    auto* knob = static_cast<CSprItem*>(made.widget.get());
    if (!knob)
        return made;
    knob->Create(WidgetName("MV_Slider").c_str(), file.c_str(), Unset, 0.0f, 0.0f, std::int32_t(ScreenWidth()),
                 std::int32_t(ScreenHeight()), false, 1);
    // The knob is centred on pixel x + track width * value / 100.
    made.x = fx - knob->GetWidth() * 0.5f + float(trackWidth) * float(value) * 0.01f / ScreenWidth();
    return made;
}

CMVItem::Made CMVItem::MakeListBox(float fx, float fy, std::uint32_t scriptHandle, std::uint32_t notifyTarget) const
{
    Made made{std::unique_ptr<CItem>(new (std::nothrow) CLstBoxItem), fx, fy};
    auto* list = static_cast<CLstBoxItem*>(made.widget.get());
    if (!list)
        return made;
    const float screenWidth = ScreenWidth();
    const float screenHeight = ScreenHeight();
    // Unlike the other widgets, the list bears the item's own name, without a prefix or index.
    list->Create(name.c_str(), 0.0f, 0.0f, float(width) / screenWidth, float(height) / screenHeight, BYTE(font),
                 ListLineHeight / screenHeight, activeColour, inactiveColour, disabledColour, NoLineLimit, focusColour);
    list->SetScriptItem(scriptHandle);
    list->SetNotifyItem(true, notifyTarget);
    // An unset listSliderX means a list without a scroll bar, whatever the other listSlider values
    // say.
    if (listSliderX == Unset)
        return made;
    std::unique_ptr<CSliderItem> scrollBar(new (std::nothrow) CSliderItem);
    // Failing to get a scroll bar does not fail the list, which is returned without one.
    if (!scrollBar)
        return made;
    scrollBar->Create(WidgetName("MV_ListSlider").c_str(), float(listSliderX) / screenWidth,
                      float(listSliderY) / screenHeight, float(listSliderWidth) / screenWidth,
                      float(listSliderHeight) / screenHeight, listSliderUp.c_str(), listSliderDown.c_str(),
                      listSliderThumb.c_str());
    list->SetScrollBar(std::move(scrollBar));
    return made;
}

CMVItem::Made CMVItem::MakeSaveSlot(float fx, float fy) const
{
    Made made{std::unique_ptr<CItem>(new (std::nothrow) CSaveItem), fx, fy};
    if (auto* slot = static_cast<CSaveItem*>(made.widget.get()))
        slot->Create(WidgetName("MV_SaveItem").c_str(), made.x, made.y);
    // The area takes its size from the item here, not from the widget.
    made.width = float(width) / ScreenWidth();
    made.height = float(height) / ScreenHeight();
    return made;
}

CMVItem::Made CMVItem::MakeWidget(std::uint32_t scriptHandle, std::uint32_t notifyTarget) const
{
    // Pixels become fractions of the current screen: x 400 on a screen 800 wide gives 0.5. Items
    // must be built again to follow a change of screen size.
    const float fx = float(x) / ScreenWidth();
    const float fy = float(y) / ScreenHeight();
    switch (kind) {
    case Text:
        return MakeText(fx, fy);
    case Picture:
        return MakePicture(fx, fy);
    case Sprite:
        return MakeSprite(fx, fy);
    case Button:
        return MakeButton(fx, fy);
    case Slider:
        return MakeSlider(fx, fy);
    case ListBox:
        return MakeListBox(fx, fy, scriptHandle, notifyTarget);
    case SaveSlot:
        return MakeSaveSlot(fx, fy);
    default:
        return {};
    }
}

// The returned area still belongs to this item, and the pointer holds only until the next Build,
// DestroyArea or the item's end.
CLayoutArea* CMVItem::Build(std::uint32_t scriptHandle, std::uint32_t notifyTarget)
{
    // The old area goes before anything is checked, so a Build that fails leaves the item with no
    // area at all.
    DestroyArea();
    // This range test relies on Text being the lowest kind and SaveSlot the highest.
    if (kind < Text || kind > SaveSlot)
        return nullptr;
    Made made = MakeWidget(scriptHandle, notifyTarget);
    if (!made.widget)
        return nullptr;
    // A list named "Games" sits in an area named "WGames", which keeps the two names apart.
    const std::string areaName = kind == ListBox ? "W" + name : name;
    m_area.reset(new (std::nothrow)
                     CLayoutArea(areaName.c_str(), made.x, made.y, made.width, made.height, 0, captionId, true, false));
    if (!m_area)
        return nullptr;
    // The widget is released only now that the area exists; on the return above, made still owns
    // it and frees it.
    m_area->SetItem(made.widget.release());
    m_area->itemAlignment = CLayoutArea::CentredItem;
    // Off only for a sprite placed by its file, the one case where a maker sets measured.
    m_area->autoPlace = !made.measured;
    ApplyActive();
    return m_area.get();
}

// Finds the smallest rectangle that covers every frame, or an empty one for a sprite without
// frames. Frames at 10, 10 sized 20 by 20 and at 5, 15 sized 10 by 30 give left 5, top 10, width
// 25 and height 35.
CSpriteBounds GetSpriteBounds(CSprItem& sprite)
{
    const std::int32_t count = sprite.GetFrameCount();
    if (count <= 0)
        return {};
    // Measuring a frame means making it current, so the shown one is remembered and put back after
    // the loop.
    const std::int32_t shown = sprite.GetCurFrame();
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    for (std::int32_t frame = count - 1; frame >= 0; --frame) {
        sprite.SetCurFrame(frame);
        std::int32_t l = 0;
        std::int32_t t = 0;
        std::int32_t w = 0;
        std::int32_t h = 0;
        sprite.GetFrameRect(l, t, w, h);
        const bool first = frame == count - 1;
        // The first frame visited sets the edges outright. Comparing it with the initial zeros
        // would stretch the rectangle to the screen's corner for a sprite whose frames all start
        // at 100.
        left = first ? l : std::min(left, l);
        top = first ? t : std::min(top, t);
        right = first ? l + w : std::max(right, l + w);
        bottom = first ? t + h : std::max(bottom, t + h);
    }
    sprite.SetCurFrame(shown);
    return {left, top, right - left, bottom - top};
}
