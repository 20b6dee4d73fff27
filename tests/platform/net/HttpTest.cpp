// HTTP GET over libcurl against a server on 127.0.0.1: the answer arrives on the main thread
// through the queue, and refused addresses, errors, time-outs, size caps and cancels end cleanly.

#include "platform/net/Http.h"

#include "TestServer.h"
#include "platform/core/Log.h"
#include "platform/net/Json.h"
#include "platform/net/MainThreadQueue.h"
#include "platform/render/AssetPath.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

class HttpTest : public ::testing::Test {
protected:
    HttpTest() {
        Log::setEcho(false);
        MainThreadQueue::clear();
    }
    ~HttpTest() override {
        Http::shutdown();
        MainThreadQueue::clear();
        Log::setEcho(true);
    }

    /// Drains the queue until the answer is in (5 s at most).
    HttpResponse get(const HttpRequest& request) {
        std::optional<HttpResponse> answer;
        Http::get(request, [&](HttpResponse r) { answer = std::move(r); });
        EXPECT_FALSE(answer) << "never answered inside the call";
        for (int i = 0; i < 500 && !answer; ++i) {
            MainThreadQueue::drain();
            if (!answer) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(answer) << request.url << ": no answer within 5 s";
        return answer ? *answer : HttpResponse{};
    }

    TestServer server;
};

TEST_F(HttpTest, APictureArrivesWhole) {
    ASSERT_GT(server.port(), 0);
    std::string bytes;
    ASSERT_TRUE(AssetPath::readFile(CANOPY_ASSET_DIR "/crosspromo/promo-2.png", bytes));
    for (const char* path : {"/crosspromo/promo-2.png", "/redirect/picture"}) {
        SCOPED_TRACE(path);
        HttpRequest r;
        r.url = server.url(path);
        HttpResponse got = get(r);
        ASSERT_TRUE(got.ok()) << got.error;
        EXPECT_EQ(got.status, 200);
        if (std::string(path) == "/crosspromo/promo-2.png") {
            EXPECT_EQ(got.body, bytes);
            EXPECT_EQ(got.contentType, "image/png");
        } else {
            EXPECT_EQ(got.body.substr(0, 4), "\x89PNG");
        }
    }
}

TEST_F(HttpTest, PreparingRunsOnTheWorkerBeforeTheAnswer) {
    ASSERT_GT(server.port(), 0);
    std::thread::id preparedOn;
    size_t bytes = 0;
    HttpRequest r;
    r.url = server.url("/crosspromo/promo-3.png");
    std::optional<HttpResponse> answer;
    Http::get(
        r, [&](HttpResponse got) { answer = std::move(got); },
        [&](HttpResponse& got) {
            preparedOn = std::this_thread::get_id();
            bytes = got.body.size();
            got.body = "prepared";
        });
    for (int i = 0; i < 500 && !answer; ++i) {
        MainThreadQueue::drain();
        if (!answer) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, "prepared");
    EXPECT_GT(bytes, 1000u);
    EXPECT_NE(preparedOn, std::this_thread::get_id());
}

TEST_F(HttpTest, FailuresEndCleanly) {
    ASSERT_GT(server.port(), 0);
    struct Case {
        std::string url;
        HttpResponse::Outcome outcome;
        size_t maxBytes;
        double timeout;
    };
    using O = HttpResponse::Outcome;
    const Case cases[] = {
        {server.url("/missing.png"), O::HttpStatus, 1 << 20, 5},
        {server.url("/status/500"), O::HttpStatus, 1 << 20, 5},
        {server.url("/big"), O::TooLarge, 1 << 20, 5},
        {server.url("/endless"), O::TooLarge, 1 << 20, 5},
        {server.url("/slow"), O::TimedOut, 1 << 20, 0.3},
        {server.url("/redirect/file"), O::RefusedAddress, 1 << 20, 5},
        {"file:///etc/hostname", O::RefusedAddress, 1 << 20, 5},
        {"ftp://127.0.0.1/x", O::RefusedAddress, 1 << 20, 5},
        {"javascript:alert(1)", O::RefusedAddress, 1 << 20, 5},
        {server.url("/crosspromo/promo 1.png"), O::RefusedAddress, 1 << 20, 5},
        {"", O::RefusedAddress, 1 << 20, 5},
        {"http://127.0.0.1:1/nothing-listens", O::NetworkError, 1 << 20, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        HttpRequest r;
        r.url = c.url;
        r.maxBytes = c.maxBytes;
        r.timeoutSeconds = c.timeout;
        HttpResponse got = get(r);
        EXPECT_EQ(got.outcome, c.outcome) << toString(got.outcome) << ": " << got.error;
        EXPECT_TRUE(got.body.empty());
        EXPECT_FALSE(got.error.empty());
    }
}

TEST_F(HttpTest, ACancelledRequestNeverAnswers) {
    ASSERT_GT(server.port(), 0);
    bool answered = false;
    HttpRequest slow;
    slow.url = server.url("/slow");
    Http::Id id = Http::get(slow, [&](HttpResponse) { answered = true; });
    HttpRequest refused;
    refused.url = "file:///etc/hostname";
    Http::Id refusedId = Http::get(refused, [&](HttpResponse) { answered = true; });
    Http::cancel(id);
    Http::cancel(refusedId);
    for (int i = 0; i < 50; ++i) {
        MainThreadQueue::drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(answered);
    EXPECT_EQ(Http::pending(), 0u);
}

TEST(JsonValue, ReadsByKeyAndPositionAndNamesWhereItFailed) {
    std::string error;
    JsonValue doc =
        JsonValue::parse(R"({"images": [{"image": "a.png"}, {"link": 3}], "n": "2", "on": true})", &error);
    ASSERT_TRUE(doc.isObject()) << error;
    EXPECT_EQ(doc["images"][0]["image"].asString(), "a.png");
    EXPECT_EQ(doc["images"][1]["link"].asInt(), 3);
    EXPECT_FALSE(doc["images"][2]["image"].exists());
    EXPECT_EQ(doc["images"][2]["image"].path(), "/images/2/image");
    EXPECT_EQ(doc["on"].text(), "true");
    EXPECT_EQ(doc["n"].text(), "2");
    EXPECT_EQ(doc["images"][1].text(), R"({"link":3})");
    EXPECT_FALSE(JsonValue::parse("{\"a\": ", &error).exists());
    EXPECT_NE(error.find("line 1, column"), std::string::npos) << error;
}

} // namespace
