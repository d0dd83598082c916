#pragma once
// Reading the chord object's FretPositions component from the scene file.
#include <string_view>

#include "editing/FretPositions.h"
#include "platform/SceneFile.h"

namespace pb {

// The scene file's "FretPositions" component:
//   { "textobj": ref, "panel": ref, "tab": ref, "frets": [ref, ref, ref, ref],
//     "chordNum1": n (optional, default 0), "fretHeights": [4 numbers] (optional, default 0) }
// References are usually relative to the chord template ("./Tab/Marker1").
inline constexpr std::string_view kFretPositionsType = "FretPositions";
ComponentFactory fretPositionsFactory();
// Adds the chord editor's components to a scene loader's registry.
void addEditingComponents(ComponentFactories& factories);

}  // namespace pb
