/*
 * Checks clip loading, audio sources and the two backends: a recorder that keeps play requests for
 * inspection, and a mixer that plays them on a device. The fixture writes short silent WAV files
 * to a temporary folder, makes it the resources root and selects the recorder. Tests then play
 * through a source or the backend and drain the record, which empties it. Recorded voices end by
 * the real-time clock, which the tests move by hand.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/io/Files.h"
#include "tests/engine/anim/AnimFixture.h"

using namespace eng;
using animtest::WorldFixture;
namespace fs = std::filesystem;

namespace {
// A mono 16-bit WAV of `seconds` of silence.
std::vector<uint8_t> wav(float seconds, int rate = 8000) {
    // The sample count is cut to a whole number before it is doubled to bytes: 0.5 s at 8000 Hz is
    // 4000 samples, or 8000 bytes.
    uint32_t dataSize = static_cast<uint32_t>(seconds * rate) * 2;
    std::vector<uint8_t> b;
    // WAV numbers are little-endian, so the bytes are written lowest first whatever the host's own
    // order.
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 255);
    };
    auto put16 = [&](uint16_t v) {
        b.push_back(v & 255);
        b.push_back(v >> 8);
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(t[i]));
    };
    tag("RIFF");
    // The RIFF size leaves out its own tag and size field, so it is the 44 header bytes less 8,
    // plus the data.
    put32(36 + dataSize);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    // Format 1 is plain PCM, and the 1 after it is the channel count.
    put16(1);
    put16(1);
    put32(rate);
    // Bytes per second, then bytes per sample frame, then bits per sample. All three follow from
    // one channel of 16 bits and must change together with it.
    put32(rate * 2);
    put16(2);
    put16(16);
    tag("data");
    put32(dataSize);
    // Zero is silence for signed 16-bit samples.
    b.resize(b.size() + dataSize, 0);
    return b;
}

struct Audio : WorldFixture {
    fs::path dir;
    std::string oldRoot;
    void SetUp() override {
        WorldFixture::SetUp();
        audio::useRecordingBackend();
        // Drops whatever was recorded earlier, so that the counts in a test are its own.
        audio::takeRecorded();
        // Clips are cached by path, and the same paths may have been loaded from another root
        // before.
        clearClipCache();
        dir = fs::temp_directory_path() / ("lexipic-audio-" + std::to_string(::getpid()));
        fs::create_directories(dir / "Sounds");
        // The dot in blup.short checks that the name is not cut at its first dot.
        for (const char* name : {"blup.short", "coins"}) {
            auto bytes = wav(0.5f);
            // The temporary stream is closed at the end of the statement, so the file is complete
            // before a test loads it.
            std::ofstream(dir / "Sounds" / (std::string(name) + ".wav"), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        }
        // Must be read before the root is replaced, since TearDown puts this value back.
        oldRoot = files::resourcesRoot();
        files::setResourcesRoot(dir.string());
    }
    void TearDown() override {
        WorldFixture::TearDown();
        // A test may end with the mixer still selected, so the recorder is chosen again here.
        audio::useRecordingBackend();
        audio::takeRecorded();
        clearClipCache();
        files::setResourcesRoot(oldRoot);
        fs::remove_all(dir);
    }
    // Moves only the real-time clock. No frame runs, so components are not updated.
    static void advanceRealTime(double seconds) { Time::realtimeSinceStartup += seconds; }
};
}  // namespace

TEST_F(Audio, ClipsLoadByPathAndAreNamedByFile) {
    auto clip = AudioClip::load("Sounds/blup.short");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), "blup.short");
    EXPECT_EQ(clip->path(), "Sounds/blup.short");
    // 4000 samples at 8000 per second.
    EXPECT_NEAR(clip->length(), 0.5f, 1e-4f);
    EXPECT_EQ(AudioClip::load("Sounds/blup.short"), clip);  // cached

    EXPECT_FALSE(AudioClip::load("Sounds/none"));
    EXPECT_TRUE(log::captured("No sound at resource path \"Sounds/none\""));
    EXPECT_FALSE(AudioClip::load("../Sounds/blup.short"));  // never outside the resources folder
    // Three bytes are too short for a header, and the length is then zero.
    EXPECT_EQ(wavLength({1, 2, 3}), 0.f);
}

TEST_F(Audio, RecorderKeepsNameVolumeAndMute) {
    SceneObject* o = World::get().create("Effects");
    auto* src = o->addComponent<AudioSource>();
    auto blup = AudioClip::load("Sounds/blup.short");
    auto coins = AudioClip::load("Sounds/coins");
    src->playOneShot(blup);
    src->playOneShot(coins, 0.6f);
    src->setVolume(0.5f);
    src->playOneShot(coins, 0.6f);
    src->setMute(true);
    src->playOneShot(blup);
    src->playOneShot(nullptr);  // logged, nothing played

    auto rec = audio::takeRecorded();
    // Five calls were made, and the one with a null clip leaves no entry. The size must hold
    // before the loop indexes the table of expected values.
    ASSERT_EQ(rec.size(), 4u);
    struct Want {
        const char* name;
        float volume;
        bool muted;
    };
    // The recorded volume is the source's volume times the scale of the call: 0.5 * 0.6 = 0.3.
    // Muting does not turn it to zero: the last entry keeps 0.5 and sets the flag.
    const Want want[] = {{"blup.short", 1, false}, {"coins", 0.6f, false}, {"coins", 0.3f, false}, {"blup.short", 0.5f, true}};
    for (size_t i = 0; i < rec.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rec[i].clip, want[i].name);
        EXPECT_NEAR(rec[i].volume, want[i].volume, 1e-6f);
        EXPECT_EQ(rec[i].muted, want[i].muted);
        EXPECT_TRUE(rec[i].oneShot);
    }
    EXPECT_TRUE(audio::takeRecorded().empty());  // drained
    EXPECT_TRUE(log::captured("one-shot without a clip"));
}

TEST_F(Audio, StopCutsOneShotsAndVoicesEndWithTheirClip) {
    SceneObject* o = World::get().create("Effects");
    auto* src = o->addComponent<AudioSource>();
    auto blup = AudioClip::load("Sounds/blup.short");
    src->playOneShot(blup);
    src->playOneShot(blup);
    EXPECT_TRUE(src->anyPlaying());
    EXPECT_FALSE(src->isPlaying());  // one-shots are not the main voice
    src->stop();
    EXPECT_FALSE(src->anyPlaying());

    src->playOneShot(blup);
    // The clip lasts 0.5 s, so the voice still runs at 0.4 s and has ended at 0.6 s.
    advanceRealTime(0.4);
    EXPECT_TRUE(src->anyPlaying());
    advanceRealTime(0.2);
    EXPECT_FALSE(src->anyPlaying());
}

TEST_F(Audio, MusicSourceFromATemplateStartsMutedWhenMutedBeforeItsFirstUpdate) {
    SceneObject* o = spawn(R"({"name": "Music", "components": [{"type": "AudioSource", "clip": "Sounds/coins",
                               "loop": true, "volume": 0.8}]})");
    auto* src = o->getComponent<AudioSource>();
    ASSERT_TRUE(src->clip);
    // Dumping the component writes the clip back as the resource path it was loaded from.
    EXPECT_EQ(dumpComponent(*src)["clip"], "Sounds/coins");
    src->mute = true;  // as a start() elsewhere would, before the first update
    // The source starts playing in this first update, and the request takes over the mute set just
    // before.
    frame();
    auto rec = audio::takeRecorded();
    ASSERT_EQ(rec.size(), 1u);
    EXPECT_EQ(rec[0].clip, "coins");
    EXPECT_TRUE(rec[0].muted);
    EXPECT_TRUE(rec[0].loop);
    EXPECT_NEAR(rec[0].volume, 0.8f, 1e-6f);
    // Far beyond the half second of the clip, so only looping can keep the voice alive.
    advanceRealTime(100);
    EXPECT_TRUE(src->isPlaying());  // looping: plays until stopped
    o->setActive(false);            // disabling stops it
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(Audio, RecordIsBoundedAndDrainsAsJson) {
    auto clip = AudioClip::fromMemory("tick", wav(0.01f));
    audio::PlayRequest r;
    // The request holds a raw pointer, so the local clip has to live until the plays are done.
    r.clip = clip.get();
    for (size_t i = 0; i < audio::kRecordLimit + 10; ++i) {
        // Only the last play gets 0.25. With ten more plays than the limit, the ten oldest have to
        // go.
        r.volume = i == audio::kRecordLimit + 9 ? 0.25f : 1.f;
        audio::backend().play(r);
    }
    auto j = audio::takeRecordedJson();
    ASSERT_EQ(j.size(), audio::kRecordLimit);
    EXPECT_EQ(j.back()["name"], "tick");
    EXPECT_EQ(j.back()["volume"], 0.25f);  // the newest plays are the ones kept
}

TEST_F(Audio, MixerPlaysOnTheDeviceOrFallsBackToTheRecorder) {
    // Without a chosen driver, SDL's dummy one still runs the whole mixer path (decode, channels).
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    bool opened = audio::useMixerBackend();
    if (!opened) {
        EXPECT_FALSE(audio::usingMixer());
        EXPECT_TRUE(log::captured("sounds are recorded instead of played"));
        // Skipping also leaves the test, so everything below can count on an open mixer.
        GTEST_SKIP() << "no audio device here";
    }
    EXPECT_TRUE(audio::usingMixer());
    SceneObject* o = World::get().create("Effects");
    auto* src = o->addComponent<AudioSource>();
    src->clip = AudioClip::load("Sounds/blup.short");
    src->play();
    EXPECT_TRUE(src->isPlaying());
    src->setMute(true);
    EXPECT_TRUE(src->isPlaying());  // muted, still running
    src->stop();
    EXPECT_FALSE(src->isPlaying());
    // Garbage bytes are refused with a message, not played, and not tried again at the next play.
    auto bad = AudioClip::fromMemory("bad", {1, 2, 3, 4});
    // Empties the log, so that the count below covers only these plays.
    log::takeCaptured();
    for (int play = 0; play < 3; ++play) src->playOneShot(bad);
    EXPECT_FALSE(src->anyPlaying());
    size_t told = 0;
    for (const auto& e : log::takeCaptured()) told += e.message.find("\"bad\" cannot be decoded") != std::string::npos;
    // Three plays and one message: the failed decode is remembered.
    EXPECT_EQ(told, 1u);
    audio::useRecordingBackend();
    EXPECT_FALSE(audio::usingMixer());
    EXPECT_TRUE(audio::takeRecorded().empty());  // the mixer records nothing
}

TEST_F(Audio, AMissingDeviceIsOneLogLineWithNothingOfAlsaOnStderr) {
    // ALSA asked for a device it does not have prints each failed probe to stderr by itself; the
    // player should read one line saying that sounds are only recorded.
    audio::shutdown();
    // The values are copied into strings because a later setenv may invalidate what getenv
    // returned. An empty optional stands for a variable that was not set.
    auto saved = [](const char* name) { return std::getenv(name) ? std::optional<std::string>(std::getenv(name)) : std::nullopt; };
    const auto driver = saved("SDL_AUDIODRIVER"), device = saved("AUDIODEV");
    ::setenv("SDL_AUDIODRIVER", "alsa", 1);
    ::setenv("AUDIODEV", "no_such_pcm_here", 1);
    // Capturing starts before the device is opened, since that is when ALSA would print.
    testing::internal::CaptureStderr();
    const bool opened = audio::useMixerBackend();
    const std::string err = testing::internal::GetCapturedStderr();
    // A variable that was not set before is removed again, not set to an empty string.
    for (auto& [name, value] : {std::pair{"SDL_AUDIODRIVER", driver}, std::pair{"AUDIODEV", device}})
        value ? (void)::setenv(name, value->c_str(), 1) : (void)::unsetenv(name);

    EXPECT_FALSE(opened);
    EXPECT_FALSE(audio::usingMixer());
    size_t said = 0;
    // Taking the log also empties it, so the messages are counted in a single pass.
    for (const auto& e : log::takeCaptured()) said += e.message.find("sounds are recorded instead of played") != std::string::npos;
    EXPECT_EQ(said, 1u);
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);)
        EXPECT_NE(line.find("No sound device"), std::string::npos) << "stderr holds only the log line: " << err;
}
