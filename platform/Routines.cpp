#include "platform/Routines.h"

#include <utility>

namespace pb {

void Routines::after(float seconds, std::function<void()> fn) { items_.push_back({seconds, std::move(fn)}); }

// Due routines are taken out before any runs, so a routine may start new ones (they wait for a
// later advance) without disturbing this pass.
void Routines::advance(float dt) {
    std::vector<std::function<void()>> due;
    std::vector<Item> waiting;
    for (Item& it : items_) {
        it.remaining -= dt;
        if (it.remaining <= 0.0f)
            due.push_back(std::move(it.fn));
        else
            waiting.push_back(std::move(it));
    }
    items_ = std::move(waiting);
    for (auto& fn : due)
        if (fn) fn();
}

}  // namespace pb
