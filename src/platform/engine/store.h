// The persistent key-value store (ints, floats, strings), kept in memory and flushed as JSON.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace gloop {

/// Where the store's bytes live; one per backend.
class StoreBackend {
public:
    virtual ~StoreBackend() = default;
    /// The stored text, or nullopt when nothing has been stored yet.
    virtual std::optional<std::string> Read() = 0;
    /// Replaces the stored text as one step; returns false if it could not be written.
    virtual bool Write(const std::string& text) = 0;
    /// Keeps an unreadable text aside so that it is not overwritten; returns where.
    virtual std::string KeepAside(const std::string& text) = 0;
};

/// A file written atomically: temporary file beside it, fsync, rename over the old one.
std::unique_ptr<StoreBackend> MakeFileStoreBackend(const std::string& path);
/// Keeps the text in memory only (tests, runs without --store).
std::unique_ptr<StoreBackend> MakeMemoryStoreBackend(std::string initial = {});

namespace Store {
/// Loads from the backend. A damaged text is kept aside, a warning logged, and the store
/// starts empty.
void Open(std::unique_ptr<StoreBackend> backend);
int GetInt(const std::string& key, int defaultValue = 0);
float GetFloat(const std::string& key, float defaultValue = 0.0f);
std::string GetString(const std::string& key, const std::string& defaultValue = "");
void SetInt(const std::string& key, int value);
void SetFloat(const std::string& key, float value);
void SetString(const std::string& key, const std::string& value);
bool HasKey(const std::string& key);
void DeleteKey(const std::string& key);
void DeleteAll();
/// Writes now if anything changed since the last write.
void Save();
/// Called once a frame: writes when changes have waited kFlushDelay seconds of real time.
void Tick(float realTime);
constexpr float kFlushDelay = 2.0f;
bool dirty();
/// The whole store as JSON text (what is written), for dumps.
std::string ToJson();
}  // namespace Store

}  // namespace gloop
