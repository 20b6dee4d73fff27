// The remote-configuration reader: published values as text.
#include "platform/core/Log.h"
#include "platform/services/local/LocalRemoteConfig.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A static initialiser runs once, on the first input; the comma expression makes the call and
    // then yields true.
    static const bool quiet = (Log::setEcho(false), true);
    (void)quiet;
    std::string text(reinterpret_cast<const char*>(data), size);
    std::map<std::string, std::string> values;
    std::string error;
    // A refusal is fine if it carries a message; an empty one aborts.
    if (!LocalRemoteConfig::parseValues(text, "fuzz", values, error) && error.empty()) std::abort();
    return 0;
}
