/*
 * Turns the whole store into a checksummed JSON text and puts such a text back. Export gathers the
 * typed sections, counts and checksums them, and wraps them with the format name and version.
 * Check and Restore both go through CheckInto, which refuses a text at the first test it fails, so
 * they agree on what is acceptable. Only Restore writes to the store, and only after that full
 * check has passed.
 */
#include "core/store_backup.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "platform/engine/store.h"

namespace gloop {

namespace {

using json = nlohmann::json;

// The first letters differ, and the code below tells the sections apart by section[0] alone.
constexpr const char* kSections[] = {"ints", "floats", "strings"};
constexpr size_t kMaxKeyLength = 1024;

// CRC-32 (the zlib polynomial) of the canonical store text: a truncated file fails to parse,
// but an edited one parses fine; the checksum catches that it is no longer what was saved.
uint32_t Crc32(const std::string& text) {
    // The table is built on the first call and reused afterwards. Empty text gives 0, because the
    // start value and the final inversion cancel out.
    static uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        ready = true;
    }
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char ch : text) crc = table[(crc ^ ch) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Always eight lowercase digits with leading zeros, so 255 becomes "000000ff"; the ninth byte of
// the buffer holds the terminator. The checksum is compared as text, so the padding matters.
std::string Hex(uint32_t v) {
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08x", v);
    return buf;
}

// The entry count stays 0 in a refusal. The added sentence holds because callers refuse before the
// store is touched.
StoreBackup::Result Refuse(StoreBackup::Refusal why, const std::string& what) {
    StoreBackup::Result r;
    r.refusal = why;
    r.message = what + " Nothing was changed.";
    return r;
}

// The store's own text, reduced to its three typed sections.
json StoreSections() {
    // With exceptions off, unreadable text gives a discarded value that is not an object, so all
    // three sections come out empty.
    json doc = json::parse(Store::ToJson(), nullptr, false);
    json store = json::object();
    for (const char* section : kSections) {
        const bool present = doc.is_object() && doc.contains(section) && doc[section].is_object();
        store[section] = present ? doc[section] : json::object();
    }
    return store;
}

// Every value of the right type and range, every key sensible; counts them.
bool ValuesSound(const json& store, int& entries) {
    entries = 0;
    if (!store.is_object()) return false;
    // An unknown section fails the whole store, while a missing one is accepted below and counts
    // as having no values.
    for (auto it = store.begin(); it != store.end(); ++it) {
        const std::string& key = it.key();
        if (key != "ints" && key != "floats" && key != "strings") return false;
    }
    for (const char* section : kSections) {
        if (!store.contains(section)) continue;
        const json& values = store[section];
        if (!values.is_object()) return false;
        for (auto it = values.begin(); it != values.end(); ++it) {
            if (it.key().empty() || it.key().size() > kMaxKeyLength) return false;
            const json& v = it.value();
            if (section[0] == 'i') {
                if (!v.is_number_integer()) return false;
                // The parser keeps non-negative integers as unsigned, so each kind is compared in
                // its own type; reading a huge unsigned value as int64_t could wrap to a negative
                // number. For example, 2147483647 passes and 2147483648 does not.
                if (v.is_number_unsigned() ? v.get<uint64_t>() > INT32_MAX
                                           : (v.get<int64_t>() < INT32_MIN || v.get<int64_t>() > INT32_MAX))
                    return false;
            } else if (section[0] == 'f') {
                // Whole numbers count as floats too, so 2 is as good as 2.0. The range test
                // matters because Restore narrows the double to a float.
                if (!v.is_number()) return false;
                const double d = v.get<double>();
                if (!std::isfinite(d) || std::fabs(d) > 3.4028234663852886e38) return false;
            } else if (!v.is_string()) {
                return false;
            }
            ++entries;
        }
    }
    return true;
}

// Parses and checks; on success `store` holds the sections to apply.
StoreBackup::Result CheckInto(const std::string& text, json& store) {
    using StoreBackup::Refusal;
    // Size is tested before parsing, so an oversized text costs no parse. Exactly kMaxBytes still
    // passes.
    if (text.size() > StoreBackup::kMaxBytes)
        return Refuse(Refusal::TooLarge, "This file is too large to be a Gloop backup.");
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("format") ||
        doc["format"] != json(StoreBackup::kFormat))
        return Refuse(Refusal::NotABackup, "This file is not a Gloop backup.");
    if (!doc.contains("version") || !doc["version"].is_number_integer())
        return Refuse(Refusal::Damaged, "This backup is damaged.");
    // The version is judged before the remaining fields, so a newer layout that lacks them is
    // reported as newer, not as damaged.
    if (doc["version"].get<int64_t>() > StoreBackup::kVersion)
        return Refuse(Refusal::NewerVersion, "This backup comes from a newer Gloop.");
    // The types are settled here because the get calls below would throw on a mismatch.
    if (doc["version"].get<int64_t>() < 1 || !doc.contains("store") || !doc.contains("entries") ||
        !doc.contains("checksum") || !doc["checksum"].is_string() || !doc["entries"].is_number_integer())
        return Refuse(Refusal::Damaged, "This backup is damaged.");
    int entries = 0;
    // ValuesSound must run first, as it fills in the count compared next. The checksum covers the
    // compact dump with its sorted keys, so spacing and key order in the text make no difference.
    if (!ValuesSound(doc["store"], entries) || doc["entries"].get<int64_t>() != entries ||
        doc["checksum"].get<std::string>() != Hex(Crc32(doc["store"].dump())))
        return Refuse(Refusal::Damaged, "This backup is damaged (cut short or changed).");
    store = std::move(doc["store"]);
    StoreBackup::Result ok;
    ok.entries = entries;
    return ok;
}

}  // namespace

