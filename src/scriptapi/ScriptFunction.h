#pragma once

#include "scriptapi/ScriptArgs.h"

#include <string>
#include <vector>

class C3DVector;
class CItem;
class CMenu;
class CPage;
class CQuaternion;
class CScript;
class CSpwItem;
struct lua_State;

// The script API binding: the user types, then the registrations of every family file of
// ScriptFunction.pkg in order. Opens tolua first (a second opening changes nothing).
int tolua_ScriptFunction_open(lua_State* state);
// Sets every global that the open function registered to nil, in the same order: each
// function registration (a name registered twice is cleared twice) and each class table.
void tolua_ScriptFunction_close(lua_State* state);

// The game's own names that two script functions look up, handed in at start-up; both lists
// stay empty until the game gives them.
struct CScriptGameTables {
    // The objects whose drag LoadLevel undoes.
    static constexpr std::size_t DragObjectCount = 8;
    // The level names of GetLevelName by group: group i names the levels whose display name
    // is the text of id FirstLevelTextId + i.
    static constexpr std::size_t LevelGroupSizes[] = {3, 3, 1, 1, 1, 2};
    static constexpr std::uint32_t FirstLevelTextId = 4529;

    std::vector<std::string> dragObjects;
    std::vector<std::vector<std::string>> levelGroups;
};

// The bodies of the script functions: one static member a function, named as the scripts
// call it, in one block a family, each family in its own source file and package file. The
// bodies act on the installed core.
class CScriptFunction {
public:
    CScriptFunction() = delete;

    // Takes the game's tables in place of the current ones; false, with its line, for lists
    // of other sizes than the game's (empty lists are taken).
    static bool SetGameTables(CScriptGameTables tables);
    static const CScriptGameTables& GetGameTables();

    //-- Game, levels and utilities (ScriptFunctionGame.cpp, Game.pkg)
    static ScriptText SendCommand(ScriptText command, ScriptText arguments);
    static void ExitGame();
    static void Log(ScriptText text);
    static ScriptUnsigned Random(ScriptInteger bound);
    static ScriptInteger SeedRandom(ScriptInteger seed);
    static ScriptText GetCurLevelName();
    static ScriptText GetLevelName();
    static ScriptText GetCurLevelFileName();
    static ScriptText GetCurDecorName();
    static ScriptText GetCurSceneName();
    static ScriptText GetLastDecorName();
    static ScriptText GetLastSceneName();
    static ScriptText GetCurDecorShortCut();
    static ScriptText GetLastDecorShortCut();
    static ScriptInteger SetStateTransition(ScriptInteger state);
    static ScriptInteger SetFPS(CScript* script, ScriptText item, ScriptInteger rate);
    static ScriptInteger SetSectionMemoVar(ScriptText section, ScriptText key, ScriptText value);
    static ScriptOptionalString GetSectionMemoVar(ScriptText section, ScriptText key);
    static ScriptInteger SetMemoVar(ScriptText key, ScriptText value);
    static ScriptOptionalString GetMemoVar(ScriptText key);
    static ScriptUnsigned GetTime();
    static ScriptString BuildCmnPath(ScriptText name);
    static ScriptInteger ReInitGame();
    static ScriptInteger LoadLevel(ScriptText file);
    static ScriptInteger SetStateLevel(ScriptText level, ScriptText decor, ScriptText scene, ScriptText camera);
    static ScriptInteger DestroyLevel(ScriptText level);
    static ScriptInteger DestroyAllLevel();
    static ScriptInteger DestroyAllLevelIm();
    static ScriptInteger IsFileExist(ScriptText name);
    static ScriptInteger tonumber(ScriptNumberText text);
    static ScriptString tostring(ScriptNumber number);
    static ScriptText SendCommandInterface(ScriptText command, ScriptText arguments);
    static void ClearInputEvent();
    static ScriptInteger GfxEngineUpdate(ScriptInteger hardware, ScriptInteger sprites32, ScriptInteger screen32,
                                         ScriptInteger resolution, ScriptInteger fifth);
    static ScriptInteger ExecuteScript(ScriptText file);
    static ScriptInteger IsTransitionRunning();
    static ScriptInteger IsRenderHardware();
    static void SetGameVersion(ScriptInteger major, ScriptInteger minor, ScriptInteger patch);
    static ScriptString GetGameVersion();
    static void StartTransition(ScriptInteger number);
    static void SkipFlips(ScriptInteger count);
    static ScriptInteger IsDevMode();
    static ScriptInteger IsDemoMode();
    static ScriptInteger And(ScriptInteger a, ScriptInteger b);
    static ScriptInteger Or(ScriptInteger a, ScriptInteger b);

