// The older menu's command language: a command word and one argument text cut into words at
// blanks. Each creating command makes one item in a new area at the end of "Wmenus".

#include "core/Core.h"
#include "core/ui/LayoutContainer.h"
#include "foundation/CaseFold.h"
#include "foundation/StringManager.h"
#include "game/interface/TVolume.h"
#include "game/screens/older/MenuInterface.h"
#include "ui/widgets/ButtonItem.h"
#include "ui/widgets/ButtonItem2.h"
#include "ui/widgets/JpegItem.h"
#include "ui/widgets/LstBoxItem.h"
#include "ui/widgets/SaveItem.h"
#include "ui/widgets/SliderItem.h"
#include "ui/widgets/SprItem.h"
#include "ui/widgets/TxtItem.h"

#include <charconv>
#include <memory>
#include <string>

namespace {

constexpr const char* Yes = "1";
constexpr const char* No = "0";
// Serves both as the missing caption of an area and as the script's word for a button without
// text.
constexpr std::int32_t NoTextId = -1;
constexpr std::int32_t TextPlacement = 3;
constexpr float TextWidth = 0.29f;
constexpr std::uint32_t ShadowGrey = 0xFF808080u;
constexpr std::int32_t AnimSpritePeriod = 60;

constexpr std::uint32_t Opaque(std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    // Nothing is masked, so each part must be at most 255 or it would run into its neighbour;
    // colours from the script pass through Component first. Opaque(196, 84, 75) is 0xFFC4544B.
    return 0xFF000000u | red << 16 | green << 8 | blue;
}
constexpr std::uint32_t Dark = Opaque(25, 25, 25);
constexpr std::uint32_t Rust = Opaque(196, 84, 75);
constexpr std::uint32_t Grey = Opaque(128, 128, 128);

// The list's background, layout and scroll bar.
constexpr float ListLineHeight = 0.035f;
constexpr float ListMargins[] = {0.107421875f, 0.09126467f, 0.09765625f, 0.02607562f};
constexpr float ScrollBarPlace[] = {0.325f, 0.05436767f, 0.009765625f, 0.56062579f};
constexpr const char* ScrollBarSprites[] = {"Spr\\I_save_slide_top.SPR", "Spr\\I_save_slide_bas.SPR",
                                            "Spr\\I_save_slider.SPR"};

// Compared exactly, and repeated in MenuInterface.cpp: the two must stay the same, or the knob
// placed here is not found there. The same goes for DepthName.
constexpr const char* KnobName = "VolumeBT";
constexpr const char* DepthName = "B3DDepth";
// The frame where the opening run of AnimateButton begins: with 500 remaining its value is 0, and
// it shows frame value + 4.
constexpr std::int32_t BackFirstFrame = 4;

struct Alignment {
    std::string_view word;
    std::uint32_t value;
};
constexpr Alignment HorizontalAlignments[] = {
    {"HA_DEFAULT", 4}, {"HA_LEFT", 0}, {"HA_RIGHT", 1}, {"HA_CENTER", 2}, {"HA_JUSTIFY", 3}};
constexpr Alignment VerticalAlignments[] = {
    {"VA_DEFAULT", 0}, {"VA_TOP", 0}, {"VA_BOTTOM", 1}, {"VA_CENTER", 2}, {"VA_JUSTIFY", 3}};

// Compared exactly: another case is no alignment.
template <std::size_t Count>
bool FindAlignment(const Alignment (&table)[Count], std::string_view word, std::uint32_t& value)
{
    for (const Alignment& row : table)
        if (row.word == word) {
            value = row.value;
            return true;
        }
    // value keeps what it had; AddText then drops the whole command.
    return false;
}

// A decimal integer at the start of the word; 0 without digits.
std::int32_t Number(std::string_view word)
{
    std::int32_t value = 0;
    // from_chars leaves value alone when it fails, so "abc", "+5" and a number too large for 32
    // bits all give 0, while "12abc" gives 12.
    std::from_chars(word.data(), word.data() + word.size(), value);
    return value;
}

// The script writes places and sizes as whole numbers: "325" becomes 0.325.
float Thousandths(std::string_view word) { return static_cast<float>(Number(word)) / 1000.0f; }

// A colour component: outside 0 to 255 it is 255.
std::uint32_t Component(std::string_view word)
{
    const std::int32_t value = Number(word);
    // 300 and -5 both give 255, but a word without digits gives 0, as Number does.
    return value < 0 || value > 255 ? 255u : static_cast<std::uint32_t>(value);
}

const char* TextOf(std::int32_t id) { return CCore::GetInstance()->GetStringManager().GetString(std::uint32_t(id)); }

// The text of the id, or none for -1.
const char* OptionalTextOf(std::string_view word)
{
    const std::int32_t id = Number(word);
    return id == NoTextId ? nullptr : TextOf(id);
}

} // namespace

