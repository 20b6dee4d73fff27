// The cloud-save record's self-describing bytes: declared order, round trips, reading across
// builds, and the strict decoding that refuses corrupt, truncated and hostile records.

#include "services/SaveData.h"

#include "platform/services/BinaryRecord.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The 32 field names in the order ToBytes() must write them. The names are stored in the bytes and
// FromBytes() matches fields by name, so renaming one in SaveData would leave values saved under
// the old name unread. The tests check this order and the round trip, then records from other
// builds, then damaged and hand-made bytes; one expected error text below also contains the count
// of 32.
const std::vector<std::string> declaredOrder = {"Projectile",
                                                "PlayerLevel",
                                                "PlayerExperience",
                                                "TotalMagnets",
                                                "Total2x",
                                                "TotalShields",
                                                "TotalHealth",
                                                "TotalEnergy",
                                                "EnemiesKilled",
                                                "CoinsCollected",
                                                "CoinsSpent",
                                                "TotalScore",
                                                "TimesPlayed",
                                                "AnimalRescued",
                                                "IAPPurchesed",
                                                "LevelIncreaseFactor",
                                                "Level",
                                                "Stars",
                                                "HammerReady",
                                                "LevelUnlocked",
                                                "FireDamage",
                                                "HammerDamage",
                                                "TotalCoins",
                                                "CollisonTest",
                                                "FireReady",
                                                "SFX",
                                                "Vibration",
                                                "Music",
                                                "WeaponsUnlocked",
                                                "MagnetDuration",
                                                "Duration2x",
                                                "ShieldDuration"};

// Mixes set and unset fields: the largest int32, a negative number, a list with a zero in it, and
// fields left at their defaults, such as LevelIncreaseFactor at 100.
SaveData sample() {
    SaveData d;
    d.Projectile = 1;
    d.PlayerExperience = 40;
    d.TotalMagnets = 2;
    d.TotalHealth = 5;
    d.CoinsSpent = -7; // stored values are taken as they are, negative ones too
    d.TotalCoins = 2147483647;
    d.Stars = {3, 2, 0, 1};
    d.LevelUnlocked = 4;
    d.HammerReady = true;
    d.Duration2x = 9;
    return d;
}

TEST(SaveDataBytes, FieldsGoInDeclaredOrderAndComeBack) {
    std::vector<uint8_t> bytes = SaveData::ToBytes(sample());
    BinaryRecord record;
    std::string error;
    // Decoded with the general record reader, so names, types and order are checked apart from
    // SaveData's own reading.
    ASSERT_TRUE(BinaryRecord::decode(bytes, record, error)) << error;
    EXPECT_EQ(record.typeName, "SaveData");
    std::vector<std::string> names;
    for (const RecordField& f : record.fields)
        names.push_back(f.name);
    EXPECT_EQ(names, declaredOrder);
    EXPECT_EQ(record.find("Stars")->type, RecordFieldType::Int32List);
    EXPECT_EQ(record.find("Music")->type, RecordFieldType::Bool);
    // sample() leaves this field alone, so 100 is the default, written out like a value that was
    // set.
    EXPECT_EQ(record.find("LevelIncreaseFactor")->intValue, 100);

    std::optional<SaveData> back = SaveData::FromBytes(bytes, error);
    ASSERT_TRUE(back) << error;
    // Writing the decoded copy again and comparing bytes covers all 32 fields, including those
    // without a check of their own.
    EXPECT_EQ(SaveData::ToBytes(*back), bytes);
    EXPECT_EQ(back->Stars, (std::vector<int>{3, 2, 0, 1}));
    EXPECT_EQ(back->TotalCoins, 2147483647);
    EXPECT_EQ(back->CoinsSpent, -7);
    EXPECT_TRUE(back->HammerReady);
}

TEST(SaveDataBytes, AnotherBuildsRecordIsReadFieldByField) {
    // An older build without some fields, and a newer one with a field we do not know.
    BinaryRecord r;
    r.typeName = "SaveData";
    r.addInt("TotalCoins", 350);
    // A field that SaveData does not declare; it must be passed over without an error.
    r.addBool("NightMode", true);
    r.addIntList("Stars", {1, 1});
    std::string error;
    std::optional<SaveData> d = SaveData::FromBytes(r.encode(), error);
    ASSERT_TRUE(d) << error;
    EXPECT_EQ(d->TotalCoins, 350);
    EXPECT_EQ(d->Stars, (std::vector<int>{1, 1}));
    EXPECT_EQ(d->LevelIncreaseFactor, 100); // absent: the default
    EXPECT_EQ(d->Level, 0);
}

// Little-endian helpers for hand-made records.
void put32(std::vector<uint8_t>& b, uint32_t v) {
    // Lowest byte first: 3 becomes 03 00 00 00.
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}
// Builds four marker bytes, format version 1, the type name behind a one-byte length, and the
// field count in two bytes, low byte first. For "SaveData" that is 4 + 1 + 1 + 8 + 2 = 16 bytes.
// The count is written as given, so a test can claim fields that are not there.
std::vector<uint8_t> header(const std::string& type, uint16_t count) {
    std::vector<uint8_t> b = {'C', 'Q', 'R', 'B', 1, uint8_t(type.size())};
    b.insert(b.end(), type.begin(), type.end());
    b.push_back(uint8_t(count & 0xff));
    b.push_back(uint8_t(count >> 8));
    return b;
}
// One schema entry: a length byte, the name, a type byte (1 int32, 2 bool, 3 int32 list). The
// entries all come before the first value, so a record with two fields is two schemas and then two
// values.
void fieldSchema(std::vector<uint8_t>& b, const std::string& name, uint8_t type) {
    b.push_back(uint8_t(name.size()));
    b.insert(b.end(), name.begin(), name.end());
    b.push_back(type);
}