    //-- Camera and panorama control (ScriptFunctionCamera.cpp, Camera.pkg)
    static ScriptInteger SetMousePos(ScriptInteger x, ScriptInteger y);
    static void SetPosPlayer(ScriptNumber x, ScriptNumber y);
    static void SetSpeed(ScriptNumber speed);
    static ScriptInteger SetCurCamera(CScript* script, ScriptNumber qx, ScriptNumber qy, ScriptNumber qz,
                                      ScriptNumber qw, ScriptNumber px, ScriptNumber py, ScriptNumber pz,
                                      ScriptNumber fieldOfView);
    static void LockCamera(ScriptInteger flag);
    static void LockWarp();
    static void UnlockWarp();
    static ScriptInteger SetCameraView(ScriptText view, ScriptInteger smooth);
    static ScriptInteger CenterCameraOn(ScriptText item);
    // Both rectangles as the scripts give them: left, top, right, bottom.
    static void SetCameraScreen(ScriptNumber left, ScriptNumber top, ScriptNumber right, ScriptNumber bottom);
    static void SetCameraDeadScreen(ScriptNumber left, ScriptNumber top, ScriptNumber right, ScriptNumber bottom);
    // The current level, decor, scene and view into the saved view's globals, from the core
    // or from the arguments. The core also runs the first form without a script.
    static ScriptInteger SaveWarpState();
    static ScriptInteger SaveWarpState(ScriptText levelFile, ScriptText level, ScriptText decor, ScriptText scene,
                                       const CQuaternion* rotation, const C3DVector* position,
                                       ScriptNumber fieldOfView);
    // Queue the saved level and its selection, and set the saved view as the pending camera;
    // the core also runs both without a script.
    static ScriptInteger RestaureWarpState();
    static ScriptInteger RestaureOrientation();
    static ScriptInteger SetTimeSmoothView(ScriptInteger time);
    static void StartShake(ScriptNumber amplitude, ScriptNumber period);
    static void StopShake();
    static void StartRool(ScriptNumber amplitude, ScriptNumber period);
    static void StopRool();
    static void StartMouseDelay(ScriptInteger delay);
    static void StopMouseDelay();
    static void StartMouseEcho(ScriptInteger delay);
    static void StopMouseEcho();
    static void StartSpaceMovement(ScriptInteger divisor);
    static void StopSpaceMovement();
    static void SetMouseVelocity(ScriptNumber velocity);
    static ScriptNumber GetMouseVelocity();
    static void SetFocale(ScriptNumber angle);
    // The mouse to the screen centre; the core also runs it without a script.
    static ScriptInteger CenterMouse();
    static void CenterView(ScriptInteger flag);
    static ScriptInteger IsSmoothChangingView();

