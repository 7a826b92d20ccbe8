#pragma once

#include <atomic>

// Where a library keeps the link through which it reads the engine core above it: the
// plain link (the defaults the core starts from) until the core installs itself. Atomic, as
// the sound timer and movie reader threads read links too. Constant-initialised, so a link
// is usable from other files' static initialisers. Not owning: the installed link must
// outlive its installation.
template <class Link>
class LinkSlot {
public:
    constexpr LinkSlot() = default;

    // Returns the installed link, or the plain one when none is installed.
    Link& Get()
    {
        Link* link = m_installed.load(std::memory_order_acquire);
        return link ? *link : m_plain;
    }

    // Installs a link (or, with null, goes back to the plain one).
    void Install(Link* link) { m_installed.store(link, std::memory_order_release); }

private:
    Link m_plain;
    std::atomic<Link*> m_installed{nullptr};
};
