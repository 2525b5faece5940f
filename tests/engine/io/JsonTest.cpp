/*
 * Checks how records turn into JSON text and back, and what happens to input that doesn't fit. The
 * two sample records list their members once in a fields() template, and reading and writing both
 * go through it. The tests cover three outcomes for odd input: it is tolerated and defaults stay,
 * it is refused with an error giving file and path, or it is clamped with a logged warning. The
 * clamping test switches the process-wide log to quiet capture and back again.
 */
#include "engine/io/Json.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <cfloat>
#include <map>
#include <optional>
#include <unordered_map>

#include "engine/core/Log.h"

namespace {

// The values have a gap, so Planks is written as 3, its numeric value and not its position in the
// list.
enum class Mode { Plain = 0, Pixel = 1, Planks = 3 };

// The member initialisers are the defaults that stay when a key is absent. The order of the io
// calls in fields() sets the order of the keys in the written text.
struct Level {
    int number = 0;
    std::string answer;
    std::vector<std::string> wrong;
    Mode mode = Mode::Plain;
    template <class IO>
    void fields(IO& io) {
        io("number", number);
        io("answer", answer);
        io("wrong", wrong);
        io("mode", mode);
    }
    bool operator==(const Level&) const = default;
};

// Holds one of each kind of member the tests need: plain values, optionals, both map types and
// nested records. An empty optional is written as null. The defaulted comparison lets a round trip
// be checked in one step.
struct Category {
    std::string name;
    bool mixed = false;
    float speed = 1.5f;
    std::optional<std::vector<int>> planks;
    std::optional<std::string> mask;
    std::map<std::string, int> counters;
    std::unordered_map<std::string, Level> extras;
    std::vector<Level> Levels;
    template <class IO>
    void fields(IO& io) {
        io("name", name);
        io("mixed", mixed);
        io("speed", speed);
        io("planks", planks);
        io("mask", mask);
        io("counters", counters);
        io("extras", extras);
        io("Levels", Levels);
    }
    bool operator==(const Category&) const = default;
};

// Turns the thrown error into its text so that tables of cases can compare strings. Input that is
// wrongly accepted shows up as "no error" in the failure message.
std::string errorOf(std::string_view text) {
    try {
        eng::fromJsonText<Category>(text, "animals.json");
    } catch (const eng::JsonError& e) {
        return e.what();
    }
    return "no error";
}

}  // namespace

