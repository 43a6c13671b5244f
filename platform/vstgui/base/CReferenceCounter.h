// Shared ownership by counting: an object starts with one reference (its
// creator's); remember() adds one, forget() drops one and deletes the object
// when none is left. The count is atomic, so references may be dropped on any
// thread, but the object's other state keeps its own thread rules.
#pragma once

#include <atomic>
#include <cstdint>

namespace VSTGUI {

class CReferenceCounter
{
public:
    CReferenceCounter() = default;
    virtual ~CReferenceCounter() = default;
    CReferenceCounter(const CReferenceCounter&) = delete;
    CReferenceCounter& operator=(const CReferenceCounter&) = delete;

    void remember() { references.fetch_add(1, std::memory_order_relaxed); }
    void forget()
    {
        if (references.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    int32_t getNbReference() const { return references.load(std::memory_order_relaxed); }

private:
    std::atomic<int32_t> references{1};
};

} // namespace VSTGUI