// The number counts the argument's words, without the command word. The methods index their words
// untested, so it must be at least one more than the highest index used: AddList reads up to w[6]
// and has 7.
const CMenuInterface::CommandRow CMenuInterface::Commands[] = {
    {"AddBouton", 11, &CMenuInterface::AddBouton}, {"AddBouton2", 10, &CMenuInterface::AddBouton2},
    {"ChgText", 2, &CMenuInterface::ChgText},      {"ChgTextButton", 2, &CMenuInterface::ChgTextButton},
    {"ChgString", 2, &CMenuInterface::ChgString},  {"EnableItem", 2, &CMenuInterface::EnableItem},
    {"SaveItem", 3, &CMenuInterface::SaveItem},    {"AddList", 7, &CMenuInterface::AddList},
    {"AddText", 11, &CMenuInterface::AddText},     {"AddImage", 4, &CMenuInterface::AddImage},
    {"AddSprite", 9, &CMenuInterface::AddSprite},  {"AddAnimSprite", 5, &CMenuInterface::AddAnimSprite},
};

// A run of blanks parts two words, so "a  b" gives two. A blank at the start adds an empty first
// word, one at the end an empty last word, and an empty text gives one empty word; all of these
// count when OnCommand compares the number of words.
std::vector<std::string> CMenuInterface::SplitWords(std::string_view text)
{
    std::vector<std::string> words;
    std::size_t start = 0;
    std::size_t at = 0;
    while (at < text.size() && words.size() < MaxWords) {
        if (text[at] != ' ') {
            ++at;
            continue;
        }
        words.emplace_back(text.substr(start, at - start));
        while (at < text.size() && text[at] == ' ')
            ++at;
        start = at;
    }
    // The last word has no blank after it and is added here. Once MaxWords have been cut, the rest
    // of the text is dropped.
    if (words.size() < MaxWords)
        words.emplace_back(text.substr(start, at - start));
    return words;
}

// IsMenuReady is the one word that gets an answer; the others, known or not, return null. Case
// does not matter, but the length must match, so the beginning of a command word is no command.
const char* CMenuInterface::OnCommand(const char* command, const char* argument)
{
    const std::string_view word = command ? command : "";
    const std::string_view text = argument ? argument : "";
    // This word and SetMenu stand before the container test, so they work without one. The answer
    // becomes "1" when UpdateOpening has run its countdown out.
    if (CaseFold::Equal(word, "IsMenuReady") && word.size() == 11)
        return m_opened ? Yes : No;
    if (CaseFold::Equal(word, "SetMenu") && word.size() == 7) {
        m_menuNumber = Number(text);
        return nullptr;
    }
    if (!m_menus)
        return nullptr;
    if (CaseFold::Equal(word, "SetBackGround") && word.size() == 13) {
        auto picture = std::make_unique<CJpegItem>();
        picture->Create("FondUsers", std::string(text).c_str(), CCore::GetInstance()->GetScreenSurface(), 0.0f, 0.0f);
        picture->SetVisible(true);
        // The picture hangs on the container itself, not in a child area, so a new one replaces
        // the old, and the loops over the children do not meet it.
        m_menus->DestroyItem();
        m_menus->SetItem(picture.release());
        return nullptr;
    }
    const Words words = SplitWords(text);
    for (const CommandRow& row : Commands)
        if (row.word.size() == word.size() && CaseFold::Equal(row.word, word)) {
            // Another number of words drops the command: ChgString with "title Two words" has
            // three instead of two and changes nothing.
            if (words.size() == row.words)
                (this->*row.run)(words);
            return nullptr;
        }
    return nullptr;
}

// The area is named by the bare first word, by which FindMenuArea and the script's click notices
// know it; the item has a prefixed name of its own. The place is read from xWord and the word
// after it. Callers release the item into this call, and the area holds it from then on.
CLayoutArea* CMenuInterface::AddMenuArea(const Words& words, std::size_t xWord, std::int32_t caption, CItem* item)
{
    auto* area = new TVolume(words[0].c_str(), Thousandths(words[xWord]), Thousandths(words[xWord + 1]), -1.0f, -1.0f,
                             0, caption, true, false);
    area->SetItem(item);
    m_menus->AddChild(area, false);
    return area;
}

