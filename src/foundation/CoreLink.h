#pragma once

class CFileManager;

// What the foundation reads of the engine core, which sits above it. CCore implements this
// interface and installs itself; until then Get() answers with a plain core whose switches
// are all off, so the result is never null. Each library below the core that reads facts of
// it has a link of this shape (its own class, the defaults below, Get and Install over a
// LinkSlot of base/LinkSlot.h), which CCore implements alongside this one and installs at
// the same point.
class CCoreLink {
public:
    // What the plain core answers, and what the core's constructor starts from.
    static constexpr bool DefaultLogEnabled = false;
    static constexpr bool DefaultDeveloperMode = false;

    virtual ~CCoreLink() = default;

    // Returns the core's log switch: DebugLog writes nothing while it is off.
    virtual bool IsLogEnabled() const { return DefaultLogEnabled; }
    // Returns the developer flag (configuration key DEVMODE is "1").
    virtual bool IsDeveloperMode() const { return DefaultDeveloperMode; }
    // Keeps the game version read from the manifest's version line.
    virtual void SetGameVersion(int major, int minor, int patch)
    {
        (void)major;
        (void)minor;
        (void)patch;
    }
    // Shows a message box without owner window and with an OK button (MessageBoxA with
    // MB_OK), returning once it is closed. The plain core shows nothing.
    virtual void ShowMessageBox(const char* text, const char* caption)
    {
        (void)text;
        (void)caption;
    }
    // Returns the core's file manager, through which the string table, the sprite code and
    // the image readers open their files.
    virtual CFileManager& GetFileManager();

    // Returns the installed core, or the plain one when none is installed. Safe from the
    // sound timer and movie reader threads, which log.
    static CCoreLink& Get();
    // Installs a core (or, with null, goes back to the plain one). Not owned.
    static void Install(CCoreLink* core);
};
