/*
 * Turns a SaveData into bytes and back through a BinaryRecord. Both directions walk the fields
 * with visit() and choose by the field's type at compile time, so a field added to visit() is
 * saved and read without a change here, as long as it is a bool, an int or an int list.
 */
#include "services/SaveData.h"

#include "platform/core/Log.h"
#include "platform/services/BinaryRecord.h"

#include <type_traits>

std::vector<uint8_t> SaveData::ToBytes(const SaveData& data) {
    BinaryRecord record;
    record.typeName = typeName;
    // visit() is not const, so the fields are read from a copy.
    SaveData copy = data;
    copy.visit([&](const char* name, auto& field) {
        using T = std::decay_t<decltype(field)>;
        if constexpr (std::is_same_v<T, bool>)
            record.addBool(name, field);
        else if constexpr (std::is_same_v<T, int>)
            record.addInt(name, field);
        else
            record.addIntList(name, std::vector<int32_t>(field.begin(), field.end()));
    });
    return record.encode();
}

std::optional<SaveData> SaveData::FromBytes(const std::vector<uint8_t>& data, std::string& error) {
    BinaryRecord record;
    if (!BinaryRecord::decode(data, record, error)) return std::nullopt;
    if (record.typeName != typeName) {
        error = cat("the record is a \"", record.typeName, "\", not a ", typeName);
        return std::nullopt;
    }
    SaveData out;
    bool ok = true;
    out.visit([&](const char* name, auto& field) {
        const RecordField* f = record.find(name);
        // visit() cannot be stopped early; after a first mismatch the remaining fields are
        // skipped, which keeps that error's text.
        if (!ok || !f) return; // a field this record lacks keeps its default
        using T = std::decay_t<decltype(field)>;
        RecordFieldType expected = std::is_same_v<T, bool>  ? RecordFieldType::Bool
                                   : std::is_same_v<T, int> ? RecordFieldType::Int32
                                                            : RecordFieldType::Int32List;
        if (f->type != expected) {
            error = cat("field \"", name, "\": expected ", toString(expected), ", found ", toString(f->type));
            ok = false;
            return;
        }
        if constexpr (std::is_same_v<T, bool>)
            field = f->boolValue;
        else if constexpr (std::is_same_v<T, int>)
            field = f->intValue;
        else
            field.assign(f->listValue.begin(), f->listValue.end());
    });
    // Fields before the mismatch are already filled, so the partial result is dropped.
    if (!ok) return std::nullopt;
    return out;
}
