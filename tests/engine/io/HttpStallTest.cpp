// The HTTP client's stall limit: an answer that stops moving is given up after the limit, while
// requests queued for one of the host's connections wait as long as they must.
#include <gtest/gtest.h>

#include "engine/io/Http.h"
#include "tests/support/ScriptedServer.h"

TEST(HttpStall, AStalledAnswerFailsWhileQueuedRequestsWait) {
    test::ScriptedServer server;
    using Shape = test::Reply::Shape;
    const int n = eng::HttpClient::kMaxConnectionsPerHost;
    // Each takes about 1.3 s; the request after them waits that long for a connection.
    for (int i = 0; i <= n; ++i) server.route("/" + std::to_string(i), {.body = std::string(10, 'x'), .shape = Shape::Slow, .slowMs = 130});
    server.route("/stall", {.body = std::string(3, 'x'), .shape = Shape::Slow, .slowMs = 4000});
    eng::HttpOptions options;
    options.timeoutMs = 20'000;
    options.minBytesPerSecond = 1;
    options.slowSeconds = 1;
    std::vector<std::shared_ptr<eng::HttpRequest>> requests;
    for (int i = 0; i <= n; ++i) requests.push_back(eng::HttpClient::instance().get(server.url("/" + std::to_string(i)), options));
    auto stalled = eng::HttpClient::instance().get(server.url("/stall"), options);
    for (int i = 0; i < 2000 && eng::HttpClient::instance().activeCount() > 0; ++i) eng::HttpClient::instance().pump(10);
    for (const auto& r : requests) EXPECT_TRUE(r->succeeded()) << r->url() << ": " << r->error();
    EXPECT_TRUE(stalled->isNetworkError());
    EXPECT_NE(stalled->error().find("too slow"), std::string::npos) << stalled->error();
}

// The frame loop's time between frames moves transfers on: an answer that arrives then is finished
// before the next frame polls.
TEST(HttpIdle, FinishesWhatArrivesBetweenFrames) {
    test::ScriptedServer server;
    server.route("/a", {.body = "answer"});
    auto request = eng::HttpClient::instance().get(server.url("/a"));
    for (int i = 0; i < 200 && !request->isDone(); ++i) eng::HttpClient::instance().idle(10);
    ASSERT_TRUE(request->isDone());
    EXPECT_EQ(request->text(), "answer");
    eng::HttpClient::instance().idle(1);  // nothing running: a plain sleep
}
