// The JSON reader that cross-promotion panel data and download answers go through: parse, walk
// every member the panel reader asks for, and dump.
#include "platform/net/Json.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    JsonValue doc = JsonValue::parse(text, &error);
    if (!doc.isObject()) return 0;
    for (const char* key : {"enable", "numberofapps", "images", "links", "appname"}) {
        JsonValue v = doc[key];
        (void)v.dump();
        (void)v.asInt(-1);
        if (v.isString()) (void)v.asString();
    }
    (void)doc.dump();
    return 0;
}