    //-- Sound, video and sequences (ScriptFunctionSound.cpp, Sound.pkg)
    static ScriptInteger CreateSnd(ScriptText name, ScriptText file, ScriptInteger autoDestroy, ScriptInteger category);
    static ScriptInteger CreateStream(ScriptText name, ScriptText file, ScriptInteger autoDestroy,
                                      ScriptInteger category);
    static ScriptInteger DestroySnd(ScriptText name);
    static ScriptInteger PlaySnd(ScriptText name, ScriptInteger count);
    static ScriptInteger PlaySnd3dEntity(ScriptText name, ScriptInteger count, ScriptText spriteKey, ScriptText anim);
    static ScriptInteger StopSnd(ScriptText name);
    static ScriptInteger PauseSound(ScriptText name);
    static ScriptInteger ResumeSnd(ScriptText name);
    static ScriptInteger FadeInSnd(ScriptText name, ScriptInteger duration, ScriptInteger from, ScriptInteger to,
                                   ScriptInteger count);
    static ScriptInteger FadeOutSnd(ScriptText name, ScriptInteger duration, ScriptInteger from, ScriptInteger to);
    static ScriptInteger SetVolumeSnd(ScriptText name, ScriptInteger volume);
    static ScriptInteger SetFrequencySnd(ScriptText name, ScriptInteger frequency);
    static ScriptInteger SetPanSnd(ScriptText name, ScriptInteger pan);
    static ScriptInteger GetVolumeSnd(ScriptText name);
    static ScriptInteger GetPanSnd(ScriptText name);
    static ScriptInteger SetVolumeSfx(ScriptInteger volume);
    static ScriptInteger SetVolumeVoice(ScriptInteger volume);
    static ScriptInteger SetVolumeAmbient(ScriptInteger volume);
    static ScriptInteger SetVolumeSfx3d(ScriptInteger volume);
    static ScriptNumber GetVolumeSfx();
    static ScriptNumber GetVolumeVoice();
    static ScriptNumber GetVolumeAmbient();
    static ScriptNumber GetVolumeSfx3d();
    static ScriptInteger PauseSoundMenu(ScriptText name);
    static ScriptInteger ResumeSoundMenu(ScriptText name);
    static ScriptInteger StartVideo(ScriptText movie, ScriptText subtitle);
    static void SubTitleBaseTime(ScriptNumber time);
    static void EnableAmbianceDuringVideo();
    static void DisableAmbianceDuringVideo();
    static ScriptInteger IsVideoPlaying();
    static void PlaySequence(ScriptText file);
    static ScriptInteger IsSequenceRunning();

    //-- Cursor, sprite animation and behaviours (ScriptFunctionCursor.cpp, Cursor.pkg)
    static ScriptInteger SetCursor(ScriptInteger number, ScriptText file);
    static void ReleaseCursor();
    static ScriptInteger ChangeCursor(ScriptInteger number);
    static ScriptInteger ShowCursor(ScriptInteger flag);
    // The first frame of the animation's only sequence; -1 for no character, no such
    // animation, none or several sequences (the last with its line).
    static ScriptInteger GetAnimStartIndex(const CSpwItem* sprite, ScriptText anim);
    static ScriptInteger PlayAnimSprite(CScript* script, ScriptText item, ScriptText anim, ScriptInteger offset);
    static ScriptInteger PlayAnimSpriteNoTimeReset(CScript* script, ScriptText item, ScriptText anim,
                                                   ScriptInteger offset);
    static ScriptInteger PlayAnimStart(CScript* script, ScriptText item, ScriptText anim);
    static ScriptInteger PlayAnimLoop(CScript* script, ScriptText item, ScriptText anim);
    static ScriptInteger PlayAnimEnd(CScript* script, ScriptText item, ScriptText anim);
    static ScriptInteger StopAnimSprite(CScript* script, ScriptText item);
    static ScriptInteger PauseAnimSprite(CScript* script, ScriptText item, ScriptInteger flag);
    static ScriptString GetEntityCurrentAnim(ScriptText item);
    static ScriptInteger GetEntityCurrentAnimFrame(ScriptText item);
    static ScriptInteger IsMouseCollision(ScriptText item);
    static ScriptInteger IsSpwInScene(ScriptText item);
    static void SetAnimEvent(ScriptText item, ScriptText event);
    static void SetTransparence(ScriptText item, ScriptInteger level);
    static ScriptInteger GetTransparence(ScriptText item);
    static void SetSpwFPS(ScriptInteger rate);
    static ScriptInteger SetNoBehaviour(ScriptText item);
    static ScriptInteger SetExaminable(ScriptText item);
    static ScriptInteger SetActionable(ScriptText item);
    static ScriptInteger TakableBehaviour(ScriptText item, ScriptInteger on);
    static ScriptInteger ExaminableBehaviour(ScriptText item, ScriptInteger on);
    static ScriptInteger ActionableBehaviour(ScriptText item, ScriptInteger on);
    static ScriptInteger TalkableBehaviour(ScriptText item, ScriptInteger on);
    static ScriptInteger AnimSprite(ScriptText item, ScriptInteger on);
    static ScriptInteger AnimPos(ScriptText item, ScriptInteger image);
    static ScriptInteger GetAnimPos(ScriptText item);
    static ScriptInteger GetAnimNbFrames(ScriptText item);

