#include "platform/engine/store.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <unistd.h>
#include <variant>

#include <nlohmann/json.hpp>

#include "platform/engine/log.h"

namespace gloop {
namespace {

using json = nlohmann::json;

bool ReadWholeFile(const std::string& path, std::string& out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buf[8192];
    size_t n;
    out.clear();
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// Writes all bytes to fd, retrying short writes and interrupted calls.
bool WriteAll(int fd, const std::string& text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

class FileStoreBackend : public StoreBackend {
public:
    explicit FileStoreBackend(std::string path) : path_(std::move(path)) {}

    std::optional<std::string> Read() override {
        std::string text;
        if (!ReadWholeFile(path_, text)) return std::nullopt;
        return text;
    }

    // The old file stays in place until rename swaps in a complete, synced new one, so a
    // crash or full disk at any point leaves either the old or the new store, never half.
    bool Write(const std::string& text) override {
        std::string tmp = path_ + ".tmp";
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) return false;
        bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
        ok = (::close(fd) == 0) && ok;
        if (!ok || std::rename(tmp.c_str(), path_.c_str()) != 0) {
            std::remove(tmp.c_str());
            return false;
        }
        // Make the rename itself durable.
        std::string dir = path_.find('/') == std::string::npos ? "." : path_.substr(0, path_.rfind('/'));
        if (dir.empty()) dir = "/";
        int dfd = ::open(dir.c_str(), O_RDONLY);
        if (dfd >= 0) {
            ::fsync(dfd);
            ::close(dfd);
        }
        return true;
    }

    std::string KeepAside(const std::string& text) override {
        std::string aside = path_ + ".damaged-" + std::to_string(static_cast<long long>(std::time(nullptr)));
        FILE* f = std::fopen(aside.c_str(), "wb");
        if (!f) return "";
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        return aside;
    }

private:
    std::string path_;
};

class MemoryStoreBackend : public StoreBackend {
public:
    explicit MemoryStoreBackend(std::string initial) : text_(std::move(initial)), has_(!text_.empty()) {}
    std::optional<std::string> Read() override { return has_ ? std::optional<std::string>(text_) : std::nullopt; }
    bool Write(const std::string& text) override {
        text_ = text;
        has_ = true;
        return true;
    }
    std::string KeepAside(const std::string& text) override {
        aside_ = text;
        return "(memory)";
    }

private:
    std::string text_, aside_;
    bool has_;
};

using Value = std::variant<int, float, std::string>;

struct StoreState {
    std::unique_ptr<StoreBackend> backend;
    std::map<std::string, Value> values;
    bool dirty = false;
    float dirtySince = 0;
    float now = 0;
    bool writeFailedLogged = false;
};

StoreState& S() {
    static StoreState s;
    return s;
}

void MarkDirty() {
    auto& s = S();
    if (!s.dirty) s.dirtySince = s.now;
    s.dirty = true;
}

// The file keeps the type of each value, so an int 3 and a float 3.0 stay apart:
// {"version": 1, "ints": {...}, "floats": {...}, "strings": {...}}.
std::string Serialize() {
    json ints = json::object(), floats = json::object(), strings = json::object();
    for (auto& [k, v] : S().values) {
        if (auto* i = std::get_if<int>(&v)) ints[k] = *i;
        else if (auto* f = std::get_if<float>(&v)) floats[k] = *f;
        else strings[k] = std::get<std::string>(v);
    }
    json doc = {{"version", 1}, {"ints", ints}, {"floats", floats}, {"strings", strings}};
    return doc.dump(1);
}

bool Parse(const std::string& text, std::map<std::string, Value>& out) {
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return false;
    for (const char* section : {"ints", "floats", "strings"})
        if (doc.contains(section) && !doc[section].is_object()) return false;
    if (doc.contains("ints"))
        for (auto& [k, v] : doc["ints"].items()) {
            if (!v.is_number_integer()) return false;
            // A whole number past 32 bits would wrap to some other int (a balance could turn
            // negative); it is kept as the float it is closest to, for its reader to judge.
            const int64_t wide = v.is_number_unsigned() && v.get<uint64_t>() > INT64_MAX ? INT64_MAX : v.get<int64_t>();
            if (wide < INT32_MIN || wide > INT32_MAX) out[k] = static_cast<float>(wide);
            else out[k] = static_cast<int>(wide);
        }
    if (doc.contains("floats"))
        for (auto& [k, v] : doc["floats"].items()) {
            if (!v.is_number()) return false;
            out[k] = v.get<float>();
        }
    if (doc.contains("strings"))
        for (auto& [k, v] : doc["strings"].items()) {
            if (!v.is_string()) return false;
            out[k] = v.get<std::string>();
        }
    return true;
}

template <typename T>
T Get(const std::string& key, T def) {
    auto& vals = S().values;
    auto it = vals.find(key);
    if (it == vals.end()) return def;
    if (auto* v = std::get_if<T>(&it->second)) return *v;
    return def;  // stored under another type: like a missing key
}

template <typename T>
void Set(const std::string& key, T value) {
    auto& vals = S().values;
    auto it = vals.find(key);
    if (it != vals.end()) {
        if (auto* v = std::get_if<T>(&it->second); v && *v == value) return;
        it->second = std::move(value);
    } else {
        vals.emplace(key, std::move(value));
    }
    MarkDirty();
}

}  // namespace

std::unique_ptr<StoreBackend> MakeFileStoreBackend(const std::string& path) {
    return std::make_unique<FileStoreBackend>(path);
}
std::unique_ptr<StoreBackend> MakeMemoryStoreBackend(std::string initial) {
    return std::make_unique<MemoryStoreBackend>(std::move(initial));
}

namespace Store {

void Open(std::unique_ptr<StoreBackend> backend) {
    auto& s = S();
    if (s.backend && s.dirty) Save();
    s.backend = std::move(backend);
    s.values.clear();
    s.dirty = false;
    s.writeFailedLogged = false;
    if (!s.backend) return;
    std::optional<std::string> text = s.backend->Read();
    if (!text || text->empty()) return;
    std::map<std::string, Value> loaded;
    if (Parse(*text, loaded)) {
        s.values = std::move(loaded);
        return;
    }
    // Never overwrite what we could not read: keep it aside before the next write.
    std::string aside = s.backend->KeepAside(*text);
    Log::Warning("Store is damaged; starting from defaults (kept the old data as " +
                 (aside.empty() ? std::string("nothing: could not write a copy") : aside) + ")");
    if (aside.empty()) s.backend.reset();  // no copy: do not risk overwriting the only one
}

int GetInt(const std::string& key, int def) { return Get<int>(key, def); }
float GetFloat(const std::string& key, float def) { return Get<float>(key, def); }
std::string GetString(const std::string& key, const std::string& def) { return Get<std::string>(key, def); }
void SetInt(const std::string& key, int v) { Set<int>(key, v); }
void SetFloat(const std::string& key, float v) { Set<float>(key, v); }
void SetString(const std::string& key, const std::string& v) { Set<std::string>(key, v); }
bool HasKey(const std::string& key) { return S().values.count(key) != 0; }
void DeleteKey(const std::string& key) {
    if (S().values.erase(key)) MarkDirty();
}
void DeleteAll() {
    if (S().values.empty()) return;
    S().values.clear();
    MarkDirty();
}

void Save() {
    auto& s = S();
    if (!s.dirty || !s.backend) return;
    if (s.backend->Write(Serialize())) {
        s.dirty = false;
        s.writeFailedLogged = false;
    } else if (!s.writeFailedLogged) {
        // Values stay in memory and dirty, so the next flush tries again.
        Log::Warning("Store could not be written; will retry");
        s.writeFailedLogged = true;
        s.dirtySince = s.now;
    } else {
        s.dirtySince = s.now;
    }
}

void Tick(float realTime) {
    auto& s = S();
    s.now = realTime;
    if (s.dirty && realTime - s.dirtySince >= kFlushDelay) Save();
}

bool dirty() { return S().dirty; }
std::string ToJson() { return Serialize(); }

}  // namespace Store
}  // namespace gloop
