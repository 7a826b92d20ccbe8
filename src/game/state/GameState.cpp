/*
 * Gives references into the running game's one state object, so callers change it in place.
 */
#include "game/state/GameState.h"

#include "game/Game.h"

CGameState& CGameState::Current() { return CGame::GetGame().GetState(); }

CCarnetPuzzleState& CCarnetPuzzleState::Get() { return CGameState::Current().puzzles; }

CFountainState& CFountainState::Get() { return CGameState::Current().fountain; }
