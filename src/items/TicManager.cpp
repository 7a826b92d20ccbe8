/*
 * Lets a looping animation give way by chance to an idle one and brings it back afterwards.
 * TryStartTic draws an entry, finds the character that plays it and records the entry and the
 * animation to return to, keyed by sprite and animation name. EndTic finds that record when the
 * idle animation is over, stamps the entry and plays the return animation. The records point into
 * the tic lists of level blocks, so ForgetEntries must run before such a list is freed.
 */
#include "items/TicManager.h"

#include "core/Core.h"
#include "core/Item.h"
#include "core/world/Scene.h"
#include "items/SpwItem.h"
#include "platform/win32/Random.h"
#include "script/ScriptManager.h"

CTicManager& CTicManager::Shared()
{
    static CTicManager shared;
    return shared;
}

std::string CTicManager::TicKey(const CSpwItem& item, const std::string& anim) { return item.GetSpriteKey() + anim; }

// Refuses only when the current animation is recorded as a tic that returns to itself.
bool CTicManager::CanUpdate(const CSpwItem& item) const
{
    if (!item.HasCurrentAnim())
        return true;
    const std::string current = item.GetCurrentAnimName();
    const auto record = m_table.find(TicKey(item, current));
    return record == m_table.end() || record->second.returnAnimation != current;
}

bool CTicManager::TryStartTic(CSpwItem* item, std::uint32_t time)
{
    const CScene* scene = CCore::GetInstance()->GetCurScenePtr();
    if (scene == nullptr)
        return false;
    return TryStartTic(item, time, scene->GetSprites(), scene->GetScriptHandle());
}

bool CTicManager::TryStartTic(CSpwItem* item, std::uint32_t time, const std::vector<CSpwItemBase*>& sprites,
                              std::uint32_t sceneScript)
{
    if (!m_allowStart || item == nullptr || !item->HasCurrentAnim())
        return false;
    std::vector<SpwTicEntry>* tics = item->GetTics();
    if (tics == nullptr || tics->empty())
        return false;
    const std::string current = item->GetCurrentAnimName();
    std::vector<SpwTicEntry*> candidates;
    for (SpwTicEntry& entry : *tics) {
        if (entry.anim != current)
            continue;
        // A first sighting starts the interval: seen at 1000 with an interval of 5000, the entry
        // is not ready before 6000.
        if (entry.lastStart == 0xFFFFFFFFu)
            entry.lastStart = time;
        if (time - entry.lastStart < entry.interval)
            continue;
        // The draw runs from 0 to 100, so 100 always passes and 0 passes only on a draw of 0.
        if (std::uint32_t(Crt::rand() % 101) <= entry.probability)
            candidates.push_back(&entry);
    }
    if (candidates.empty())
        return false;
    SpwTicEntry* chosen = candidates[std::size_t(Crt::rand()) % candidates.size()];
    if (chosen->tic.empty())
        return false;
    // One character of item code, one skipped, then the animation: "B_yawn" gives B and yawn.
    const std::string code = chosen->tic.substr(0, 1);
    const std::string anim = chosen->tic.size() > 2 ? chosen->tic.substr(2) : std::string();

    std::string group;
    std::string itemCode;
    item->GetSpriteName(group, itemCode);
    CSpwItem* target = nullptr;
    for (CSpwItemBase* sprite : sprites) {
        auto* character = dynamic_cast<CSpwItem*>(sprite);
        if (character == nullptr)
            continue;
        std::string first;
        std::string second;
        character->GetSpriteName(first, second);
        if (first == group && second == code && character->HasAnim(anim)) {
            target = character;
            break;
        }
    }
    if (target == nullptr)
        return false;
    // This key must equal what TicKey builds for the target, or EndTic will not find the record.
    m_table[group + code + anim] = {chosen, current};
    target->StopAnimQuiet();
    target->PlayAnimNoTimeReset(anim, -1, true);
    if (sceneScript != CItem::NoScript) {
        const std::string name = group + code + " " + anim;
        CCore::GetInstance()->GetScriptManager().ActionNotifyScript(sceneScript, name.c_str(), "StartTic", nullptr, 0);
    }
    return true;
}

bool CTicManager::EndTic(CSpwItem* item, std::uint32_t time)
{
    if (item == nullptr || !item->HasCurrentAnim())
        return true;
    const auto record = m_table.find(TicKey(*item, item->GetCurrentAnimName()));
    if (record == m_table.end())
        return false;
    // Copied, because erase destroys the record.
    const TicRecord tic = record->second;
    m_table.erase(record);
    // The next interval therefore counts from the tic's end.
    tic.entry->lastStart = time;
    item->StopAnimQuiet();
    item->PlayAnimNoTimeReset(tic.returnAnimation, -1, false);
    return true;
}

void CTicManager::ForgetEntries(const std::vector<SpwTicEntry>& tics)
{
    if (tics.empty())
        return;
    const SpwTicEntry* first = tics.data();
    const SpwTicEntry* last = tics.data() + tics.size();
    // std::less orders even pointers into unrelated lists, which the plain operators do not
    // guarantee.
    std::erase_if(m_table, [&](const auto& record) {
        return std::less_equal<>()(first, record.second.entry) && std::less<>()(record.second.entry, last);
    });
}
