// The scene-file loader on any text. A SceneFileError is the loader doing its job; any other
// exception, a crash, or a failed load that leaves objects behind is a finding. A scene that
// loads is laid out and its templates copied, as the app would, so what the loader let through
// is used too.
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "platform/Layout.h"
#include "platform/Scene.h"
#include "platform/SceneFile.h"

namespace {

using nlohmann::json;

// Stands in for the app's components: holds every object its data names.
struct Probe final : pb::Component {
    std::vector<pb::Obj> links;
    std::unique_ptr<pb::Component> clone() const override { return std::make_unique<Probe>(*this); }
    void remap(const pb::HandleRemap& r) override {
        for (pb::Obj& o : links) o = r.map(o);
    }
};

// Resolves the strings in `data` (a few levels, a few of them), as a factory reading refs does.
void collectLinks(const json& data, const pb::SceneRef& resolve, Probe& p, int depth) {
    if (depth > 4 || p.links.size() >= 16) return;
    if (data.is_string()) {
        p.links.push_back(resolve(data.get<std::string>()));
    } else if (data.is_structured()) {
        for (const json& e : data) collectLinks(e, resolve, p, depth + 1);
    }
}

pb::ComponentFactories makeFactories() {
    auto make = [](const json& data, const pb::SceneRef& resolve, const std::string&) -> std::unique_ptr<Probe> {
        // A factory's own fault: a number where it wants refs.
        if (data.is_number()) throw std::runtime_error("wants references, not a number");
        auto p = std::make_unique<Probe>();
        collectLinks(data, resolve, *p, 0);
        return p;
    };
    pb::ComponentFactories f;
    f["Probe"] = pb::componentFactory<Probe>(make);
    f["FretPositions"] = pb::componentFactory<Probe>(make);  // the name the real scene uses
    return f;
}

bool knownOp(std::string_view op) { return op.find(' ') == std::string_view::npos; }

// A folder of files the fuzzed text may include: a good one, one including itself, a cycle of
// two, and one that is not JSON. Nothing else is readable from there.
std::filesystem::path gIncludeDir;

void write(const std::filesystem::path& file, std::string_view text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

void removeIncludeDir() {
    std::error_code ec;
    if (!gIncludeDir.empty()) std::filesystem::remove_all(gIncludeDir, ec);
}

std::vector<std::string> templateNames(std::string_view text) {
    std::vector<std::string> names;
    const json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (!doc.is_object() || !doc.contains("templates") || !doc["templates"].is_array()) return names;
    for (const json& t : doc["templates"])
        if (t.is_object() && t.contains("name") && t["name"].is_string()) names.push_back(t["name"].get<std::string>());
    return names;
}

void useScene(pb::Scene& scene, const pb::LoadedScene& loaded, std::string_view text) {
    const pb::SceneLayout layout(scene, pb::ScreenFit::forScreen(1280, 720));
    const auto walk = [&] {
        for (const pb::Obj& o : scene.drawOrder()) {
            (void)layout.worldTransform(o);
            (void)layout.localRect(o);
            (void)layout.contains(o, {0.0f, 0.0f});
            (void)loaded.resolve(scene.pathOf(o));
        }
    };
    walk();
    for (const std::string& name : templateNames(text)) {
        const pb::Obj t = scene.templateNamed(name);
        if (!t) continue;
        const pb::Obj copy = scene.instantiate(t, scene.root());
        FUZZ_CHECK(copy);
        walk();
        scene.destroy(copy);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Under $TMPDIR: run.sh points it at its own work folder, which it removes even after a crash.
    std::string pattern = (std::filesystem::temp_directory_path() / "plinkbook-scenefuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    gIncludeDir = pattern;
    std::atexit(removeIncludeDir);
    write(gIncludeDir / "parts.json",
          R"({"fonts": {"bold": "Inter-Bold.otf"}, "pictures": {"pill": {"kind": "rounded", "radius": 50}},
              "clips": ["A4"],
              "objects": [{"name": "Included", "parent": "Main", "rect": {"size": [10, 10]}, "image": {"picture": "pill"}}],
              "templates": [{"name": "IncludedTemplate", "children": [{"name": "Leaf", "audio": {"clip": "A4"}}]}]})");
    write(gIncludeDir / "loop.json", R"({"include": ["loop.json"]})");
    write(gIncludeDir / "sub/a.json", R"({"include": ["b.json"], "objects": [{"name": "A"}]})");
    write(gIncludeDir / "sub/b.json", R"({"include": ["a.json"]})");
    write(gIncludeDir / "broken.json", R"({"objects": [)");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const pb::ComponentFactories factories = makeFactories();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    pb::Scene scene;
    const std::size_t before = scene.objectCount();
    try {
        const pb::LoadedScene loaded =
            pb::loadSceneText(scene, text, (gIncludeDir / "scene.json").string(), factories, knownOp);
        useScene(scene, loaded, text);
    } catch (const pb::SceneFileError& e) {
        // For looking at what one input does: FUZZ_VERBOSE=1 ./SceneFileFuzz FILE
        if (std::getenv("FUZZ_VERBOSE")) std::fprintf(stderr, "SceneFileError: %s\n", e.what());
        // Nothing of a file that failed stays in the scene.
        FUZZ_CHECK(scene.objectCount() == before);
    }
    return 0;
}