namespace StoreBackup {

std::string Export() {
    json store = StoreSections();
    int entries = 0;
    ValuesSound(store, entries);
    json doc = json::object();
    doc["format"] = kFormat;
    doc["version"] = kVersion;
    doc["entries"] = entries;
    // The checksum has to be taken before the next step moves the store away.
    doc["checksum"] = Hex(Crc32(store.dump()));
    doc["store"] = std::move(store);
    return doc.dump(1);
}

Result Check(const std::string& text) {
    json store;
    Result r = CheckInto(text, store);
    if (r.refusal == Refusal::None) r.message = "This backup holds " + std::to_string(r.entries) + " values.";
    return r;
}

Result Restore(const std::string& text) {
    json store;
    Result r = CheckInto(text, store);
    if (r.refusal != Refusal::None) return r;
    // Clearing comes after the check and before the writes, so keys absent from the backup do not
    // survive.
    Store::DeleteAll();
    for (const char* section : kSections) {
        if (!store.contains(section)) continue;
        for (auto it = store[section].begin(); it != store[section].end(); ++it) {
            // The cast loses nothing, since ValuesSound has already held the value to the 32-bit
            // range.
            if (section[0] == 'i') Store::SetInt(it.key(), static_cast<int>(it.value().get<int64_t>()));
            else if (section[0] == 'f') Store::SetFloat(it.key(), it.value().get<float>());
            else Store::SetString(it.key(), it.value().get<std::string>());
        }
    }
    Store::Save();
    r.message = "Restored " + std::to_string(r.entries) + " values from the backup.";
    return r;
}

const char* RefusalName(Refusal r) {
    switch (r) {
        case Refusal::None:
            return "none";
        case Refusal::TooLarge:
            return "tooLarge";
        case Refusal::NotABackup:
            return "notABackup";
        case Refusal::NewerVersion:
            return "newerVersion";
        case Refusal::Damaged:
            return "damaged";
    }
    // Reached only by a value outside the enum.
    return "none";
}

}  // namespace StoreBackup
}  // namespace gloop
