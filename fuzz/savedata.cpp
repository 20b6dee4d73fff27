// The saved-game decoder: any bytes give a whole record or an error, and a decoded record
// encodes back to bytes that decode to the same record.
#include "services/SaveData.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    std::string error;
    std::optional<SaveData> record = SaveData::FromBytes(bytes, error);
    if (!record) {
        if (error.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    std::vector<uint8_t> again = SaveData::ToBytes(*record);
    std::string error2;
    if (!SaveData::FromBytes(again, error2)) std::abort();
    if (SaveData::ToBytes(*SaveData::FromBytes(again, error2)) != again) std::abort();
    return 0;
}