//-- Creating commands

void CMenuInterface::AddBouton(const Words& w)
{
    auto button = std::make_unique<CButtonItem>();
    // A failed creation leaves no area behind: the unique_ptr still owns the button and frees it.
    if (!button->Create(("BT_" + w[0]).c_str(), w[1].c_str(), OptionalTextOf(w[2]), std::uint8_t(Number(w[5])),
                        Thousandths(w[6]), 0.0f, 0.0f, Number(w[7]), Number(w[8]), Thousandths(w[9]), TextPlacement))
        return;
    AddMenuArea(w, 3, Number(w[10]), button.release());
}

void CMenuInterface::AddBouton2(const Words& w)
{
    auto button = std::make_unique<CButtonItem2>();
    if (!button->Create(("BT_" + w[0]).c_str(), 0.0f, 0.0f, w[1].c_str(), OptionalTextOf(w[2]),
                        std::uint8_t(Number(w[5])), -1.0f, CButtonItem2::SideCentred, 0, 0.0f, false, false, true))
        return;
    button->SetColor(&Dark, &Rust, &Grey);
    CSprItem* sprite = button->GetSprite();
    if (CTxtItem* text = button->GetText(); sprite && text) {
        // The text first takes the sprite's size and is then shifted from where it stands: words 8
        // and 9 of "10" and "-5" move it by 0.01 and -0.005.
        text->SetSize(sprite->GetWidth(), sprite->GetHeight());
        text->SetPosition(text->GetX() + Thousandths(w[8]), text->GetY() + Thousandths(w[9]));
    }
    // The back button's area bears the name of its sound. The count is tested because a shorter
    // sprite has no such frame.
    if (w[0] == BackSound && sprite && sprite->GetFrameCount() > BackFirstFrame)
        sprite->SetCurFrame(BackFirstFrame);
    CLayoutArea* area = AddMenuArea(w, 3, Number(w[7]), button.release());
    area->Enable(Number(w[6]) == 1);
}

void CMenuInterface::SaveItem(const Words& w)
{
    auto slot = std::make_unique<CSaveItem>();
    slot->Create(("SAV_" + w[0]).c_str(), 0.0f, 0.0f);
    CLayoutArea* area = AddMenuArea(w, 1, NoTextId, slot.release());
    area->Enable(false);
    area->SetVisible(true);
}

void CMenuInterface::AddList(const Words& w)
{
    auto list = std::make_unique<CLstBoxItem>();
    if (!list->Create(("LST_" + w[0]).c_str(), 0.0f, 0.0f, Thousandths(w[5]), Thousandths(w[6]), BYTE(Number(w[2])),
                      ListLineHeight, Rust, Dark, Grey, -1, 0xFFFFFFFFu))
        return;
    auto background = std::make_unique<CSprItem>();
    background->Create("lstspr", w[1].c_str(), 1, 0.0f, 0.0f, 1024, 768, true, 0);
    list->SetBackground(std::move(background));
    list->SetMargins(ListMargins[0], ListMargins[1], ListMargins[2], ListMargins[3]);
    auto scrollBar = std::make_unique<CSliderItem>();
    scrollBar->Create("ScrollBar", ScrollBarPlace[0], ScrollBarPlace[1], ScrollBarPlace[2], ScrollBarPlace[3],
                      ScrollBarSprites[0], ScrollBarSprites[1], ScrollBarSprites[2]);
    list->SetScrollBar(std::move(scrollBar));
    CCore& core = *CCore::GetInstance();
    CLstBoxItem* held = list.release();
    // Unlike the other items, a list belongs to the core. m_lists remembers it so that Destroy can
    // detach it from its area and have the core destroy it; without that entry it would still be
    // in the area when the container is deleted.
    core.CreateItem(held);
    m_lists.push_back(held);
    held->SetScriptItem(GetScriptHandle());
    held->SetNotifyItem(true, 0);
    AddMenuArea(w, 3, NoTextId, held);
}

void CMenuInterface::AddText(const Words& w)
{
    std::uint32_t horizontal = 0;
    std::uint32_t vertical = 0;
    if (!FindAlignment(HorizontalAlignments, w[8], horizontal) || !FindAlignment(VerticalAlignments, w[9], vertical))
        return;
    const std::uint32_t colour = Opaque(Component(w[5]), Component(w[6]), Component(w[7]));
    auto text = std::make_unique<CTxtItem>();
    text->Create(("TXT_" + w[0]).c_str(), TextOf(Number(w[1])), std::uint8_t(Number(w[2])), &colour, 0.0f, 0.0f,
                 horizontal, vertical, TextWidth, -1.0f);
    text->SetShadow(true, ShadowGrey);
    CLayoutArea* area = AddMenuArea(w, 3, NoTextId, text.release());
    area->Enable(Number(w[10]) == 1);
}

