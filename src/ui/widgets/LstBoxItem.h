#pragma once

// The list box: text lines in a box, one of them selected with the mouse or the keys, the
// visible part scrolled by the keys or an attached scroll bar, each change of selection told
// to the item's script as "Clic" with the line's index. It is a focusable widget (item kind
// 4, as its base); it owns its optional background sprite and its scroll bar.

#include "ui/widgets/KeyboardReceiverItem.h"

#include "platform/win32/Types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CSliderItem;
class CSprItem;

class CLstBoxItem : public CKeyboardReceiverItem {
public:
    // Called when Enter picks a line, with its index and its text ("" for none).
    using SelectCallback = void (*)(std::int32_t index, const char* text);

    // The shadow's colour, drawn one pixel right of each line.
    static constexpr DWORD ShadowColour = 0xFF808080;
    static constexpr std::int32_t NoLimit = -1;

    //-- The set-up of the script function CreateLstBoxItem
    static constexpr float ScriptLineHeight = 0.0333f;
    static constexpr DWORD ScriptSelectedColour = 0xFFFFFFFF;
    static constexpr DWORD ScriptNormalColour = 0xFF000000;
    static constexpr DWORD ScriptDisabledColour = 0xFF323232;
    static constexpr DWORD ScriptHoverColour = 0xFFFFFFFF;

    // Out of line, where the owned parts' types are complete.
    CLstBoxItem();
    ~CLstBoxItem() override;

    // The list box of the script function CreateLstBoxItem: its line height and colours, the
    // background "lstspr" from backgroundFile that the box is fitted to, its margins and the
    // scroll bar "ScrollBar" of the three test sprites. A background or scroll-bar part that
    // cannot be loaded is left out, with the sprite widget's line. Null when the list itself
    // cannot be made; the caller hands it to the core.
    static std::unique_ptr<CLstBoxItem> CreateForScript(const char* name, const char* backgroundFile, BYTE font,
                                                        float x, float y, float width, float height);

    // The receiver's Reset, Clear, then the background and the scroll bar are deleted.
    void Reset() override;
    void OnPaint() override;
    // Only while enabled: the keys, the background and the scroll bar (whose value becomes
    // the first visible line), the mouse unless the scroll bar is dragged, the keys again.
    void UpdateTime(std::int32_t now) override;
    // The background, the scroll bar and the text area move with the box.
    void SetPosition(float x, float y) override;
    // The text area keeps its margins inside the new box.
    void SetSize(float width, float height) override;
    // Takes the queued keys: selection, scrolling, Enter.
    void UpdateKeyboard(std::int32_t now) override;

    // Registers as the focused receiver; the text area is the box, visible lines as many as
    // fit it. maxLines NoLimit for none. False only when the receiver's Init fails.
    virtual bool Create(const char* name, float x, float y, float width, float height, BYTE font, float lineHeight,
                        DWORD selectedColour, DWORD normalColour, DWORD disabledColour, std::int32_t maxLines,
                        DWORD hoverColour);
    virtual void SetSelectCallback(SelectCallback callback) { m_selectCallback = callback; }
    // Each returns the count; nothing is added once the count has reached the maximum lines.
    virtual std::int32_t AddString(const char* text);
    virtual std::int32_t AddStringFirst(const char* text);
    // Before index; past the end at the end, below 0 at the front.
    virtual std::int32_t InsertString(std::int32_t index, const char* text);
    // No lines; selection and first visible 0.
    virtual void Clear();
    // Appends texts[0] .. texts[count - 1] in order, up to the maximum lines.
    virtual std::int32_t AddStrings(std::int32_t count, const char* const* texts);
    // Makes line the first visible one, within 0 .. count - visible lines + 1.
    virtual void ScrollTo(std::int32_t line);
    // The line's text, "" outside the lines.
    virtual const std::string& GetString(std::int32_t index);
    virtual const std::string& GetSelectedString();
    virtual std::int32_t GetSelection() { return m_selection; }
    virtual std::int32_t GetCount() { return static_cast<std::int32_t>(m_lines.size()); }
    // The list owns the sprite from then on; it is put at the box's top-left corner.
    virtual void SetBackground(std::unique_ptr<CSprItem> background);
    virtual CSprItem* GetBackground() { return m_background.get(); }
    // The box takes the background's size.
    virtual void FitToBackground();
    // The space between the box and its text area, screen fractions.
    virtual void SetMargins(float left, float top, float right, float bottom);
    // The list owns the slider from then on; its value is the first visible line.
    virtual void SetScrollBar(std::unique_ptr<CSliderItem> scrollBar);
    // A new click in the text area selects the line under it and tells "Clic".
    virtual void UpdateMouse();

    // Selects the line, clamped to the lines, and scrolls it into view; tells nobody.
    void SetLstPos(std::int32_t index);
    // The index of the first line equal to text, or -1.
    std::int32_t FindString(const char* text) const;

    void SetShadow(bool shadow) { m_shadow = shadow; }
    std::int32_t GetFirstVisible() const { return m_firstVisible; }
    std::int32_t GetVisibleLines() const { return m_visibleLines; }
    std::int32_t GetMaxLines() const { return m_maxLines; }
    CSliderItem* GetScrollBar() const { return m_scrollBar.get(); }
    // Left, right, top, bottom of the area the lines are drawn in.
    float GetTextLeft() const { return m_textLeft; }
    float GetTextRight() const { return m_textRight; }
    float GetTextTop() const { return m_textTop; }
    float GetTextBottom() const { return m_textBottom; }
    float GetMarginRight() const { return m_marginRight; }

private:
    // True when another line may be added.
    bool HasRoom() const;
    // Inserts at a valid position and returns the count.
    std::int32_t Insert(std::size_t position, const char* text);
    // The text area from the box and the margins, then the visible lines and the range.
    void Layout();
    void UpdateScrollRange();
    // Moves the selection by step (-1 up, +1 down) and keeps it in view.
    void MoveSelection(std::int32_t step);
    // Scrolls a selection outside the view back into it.
    void KeepSelectionInView();
    void NotifyClic(std::int32_t index);
    // The colour of a visible line at pixel row y, line pixels high.
    DWORD LineColour(std::int32_t index, LONG y, LONG linePixels) const;

    SelectCallback m_selectCallback = nullptr;
    std::vector<std::string> m_lines;
    std::int32_t m_selection = 0;
    std::int32_t m_firstVisible = 0;
    std::int32_t m_maxLines = NoLimit;
    std::int32_t m_visibleLines = 1;
    float m_lineHeight = 0;
    float m_marginLeft = 0;
    float m_marginTop = 0;
    float m_marginRight = 0;
    float m_marginBottom = 0;
    BYTE m_font = 0;
    DWORD m_selectedColour = 0xFFFFFFFF;
    DWORD m_normalColour = 0xFFFFFFFF;
    DWORD m_disabledColour = 0xFFFFFFFF;
    DWORD m_hoverColour = 0xFFFFFFFF;
    float m_textLeft = 0;
    float m_textRight = 0;
    float m_textTop = 0;
    float m_textBottom = 0;
    std::unique_ptr<CSprItem> m_background;
    std::unique_ptr<CSliderItem> m_scrollBar;
    bool m_shadow = false;
};
