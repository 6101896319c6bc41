// IService: what the service locator (API) drives on each of its services.
#pragma once

namespace vorn {

class IService {
public:
    virtual ~IService() = default;
    virtual void Initialize() = 0;
    virtual void SetInfo() = 0;
};

}  // namespace vorn
