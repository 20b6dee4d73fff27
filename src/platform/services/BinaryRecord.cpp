/*
 * Turns a list of named, typed fields into bytes and back. Encoding appends through Writer,
 * decoding pulls through Reader, and the two must mirror each other byte for byte, so a layout
 * change has to be made on both sides. Reader carries the position, the current field and the
 * first error; a failed read returns false, and decode then stops and hands that error to the
 * caller. Both sides share one identifier rule for names.
 */
#include "platform/services/BinaryRecord.h"

#include "platform/core/Log.h"

#include <cassert>
#include <set>

namespace {

constexpr uint8_t magic[4] = {'C', 'Q', 'R', 'B'};
constexpr uint8_t formatVersion = 1;

// A digit is accepted anywhere but first, so "Level2" passes and "2Level" does not. Bytes outside
// ASCII fail too.
bool isIdentifier(const std::string& s) {
    if (s.empty() || s.size() > BinaryRecord::maxNameBytes) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        bool digit = c >= '0' && c <= '9';
        if (!letter && !(digit && i > 0)) return false;
    }
    return true;
}

// The range must follow RecordFieldType: decode casts a byte to the enum only after this test, so
// a new type needs its number admitted here and a case in both value switches.
bool knownType(uint8_t t) {
    return t >= 1 && t <= 3;
}

class Writer {
public:
    void u8(uint8_t v) { out.push_back(v); }
    // Shifting fixes the byte order whatever the host's: 0x0102 goes out as 02 01.
    void u16(uint16_t v) {
        u8(uint8_t(v & 0xff));
        u8(uint8_t(v >> 8));
    }
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            u8(uint8_t((v >> (8 * i)) & 0xff));
    }
    void name(const std::string& s) {
        assert(isIdentifier(s) && "record names are identifiers of at most 64 bytes");
        // One byte holds the length because names stop at 64 bytes.
        u8(uint8_t(s.size()));
        out.insert(out.end(), s.begin(), s.end());
    }
    std::vector<uint8_t> out;
};

// Reads with every length checked against what is left; the first fault is kept with its offset.
class Reader {
public:
    Reader(const uint8_t* d, size_t n) : data(d), size(n) {}

    size_t left() const { return size - at; }
    // Returns false so that callers can return its result directly. The offset is taken at the
    // time of the call, so the reads report a fault before they move past the bytes concerned.
    bool fail(const std::string& what) {
        if (error.empty()) error = cat("offset ", at, where.empty() ? "" : ", ", where, ": ", what);
        return false;
    }
    bool need(size_t n, const char* what) {
        // Compares with what is left instead of adding n to the position, which could overflow.
        // The position never passes the size, so the subtraction in left() cannot wrap.
        if (left() >= n) return true;
        return fail(cat(what, " needs ", n, " bytes, ", left(), " left"));
    }
    bool u8(uint8_t& v, const char* what) {
        if (!need(1, what)) return false;
        v = data[at++];
        return true;
    }
    bool u16(uint16_t& v, const char* what) {
        if (!need(2, what)) return false;
        v = uint16_t(data[at] | (data[at + 1] << 8));
        at += 2;
        return true;
    }
    bool u32(uint32_t& v, const char* what) {
        if (!need(4, what)) return false;
        // Each byte is widened to unsigned before shifting; as a signed int, a top byte of 0x80 or
        // more would be shifted into the sign bit.
        v = uint32_t(data[at]) | (uint32_t(data[at + 1]) << 8) | (uint32_t(data[at + 2]) << 16) |
            (uint32_t(data[at + 3]) << 24);
        at += 4;
        return true;
    }
    bool name(std::string& s, const char* what) {
        uint8_t n = 0;
        if (!u8(n, what)) return false;
        if (n == 0 || n > BinaryRecord::maxNameBytes)
            return fail(cat(what, " length ", int(n), " is outside 1..", BinaryRecord::maxNameBytes));
        if (!need(n, what)) return false;
        s.assign(reinterpret_cast<const char*>(data + at), n);
        // The position still stands on the first character here, so the reported offset points at
        // the name itself, after its length byte.
        if (!isIdentifier(s)) return fail(cat(what, " is not an identifier"));
        at += n;
        return true;
    }

    const uint8_t* data;
    size_t size;
    size_t at = 0;
    std::string where; // the field being read, for messages
    std::string error;
};

} // namespace

const char* toString(RecordFieldType type) {
    switch (type) {
    case RecordFieldType::Int32:
        return "int32";
    case RecordFieldType::Bool:
        return "bool";
    case RecordFieldType::Int32List:
        return "int32 list";
    }
    return "unknown";
}

void BinaryRecord::addInt(const std::string& name, int32_t value) {
    RecordField f;
    f.name = name;
    f.type = RecordFieldType::Int32;
    f.intValue = value;
    fields.push_back(std::move(f));
}

void BinaryRecord::addBool(const std::string& name, bool value) {
    RecordField f;
    f.name = name;
    f.type = RecordFieldType::Bool;
    f.boolValue = value;
    fields.push_back(std::move(f));
}

void BinaryRecord::addIntList(const std::string& name, std::vector<int32_t> values) {
    RecordField f;
    f.name = name;
    f.type = RecordFieldType::Int32List;
    f.listValue = std::move(values);
    fields.push_back(std::move(f));
}

