#pragma once

// The game's dialogue manager: the engine's, which also remembers for the whole game which
// questions were asked and which retorts were heard (the told map of the game's state, kept in
// saved games), tells
// the current scene's script when a subject starts and when a retort ends, and hides the
// cursor while a retort plays.

#include "core/dialogue/DialogManager.h"
#include "game/state/GameState.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>

class CGameDialogManager : public CDialogManager {
public:
    // Ordered byte by byte, as std::string compares; the flag is always true.
    using ToldMap = CGameState::ToldMap;

    CGameDialogManager() = default;
    ~CGameDialogManager() override = default;

    // Marks the subject told, runs the engine's part and tells the scene "StartSubject".
    bool StartSubject(const std::string& name) override;
    // Only a request to show does anything.
    bool ProposeSubjects(bool show) override;
    // The engine's part; when it ends the retort, marks the number told and tells the scene
    // "EndRetort".
    bool EndRetort(std::int32_t number) override;
    bool EndSubject() override;
    // The engine's part, then the cursor hidden.
    bool StartRetort() override;
    // PlaySubjectId over the subjects whose flag 2 is clear.
    virtual bool PlaySubjectId2(std::int32_t number);

    void SetRetortTold(const std::string& key);
    bool HasRetortBeenTold(const std::string& key) const;
    // The key under which a text is told: a question or retort name ("Q_", "R_") is kept per
    // dialogue, after the script global sDialName.
    static std::string ToldKey(const std::string& text);

    const ToldMap& GetToldMap() const { return CGameState::Current().told; }
    // The map replaced whole, as a saved game read brings it.
    void ReplaceToldMap(ToldMap told) { CGameState::Current().told = std::move(told); }

    // The told map in a saved game: the key count, then each key's length and bytes in map
    // order. The reader empties told, then fills it; false on a short read, a key above 255
    // bytes or a count the file cannot hold, told then holding what was read so far.
    static bool WriteTold(std::FILE* file, const ToldMap& told);
    static bool ReadTold(std::FILE* file, ToldMap& told);

private:
    void NotifyScene(const char* action, std::uint32_t number);
};
