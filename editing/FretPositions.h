#pragma once
// The chord object's own data: which chord it shows and the parts of it that the editor recolours
// and moves. It lives on the chord template, so every chord object copied from it carries one
// whose handles point into that copy.
#include <array>
#include <cstdint>
#include <memory>

#include "platform/Scene.h"

namespace pb {

class FretPositions final : public Component {
public:
    std::int32_t chordNum1 = 0;        // chord number shown (10 × root + type)
    std::array<Obj, 4> frets{};        // the fret markers, string 1 first
    std::array<float, 4> fretHeights{};  // the chord's voicing, string 1 first
    Obj textobj;                       // label with the chord name
    Obj panel;                         // background image
    Obj tab;                           // fretboard picture the markers sit on

    std::unique_ptr<Component> clone() const override;
    void remap(const HandleRemap& remap) override;
};

}  // namespace pb