    //-- Menus, pages and widgets (ScriptFunctionMenu.cpp, Menu.pkg). A menu object is any
    // user value; only the core's own menu screen counts, anything else is no menu.
    static CMenu* GetMenuPtr();
    static ScriptInteger DisplayMenu(ScriptInteger show);
    static ScriptInteger ActivatePage(void* menu, ScriptText page);
    // Null for no menu, a page name the menu has, or a page that cannot be created.
    static CPage* CreatePageMenu(void* menu, ScriptText page, ScriptText background, ScriptText buildScript,
                                 ScriptText pageScript);
    static ScriptInteger RefreshPage(void* menu, ScriptText page);
    static ScriptInteger ChangeScriptPage(void* menu, ScriptText page, ScriptText script);
    // The page's handle as an unsigned value; -1 when refused.
    static double GetScriptPage(void* menu, ScriptText page);
    static ScriptInteger AddItemMenu(CMenu* menu, ScriptText page, ScriptText item);
    static ScriptInteger GetCurScript();
    static ScriptString GetPuzzle();
    // The items of pages: the menu by its exact name, or by the menu object.
    static ScriptInteger SetTxtTxtItem(ScriptText menu, ScriptText page, ScriptText item, ScriptText text);
    static ScriptInteger SetLinkTxtItem(ScriptText menu, ScriptText page, ScriptText item, ScriptText text);
    static ScriptInteger EnableItemMenu(ScriptText menu, ScriptText page, ScriptText item, ScriptInteger enable);
    static ScriptInteger ShowItemMenu(ScriptText menu, ScriptText page, ScriptText item, ScriptInteger show);
    static ScriptInteger ChangeImageItem(ScriptText menu, ScriptText page, ScriptText item, ScriptText picture,
                                         ScriptInteger small);
    static ScriptInteger SetLinkTextLevel(void* menu, ScriptText page, ScriptText item, ScriptInteger level);
    static ScriptNumber GetSliderLevel(void* menu, ScriptText page, ScriptText item);
    static ScriptInteger SetSliderLevel(void* menu, ScriptText page, ScriptText item, ScriptNumber level);
    // The creators: a widget that fails its creation is deleted and nil returned; a made one
    // joins the end of the core's items.
    // The list box with its "lstspr" background and its "ScrollBar".
    static CItem* CreateLstBoxItem(ScriptText name, ScriptText sprite, ScriptInteger font, ScriptNumber x,
                                   ScriptNumber y, ScriptNumber width, ScriptNumber height);
    // Text id -1 is no text.
    static CItem* CreateButtonItem(ScriptText name, ScriptText sprite, ScriptInteger textId, ScriptInteger font,
                                   ScriptNumber gap, ScriptNumber x, ScriptNumber y, ScriptNumber textOffset,
                                   ScriptInteger referenceWidth, ScriptInteger referenceHeight);
    // Nil, making nothing, for an alignment keyword outside "HA_*" and "VA_*"; text id -1 is
    // the empty text.
    static CItem* CreateTextItem(ScriptText name, ScriptInteger textId, ScriptInteger font, ScriptNumber x,
                                 ScriptNumber y, ScriptNumber width, ScriptNumber height, ScriptInteger red,
                                 ScriptInteger green, ScriptInteger blue, ScriptText horizontal, ScriptText vertical);
    static CItem* CreateVerticalSliderItem(ScriptText name, ScriptText sprite, ScriptNumber x, ScriptNumber y,
                                           ScriptNumber width, ScriptNumber height);
    static CItem* CreateSaveItem(ScriptText name, ScriptNumber x, ScriptNumber y);
    // At the picture's natural size when width or height is 0.
    static CItem* CreateJpegItem(ScriptText name, ScriptText picture, ScriptNumber x, ScriptNumber y,
                                 ScriptNumber width, ScriptNumber height);
    static CItem* CreateTgaItem(ScriptText name, ScriptText picture, ScriptNumber x, ScriptNumber y, ScriptInteger red,
                                ScriptInteger green, ScriptInteger blue);
    static CItem* CreateLinkTextItem(ScriptText name, ScriptText text, ScriptInteger font, ScriptNumber x,
                                     ScriptNumber y, ScriptNumber width, ScriptNumber height);
    // A core item of that name, of any class, is returned as it is; a new one is sized
    // against the current interface, or 640 by 480 without one.
    static CItem* CreateSprItem(ScriptText name, ScriptText sprite, ScriptInteger frameTime, ScriptNumber x,
                                ScriptNumber y, ScriptInteger flag);
    // The items of the core and of the current scene. An item value that is no longer among
    // them counts as no item.
    static ScriptInteger DestroyItem(CItem* item);
    static ScriptInteger DestroyItemByName(ScriptText name);
    static ScriptInteger AddLstLine(ScriptText name, ScriptText line);
    static ScriptInteger ClearLstLines(ScriptText name);
    static ScriptInteger GetLstPos(ScriptText name);
    static ScriptInteger SetLstPos(ScriptText name, ScriptInteger line);
    static ScriptInteger SetColorTxtButtonItem(ScriptText name, ScriptInteger red1, ScriptInteger green1,
                                               ScriptInteger blue1, ScriptInteger red2, ScriptInteger green2,
                                               ScriptInteger blue2, ScriptInteger red3, ScriptInteger green3,
                                               ScriptInteger blue3);
    static ScriptInteger SetColorLinkTextItem(ScriptText name, ScriptInteger red1, ScriptInteger green1,
                                              ScriptInteger blue1, ScriptInteger red2, ScriptInteger green2,
                                              ScriptInteger blue2, ScriptInteger red3, ScriptInteger green3,
                                              ScriptInteger blue3);
    static ScriptInteger SetMemoSelectionLinkTextItem(ScriptText name, ScriptInteger keep);
    static ScriptInteger SetScriptItem(ScriptText name, ScriptInteger handle);
    // The item's notifications switched by notify = 1, their target the menu or the scene,
    // which the script receives back as the plain user value.
    static ScriptInteger SetNotifyItem(ScriptText name, CMenu* menu, ScriptInteger notify);
    static ScriptInteger SetNotifyZone(ScriptText zone, ScriptInteger notify);
    static ScriptInteger SetVisibleItem(ScriptText name, ScriptInteger show);
    static ScriptInteger SetVisibleItemCond(ScriptText name, ScriptInteger show);
    static ScriptInteger IsVisibleItem(ScriptText name);
    static ScriptInteger EnableItem(ScriptText name, ScriptInteger enable);
    static void ShowItemGame();
    // The short, long and third description ids; SetItemLocDescr sets the third to -1.
    static ScriptInteger SetItemLocDescr(ScriptText name, ScriptInteger shortId, ScriptInteger longId);
    static ScriptInteger SetItemLocDescr2(ScriptText name, ScriptInteger shortId, ScriptInteger longId,
                                          ScriptInteger thirdId);
    static ScriptInteger GetItemLocDescr(ScriptText name);
    static ScriptInteger GetItemLocLongDescr(ScriptText name);
    // Nil for no item.
    static ScriptOptionalString GetItemName(CItem* item);
    static ScriptString GetWidgetItem(ScriptText area);
    // Anywhere below the root, in any capitals.
    static ScriptInteger SetNotifyWidget(ScriptText area, ScriptInteger notify);

