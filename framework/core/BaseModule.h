// BaseModule: base of the framework services. Every step does nothing unless a service
// overrides it; nothing in the framework calls SetInfo or Dispose on its own.
#pragma once

#include "framework/core/IService.h"

namespace vorn {

class BaseModule : public IService {
public:
    ~BaseModule() override = default;
    virtual void Dispose() {}
    void Initialize() override {}
    void SetInfo() override {}

protected:
    BaseModule() = default;
};

}  // namespace vorn
