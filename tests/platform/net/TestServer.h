#pragma once
// An HTTP server on 127.0.0.1 for the download tests: the game's cross-promotion pictures under
// /crosspromo, text set by the test under /text/NAME, and misbehaving answers: /slow, /big (a
// length past any cap), /endless (chunked, no length), /status/500, redirects to /crosspromo and
// to file://.

#include <atomic>
#include <chrono>
#include <httplib.h>
#include <map>
#include <mutex>
#include <string>
#include <thread>

class TestServer {
public:
    /// On a free port, or on `port` (0: any); port() is 0 when that port was taken.
    explicit TestServer(int port = 0) {
        server.set_tcp_nodelay(true);
        server.set_mount_point("/crosspromo", CANOPY_ASSET_DIR "/crosspromo");
        server.Get(R"(/text/(\w[\w.-]*))", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            auto it = texts.find(req.matches[1]);
            if (it == texts.end())
                res.status = 404;
            else
                res.set_content(it->second, "application/json");
        });
        server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            for (int i = 0; i < 100 && !stopping; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            res.set_content("late", "text/plain");
        });
        server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(5u * 1024 * 1024, 'x'), "application/octet-stream");
        });
        server.Get("/endless", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/octet-stream",
                                             [](size_t offset, httplib::DataSink& sink) {
                                                 static const std::string block(64 * 1024, 'y');
                                                 if (offset > 64u * 1024 * 1024) return false;
                                                 return sink.write(block.data(), block.size());
                                             });
        });
        server.Get("/status/500", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
        server.Get("/redirect/picture", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/crosspromo/promo-1.png");
        });
        server.Get("/redirect/file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/hostname");
        });
        port_ = port == 0 ? server.bind_to_any_port("127.0.0.1")
                          : (server.bind_to_port("127.0.0.1", port) ? port : 0);
        if (port_ > 0) thread = std::thread([this] { server.listen_after_bind(); });
        // A stop before the accept loop has begun would be missed and the join would wait forever.
        for (int i = 0; port_ > 0 && i < 2000 && !server.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TestServer() {
        stopping = true;
        server.stop();
        if (thread.joinable()) thread.join();
    }

    int port() const { return port_; }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    void setText(const std::string& name, const std::string& text) {
        std::lock_guard lock(mutex);
        texts[name] = text;
    }

    httplib::Server server;

private:
    std::mutex mutex;
    std::map<std::string, std::string> texts;
    std::atomic<bool> stopping{false};
    int port_ = 0;
    std::thread thread;
};
