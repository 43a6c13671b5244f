#pragma once

#include <juce_core/juce_core.h>

namespace tarn {

// A process-wide object that lives while anyone holds a Reference to it: the
// first reference creates it, the last one destroys it, and a reference taken
// after that creates a new one. Creation, the final release and destruction
// all happen under one creation lock, so an object that is being destroyed is
// never handed out and a new one is only made once the old one is gone.
//
// Threads: any non-audio thread (creation and destruction may do file work).
template <typename Object>
class RefCountedSingleton : public juce::ReferenceCountedObject
{
public:
    // A counted reference; empty when default-constructed or reset.
    class Reference
    {
    public:
        Reference() noexcept = default;
        Reference(const Reference& other) noexcept : holder(other.holder) { acquire(holder); }
        Reference(Reference&& other) noexcept : holder(other.holder) { other.holder = nullptr; }
        Reference& operator=(Reference other) noexcept
        {
            std::swap(holder, other.holder);
            return *this;
        }
        ~Reference() { reset(); }

        // Drops this reference (the last one destroys the object).
        void reset()
        {
            auto* old = holder;
            holder = nullptr;
            release(old);
        }

        Object* get() const noexcept { return holder != nullptr ? &holder->object : nullptr; }
        Object* operator->() const noexcept { return get(); }
        Object& operator*() const noexcept { return *get(); }
        explicit operator bool() const noexcept { return holder != nullptr; }

    private:
        friend class RefCountedSingleton;
        explicit Reference(RefCountedSingleton* h) noexcept : holder(h) {}
        RefCountedSingleton* holder = nullptr;
    };

    // A new reference to the object, creating it when none exists. Empty only
    // when called again from inside the object's own construction; what the
    // construction throws reaches the caller, and the next call tries again.
    static Reference getInstance()
    {
        const juce::ScopedLock sl(creationLock);

        if (instance == nullptr && !constructing)
        {
            // Cleared on every way out, so a construction that throws does
            // not bar every later one.
            struct ConstructingScope
            {
                ConstructingScope() { constructing = true; }
                ~ConstructingScope() { constructing = false; }
            } scope;
            instance = new RefCountedSingleton();
        }

        if (instance == nullptr)
            return {};

        instance->incReferenceCount();
        return Reference(instance);
    }

    // Whether the object exists at the moment.
    static bool exists()
    {
        const juce::ScopedLock sl(creationLock);
        return instance != nullptr;
    }

private:
    RefCountedSingleton() = default;

    static void acquire(RefCountedSingleton* holder)
    {
        if (holder == nullptr)
            return;

        const juce::ScopedLock sl(creationLock);
        holder->incReferenceCount();
    }

    static void release(RefCountedSingleton* holder)
    {
        if (holder == nullptr)
            return;

        const juce::ScopedLock sl(creationLock);
        if (holder->decReferenceCountWithoutDeleting())
        {
            if (instance == holder)
                instance = nullptr;
            delete holder;
        }
    }

    Object object;

    static inline RefCountedSingleton* instance = nullptr;
    static inline juce::CriticalSection creationLock;
    static inline bool constructing = false;
};

} // namespace tarn
