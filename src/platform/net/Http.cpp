/*
 * Fetches http and https addresses with curl, either directly on the calling thread or through a
 * small pool of worker threads. A queued request becomes a job that a worker fetches and
 * optionally prepares, and its answer is then posted to the main thread's queue, where the done
 * callback runs. Refused addresses skip the workers but answer through the same queue. One mutex
 * guards the pool's lists and counters, while each job's atomic cancel flag can be read without
 * it, even in the middle of a transfer. Stopping the pool cancels what it still lists and joins
 * the workers.
 */
#include "platform/net/Http.h"

#include "platform/device/Device.h"
#include "platform/net/MainThreadQueue.h"

#include <condition_variable>
#include <curl/curl.h>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

// Enough for a panel of pictures at once; more requests wait their turn.
constexpr size_t workerCount = 4;

HttpResponse refusal() {
    HttpResponse r;
    r.outcome = HttpResponse::Outcome::RefusedAddress;
    r.error = "only http:// and https:// addresses of printable characters are fetched";
    return r;
}

// Shared by the job table, the queue, the worker and the posted answer, so it lives until the last
// of them lets go. The flag is atomic because a worker reads it without the pool's mutex.
struct Job {
    Http::Id id = 0;
    HttpRequest request;
    Http::Done done;
    Http::Prepare prepare;
    std::atomic<bool> cancelled{false};
};

class Pool {
public:
    Pool() {
        // The queue's state must outlive this pool's destructor, which may still post.
        MainThreadQueue::pending();
        // Curl's global set-up has to come before any transfer; being in the constructor of a
        // function-local static, it runs once even if several threads arrive together.
        curl_global_init(CURL_GLOBAL_DEFAULT);
    }
    // Destroying a thread that is still joinable would end the program, so the workers are joined
    // first.
    ~Pool() { stop(); }

    Http::Id add(HttpRequest request, Http::Done done, Http::Prepare prepare, bool refused) {
        auto job = std::make_shared<Job>();
        job->request = std::move(request);
        job->done = std::move(done);
        job->prepare = std::move(prepare);
        std::lock_guard lock(mutex_);
        // The number is given under the lock, before the job is visible to a worker or to cancel.
        job->id = nextId_++;
        jobs_[job->id] = job;
        if (refused) {
            // Answered without a thread, but still on a later drain, as every answer is.
            MainThreadQueue::post([this, job] {
                {
                    // The lock ends with this inner block, before `done` runs, so the callback may
                    // itself start or cancel requests without a deadlock. Since the posting is
                    // done with the mutex held, it relies on the queue running this later and not
                    // at once.
                    std::lock_guard inner(mutex_);
                    jobs_.erase(job->id);
                }
                if (!job->cancelled && job->done) job->done(refusal());
            });
            return job->id;
        }
        queue_.push_back(job);
        // Threads start on demand: the first request starts one, and another is added only when
        // none is idle and fewer than four exist. A new thread looks at the queue before it
        // sleeps, so it cannot miss a job by starting after the notify below.
        if (workers_.size() < workerCount && idle_ == 0) workers_.emplace_back([this] { work(); });
        wake_.notify_one();
        return job->id;
    }

    // An id no longer in the table is ignored. A cancelled job stays in the queue until a worker
    // pops and skips it; one already in transfer notices the flag at curl's next progress call.
    void cancel(Http::Id id) {
        std::lock_guard lock(mutex_);
        auto it = jobs_.find(id);
        if (it == jobs_.end()) return;
        it->second->cancelled = true;
        jobs_.erase(it);
    }

    // Counts listed jobs: those waiting, those being fetched, and refused ones until their answer
    // is drained.
    size_t pending() {
        std::lock_guard lock(mutex_);
        return jobs_.size();
    }

    void stop() {
        std::vector<std::thread> workers;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            for (auto& [id, job] : jobs_)
                job->cancelled = true;
            jobs_.clear();
            queue_.clear();
            // The threads are moved out so they can be joined without the mutex. Each worker needs
            // it to wake and leave, so joining while holding it would hang.
            workers.swap(workers_);
            wake_.notify_all();
        }
        for (auto& t : workers)
            t.join();
        std::lock_guard lock(mutex_);
        // Cleared again so that a request made after a shutdown can start fresh workers.
        stopping_ = false;
        idle_ = 0;
    }