    //-- Message boxes, masks and colour filters (ScriptFunctionMessageBox.cpp, MessageBox.pkg)
    // -1, opening nothing, for a handle of -1 or no current interface; 0 is the interface's
    // own script.
    static ScriptInteger ShowMessageHBox(ScriptInteger handle, ScriptText sprite, ScriptInteger textId,
                                         ScriptInteger flagOne, ScriptInteger flagTwo);
    static ScriptInteger ShowMessageTBox(ScriptInteger handle, ScriptText sprite, ScriptText text,
                                         ScriptInteger flagOne, ScriptInteger flagTwo);
    static ScriptInteger CloseMessageBox();
    static void CreateMask(ScriptText picture);
    static void DestroyMask();
    // Accepted and ignored: the game's own commands draw the filters.
    static void CreateColorFilter(ScriptInteger red, ScriptInteger green, ScriptInteger blue);
    static void DestroyColorFilter();

    //-- Screen modules, dialogues, inventory and drag (ScriptFunctionModules.cpp, Modules.pkg)
    // 0 whether or not the game knows the module.
    static ScriptInteger StartPuzzle(ScriptText module);
    static ScriptInteger StopPuzzle();
    static ScriptInteger StopPuzzleIm();
    static void PausePuzzle();
    static void ResumePuzzle();
    // -1 without a current interface or a bank; a negative text id plays nothing and is told
    // to the bank's and the interface's scripts as a sound notification.
    static ScriptInteger PlayDialog(ScriptText voice, ScriptInteger line, ScriptInteger textId, ScriptInteger red,
                                    ScriptInteger green, ScriptInteger blue);
    static ScriptInteger PlayMultipleChoiceDialog(ScriptText text, ScriptInteger first, ScriptInteger second,
                                                  ScriptInteger third, ScriptInteger fourth, ScriptInteger fifth,
                                                  ScriptInteger red1, ScriptInteger green1, ScriptInteger blue1,
                                                  ScriptInteger red2, ScriptInteger green2, ScriptInteger blue2);
    static ScriptInteger StopDialog();
    // -1, asking nothing of the interface, when no core item has the name.
    static ScriptInteger AddInventoryItem(ScriptText object);
    static ScriptInteger SupInventoryItem(ScriptText object);
    static ScriptInteger IsItemInInventory(ScriptText object);
    static ScriptInteger SetDraggedItem(ScriptText object);
    static ScriptInteger RemDraggedItem(ScriptText object);
    static ScriptInteger IsDraggedItem(ScriptText object);
    static ScriptInteger HasDraggedItem();
    static ScriptOptionalString GetDraggedItemName();
    static void UndoDrag();
    static void ResetIgnoredItemsList();
    static void AddIgnoredItem(ScriptText name);
    static void RemoveIgnoredItem(ScriptText name);
    static ScriptInteger IsIgnoredItem(ScriptText name);
    static void ResetFocus();

