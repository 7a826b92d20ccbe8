#pragma once

#include <memory>
#include <new>
#include <type_traits>

// A small copyable callable with one pointer-sized argument and a 32-bit result. It carries
// the application callbacks, the task callbacks and the window's and the core's handlers;
// each user declares the kinds it needs (CFunctionCallback covers plain functions).
class CCallback {
public:
    virtual ~CCallback() = default;

    // Returns a new copy of the same callable, or null when memory runs out.
    virtual std::unique_ptr<CCallback> Clone() const = 0;
    // Calls the wrapped function with argument and returns its result.
    virtual int Invoke(void* argument) = 0;

    // A slot owns its callable; empty when null.
    using Slot = std::unique_ptr<CCallback>;

    // Gives slot a clone of other's callable (or empties it); nothing when both are one slot.
    static void Assign(Slot& slot, const Slot& other);
    // Invokes the slot's callable; an empty slot is skipped and gives 0.
    static int Call(const Slot& slot, void* argument);
};

// A plain function taking Param, a pointer or a reference to the argument's type.
template <class Param>
class CFunctionCallback final : public CCallback {
public:
    using Function = int (*)(Param);

    explicit CFunctionCallback(Function function) : m_function(function) {}

    std::unique_ptr<CCallback> Clone() const override
    {
        return std::unique_ptr<CCallback>(new (std::nothrow) CFunctionCallback(*this));
    }

    int Invoke(void* argument) override
    {
        if constexpr (std::is_reference_v<Param>)
            return m_function(*static_cast<std::remove_reference_t<Param>*>(argument));
        else
            return m_function(static_cast<Param>(argument));
    }

private:
    Function m_function;
};