private:
    void work() {
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock lock(mutex_);
                ++idle_;
                // The condition is tested under the lock before sleeping and after each wake-up,
                // which covers spurious wake-ups and jobs queued while no worker was waiting.
                wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
                --idle_;
                if (stopping_) return;
                job = queue_.front();
                queue_.pop_front();
            }
            if (job->cancelled) continue;
            // Runs without the mutex, so a slow transfer does not hold up add, cancel or the other
            // workers.
            HttpResponse response = Http::fetch(job->request, &job->cancelled);
            // Costly work on a good answer, such as decoding, can be done here on the worker
            // thread; `prepare` must therefore not touch state that belongs to the main thread.
            if (response.ok() && job->prepare && !job->cancelled) job->prepare(response);
            {
                std::lock_guard lock(mutex_);
                jobs_.erase(job->id);
            }
            if (job->cancelled) continue;
            // Checked again on the main thread: a cancel may come between this post and the drain.
            MainThreadQueue::post([job, response = std::move(response)]() mutable {
                if (!job->cancelled && job->done) job->done(std::move(response));
            });
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<Job>> queue_;
    std::unordered_map<Http::Id, std::shared_ptr<Job>> jobs_;
    std::vector<std::thread> workers_;
    Http::Id nextId_ = 1;
    size_t idle_ = 0;
    bool stopping_ = false;
};

Pool& pool() {
    static Pool p;
    return p;
}

// What curl's callbacks share with fetch during one transfer. The two flags record why a callback
// stopped it, since curl's own code says only that a write failed or a callback aborted.
struct Transfer {
    std::string body;
    size_t maxBytes = 0;
    bool tooLarge = false;
    const std::atomic<bool>* abort = nullptr;
    bool aborted = false;
};

size_t onData(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    // The body may fill the cap exactly. With a cap of 1000 and 900 bytes held, a block of 100 is
    // taken and one of 200 is refused whole.
    if (t->body.size() + n > t->maxBytes) {
        t->tooLarge = true;
        return 0; // curl ends the transfer with a write error
    }
    t->body.append(data, n);
    return n;
}

// Curl calls this regularly, even while no data flows, so a cancel also gets through to a stalled
// transfer. A result other than 0 ends it.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    if (t->abort && t->abort->load()) {
        t->aborted = true;
        return 1;
    }
    return 0;
}

