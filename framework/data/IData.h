// IData<T>: the storage back end of a saved record: loads the record, stores its JSON text.
#pragma once

#include <string>

namespace vorn {

template <class T>
class IData {
public:
    virtual ~IData() = default;
    // The stored record, or a fresh one with its defaults.
    virtual T LoadData() = 0;
    // Stores the record's JSON text.
    virtual void Save(const std::string& data) = 0;
};

}  // namespace vorn
