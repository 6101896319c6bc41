// ContentError: bad authored data. Always names the file and the JSON path of the fault,
// e.g. "content/scenes/M0.json: /objects/3/components/0/speed: expected a number".
#pragma once

#include <stdexcept>
#include <string>

namespace vorn {

class ContentError : public std::runtime_error {
public:
    ContentError(const std::string& file, const std::string& jsonPath, const std::string& what)
        : std::runtime_error(file + ": " + (jsonPath.empty() ? "/" : jsonPath) + ": " + what),
          file_(file), path_(jsonPath) {}
    const std::string& file() const { return file_; }
    const std::string& jsonPath() const { return path_; }

private:
    std::string file_;
    std::string path_;
};

}  // namespace vorn
