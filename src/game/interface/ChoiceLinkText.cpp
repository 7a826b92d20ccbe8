#include "game/interface/ChoiceLinkText.h"

#include "core/Core.h"

namespace {

constexpr std::uint32_t Justified = 3;
constexpr std::uint32_t Top = 0;

} // namespace

bool CChoiceLinkText::SetChoiceText(const char* text)
{
    const bool built = BuildTextLink(text, Justified, Top);
    if (GetHeight() == OpenHeight)
        SetSize(GetWidth(),
                static_cast<float>(GetTextHeight()) / static_cast<float>(CCore::GetInstance()->GetScreenHeight()));
    return built;
}
