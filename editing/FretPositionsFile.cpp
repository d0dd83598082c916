/*
 * Turns one JSON object from a scene file into a filled FretPositions and registers that reader
 * under its type name. The reader first refuses non-objects and unknown keys, then requires the
 * three single references and the four markers, and last takes the two optional values. A
 * reference is plain text here, and the caller's resolver turns it into a handle. Faults found
 * here are thrown as std::runtime_error, so a half-filled component is dropped and not returned.
 */
#include "editing/FretPositionsFile.h"

#include <stdexcept>
#include <string>

namespace pb {

namespace {

using nlohmann::json;

const json& member(const json& data, const char* key) {
    const auto it = data.find(key);
    if (it == data.end()) throw std::runtime_error(std::string("FretPositions needs \"") + key + "\"");
    return *it;
}

Obj reference(const json& value, const SceneRef& resolve, const std::string& what) {
    if (!value.is_string()) throw std::runtime_error("FretPositions: " + what + " must be a reference (a text)");
    return resolve(value.get<std::string>());
}

std::unique_ptr<Component> makeFretPositions(const json& data, const SceneRef& resolve, const std::string&) {
    if (!data.is_object()) throw std::runtime_error("FretPositions must be an object");
    // A misspelt optional key would otherwise pass unnoticed and leave the default in place. "//"
    // is let through and never read.
    for (const auto& [key, value] : data.items()) {
        (void)value;
        if (key != "textobj" && key != "panel" && key != "tab" && key != "frets" && key != "chordNum1" &&
            key != "fretHeights" && key != "//")
            throw std::runtime_error("FretPositions: unknown key \"" + key + "\"");
    }
    auto fp = std::make_unique<FretPositions>();
    fp->textobj = reference(member(data, "textobj"), resolve, "textobj");
    fp->panel = reference(member(data, "panel"), resolve, "panel");
    fp->tab = reference(member(data, "tab"), resolve, "tab");
    const json& frets = member(data, "frets");
    // The size is tested first because the loop below indexes the JSON array by the component's
    // own count.
    if (!frets.is_array() || frets.size() != fp->frets.size())
        throw std::runtime_error("FretPositions: frets must list 4 references, string 1 first");
    // Messages count from 0, so a bad third marker is reported as frets/2.
    for (std::size_t i = 0; i < fp->frets.size(); ++i)
        fp->frets[i] = reference(frets[i], resolve, "frets/" + std::to_string(i));
    if (const auto it = data.find("chordNum1"); it != data.end()) {
        // 12.0 is refused as well, since the parser stores it as a floating-point number.
        if (!it->is_number_integer()) throw std::runtime_error("FretPositions: chordNum1 must be a whole number");
        fp->chordNum1 = it->get<std::int32_t>();
    }
    if (const auto it = data.find("fretHeights"); it != data.end()) {
        if (!it->is_array() || it->size() != fp->fretHeights.size())
            throw std::runtime_error("FretPositions: fretHeights must hold 4 numbers");
        for (std::size_t i = 0; i < fp->fretHeights.size(); ++i) {
            if (!(*it)[i].is_number()) throw std::runtime_error("FretPositions: fretHeights must hold 4 numbers");
            fp->fretHeights[i] = (*it)[i].get<float>();
        }
    }
    return fp;
}

}  // namespace

ComponentFactory fretPositionsFactory() { return componentFactory<FretPositions>(makeFretPositions); }

void addEditingComponents(ComponentFactories& factories) {
    factories.emplace(std::string(kFretPositionsType), fretPositionsFactory());
}

}  // namespace pb
