#pragma once

#include <array>
#include <cstddef>

class CCamera;
class CMenuBase;
class CPrintManagerBase;
class CSprItemBase;
class CTgaItemBase;
class CJpegItemBase;
class CTxtItemBase;
class CVideoItemBase;
class CButtonItemBase;
class CTransform;
class CViewTable;
struct CFaceCellMask;
namespace Tarnwel {
class CSurface;
} // namespace Tarnwel

// What the core starts of the classes above it without naming them: the item classes'
// loader registrations, the panorama's class-wide camera and its rectangles, the script
// function that saves the warp state, the scene items' notification switches and the objects
// it makes of upper classes. The program fills the slots at its one registration point before
// CCore::Create; an empty registration slot is skipped, and an empty or null-answering factory
// slot is a failed allocation.
struct CCoreServices {
    // Registers one item class's loader, creater and deleter by class name; false on failure.
    using Registration = bool (*)();
    // Hands over a rectangle of four floats: left, right, top, bottom in screen fractions.
    using ScreenRectangle = void (*)(const float* rectangle);
    // Turns a class-wide notification switch of scene items on or off.
    using NotifySwitch = void (*)(bool on);

    // The loaders in the order CCore::InitialisalizeLoader registers them.
    enum Loader : std::size_t {
        FixedViewLoader,
        WarpLoader,
        SpwLoader,
        ZoneLoader,
        ViewLoader,
        Item3DLoader,
        LoaderCount
    };

    std::array<Registration, LoaderCount> loaders{};
    // CWarpItem::SetCameraScreen and CWarpItem::SetCameraDeadScreen.
    ScreenRectangle setCameraScreen = nullptr;
    ScreenRectangle setCameraDeadScreen = nullptr;
    // New objects the caller owns: the mask's TGA picture, the menu screen, the print manager
    // and the cursors' sprite widget.
    CTgaItemBase* (*newTgaItem)() = nullptr;
    // The fixed view's background picture.
    CJpegItemBase* (*newJpegItem)() = nullptr;
    CMenuBase* (*newMenu)() = nullptr;
    CPrintManagerBase* (*newPrintManager)() = nullptr;
    CSprItemBase* (*newSprItem)() = nullptr;
    // The interface's hint and the message box's texts and buttons.
    CTxtItemBase* (*newTxtItem)() = nullptr;
    CButtonItemBase* (*newButtonItem)() = nullptr;
    // CZoneItem::EnableNotify and CSpwItem::EnableNotify, which the interfaces switch around
    // dialogues.
    NotifySwitch enableZoneNotify = nullptr;
    NotifySwitch enableSpwNotify = nullptr;
    // CWarpItem's class-wide camera, from which the current scene sorts its sprite
    // characters; null, or a null slot, puts the camera at the world's origin.
    CCamera* (*warpCamera)() = nullptr;
    // WarpState::Save: the current level, decor, scene and view into the scripts' globals.
    void (*saveWarpState)() = nullptr;
    // CWarpItem's class-wide target view transform, towards which its smooth view turns.
    CTransform* (*warpTargetView)() = nullptr;
    // CWarpItem's six class-wide face surfaces by face number 0 to 5; null for a face it has not.
    Tarnwel::CSurface* (*warpFaceSurface)(int face) = nullptr;
    // CWarpItem's face table: the six face orientations, placed at the camera's position.
    CViewTable* (*warpFaceTable)() = nullptr;
    // Keeps the face pixels under the marked cells of the panorama's six masks (masks points at
    // the six), and writes the kept pixels back; both with the six face surfaces locked.
    void (*saveMaskedFacePixels)(const CFaceCellMask* masks) = nullptr;
    void (*restoreMaskedFacePixels)(const CFaceCellMask* masks) = nullptr;
    // CWarpItem::ReleaseFaces: the six face surfaces go before the display's resources do.
    void (*releaseWarpFaces)() = nullptr;
    // WarpState::Restaure: posts the load and the selection of the level, decor and scene that
    // SaveWarpState put into the scripts' globals.
    void (*restaureWarpState)() = nullptr;
    // WarpState::RestaureOrientation: sets the camera that SaveWarpState kept as the pending
    // camera.
    void (*restaureOrientation)() = nullptr;
    // CWarpItem's class-wide centred-view switch: the panorama turns with the mouse at the
    // screen centre.
    void (*setWarpCenteredView)(bool on) = nullptr;
    // A new video item the caller owns.
    CVideoItemBase* (*newVideoItem)() = nullptr;
    // InterfaceCommands::StopDialog, the script function StopDialog's body: the current
    // interface gives the world back to the player.
    void (*stopDialog)() = nullptr;
    // InterfaceCommands::AddInventoryItem, the script function AddInventoryItem's body: the
    // named item back into the inventory, as a restored save lists it; negative when it cannot
    // be added.
    int (*addInventoryItem)(const char* name) = nullptr;

    // The program's one set of slots.
    static CCoreServices& Get();
};