bool startsWithNoCase(const std::string& text, const char* prefix) {
    for (size_t i = 0; prefix[i]; ++i) {
        if (i >= text.size()) return false;
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

HttpResponse failure(HttpResponse::Outcome outcome, std::string error, int status = 0) {
    HttpResponse r;
    r.outcome = outcome;
    r.error = std::move(error);
    r.status = status;
    return r;
}

long milliseconds(double seconds) {
    // Written as a negation so that NaN lands here along with zero and negative values. Curl reads
    // a timeout of 0 as its default or as no limit, hence 1.
    if (!(seconds > 0)) return 1;
    // An hour is the ceiling, which keeps the result within a 32-bit long; 2.5 seconds gives 2500.
    if (seconds > 3600) return 3600 * 1000;
    return static_cast<long>(seconds * 1000.0);
}

} // namespace

const char* toString(HttpResponse::Outcome outcome) {
    switch (outcome) {
    case HttpResponse::Outcome::Ok:
        return "ok";
    case HttpResponse::Outcome::RefusedAddress:
        return "refused address";
    case HttpResponse::Outcome::NetworkError:
        return "network error";
    case HttpResponse::Outcome::TimedOut:
        return "timed out";
    case HttpResponse::Outcome::TooLarge:
        return "too large";
    case HttpResponse::Outcome::HttpStatus:
        return "HTTP error status";
    case HttpResponse::Outcome::Cancelled:
        return "cancelled";
    }
    // Reached only by a value outside the enumeration. Leaving out a default case lets the
    // compiler warn when a new outcome is not handled.
    return "unknown";
}

bool Http::isAllowedUrl(const std::string& url) {
    return (startsWithNoCase(url, "http://") || startsWithNoCase(url, "https://")) && Device::isValidUrl(url);
}

HttpResponse Http::fetch(const HttpRequest& request, const std::atomic<bool>* abort) {
    if (!isAllowedUrl(request.url)) return refusal();
    pool(); // curl's global set-up
    CURL* curl = curl_easy_init();
    if (!curl) return failure(HttpResponse::Outcome::NetworkError, "curl could not start a transfer");

    Transfer t;
    t.maxBytes = request.maxBytes;
    t.abort = abort;
    char curlError[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    // Redirects may not lead to file://, ftp:// or the like.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // With no redirects allowed, a 302 is itself the final answer and ends below as an HttpStatus
    // failure.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, request.maxRedirects > 0 ? 1L : 0L);
    // A negative limit would mean unlimited redirects to curl, so it is raised to 0.
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS,
                     static_cast<long>(request.maxRedirects > 0 ? request.maxRedirects : 0));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, milliseconds(request.connectTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, milliseconds(request.timeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L); // worker threads: no SIGALRM for name look-ups
    // Stops early when the server announces too large a size; onData enforces the cap on the bytes
    // that really arrive.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBytes));
    // A proxy named in the environment must not catch loopback fetches.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "CanopyQuest");
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, ""); // the cap applies to the decoded bytes
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    // Curl leaves the progress callback uncalled unless this is switched off, and cancelling
    // depends on that callback.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, curlError);

    CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    char* type = nullptr;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type);
    // The string belongs to the curl handle, so it is copied before the clean-up; it is null when
    // the server sent no type.
    std::string contentType = type ? type : "";
    curl_easy_cleanup(curl);

    const std::string cap = std::to_string(request.maxBytes);
    // The callbacks' own flags are looked at before curl's code, which would otherwise report a
    // cancel or an oversized body as a plain network error.
    if (t.aborted) return failure(HttpResponse::Outcome::Cancelled, "cancelled", int(status));
    if (t.tooLarge || rc == CURLE_FILESIZE_EXCEEDED)
        return failure(HttpResponse::Outcome::TooLarge, "larger than the cap of " + cap + " bytes",
                       int(status));
    if (rc == CURLE_OPERATION_TIMEDOUT)
        return failure(HttpResponse::Outcome::TimedOut,
                       std::string("timed out: ") + (curlError[0] ? curlError : curl_easy_strerror(rc)),
                       int(status));
    // The first address was checked on entry, so this typically means a redirect to a scheme that
    // is not allowed.
    if (rc == CURLE_UNSUPPORTED_PROTOCOL)
        return failure(HttpResponse::Outcome::RefusedAddress,
                       std::string("refused: ") + (curlError[0] ? curlError : curl_easy_strerror(rc)),
                       int(status));
    if (rc != CURLE_OK)
        return failure(HttpResponse::Outcome::NetworkError, curlError[0] ? curlError : curl_easy_strerror(rc),
                       int(status));
    if (status < 200 || status > 299)
        return failure(HttpResponse::Outcome::HttpStatus, "HTTP status " + std::to_string(status),
                       int(status));

    HttpResponse ok;
    ok.outcome = HttpResponse::Outcome::Ok;
    ok.status = int(status);
    ok.body = std::move(t.body);
    ok.contentType = std::move(contentType);
    return ok;
}

Http::Id Http::get(HttpRequest request, Done done, Prepare prepare) {
    // Worked out before the request is moved from; afterwards its address could no longer be
    // relied on.
    bool refused = !isAllowedUrl(request.url);
    return pool().add(std::move(request), std::move(done), std::move(prepare), refused);
}

void Http::cancel(Id id) {
    pool().cancel(id);
}

size_t Http::pending() {
    return pool().pending();
}

// Blocks until the workers have finished; transfers under way end at their next progress call.
void Http::shutdown() {
    pool().stop();
}
