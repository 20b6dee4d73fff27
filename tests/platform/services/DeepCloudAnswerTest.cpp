// A game-services server that answers with JSON nested 100,000 deep: the client refuses the
// answer with a message, and does not run out of stack reading it.

#include "platform/core/Log.h"
#include "platform/services/local/HttpGameCloud.h"

#include <chrono>
#include <gtest/gtest.h>
#include <httplib.h>
#include <string>
#include <thread>

TEST(DeepCloudAnswer, IsRefusedAsMalformed) {
    Log::setEcho(false);
    httplib::Server server;
    server.set_keep_alive_max_count(1); // one answer a connection, so that stop() does not wait on it
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    server.Get("/v1/players", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content("{\"status\": \"ok\", \"players\": " + deep + "}", "application/json");
    });
    int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread thread([&] { server.listen_after_bind(); });
    for (int i = 0; i < 2000 && !server.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    HttpGameCloud cloud("http://127.0.0.1:" + std::to_string(port));
    std::vector<CloudPlayer> players;
    CloudOutcome o = cloud.listPlayers(players);
    EXPECT_FALSE(o.ok());
    EXPECT_NE(o.error.find("nest deeper than 256 levels"), std::string::npos) << o.error.substr(0, 300);
    EXPECT_TRUE(players.empty());

    server.stop();
    thread.join();
    Log::setEcho(true);
}
