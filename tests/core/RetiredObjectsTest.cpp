// Objects retired while a call holds them: kept until the outermost scope ends, then deleted
// in the order of retirement, with what their deletion retires in turn.

#include "core/RetiredObjects.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_deleted;

// Notes its deletion; on its way it may retire another object inside a scope of its own, as
// a module deleting its interface does.
class Noted {
public:
    Noted(std::string name, CRetiredObjects* retired = nullptr, std::string next = "")
        : m_name(std::move(name)), m_retired(retired), m_next(std::move(next))
    {
    }
    ~Noted()
    {
        g_deleted.push_back(m_name);
        if (!m_retired)
            return;
        const CRetiredObjects::CScope scope(*m_retired);
        m_retired->Retire(std::make_unique<Noted>(m_next));
        g_deleted.push_back(m_name + " done");
    }
    Noted(const Noted&) = delete;
    Noted& operator=(const Noted&) = delete;

private:
    std::string m_name;
    CRetiredObjects* m_retired;
    std::string m_next;
};

using Strings = std::vector<std::string>;

TEST(RetiredObjectsTest, OutsideEveryScopeAnObjectGoesAtOnceAndInsideOneWhenTheOutermostEnds)
{
    g_deleted.clear();
    CRetiredObjects retired;
    retired.Retire(std::make_unique<Noted>("now"));
    retired.Retire(std::unique_ptr<Noted>());
    EXPECT_EQ(g_deleted, Strings{"now"});
    EXPECT_FALSE(retired.IsHeld());

    g_deleted.clear();
    {
        const CRetiredObjects::CScope outer(retired);
        retired.Retire(std::make_unique<Noted>("first"));
        {
            const CRetiredObjects::CScope inner(retired);
            retired.Retire(std::make_unique<Noted>("second"));
        }
        EXPECT_TRUE(retired.IsHeld());
        EXPECT_EQ(retired.GetCount(), 2u);
        EXPECT_EQ(g_deleted, Strings{});
        retired.Retire(std::make_unique<Noted>("third"));
    }
    EXPECT_EQ(g_deleted, (Strings{"first", "second", "third"}));
    EXPECT_EQ(retired.GetCount(), 0u);
    EXPECT_FALSE(retired.IsHeld());
}

TEST(RetiredObjectsTest, WhatADeletionRetiresGoesInTheSameSweep)
{
    g_deleted.clear();
    CRetiredObjects retired;
    {
        const CRetiredObjects::CScope scope(retired);
        retired.Retire(std::make_unique<Noted>("module", &retired, "interface"));
        retired.Retire(std::make_unique<Noted>("item"));
    }
    // The module's own scope does not sweep under the outer one: its interface waits for the
    // sweep's next round, after the item.
    EXPECT_EQ(g_deleted, (Strings{"module", "module done", "item", "interface"}));
    EXPECT_EQ(retired.GetCount(), 0u);

    // Shutdown sweeps whatever scope is held.
    g_deleted.clear();
    const CRetiredObjects::CScope scope(retired);
    retired.Retire(std::make_unique<Noted>("left"));
    retired.DeleteAll();
    EXPECT_EQ(g_deleted, Strings{"left"});
    EXPECT_TRUE(retired.IsHeld());
}

} // namespace
