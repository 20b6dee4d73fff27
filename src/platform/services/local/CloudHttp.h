#pragma once
// One JSON request over libcurl, for the clients of the services server and of the hosted cloud:
// the headers, time-outs, verb and body, and an answer capped at the wire's largest body. Each
// client keeps its own headers, protocols and its reading of the answer.

#include <string>
#include <vector>

class CloudHttp {
public:
    struct Request {
        const char* method = "GET";           // GET, POST or another verb (sent with the body, if any)
        std::string url;
        std::vector<std::string> headers;      // "Name: value", besides the JSON content type
        const std::string* body = nullptr;     // sent as it is
        const char* protocols = "http";        // the schemes curl may use
        bool noProxy = true;                   // a proxy of the environment must not see the request
        long connectTimeoutMs = 2000, timeoutMs = 10000;
    };
    struct Reply {
        bool sent = false;    // false: no answer arrived; `error` says why (curl's words)
        std::string error;
        long status = 0;      // the HTTP status
        std::string body;
    };

    CloudHttp();
    ~CloudHttp();
    CloudHttp(const CloudHttp&) = delete;
    CloudHttp& operator=(const CloudHttp&) = delete;

    Reply exchange(const Request& request);

private:
    void* curl_ = nullptr; // a CURL easy handle, kept for its connection
};
