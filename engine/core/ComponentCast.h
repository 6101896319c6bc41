// ComponentAs<T>(c): what dynamic_cast<T*>(c) gives, for the components of an object's list.
// A failed dynamic_cast walks the component's whole class tree, and GetComponent tries every
// component in order, every frame; so each T keeps a small table from a component's exact type
// to the answer (not a T, or where the T sits inside it), filled by the first dynamic_cast for
// that type. The answer is the same for every complete object of one exact type, and objects in
// a component list are complete (added after construction, taken out before destruction).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

#include "engine/core/Component.h"

namespace vorn::detail {

// Open-addressed table of (exact type, offset of the T) packed in one word, so readers never see
// half an entry: the type_info address in the high 48 bits, the offset in the low 16. Zero is
// an empty slot. When it is full, or a value does not fit, lookups fall back to dynamic_cast.
class ComponentCastTable {
public:
    static constexpr int kSlots = 128;
    static constexpr int kMaxProbes = 16;
    static constexpr int16_t kNotA = INT16_MIN;

    constexpr ComponentCastTable() noexcept = default;

    // True when the type is known; `offset` is then kNotA or the T's offset from the Component.
    bool Find(const std::type_info& type, int16_t& offset) const noexcept {
        const uint64_t key = Key(type);
        for (int i = 0, s = Slot(key); i < kMaxProbes; ++i, s = (s + 1) & (kSlots - 1)) {
            const uint64_t e = slots_[s].load(std::memory_order_relaxed);
            if (!e) return false;
            if ((e >> 16) == key) {
                offset = static_cast<int16_t>(static_cast<uint16_t>(e));
                return true;
            }
        }
        return false;
    }
    // isT: the type is a T at `offset` from the Component; otherwise it is not a T.
    void Insert(const std::type_info& type, bool isT, std::ptrdiff_t offset) noexcept {
        const uint64_t key = Key(type);
        if (!isT) offset = kNotA;
        else if (offset <= kNotA || offset > INT16_MAX) return;
        if (key >> 48) return;
        const uint64_t e = key << 16 | static_cast<uint16_t>(static_cast<int16_t>(offset));
        for (int i = 0, s = Slot(key); i < kMaxProbes; ++i, s = (s + 1) & (kSlots - 1)) {
            uint64_t expected = 0;
            if (slots_[s].compare_exchange_strong(expected, e, std::memory_order_relaxed) ||
                (expected >> 16) == key)
                return;
        }
    }

private:
    static uint64_t Key(const std::type_info& type) noexcept { return reinterpret_cast<uintptr_t>(&type); }
    static int Slot(uint64_t key) noexcept {
        return static_cast<int>(((key >> 4) * 0x9E3779B97F4A7C15ull) >> (64 - 7));
    }
    static_assert(kSlots == 1 << 7);

    std::atomic<uint64_t> slots_[kSlots] = {};
};

// Off only in benchmarks: lookups then run the plain dynamic_cast, the baseline in the same run.
inline bool componentCastTable = true;

template <class T>
T* ComponentAs(Component* c) noexcept {
    if constexpr (std::is_base_of_v<std::remove_cv_t<T>, Component>) {
        return c;
    } else {
        if (!c) return nullptr;
        if (!componentCastTable) return dynamic_cast<T*>(c);
        static constinit ComponentCastTable table;
        const std::type_info& type = typeid(*c);
        int16_t offset;
        if (table.Find(type, offset)) {
            if (offset == ComponentCastTable::kNotA) return nullptr;
            return reinterpret_cast<T*>(reinterpret_cast<char*>(c) + offset);
        }
        T* t = dynamic_cast<T*>(c);
        table.Insert(type, t != nullptr,
                     t ? reinterpret_cast<const volatile char*>(t) - reinterpret_cast<const volatile char*>(c) : 0);
        return t;
    }
}

}  // namespace vorn::detail