TEST(Json, RecordsRoundTripInFieldOrder) {
    Category c;
    c.name = "Wild animals";
    c.mixed = true;
    c.planks = std::vector<int>{3, 1};
    // Given as b, then a, but std::map sorts its keys, so the text below has a before b.
    c.counters = {{"b", 2}, {"a", 1}};
    c.extras["bonus"] = Level{9, "Zebra", {}, Mode::Pixel};
    c.Levels = {{1, "Bär", {"x", "y", "z"}, Mode::Planks}, {2, "Straße", {}, Mode::Plain}};
    const std::string text = eng::toJsonText(c);
    // The 46 characters end right after "1.", so this check covers key order and punctuation but
    // not how the fraction of 1.5 is written.
    EXPECT_EQ(text.substr(0, 46), R"({"name":"Wild animals","mixed":true,"speed":1.)");
    EXPECT_NE(text.find(R"("planks":[3,1],"mask":null,"counters":{"a":1,"b":2})"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("mode":3)"), std::string::npos) << "enumerations are numbers";
    EXPECT_EQ(eng::fromJsonText<Category>(text), c);

    const std::string indented = eng::toJsonText(c, true);
    EXPECT_NE(indented.find("\n    \"name\": \"Wild animals\""), std::string::npos) << indented;
    EXPECT_EQ(eng::fromJsonText<Category>(indented), c);
}

TEST(Json, ReadingIsLenientAboutMissingUnknownAndNull) {
    // Null has two effects: a plain member such as speed keeps its default, while an optional such
    // as planks stays empty. Unknown keys are skipped together with everything nested inside them.
    auto c = eng::fromJsonText<Category>(R"({"name": "A", "speed": null, "unknown": [1, {"x": 2}],
                                             "planks": null, "mask": "A/mask.png",
                                             "Levels": [{"number": 2.0}]})");
    EXPECT_EQ(c.name, "A");
    EXPECT_FLOAT_EQ(c.speed, 1.5f) << "null keeps the default";
    EXPECT_FALSE(c.planks);
    EXPECT_EQ(c.mask, "A/mask.png");
    ASSERT_EQ(c.Levels.size(), 1u);
    EXPECT_EQ(c.Levels[0].number, 2) << "a whole number written as a float is accepted";
    EXPECT_EQ(c.Levels[0].answer, "");
}

TEST(Json, ErrorsNameTheFileAndThePath) {
    // Each message is the file, then the path, then what was expected and found. List entries
    // appear as [index] and object members as .key, so the second level's number is
    // "Levels[1].number". An error at the top level has no path part.
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {R"({"name": 5})", "animals.json: name: expected a string, got number"},
        {R"({"mixed": "yes"})", "animals.json: mixed: expected true or false, got string"},
        {R"({"Levels": [{}, {"number": "2"}]})", "animals.json: Levels[1].number: expected a whole number, got string"},
        {R"({"Levels": [{"number": 1.5}]})", "animals.json: Levels[0].number: expected a whole number, got number"},
        {R"({"Levels": [{"wrong": ["a", 7]}]})", "animals.json: Levels[0].wrong[1]: expected a string, got number"},
        {R"({"Levels": [{"mode": "Pixel"}]})", "animals.json: Levels[0].mode: expected a number, got string"},
        {R"({"Levels": {}})", "animals.json: Levels: expected a list, got object"},
        {R"({"planks": [1, "x"]})", "animals.json: planks[1]: expected a whole number, got string"},
        {R"({"counters": {"a": true}})", "animals.json: counters.a: expected a whole number, got boolean"},
        {R"({"extras": {"k": {"answer": 1}}})", "animals.json: extras.k.answer: expected a string, got number"},
        {R"([1, 2])", "animals.json: expected an object, got array"},
    };
    for (const auto& c : cases) EXPECT_EQ(errorOf(c.text), c.message) << c.text;
    // For broken syntax just the start of the message is compared; the details after it are left
    // open.
    EXPECT_EQ(errorOf("{\"name\": ").rfind("animals.json: not valid JSON", 0), 0u);
}

// A number no double can hold is refused by the JSON library itself, before any field is read; the
// error still names the file and where the number stands.
TEST(Json, NumbersBeyondADoubleAreAnErrorNamingThePath) {
    // The largest double is about 1.8e308, so a whole number of 400 digits is too big even without
    // an exponent. The message shows its first digits and its length instead of the whole number.
    const std::string digits(400, '7');
    struct Case {
        std::string text;
        std::string message;
    } cases[] = {
        {R"({"Levels": [{}, {"number": 1e400}]})", "animals.json: Levels[1].number: number out of range (1e400)"},
        {R"({"speed": -1E+999, "name": "x"})", "animals.json: speed: number out of range (-1E+999)"},
        {R"({"planks": [1, 2, 1e400]})", "animals.json: planks[2]: number out of range (1e400)"},
        {R"({"counters": {"a": 1, "b": )" + digits + "}}",
         "animals.json: counters.b: number out of range (777777777777777777777777... 400 characters)"},
        {R"({"unknown": [[0], [{"deep": [5, 1e400]}]]})", "animals.json: unknown[1][0].deep[1]: number out of range (1e400)"},
        {"1e400", "animals.json: number out of range (1e400)"},
    };
    // The case with the key "unknown" fails as well, although a normal value there would be
    // skipped: the number is refused during parsing, before it is known which keys the record has.
    for (const auto& c : cases) EXPECT_EQ(errorOf(c.text), c.message) << c.text;
    // parseJson() reports such a number as the same exception type when used directly, without a
    // record or a file name.
    EXPECT_THROW(eng::parseJson("[1e400]"), eng::JsonError);
    // An ordinary fraction still parses, so the check doesn't turn away valid numbers.
    EXPECT_EQ(eng::parseJson(R"({"a": [1, 2.5]})")["a"][1], 2.5);
}

