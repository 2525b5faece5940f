// The command line through the executable's entry point: every refusal prints the reason and the
// usage (the game's declared options included) to stderr and exits with 2 before anything starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/Main.h"
#include "engine/app/Options.h"

using eng::app::OptionSpec;

namespace {

// This test host's own option, declared as a game declares its options.
const bool kFlavourDeclared = eng::app::declareOption(
    {"flavour", "NAME", "the flavour of the run",
     [](const std::string& v) { return v == "sweet" || v == "sour" ? std::string() : "sweet or sour, got \"" + v + "\""; }});

// Runs the entry point with `args` after a program path; returns the exit code, stdout and stderr.
struct Outcome {
    // The value returned by the entry point, not the status of a separate process.
    int code;
    std::string out, err;
};
// The last part of the program path, testhost, is the name the messages begin with. Both streams
// are captured only around the call, and args is taken by value so that the path can be put in
// front.
Outcome runMain(std::vector<std::string> args) {
    args.insert(args.begin(), "/opt/games/testhost");
    // These pointers refer into the strings of args, so args must not change from here until the
    // call returns.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    // argv ends with a null pointer as for any C main, and the count passed below leaves it out.
    argv.push_back(nullptr);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int code = eng::app::main(int(args.size()), argv.data(), {.title = "Test host"});
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    // Leaves an empty host behind, so that the title given for this run does not carry over to the
    // next.
    eng::app::setHost({});
    return {code, out, err};
}

// The arguments come without the program path, and the reason without the "testhost: " prefix and
// the line end that the test adds.
struct Refusal {
    std::vector<std::string> args;
    std::string reason;
};

// The values sit on both sides of the limits: 10 is under the minimum size of 16, 9000 is over
// 8192, and 4294967296 is one more than 32 bits hold. A following word that starts with two dashes
// is not taken as a value, so --assets --headless lacks one, while -1 and -x are taken and then
// refused as numbers. For --flavour the reason is the text returned by the option's own check.
const Refusal kRefusals[] = {
    {{"--headless", "--frmaes", "3"}, "unknown option --frmaes"},
    {{"--headless", "frames"}, "unknown argument \"frames\""},
    {{"-x"}, "unknown argument \"-x\""},
    {{"--"}, "unknown argument \"--\""},
    {{"--headless", "--frames", "abc"}, "--frames takes a whole number, got \"abc\""},
    {{"--frames", "-1"}, "--frames takes a whole number, got \"-1\""},
    {{"--frames", "12x"}, "--frames takes a whole number, got \"12x\""},
    {{"--size", "10"}, "--size takes WIDTHxHEIGHT (16..8192), got \"10\""},
    {{"--size", "10x2000"}, "--size takes WIDTHxHEIGHT (16..8192), got \"10x2000\""},
    {{"--size", "100x"}, "--size takes WIDTHxHEIGHT (16..8192), got \"100x\""},
    {{"--size", "9000x100"}, "--size takes WIDTHxHEIGHT (16..8192), got \"9000x100\""},
    {{"--seed", "-x"}, "--seed takes a whole number, got \"-x\""},
    {{"--seed", "4294967296"}, "--seed takes a whole number, got \"4294967296\""},
    {{"--headless", "--frames"}, "--frames needs a value (--frames N)"},
    {{"--data-dir"}, "--data-dir needs a value (--data-dir DIR)"},
    {{"--assets", "--headless"}, "--assets needs a value (--assets DIR)"},
    {{"--screenshot"}, "--screenshot needs a value (--screenshot FILE)"},
    {{"--flavour"}, "--flavour needs a value (--flavour NAME)"},
    {{"--flavour", "bitter"}, "--flavour: sweet or sour, got \"bitter\""},
    {{"--ads", "none"}, "--ads takes fill or no-fill, got \"none\""},
    // A valid option before or after does not save a bad one.
    {{"--seed", "3", "--headless", "--size", "0x0", "--frames", "5"}, "--size takes WIDTHxHEIGHT (16..8192), got \"0x0\""},
};

}  // namespace

