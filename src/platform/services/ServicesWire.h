#pragma once
// What the services server and its client agree on: the request marker header, status codes by
// name, base64 for saved-game bytes, and the server address the client accepts.

#include "platform/services/GameServices.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ServicesWire {

/// Every request carries this header; a browser page cannot add it without asking first, so a
/// web page on the same machine cannot drive the server.
constexpr const char* markerHeader = "X-Canopy-Services";
constexpr const char* markerValue = "1";
constexpr int defaultPort = 47615;
/// Request bodies the server reads at most: a full saved game in base64 and its metadata.
constexpr size_t maxBodyBytes = 5 * 1024 * 1024;

/// "success", "badInput", ...
const char* statusCode(ServicesStatus status);
/// False when the code is not one of statusCode's.
bool statusFromCode(const std::string& code, ServicesStatus& out);

std::string base64Encode(const std::vector<uint8_t>& bytes);
/// Strict: standard alphabet, padded, no spaces; false past maxBytes of output.
bool base64Decode(const std::string& text, std::vector<uint8_t>& out, size_t maxBytes);

/// http://127.0.0.1:PORT or http://localhost:PORT (a trailing slash allowed): the server speaks
/// plain HTTP without sign-in secrets, so it is only ever reached on this machine.
bool parseServerUrl(const std::string& url, std::string& host, int& port, std::string& error);

} // namespace ServicesWire
