// On-screen controls register here by class, so game code picks them without references:
//   Vector2 dir = InputManager<BaseJoystick>::GetValue();
#pragma once

#include <algorithm>
#include <vector>

#include "engine/math/Vector.h"

namespace vorn {

template <class T>
class IInput {
public:
    virtual ~IInput() = default;
    virtual T GetValue() = 0;
};

template <class T>
class InputManager {
public:
    static void Register(IInput<Vector2>* input) {
        if (input && std::find(inputs().begin(), inputs().end(), input) == inputs().end()) inputs().push_back(input);
    }
    static void Unregister(IInput<Vector2>* input) { std::erase(inputs(), input); }
    static T* GetInput() {
        for (IInput<Vector2>* i : inputs())
            if (auto* t = dynamic_cast<T*>(i)) return t;
        return nullptr;
    }
    static Vector2 GetValue() {
        T* t = GetInput();
        return t ? static_cast<IInput<Vector2>*>(t)->GetValue() : Vector2::zero;
    }
    // Registered inputs in registration order.
    static std::vector<IInput<Vector2>*>& inputs() {
        static std::vector<IInput<Vector2>*> list;
        return list;
    }
};

}  // namespace vorn
