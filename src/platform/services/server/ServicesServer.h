#pragma once
// The local cloud as a small HTTP service on 127.0.0.1 (canopy --services-server), so that game
// instances with different data folders share players, scores, achievements and saved games as
// two phones of one player would. It speaks JSON; saved-game bytes travel in base64. Requests
// must carry the marker header and name this machine as their host, so neither a web page nor a
// renamed address can reach it.

#include <iosfwd>
#include <memory>
#include <string>

class GameCloud;

class ServicesServer {
public:
    ServicesServer();
    ~ServicesServer();
    ServicesServer(const ServicesServer&) = delete;
    ServicesServer& operator=(const ServicesServer&) = delete;

    /// Serves `cloud` (not owned; it must outlive the server) on 127.0.0.1:port, 0 picking a free
    /// port; false with `error` when the port cannot be had. Clients may connect as soon as it returns.
    bool start(GameCloud& cloud, int port, std::string& error);
    /// The port listened on; 0 when stopped.
    int port() const;
    /// http://127.0.0.1:PORT
    std::string url() const;
    /// Stops listening and waits for the requests in progress.
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

/// canopy --services-server [--port N] [--data-dir DIR]: opens DIR's services database, serves it
/// until SIGINT or SIGTERM, and returns the exit status. The address goes to `out` once listening.
int runServicesServer(const std::string& dataDir, int port, std::ostream& out, std::ostream& err);
