#pragma once

// The idle animations ("tics") of the sprite characters: while a character loops an
// animation endlessly, each tic entry of that animation may, once its interval has passed and
// a draw allows it, make an entity of the character's group play an animation; when that
// animation ends the entity goes back to the animation that was playing when the tic began.

#include "items/SpwItemParams.h"
#include "items/TicManagerLink.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CSpwItemBase;

class CTicManager : public CTicManagerLink {
public:
    // A running tic: the entry that started it and the animation to go back to.
    struct TicRecord {
        SpwTicEntry* entry = nullptr;
        std::string returnAnimation;
    };

    // The instance every sprite character shares.
    static CTicManager& Shared();

    ~CTicManager() override { Clear(); }

    // The item's group, its entity code, then the animation name.
    static std::string TicKey(const CSpwItem& item, const std::string& anim);

    // False while the item plays, as a tic, an animation named as the one its triggering item
    // was playing: it is held until the table is reset.
    bool CanUpdate(const CSpwItem& item) const override;
    // Over the current scene's sprite characters.
    bool TryStartTic(CSpwItem* item, std::uint32_t time) override;
    // Over the given characters, in their order, telling the script of handle sceneScript.
    bool TryStartTic(CSpwItem* item, std::uint32_t time, const std::vector<CSpwItemBase*>& sprites,
                     std::uint32_t sceneScript);
    bool EndTic(CSpwItem* item, std::uint32_t time) override;
    // Removes the records started by entries of a block being freed.
    void ForgetEntries(const std::vector<SpwTicEntry>& tics);
    void Reset() { m_table.clear(); }
    void Clear() { std::map<std::string, TicRecord>().swap(m_table); }

    // Written by the item's clock before each frame step: only the last step due may start one.
    void SetAllowStart(bool allow) override { m_allowStart = allow; }
    bool IsStartAllowed() const { return m_allowStart; }
    const std::map<std::string, TicRecord>& GetTable() const { return m_table; }

private:
    std::map<std::string, TicRecord> m_table;
    bool m_allowStart = true;
};
