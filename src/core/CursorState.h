#pragma once

// Whether the cursor is shown: items and interfaces test the shown flag before they react to
// the mouse, and the cursor drawing follows it.
class CCursorState {
public:
    virtual ~CCursorState() = default;

    // Marks the state changed; the frame clears the mark once a frame.
    void SetShown(bool shown)
    {
        m_changed = true;
        m_shown = shown;
    }
    void SetHidden(bool hidden) { m_hidden = hidden; }
    void ClearChanged() { m_changed = false; }

    bool IsShown() const { return m_shown; }
    bool IsHidden() const { return m_hidden; }
    bool IsChanged() const { return m_changed; }

private:
    bool m_changed = false;
    bool m_shown = true;
    bool m_hidden = false;
};
