// The persistent key-value store (ints, floats, strings), kept in memory and flushed as JSON.
#pragma once

#include <memory>
#include <string>

namespace gloop {

/// What a backend found where the store lives.
struct StoreRead {
    enum class Status { Found, Absent, Unreadable };
    Status status = Status::Absent;
    std::string text;    ///< the stored text when Found
    std::string detail;  ///< why it could not be read when Unreadable
};

/// Where the store's bytes live; one per backend.
class StoreBackend {
public:
    virtual ~StoreBackend() = default;
    /// Tells "nothing stored yet" (Absent) from "there is something we cannot read".
    virtual StoreRead Read() = 0;
    /// Replaces the stored text as one step; returns false if it could not be written.
    virtual bool Write(const std::string& text) = 0;
    /// Keeps a copy of a text the store cannot use, under a name no other copy has, and
    /// returns where; "" unless the copy is complete and durable.
    virtual std::string KeepAside(const std::string& text) = 0;
    /// Empty when this process may write the store; otherwise why not (another process
    /// holds it). Asked once, after Read.
    virtual std::string WriteBlocker() { return {}; }
};

/// A file written atomically: temporary file beside it, fsync, rename over the old one.
/// From its first Read until it is destroyed the backend holds a lock (an flock on
/// "<path>.lock"), so a second process opens the store read-only.
std::unique_ptr<StoreBackend> MakeFileStoreBackend(const std::string& path);
/// Keeps the text in memory only (tests, runs without --store).
std::unique_ptr<StoreBackend> MakeMemoryStoreBackend(std::string initial = {});

namespace Store {
/// The file format's version; a file of a newer one is left untouched.
constexpr int kVersion = 1;

/// Loads from the backend. Nothing that was stored is ever lost silently:
/// - a damaged text (not JSON, or entries of the wrong type or out of range) is copied
///   aside first; its good entries are kept, the bad ones are dropped with a warning;
/// - an unreadable store, one of a newer version, one locked by another process, or a
///   damaged one whose copy could not be made, is never written over: the store runs
///   read-only (changes stay in memory) with a warning.
void Open(std::unique_ptr<StoreBackend> backend);
int GetInt(const std::string& key, int defaultValue = 0);
float GetFloat(const std::string& key, float defaultValue = 0.0f);
std::string GetString(const std::string& key, const std::string& defaultValue = "");
void SetInt(const std::string& key, int value);
/// NaN and infinities cannot be stored (the file could not read them back): refused with a
/// warning, the old value stays.
void SetFloat(const std::string& key, float value);
void SetString(const std::string& key, const std::string& value);
bool HasKey(const std::string& key);
void DeleteKey(const std::string& key);
void DeleteAll();
/// Writes now if anything changed since the last write.
void Save();
/// Called once a frame: writes when changes have waited kFlushDelay seconds of real time.
void Tick(double realTime);
constexpr float kFlushDelay = 2.0f;
/// Changes not yet on the backend (a failed or refused write leaves them pending).
bool dirty();
/// Empty while the store may write; otherwise why it is read-only.
const std::string& readOnlyReason();
/// The whole store as JSON text (what is written), for dumps.
std::string ToJson();
}  // namespace Store

}  // namespace gloop