void CMenuInterface::AddImage(const Words& w)
{
    auto picture = std::make_unique<CJpegItem>();
    picture->Create(("JPG_" + w[0]).c_str(), w[1].c_str(), CCore::GetInstance()->GetScreenSurface(), 0.0f, 0.0f);
    // The cast holds because AddMenuArea makes a TVolume for whatever command calls it.
    auto* area = static_cast<TVolume*>(AddMenuArea(w, 2, NoTextId, picture.release()));
    area->Enable(false);
    area->SetVisible(true);
    area->SetLeftAligned(true);
}

void CMenuInterface::AddSprite(const Words& w)
{
    auto sprite = std::make_unique<CSprItem>();
    sprite->Create(("SPR_" + w[0]).c_str(), w[1].c_str(), Number(w[2]), 0.0f, 0.0f, Number(w[5]), Number(w[6]), true,
                   0);
    CLayoutArea* area = AddMenuArea(w, 3, Number(w[8]), sprite.release());
    area->Enable(Number(w[7]) == 1);
    if (w[0] != KnobName)
        return;
    // The knob's area is cut to half its width, and its x then comes from the volume instead of
    // word 3; its y stays as the script gave it.
    area->SetSize(area->GetWidth() / 2, area->GetHeight());
    area->SetPos(KnobX(), area->GetY());
}

void CMenuInterface::AddAnimSprite(const Words& w)
{
    CCore& core = *CCore::GetInstance();
    auto sprite = std::make_unique<CSprItem>();
    sprite->Create(("SPR_" + w[0]).c_str(), w[1].c_str(), AnimSpritePeriod, Thousandths(w[2]), Thousandths(w[3]),
                   std::int32_t(core.GetScreenWidth()), std::int32_t(core.GetScreenHeight()), true, 0);
    sprite->SetLooping(Number(w[4]) == 1);
    // Here the sprite carries the place and the area has no size, so AddMenuArea, which puts the
    // place on the area, is not used.
    auto* area = new TVolume(w[0].c_str(), 0.0f, 0.0f, 0.0f, 0.0f, 0, NoTextId, true, false);
    area->SetItem(sprite.release());
    m_menus->AddChild(area, false);
    area->Enable(false);
}

//-- Commands that change what is there

void CMenuInterface::ChgText(const Words& w)
{
    CLayoutArea* area = FindMenuArea(w[0]);
    // An unknown name, or an area holding another kind of item, changes nothing.
    if (auto* text = area ? dynamic_cast<CTxtItem*>(area->item) : nullptr)
        text->SetText(TextOf(Number(w[1])));
}

void CMenuInterface::ChgTextButton(const Words& w)
{
    CLayoutArea* area = FindMenuArea(w[0]);
    auto* button = area ? dynamic_cast<CButtonItem2*>(area->item) : nullptr;
    if (button && button->GetText())
        button->GetText()->SetText(TextOf(Number(w[1])));
}

void CMenuInterface::ChgString(const Words& w)
{
    CLayoutArea* area = FindMenuArea(w[0]);
    if (auto* text = area ? dynamic_cast<CTxtItem*>(area->item) : nullptr)
        text->SetText(w[1].c_str());
}

void CMenuInterface::EnableItem(const Words& w)
{
    CLayoutArea* area = FindMenuArea(w[0]);
    if (!area)
        return;
    const std::int32_t state = Number(w[1]);
    // Area and item are set together: AnimateButton asks the button, not its area, whether it is
    // enabled.
    area->Enable(state != 0);
    if (area->item)
        area->item->SetEnabled(state != 0);
    if (w[0] != DepthName)
        return;
    // State 0 makes this 1 and state 1 makes it 2; UpdateToggle tells closing from opening by it.
    m_pendingToggle = state + 1;
    // The countdown starts afresh and from now, or the time since the last animation would be
    // taken off at once. UpdateOpening uses the same fields, so a command sent during the opening
    // restarts that countdown too.
    m_remaining = AnimationTime;
    m_lastTime = CCore::GetInstance()->GetGameTime();
    m_openingSoundPlayed = false;
}
