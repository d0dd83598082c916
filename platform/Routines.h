#pragma once
// Routines that wait a fixed time across frames and then run on the frame thread.
#include <functional>
#include <vector>

namespace pb {

class Routines {
public:
    // Runs `fn` once the frame clock has advanced by `seconds`.
    void after(float seconds, std::function<void()> fn);
    // Advances the clock; runs every routine that is due, in the order they were started.
    void advance(float dt);
    std::size_t pending() const { return items_.size(); }

private:
    struct Item {
        float remaining;
        std::function<void()> fn;
    };
    std::vector<Item> items_;
};

}  // namespace pb