TEST(CommandLine, EveryRefusalExitsWithTwoAndTheUsageOnStderr) {
    // The declaration runs during static initialisation. Without it the --flavour rows would be
    // refused as unknown options, with a different reason.
    ASSERT_TRUE(kFlavourDeclared);
    for (const auto& r : kRefusals) {
        std::string line;
        for (auto& a : r.args) line += a + " ";
        SCOPED_TRACE(line);
        Outcome run = runMain(r.args);
        EXPECT_EQ(run.code, 2);
        EXPECT_EQ(run.out, "");
        // Searching backwards from position 0 can only match at the very start, so this is a
        // "starts with" test. The line end in the pattern makes sure nothing follows the reason.
        EXPECT_EQ(run.err.rfind("testhost: " + r.reason + "\n", 0), 0u) << run.err;
        EXPECT_NE(run.err.find("usage: testhost [OPTION]..."), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("--flavour NAME"), std::string::npos) << "the game's option is listed";
        std::string error;
        // The parser alone has to refuse the same arguments, which come here without the program
        // path.
        EXPECT_FALSE(eng::app::parseOptions(r.args, eng::app::declaredOptions(), error));
    }
}

TEST(CommandLine, AutomationWithoutHeadlessIsRefusedAndHelpGoesToStdout) {
    // The option is known, but it is refused because of what is missing beside it.
    Outcome automation = runMain({"--automation"});
    EXPECT_EQ(automation.code, 2);
    EXPECT_NE(automation.err.find("--automation needs --headless"), std::string::npos) << automation.err;

    // The misspelt option after --help would be refused on its own; here help wins and the exit
    // code is 0.
    Outcome help = runMain({"--help", "--frmaes"});
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.err, "");
    // The two spaces after NAME belong to the pattern: they separate the option from its
    // description.
    for (const char* listed : {"usage: testhost", "--size WxH", "--flavour NAME  ", "the flavour of the run", "--help"})
        EXPECT_NE(help.out.find(listed), std::string::npos) << listed << " in\n" << help.out;
}

TEST(CommandLine, AcceptedOptionsReachTheirFields) {
    // These are handed straight to the parser and never registered, so the declared options stay
    // as they were. An empty value name makes a switch, and a null check accepts the value as it
    // is.
    const std::vector<OptionSpec> game = {
        {"mood", "WORD", "a value", nullptr},
        {"loud", "", "a switch", nullptr},
    };
    std::string error;
    // The numbers are the outermost accepted ones: 16 and 8192 for the size, 0 frames, and
    // 4294967295 as the largest 32-bit seed.
    auto o = eng::app::parseOptions({"--headless", "--size", "16x8192", "--frames", "0", "--seed", "4294967295",
                                     "--data-dir", "d", "--assets", "a", "--screenshot", "s.png", "--automation",
                                     "--ads", "no-fill", "--draw-every-frame", "--mood", "-calm", "--loud"},
                                    game, error);
    // The result is dereferenced from here on, so a refusal has to end the test at once.
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->headless);
    EXPECT_TRUE(o->automation);
    EXPECT_TRUE(o->drawEveryFrame);
    EXPECT_FALSE(o->help);
    EXPECT_EQ(o->width, 16);
    EXPECT_EQ(o->height, 8192);
    EXPECT_EQ(o->frames, 0);
    EXPECT_EQ(o->seed, 4294967295u);
    EXPECT_EQ(o->dataDir, "d");
    EXPECT_EQ(o->assetsDir, "a");
    EXPECT_EQ(o->screenshot, "s.png");
    EXPECT_TRUE(o->adsNoFill);
    EXPECT_FALSE(eng::app::parseOptions({"--ads", "fill"}, game, error)->adsNoFill);
    // A value may start with a single dash, as -calm does, and a switch that was given is stored
    // as "1".
    EXPECT_EQ(o->extra, (std::map<std::string, std::string>{{"mood", "-calm"}, {"loud", "1"}}));

    // Only declared options are the game's: the same line without the declarations is refused.
    EXPECT_FALSE(eng::app::parseOptions({"--loud"}, {}, error));
    EXPECT_EQ(error, "unknown option --loud");
}

// A name is refused when it is built in (frames, help), when it was declared before (flavour, at
// the top), or when it is empty.
TEST(CommandLine, AGameCannotTakeANameAlreadyInUse) {
    EXPECT_FALSE(eng::app::declareOption({"frames", "N", "the game's own frames", nullptr}));
    EXPECT_FALSE(eng::app::declareOption({"help", "", "", nullptr}));
    EXPECT_FALSE(eng::app::declareOption({"flavour", "", "again", nullptr}));
    EXPECT_FALSE(eng::app::declareOption({"", "", "nameless", nullptr}));
    // Returning false is not enough: the refused option must also be absent from the list. Each
    // comparison adds 0 or 1 to the count.
    size_t frames = 0;
    for (const auto& o : eng::app::declaredOptions()) frames += o.name == "frames";
    EXPECT_EQ(frames, 0u);
}