// Damaged or hostile files carry numbers no field can hold; they are clamped, never wrapped or
// converted out of range, and the warning names the file, the path and the value used.
TEST(Json, WholeNumbersOutOfRangeAreClampedWithAWarning) {
    // The inputs take different routes through the parser. 12345678901234567890 still fits an
    // unsigned 64-bit integer and is printed in full, while -9223372036854775809 is one below the
    // signed 64-bit minimum, becomes a double and is printed rounded. 3000000000 fits 64 bits but
    // not an int. The last case holds both int limits exactly, and they must pass without a
    // warning.
    struct Case {
        const char* text;
        std::function<bool(const Category&)> read;
        const char* warning;  // nullptr: in range, nothing logged
    } cases[] = {
        {R"({"Levels": [{"number": 1e30}]})", [](auto& c) { return c.Levels[0].number == INT_MAX; },
         "animals.json: Levels[0].number: 1e+30 is out of range; 2147483647 is used"},
        {R"({"Levels": [{"number": -1e30}]})", [](auto& c) { return c.Levels[0].number == INT_MIN; },
         "Levels[0].number: -1e+30 is out of range; -2147483648 is used"},
        {R"({"Levels": [{"number": 12345678901234567890}]})", [](auto& c) { return c.Levels[0].number == INT_MAX; },
         "Levels[0].number: 12345678901234567890 is out of range"},
        {R"({"Levels": [{"number": -9223372036854775809}]})", [](auto& c) { return c.Levels[0].number == INT_MIN; },
         "Levels[0].number: -9.223372036854776e+18 is out of range"},
        {R"({"Levels": [{"number": 3000000000}]})", [](auto& c) { return c.Levels[0].number == INT_MAX; },
         "Levels[0].number: 3000000000 is out of range"},
        {R"({"Levels": [{"mode": 99999999999}]})", [](auto& c) { return static_cast<int>(c.Levels[0].mode) == INT_MAX; },
         "Levels[0].mode: 99999999999 is out of range"},
        {R"({"speed": -1e300})", [](auto& c) { return c.speed == -FLT_MAX; }, "speed: -1e+300 is out of range"},
        {R"({"planks": [1, 1e20]})", [](auto& c) { return c.planks == std::vector<int>{1, INT_MAX}; },
         "planks[1]: 1e+20 is out of range"},
        {R"({"counters": {"a": -5000000000}})", [](auto& c) { return c.counters.at("a") == INT_MIN; },
         "counters.a: -5000000000 is out of range"},
        {R"({"Levels": [{"number": 2147483647}, {"number": -2147483648}, {"number": 2.0e9}]})",
         [](auto& c) { return c.Levels[0].number == INT_MAX && c.Levels[1].number == INT_MIN && c.Levels[2].number == 2000000000; },
         nullptr},
    };
    // Capture lets the test search the warnings, and quiet keeps the expected ones out of the test
    // output. Both settings are global, so they are switched back at the end.
    eng::log::setQuiet(true);
    eng::log::setCapture(true);
    for (const auto& c : cases) {
        // Drops what earlier cases logged, so a warning found below belongs to this case.
        eng::log::takeCaptured();
        Category read;
        ASSERT_NO_THROW(read = eng::fromJsonText<Category>(c.text, "animals.json")) << c.text;
        EXPECT_TRUE(c.read(read)) << c.text;
        // A case without a warning text requires an empty log, so a warning about a value that is
        // in range fails the test too.
        if (c.warning)
            EXPECT_TRUE(eng::log::captured(c.warning)) << c.text;
        else
            EXPECT_TRUE(eng::log::takeCaptured().empty()) << c.text;
    }
    eng::log::setCapture(false);
    eng::log::setQuiet(false);
}
