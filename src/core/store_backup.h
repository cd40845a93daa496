// The player's data as a file of its own: the whole store exported as a small JSON text and
// read back only after checking all of it.
#pragma once

#include <cstddef>
#include <string>

namespace gloop {

namespace StoreBackup {

constexpr const char* kFormat = "gloop-store-backup";
constexpr int kVersion = 1;
/// A real store is a few kilobytes; anything past this is not one of ours.
constexpr size_t kMaxBytes = 1u << 20;
/// The file's name where it is saved (the data folder, a download).
constexpr const char* kFileName = "Gloop-backup.json";

enum class Refusal {
    None,          ///< restored
    TooLarge,      ///< more than kMaxBytes
    NotABackup,    ///< not JSON, or JSON of some other kind (another app's file, a store file)
    NewerVersion,  ///< made by a newer game that this one cannot read
    Damaged,       ///< cut short or changed: counts, checksum or value types do not match
};

struct Result {
    Refusal refusal = Refusal::None;
    int entries = 0;      ///< values in the backup (restored when refusal is None)
    std::string message;  ///< for the player: what happened, and that nothing changed if refused
};

/// The whole store (every int, float and string, with its type) as backup text.
std::string Export();
/// Checks `text` without changing anything.
Result Check(const std::string& text);
/// Checks `text`; only a sound backup replaces the store (afterwards it holds exactly the
/// backup's values) and it is saved at once. A refused one leaves the store as it was.
Result Restore(const std::string& text);
/// Stable name of a refusal for dumps ("none", "tooLarge", ...).
const char* RefusalName(Refusal r);

}  // namespace StoreBackup

}  // namespace gloop