TEST(SaveDataBytes, CorruptTruncatedAndHostileRecordsAreRefused) {
    std::vector<uint8_t> good = SaveData::ToBytes(sample());
    // This helper and cut() take the bytes by value, so good stays whole for the next case.
    auto with = [](std::vector<uint8_t> b, size_t at, uint8_t v) {
        b[at] = v;
        return b;
    };
    auto cut = [](std::vector<uint8_t> b, size_t n) {
        b.resize(n);
        return b;
    };

    std::vector<uint8_t> hugeList = header("SaveData", 1);
    fieldSchema(hugeList, "Stars", 3);
    // Claims 4294967295 entries while 4 bytes follow. At 4 bytes each that is 17179869180, more
    // than 32 bits can hold, so the size has to be worked out in a wider type and compared with
    // what is left.
    put32(hugeList, 0xffffffffu);
    put32(hugeList, 3);

    // 60000 is above the limit of 1024, and the expected error is about that limit, not about the
    // schema bytes that do not follow.
    std::vector<uint8_t> hugeCount = header("SaveData", 60000);

    std::vector<uint8_t> wrongType = header("SaveData", 1);
    fieldSchema(wrongType, "TotalCoins", 2); // a bool where an int32 is declared
    // 1 is a valid bool byte, so the declared type is the one thing wrong.
    wrongType.push_back(1);

    std::vector<uint8_t> listForInt = header("SaveData", 1);
    fieldSchema(listForInt, "Stars", 1);
    put32(listForInt, 3);

    std::vector<uint8_t> unknownType = header("SaveData", 1);
    fieldSchema(unknownType, "TotalCoins", 9);
    put32(unknownType, 3);

    std::vector<uint8_t> twice = header("SaveData", 2);
    fieldSchema(twice, "TotalCoins", 1);
    fieldSchema(twice, "TotalCoins", 1);
    put32(twice, 1);
    put32(twice, 2);

    std::vector<uint8_t> badBool = header("SaveData", 1);
    fieldSchema(badBool, "Music", 2);
    badBool.push_back(7);

    std::vector<uint8_t> oddName = header("SaveData", 1);
    fieldSchema(oddName, "Total Coins", 1);
    put32(oddName, 3);

    std::vector<uint8_t> trailing = good;
    trailing.push_back(0);

    // A well-formed record with no fields, so the type name alone is the reason to refuse it.
    std::vector<uint8_t> otherType = header("PlayerData", 0);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* expected; // in the error
    };
    // The cut lengths follow from the layout. Marker, version and length byte take 6 bytes, so a
    // cut at 9 leaves 3 for the 8-byte type name. The header takes 16, so a cut at 40 leaves 24
    // for 32 fields. Without the last 3 bytes, the final field ShieldDuration has 1 of its 4.
    // Offset 4 is the version byte. Adding or reordering fields in SaveData can change these
    // texts.
    const std::vector<Case> cases = {
        {"empty", {}, "the record marker needs 1 bytes, 0 left"},
        {"not a record", std::vector<uint8_t>(good.begin() + 1, good.end()), "not a record"},
        {"unknown format version", with(good, 4, 2), "format version 2"},
        {"wrong type name", otherType, "the record is a \"PlayerData\", not a SaveData"},
        {"type name longer than the data", cut(good, 9), "the type name needs 8 bytes, 3 left"},
        {"fewer bytes than the field count needs", cut(good, 40), "32 fields cannot fit in 24 bytes"},
        {"cut inside the schema", cut(good, 120), "needs"},
        {"cut inside the values", cut(good, good.size() - 3),
         "field \"ShieldDuration\": an int32 needs 4 bytes, 1 left"},
        {"huge list length", hugeList, "field \"Stars\": 4294967295 entries need 17179869180 bytes, 4 left"},
        {"huge field count", hugeCount, "60000 fields, at most 1024"},
        {"bool where an int32 is declared", wrongType, "field \"TotalCoins\": expected int32, found bool"},
        {"int32 where the list is declared", listForInt, "field \"Stars\": expected int32 list, found int32"},
        {"unknown field type", unknownType, "field \"TotalCoins\": type 9 is not a known field type"},
        {"a field twice", twice, "field \"TotalCoins\": appears twice"},
        {"bool byte not 0 or 1", badBool, "bool byte 7 is neither 0 nor 1"},
        {"field name not an identifier", oddName, "a field name is not an identifier"},
        {"trailing bytes", trailing, "1 bytes left over after the last field"},
    };
    for (const Case& c : cases) {
        std::string error;
        std::optional<SaveData> d = SaveData::FromBytes(c.bytes, error);
        EXPECT_FALSE(d) << c.what;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
    }
}

TEST(SaveDataBytes, EveryTruncationOfAGoodRecordIsRefused) {
    std::vector<uint8_t> good = SaveData::ToBytes(sample());
    // Runs from no bytes to one short of the whole, so a cut on the border between two fields is
    // tried too; there the field count in the header still promises more than is left.
    for (size_t n = 0; n < good.size(); ++n) {
        std::string error;
        std::vector<uint8_t> part(good.begin(), good.begin() + long(n));
        EXPECT_FALSE(SaveData::FromBytes(part, error)) << n << " bytes";
        EXPECT_NE(error.find("offset "), std::string::npos) << error;
    }
}

} // namespace
