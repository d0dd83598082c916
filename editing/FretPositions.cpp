/*
 * Copies the component field by field, then passes its seven object handles through the remap,
 * leaving the numbers alone.
 */
#include "editing/FretPositions.h"

namespace pb {

std::unique_ptr<Component> FretPositions::clone() const { return std::make_unique<FretPositions>(*this); }

void FretPositions::remap(const HandleRemap& remap) {
    for (Obj& m : frets) m = remap.map(m);
    textobj = remap.map(textobj);
    panel = remap.map(panel);
    tab = remap.map(tab);
}

}  // namespace pb
