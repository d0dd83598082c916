#pragma once
#include <stdexcept>

namespace pb {
// A controller field the scene file does not provide, named with its place.
class SceneBindingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
}  // namespace pb
