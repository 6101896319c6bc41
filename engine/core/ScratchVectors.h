// Vectors lent out for the length of one call and kept for the next, so code that runs
// handlers (which may call back into it) allocates only until the deepest nesting and the
// largest list have been seen once.
//
//   static ScratchVectors<Ref<Script>> scratch;
//   auto lent = scratch.Borrow();   // empty; cleared and returned when `lent` goes
//   lent->push_back(...);
//
// Main thread only, like the objects it lists.
#pragma once

#include <memory>
#include <vector>

namespace vorn {

template <class T>
class ScratchVectors {
public:
    class Lent {
    public:
        Lent(ScratchVectors& owner, std::vector<T>& v) : owner_(owner), v_(v) {}
        ~Lent() {
            v_.clear();
            --owner_.depth_;
        }
        Lent(const Lent&) = delete;
        Lent& operator=(const Lent&) = delete;
        std::vector<T>& operator*() const { return v_; }
        std::vector<T>* operator->() const { return &v_; }

    private:
        ScratchVectors& owner_;
        std::vector<T>& v_;
    };

    Lent Borrow() {
        if (depth_ == stack_.size()) stack_.push_back(std::make_unique<std::vector<T>>());
        return Lent(*this, *stack_[depth_++]);
    }

private:
    std::vector<std::unique_ptr<std::vector<T>>> stack_;
    size_t depth_ = 0;
};

}  // namespace vorn