// A linear search in written order, so the first of two equal names wins. The pointer refers into
// the fields vector, and adding a field may invalidate it.
const RecordField* BinaryRecord::find(const std::string& name) const {
    for (const RecordField& f : fields)
        if (f.name == name) return &f;
    return nullptr;
}

// A record of type "A" with one bool "b" takes 13 bytes: marker 4, version 1, type name 2, count
// 2, schema entry 3, value 1.
std::vector<uint8_t> BinaryRecord::encode() const {
    assert(fields.size() <= maxFields);
    Writer w;
    for (uint8_t m : magic)
        w.u8(m);
    w.u8(formatVersion);
    w.name(typeName);
    w.u16(uint16_t(fields.size()));
    for (const RecordField& f : fields) {
        w.name(f.name);
        w.u8(uint8_t(f.type));
    }
    // Values carry no tags, so this loop must keep the schema loop's order for decode to match
    // them up.
    for (const RecordField& f : fields) {
        switch (f.type) {
        case RecordFieldType::Int32:
            // Negative numbers travel as two's complement: -1 is written as ff ff ff ff, and
            // decode casts it back.
            w.u32(uint32_t(f.intValue));
            break;
        case RecordFieldType::Bool:
            w.u8(f.boolValue ? 1 : 0);
            break;
        case RecordFieldType::Int32List:
            assert(f.listValue.size() <= 0xffffffffu);
            w.u32(uint32_t(f.listValue.size()));
            for (int32_t v : f.listValue)
                w.u32(uint32_t(v));
            break;
        }
    }
    return std::move(w.out);
}

// Works in two passes: the first fills in each field's name and type, the second uses those types
// to decide how many bytes each value takes.
bool BinaryRecord::decode(const uint8_t* data, size_t size, BinaryRecord& out, std::string& error) {
    out = BinaryRecord{};
    Reader r(data, size);
    // Copies the error out only on failure; after success the caller's string is left as it was.
    auto done = [&](bool ok) {
        if (!ok) error = r.error;
        return ok;
    };

    uint8_t head[4];
    for (uint8_t& b : head)
        if (!r.u8(b, "the record marker")) return done(false);
    for (int i = 0; i < 4; ++i)
        if (head[i] != magic[i]) {
            // Four bytes have been read by now; going back makes the message report offset 0,
            // where the marker starts.
            r.at = 0;
            return done(r.fail("not a record (no CQRB marker)"));
        }
    uint8_t version = 0;
    if (!r.u8(version, "the format version")) return done(false);
    if (version != formatVersion) return done(r.fail(cat("format version ", int(version), " is not known")));
    if (!r.name(out.typeName, "the type name")) return done(false);

    uint16_t count = 0;
    if (!r.u16(count, "the field count")) return done(false);
    if (count > maxFields) return done(r.fail(cat(count, " fields, at most ", maxFields, " allowed")));
    // Each field takes at least 3 bytes of schema: a name length, one name byte and a type.
    if (size_t(count) * 3 > r.left())
        return done(r.fail(cat(count, " fields cannot fit in ", r.left(), " bytes")));
    std::set<std::string> names;
    out.fields.resize(count);
    for (RecordField& f : out.fields) {
        // Without this, a bad name would be blamed on the field before it.
        r.where.clear();
        if (!r.name(f.name, "a field name")) return done(false);
        r.where = cat("field \"", f.name, "\"");
        if (!names.insert(f.name).second) return done(r.fail("appears twice"));
        uint8_t type = 0;
        if (!r.u8(type, "its type")) return done(false);
        if (!knownType(type)) return done(r.fail(cat("type ", int(type), " is not a known field type")));
        f.type = RecordFieldType(type);
    }

    for (RecordField& f : out.fields) {
        r.where = cat("field \"", f.name, "\"");
        switch (f.type) {
        case RecordFieldType::Int32: {
            uint32_t v = 0;
            if (!r.u32(v, "an int32")) return done(false);
            f.intValue = int32_t(v);
            break;
        }
        case RecordFieldType::Bool: {
            uint8_t v = 0;
            if (!r.u8(v, "a bool")) return done(false);
            if (v > 1) return done(r.fail(cat("bool byte ", int(v), " is neither 0 nor 1")));
            f.boolValue = v == 1;
            break;
        }
        case RecordFieldType::Int32List: {
            uint32_t n = 0;
            if (!r.u32(n, "a list length")) return done(false);
            // Checked before allocating, so a hostile length costs nothing.
            if (uint64_t(n) * 4 > r.left())
                return done(r.fail(cat(n, " entries need ", uint64_t(n) * 4, " bytes, ", r.left(), " left")));
            // The check above multiplies in 64 bits because 0x40000000 entries times 4 would wrap
            // to 0 in 32 bits and pass.
            f.listValue.resize(n);
            for (int32_t& v : f.listValue) {
                uint32_t u = 0;
                // The result can be ignored: the check above has already shown that all n entries
                // are present.
                r.u32(u, "an entry");
                v = int32_t(u);
            }
            break;
        }
        }
    }
    // Leftover bytes belong to no field, so the message must not name the last one.
    r.where.clear();
    if (r.left() != 0) return done(r.fail(cat(r.left(), " bytes left over after the last field")));
    return true;
}