    //-- Saved games and save arrays (ScriptFunctionSaves.cpp, Saves.pkg)
    static ScriptInteger SaveGameSav(ScriptInteger slot, ScriptText text);
    static ScriptInteger SaveGameSavUserdata(ScriptInteger slot, ScriptText text, ScriptInteger value);
    static ScriptInteger RestaureGameSav(ScriptInteger slot);
    static ScriptInteger RestaureGameSavUserdata(ScriptInteger slot, ScriptInteger value);
    static ScriptInteger SelectGameSav(ScriptInteger slot);
    static ScriptOptionalString GetTextSav(ScriptInteger slot);
    static ScriptInteger GetUserdataSav(ScriptInteger slot);
    static ScriptOptionalString GetSaveTime();
    static ScriptInteger UpdateGameSav();
    static ScriptInteger AddVariableSav(ScriptText name);
    static ScriptInteger UpdateTextSav(ScriptText text);
    static ScriptInteger QuickLoadSav();
    static ScriptInteger QuickSaveSav();
    static ScriptInteger IsEmptySav(ScriptInteger slot);
    // The primitives take only the save file of the save-array call that the host runs; any
    // other value gives "", nil or nothing, with a line. A field that cannot be written or
    // read whole fails that call; the end of the file reads as the type "".
    static ScriptString ReadType(void* file);
    static ScriptOptionalNumber ReadNumber(void* file);
    static void WriteNumber(void* file, ScriptNumber value);
    // The whole stored length is read; the text ends at its first zero byte.
    static ScriptString ReadString(void* file);
    static void WriteString(void* file, ScriptText text);
    static void WriteTableHeader(void* file);

