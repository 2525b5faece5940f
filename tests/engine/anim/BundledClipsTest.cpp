// The clips and controllers authored in the bundled assets read without a single error, and the
// bundled sounds decode (so a typo in a template shows up here, not as a silent frozen screen).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/anim/Animator.h"
#include "engine/anim/Clip.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/io/Files.h"
#include "tests/engine/anim/AnimFixture.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {
// Gathers the JSON files below the two asset folders. With an error code passed, a folder that
// cannot be opened gives an empty range instead of an exception.
std::vector<fs::path> authoredFiles() {
    std::vector<fs::path> out;
    fs::path assets = fs::path(LEXIPIC_SOURCE_DIR) / "assets";
    for (const char* sub : {"Scenes", "Resources/~PREFABS"}) {
        std::error_code ec;
        for (auto& e : fs::recursive_directory_iterator(assets / sub, ec))
            if (e.path().extension() == ".json") out.push_back(e.path());
    }
    return out;
}

// Visits the whole document, descending into each value of a matching object too, so components
// nested at any depth are found. It calls `fn` for any object with a string "type", which leaves
// it to the caller to pick the types it wants.
void forEachComponent(const nlohmann::json& j, const std::function<void(const nlohmann::json&)>& fn) {
    if (j.is_object()) {
        if (j.contains("type") && j["type"].is_string()) fn(j);
        for (auto& [k, v] : j.items()) forEachComponent(v, fn);
    } else if (j.is_array()) {
        for (auto& v : j) forEachComponent(v, fn);
    }
}
}  // namespace

using BundledAssets = animtest::WorldFixture;

TEST_F(BundledAssets, AuthoredClipsAndControllersRead) {
    int clipsRead = 0;
    for (const fs::path& file : authoredFiles()) {
        SCOPED_TRACE(file.string());
        std::ifstream in(file);
        // The last argument turns parse exceptions off; bad text gives a discarded value, tested
        // next.
        auto doc = nlohmann::json::parse(in, nullptr, false);
        if (doc.is_discarded()) continue;  // malformed files are the template reader's test
        forEachComponent(doc, [&](const nlohmann::json& c) {
            if (c["type"] == "Animation" && c.contains("clips")) {
                for (auto& clip : c["clips"]) {
                    std::string error;
                    EXPECT_TRUE(AnimationClip::fromJson(clip, error).has_value()) << error;
                    ++clipsRead;
                }
            } else if (c["type"] == "Animator" && c.contains("controller")) {
                // A clip is parsed directly, but a controller is read through a live Animator on a
                // throwaway object. It is assigned first, then asked for its state names, and
                // anything logged on the way counts as an error.
                SceneObject* o = World::get().create("Probe");
                auto* a = o->addComponent<Animator>();
                a->controller = c["controller"];
                (void)a->stateNames();
                World::get().destroyImmediate(o);
                // Taking the messages also empties the log, so each is reported once, under the
                // file named by the trace.
                auto logged = log::takeCaptured();
                for (auto& e : logged) ADD_FAILURE() << e.message;
            }
        });
    }
    RecordProperty("clips", clipsRead);
}

TEST_F(BundledAssets, SoundsDecodeOnTheMixer) {
    // Kept so that both the skip and the normal end can put the root back for later tests.
    const std::string old = files::resourcesRoot();
    files::setResourcesRoot((fs::path(LEXIPIC_SOURCE_DIR) / "assets" / "Resources").string());
    // The cache is emptied around the change of root, so no clip loaded under one root is met
    // under the other.
    clearClipCache();
    // Without a chosen driver, SDL's dummy one still runs the whole mixer path (decode, channels).
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (!audio::useMixerBackend()) {
        files::setResourcesRoot(old);
        GTEST_SKIP() << "no audio device here";
    }
    std::error_code ec;
    int n = 0;
    for (auto& e : fs::directory_iterator(fs::path(files::resourcesRoot()) / "Sounds", ec)) {
        auto ext = e.path().extension();
        if (ext != ".wav" && ext != ".ogg") continue;
        // Resource paths carry no extension: a file `Sounds/a.ogg` is loaded as `Sounds/a`.
        std::string path = "Sounds/" + e.path().stem().string();
        SCOPED_TRACE(path);
        auto clip = AudioClip::load(path);
        ASSERT_TRUE(clip);
        audio::PlayRequest r;
        r.clip = clip.get();
        // A muted request still has to get a voice, so a nonzero id shows that the mixer accepted
        // the clip.
        r.muted = true;
        audio::VoiceId v = audio::backend().play(r);
        EXPECT_NE(v, 0u);
        // Stopped at once, so that voices do not pile up over the loop.
        audio::backend().stop(v);
        ++n;
    }
    audio::useRecordingBackend();
    clearClipCache();
    files::setResourcesRoot(old);
    EXPECT_FALSE(log::captured("cannot be decoded"));
    // The count goes into the test report only; no minimum is asserted.
    RecordProperty("sounds", n);
}
