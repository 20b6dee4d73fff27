#pragma once
// HTTP GET over libcurl on worker threads. Only http:// and https:// addresses are fetched (redirects
// too); every transfer has a connect time-out, a whole-transfer time-out and a size cap, so remote
// data can neither hang a download slot nor fill the memory. Results reach the main thread through
// MainThreadQueue, once per request, unless the request was cancelled first.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

struct HttpRequest {
    std::string url;
    double connectTimeoutSeconds = 5;
    double timeoutSeconds = 20;           // the whole transfer, redirects included
    size_t maxBytes = 8u * 1024u * 1024u; // a longer body fails as TooLarge
    int maxRedirects = 3;
};

struct HttpResponse {
    enum class Outcome { Ok, RefusedAddress, NetworkError, TimedOut, TooLarge, HttpStatus, Cancelled };
    Outcome outcome = Outcome::NetworkError;
    int status = 0;          // the last HTTP status seen; 0 when none arrived
    std::string body;        // only for Ok
    std::string contentType; // as the server sent it, "" when none
    std::string error;       // why it failed, for log lines; "" for Ok

    bool ok() const { return outcome == Outcome::Ok; }
};

/// The outcome's name for log lines: "ok", "timed out", "too large", ...
const char* toString(HttpResponse::Outcome outcome);

class Http {
public:
    using Id = uint64_t;
    using Done = std::function<void(HttpResponse)>;
    /// Work on a body received whole, done on the worker before the answer is posted (decoding a
    /// picture, say, so the frame does not pay for it). It may turn the response into a failure.
    using Prepare = std::function<void(HttpResponse&)>;

    /// Starts a GET on a worker thread; `done` runs later on the main thread, exactly once unless
    /// cancelled. A refused address also answers through the queue, never inside this call.
    static Id get(HttpRequest request, Done done, Prepare prepare = {});
    /// `done` of that request will not run; a transfer under way is aborted. Unknown ids are ignored.
    static void cancel(Id id);
    /// A blocking GET on the calling thread (worker threads, tools). `abort`, when given, is polled
    /// during the transfer; once it reads true the transfer ends as Cancelled.
    static HttpResponse fetch(const HttpRequest& request, const std::atomic<bool>* abort = nullptr);
    /// True for an address this layer fetches: http:// or https://, a host, printable ASCII.
    static bool isAllowedUrl(const std::string& url);
    /// Requests queued or under way.
    static size_t pending();
    /// Aborts every request and stops the workers; later gets start them again. The app calls it
    /// at exit, tests between cases.
    static void shutdown();
};
