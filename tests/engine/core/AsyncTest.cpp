#include "engine/core/Async.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

// A job's result, its side effects and its exception reach the caller through the future, whether
// the job ran on a thread of its own or (without threads) inside the call.
TEST(RunAsync, ResultsAndExceptionsReachTheFuture) {
    auto joined = eng::runAsync([](std::vector<std::string> parts) {
        std::string out;
        for (const auto& p : parts) out += p;
        return out;
    }, std::vector<std::string>{"le", "xi", "pic"});
    int touched = 0;
    auto effect = eng::runAsync([&touched] { touched = 7; });
    auto failing = eng::runAsync([]() -> int { throw std::runtime_error("not a picture"); });

    EXPECT_EQ(joined.get(), "lexipic");
    effect.get();
    EXPECT_EQ(touched, 7);
    ASSERT_EQ(failing.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_THROW(
        try { failing.get(); } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "not a picture");
            throw;
        },
        std::runtime_error);
}