    //-- Encyclopedia database and printing (ScriptFunctionDatabase.cpp, Database.pkg)
    static ScriptInteger CreateDatabase(ScriptText file);
    static ScriptInteger DestroyDatabase();
    static ScriptInteger AddChapter(ScriptInteger chapter, ScriptInteger nameId);
    static ScriptInteger AddSubChapter(ScriptInteger chapter, ScriptInteger subChapter, ScriptInteger nameId);
    static ScriptInteger AddCard(ScriptInteger chapter, ScriptInteger subChapter, ScriptInteger card,
                                 ScriptInteger titleId, ScriptInteger textId, ScriptText picture,
                                 ScriptInteger secondId, ScriptInteger thirdId);
    static ScriptInteger SetCard(ScriptInteger card);
    // 4294967295 when there is none.
    static ScriptUnsigned GetNextCard();
    static ScriptUnsigned GetPrevCard();
    static ScriptInteger ShowBaseDoc(ScriptText kind, ScriptInteger handle);
    static ScriptInteger CloseBaseDoc();
    static ScriptString GetString(ScriptInteger id);
    static ScriptInteger PrintScreenshot();
    static ScriptInteger PrintDatabase(ScriptInteger option);
    static ScriptInteger PrintChapter(ScriptInteger chapter, ScriptInteger option);
    // Part 0 prints the card's first page, 1 its second, any other both.
    static ScriptInteger PrintCard(ScriptInteger card, ScriptInteger part);
    static ScriptInteger CreatePrintManager();
    static ScriptInteger DestroyPrintManager();
    static ScriptInteger SetGreyscale(ScriptInteger on);
    static ScriptInteger GetGreyscale();
    static ScriptInteger SetQuality(ScriptInteger quality);
    static ScriptInteger GetQuality();

    //-- 3D items and vector maths (ScriptFunction3D.cpp, Character.pkg and Item3D.pkg). A
    // name that is no 3D item counts as not found; a nil vector or quaternion gives the
    // neutral result with the function's line.
    static void MoveCharacter(ScriptText item, ScriptText target);
    static ScriptNumber Distance(const C3DVector* a, const C3DVector* b);
    static ScriptNumber SignedAngle(const C3DVector* a, const C3DVector* b, const C3DVector* n);
    static C3DVector Transform(const CQuaternion* q, const C3DVector* v);
    static C3DVector CrossProduct(const C3DVector* a, const C3DVector* b);
    static C3DVector GetClic3D();
    static C3DVector GetRay3D();
    static C3DVector GetPosition3D(ScriptText name);
    static CQuaternion GetDummyPosition3D(ScriptText name);
    static ScriptNumber GetAngle3D(ScriptText name, const C3DVector* target);
    static void Set3DPosition(ScriptText name, const C3DVector* position);
    static void SetRotation3D(ScriptText name, const CQuaternion* rotation);
    static void SetOrientation3D(ScriptText name, const CQuaternion* rotation);
    static void SetOrientation3D(ScriptText name, const C3DVector* direction);
    static void GotoPosition3D(ScriptText name, const C3DVector* target, ScriptText ground, ScriptText behavior,
                               ScriptText notification);
    static void GotoPosition3D(ScriptText name, const C3DVector* target, const CQuaternion* finalRotation,
                               ScriptText ground, ScriptText behavior, ScriptText notification);
    static void PlayAnim3DItem(ScriptText name, ScriptText animation, ScriptNumber unused);
    static void AddAnim3D(ScriptText name, ScriptText animation, ScriptNumber time);
    static void StopAnim3DItem(ScriptText name);
    static void SetAnim3DItemSpeed(ScriptText name, ScriptNumber speed);
    static ScriptNumber GetAnimSpeed3D(ScriptText name);
    static void PauseAnim3DItem(ScriptText name, ScriptTruth playing);
    static void PlayEvent3DItem(ScriptText name, ScriptText event);
    static void SetAnimBahavior3D(ScriptText name, ScriptText behavior);
    static ScriptString GetAnim3D(ScriptText name);
    static ScriptString GetAnimBehavior3D(ScriptText name);
    static void ClearPath3D(ScriptText name);
    static ScriptTruth ComputeNextPathPosition3D(ScriptText name, ScriptNumber distance);
    static C3DVector NextPathPosition3D(ScriptText name);
    static C3DVector GetPathEndPosition3D(ScriptText name);
    static void SteerTowardsPosition3D(ScriptText name, const C3DVector* target, ScriptNumber t);
    static ScriptTruth FinalizeInterpolation3D(ScriptText name, ScriptNumber positionFactor,
                                               ScriptNumber rotationFactor);
    static ScriptString GetUserInfo3D(ScriptText name);
    static ScriptInteger FrameExists(ScriptText name);
};

// The raw functions of the encyclopedia, which read their numbers from the Lua stack and push
// several results: SetCurChapter, SetCurSubChapter and GetCard as plain Lua C functions, a
// table the host opens after the debugger link; and their removal.
int RegisterDatabaseCallbacks(lua_State* state);
void UnregisterDatabaseCallbacks(lua_State* state);
