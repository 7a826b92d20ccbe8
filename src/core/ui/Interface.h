#pragma once

// The base of every screen interface. The core creates the main interface at start-up in
// three steps, each given the interface script.
class CInterface {
public:
    CInterface(int width, int height) : m_width(width), m_height(height) {}
    virtual ~CInterface() = default;
    CInterface(const CInterface&) = delete;
    CInterface& operator=(const CInterface&) = delete;

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }

    // Before the interface's items exist; false stops the core's start-up.
    virtual bool PreCreate(const char* script) = 0;
    // Makes the interface's items and script; false stops the core's start-up.
    virtual bool Create(const char* script) = 0;
    // Once the interface stands; false stops the core's start-up.
    virtual bool PostCreate(const char* script) = 0;
    // Told whether the cursor is shown.
    virtual void ShowCursor(bool shown) = 0;
    // Forgets the layout area under the mouse, so that the next update finds it anew.
    virtual void ClearHoveredArea() = 0;
    // The game's text commands to its interfaces; the base knows none.
    virtual const char* OnCommand(const char* command, const char* argument)
    {
        (void)command;
        (void)argument;
        return nullptr;
    }

private:
    int m_width;
    int m_height;
};
