#pragma once

// Objects that a script or a callback ends while a caller up the stack still holds them: a
// module ended from its own update, an interface's areas or the message box rebuilt from one
// of their events, an item destroyed from a handler. Whoever ends such an object clears its
// own holders at once and retires the object here. While a scope is held (around a call
// that runs scripts or callbacks) a retired object is kept; the outermost scope's end deletes
// what was retired, in the order of retirement. Outside every scope an object retired is
// deleted at once. The callers re-read what they hold after the call they made.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class CRetiredObjects {
public:
    // Held around a call that may end objects its caller still holds.
    class CScope {
    public:
        explicit CScope(CRetiredObjects& retired) : m_retired(retired) { m_retired.Enter(); }
        ~CScope() { m_retired.Leave(); }
        CScope(const CScope&) = delete;
        CScope& operator=(const CScope&) = delete;

    private:
        CRetiredObjects& m_retired;
    };

    CRetiredObjects() = default;
    ~CRetiredObjects() { DeleteAll(); }
    CRetiredObjects(const CRetiredObjects&) = delete;
    CRetiredObjects& operator=(const CRetiredObjects&) = delete;

    // Keeps the object until the outermost scope ends, or deletes it now outside every scope.
    template <typename T>
    void Retire(std::unique_ptr<T> object)
    {
        if (!object)
            return;
        if (m_depth == 0) {
            object.reset();
            return;
        }
        m_objects.push_back(std::make_unique<Held<T>>(std::move(object)));
    }

    // Deletes every retired object, and what their deletion retires in turn, whatever scope
    // is held: shutdown calls it before the services those objects need go.
    void DeleteAll();

    // A scope held across calls that cannot keep an object for it (the script host's calls
    // into Lua): every Enter is followed by one Leave, the outermost of which deletes.
    void Enter() { ++m_depth; }
    void Leave()
    {
        if (--m_depth == 0)
            DeleteAll();
    }

    bool IsHeld() const { return m_depth != 0; }
    std::size_t GetCount() const { return m_objects.size(); }

private:
    struct Object {
        virtual ~Object() = default;
    };
    template <typename T>
    struct Held final : Object {
        explicit Held(std::unique_ptr<T> kept) : object(std::move(kept)) {}
        std::unique_ptr<T> object;
    };

    std::vector<std::unique_ptr<Object>> m_objects;
    std::uint32_t m_depth = 0;
};
