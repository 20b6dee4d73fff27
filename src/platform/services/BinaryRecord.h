#pragma once
// A self-describing binary record: the record's type name and each field's name and type come
// first, then the values in the same order, so a record written by one build is read back field
// by field by another that has gained or lost fields. Decoding is strict: it checks every length
// against the bytes that are left, accepts only the field types below, refuses duplicate names
// and trailing bytes, and reports the offset and field of the first fault.
//
// Layout (integers little-endian):
//   "CQRB" u8 version(1)
//   u8 type-name length, type name (ASCII identifier)
//   u16 field count, then per field: u8 name length, name (ASCII identifier), u8 type
//   values: int32 = 4 bytes; bool = 1 byte, 0 or 1; int32 list = u32 count, then count x 4 bytes

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class RecordFieldType : uint8_t { Int32 = 1, Bool = 2, Int32List = 3 };
const char* toString(RecordFieldType type);

struct RecordField {
    std::string name;
    RecordFieldType type = RecordFieldType::Int32;
    int32_t intValue = 0;
    bool boolValue = false;
    std::vector<int32_t> listValue;
};

class BinaryRecord {
public:
    static constexpr size_t maxNameBytes = 64;
    static constexpr size_t maxFields = 1024;

    std::string typeName;
    std::vector<RecordField> fields; // in the order written

    void addInt(const std::string& name, int32_t value);
    void addBool(const std::string& name, bool value);
    void addIntList(const std::string& name, std::vector<int32_t> values);
    /// The field of that name, or null.
    const RecordField* find(const std::string& name) const;

    /// The record's bytes. Names must be identifiers of at most maxNameBytes (asserted).
    std::vector<uint8_t> encode() const;
    /// Reads a whole record; false with `error` ("offset 37, field \"Stars\": ...") on any fault,
    /// leaving `out` unspecified.
    static bool decode(const uint8_t* data, size_t size, BinaryRecord& out, std::string& error);
    static bool decode(const std::vector<uint8_t>& data, BinaryRecord& out, std::string& error) {
        return decode(data.data(), data.size(), out, error);
    }
};
