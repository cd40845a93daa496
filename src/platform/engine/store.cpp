#include "platform/engine/store.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/json_text.h"
#include "platform/engine/log.h"

namespace gloop {
namespace {

using json = nlohmann::json;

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

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes a rename or a new file in the folder durable.
void SyncFolder(const std::string& path) {
    int dfd = ::open(FolderOf(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

class FileStoreBackend : public StoreBackend {
public:
    explicit FileStoreBackend(std::string path) : path_(std::move(path)) {}
    ~FileStoreBackend() override {
        if (lockFd_ >= 0) ::close(lockFd_);  // closing releases the flock
    }

    StoreRead Read() override {
        // Locked at the first read, not at construction: a new backend for the same file is
        // made while the store still holds the old one, which lets go only inside Open.
        if (!lockTried_) TakeLock();
        StoreRead r;
        int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            // Only "no such file" means nothing was stored; anything else (permissions, I/O,
            // a folder in the way) means there may be a store we must not write over.
            if (errno == ENOENT) return r;
            r.status = StoreRead::Status::Unreadable;
            r.detail = std::strerror(errno);
            return r;
        }
        char buf[8192];
        for (;;) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                r.status = StoreRead::Status::Unreadable;
                r.detail = std::strerror(errno);
                ::close(fd);
                return r;
            }
            if (n == 0) break;
            r.text.append(buf, static_cast<size_t>(n));
        }
        ::close(fd);
        r.status = StoreRead::Status::Found;
        return r;
    }

    // The old file stays in place until rename swaps in a complete, synced new one, so a
    // crash or full disk at any point leaves either the old or the new store, never half.
    // One temporary name is enough: the lock keeps other processes from writing.
    bool Write(const std::string& text) override {
        std::string tmp = path_ + ".tmp";
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
        ok = (::close(fd) == 0) && ok;
        if (!ok || std::rename(tmp.c_str(), path_.c_str()) != 0) {
            std::remove(tmp.c_str());
            return false;
        }
        SyncFolder(path_);
        return true;
    }

    // The copy must be whole and on disk before the caller may replace the original, so
    // every step is checked, the size compared, and a name never reused (O_EXCL): two
    // damaged stores in one second get two copies.
    std::string KeepAside(const std::string& text) override {
        const std::string base = path_ + ".damaged-" + std::to_string(static_cast<long long>(std::time(nullptr))) +
                                 "-" + std::to_string(static_cast<long long>(::getpid()));
        for (int attempt = 0; attempt < 1000; ++attempt) {
            const std::string aside = attempt == 0 ? base : base + "-" + std::to_string(attempt);
            int fd = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0) {
                if (errno == EEXIST) continue;
                return "";
            }
            struct stat st {};
            bool ok = WriteAll(fd, text) && ::fsync(fd) == 0 && ::fstat(fd, &st) == 0 &&
                      static_cast<size_t>(st.st_size) == text.size();
            ok = (::close(fd) == 0) && ok;
            if (!ok) {
                std::remove(aside.c_str());
                return "";
            }
            SyncFolder(aside);
            return aside;
        }
        return "";
    }

    std::string WriteBlocker() override { return blocker_; }

private:
    // A lock file beside the store rather than a lock on the store itself: every write
    // renames a new file over the store, and a lock on the old one would go with it.
    void TakeLock() {
        lockTried_ = true;
        const std::string lockPath = path_ + ".lock";
        lockFd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        // Without a lock file (read-only folder) writes fail anyway and say so.
        if (lockFd_ < 0) return;
        while (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR) continue;
            if (errno == EWOULDBLOCK) blocker_ = "another process is using " + path_;
            ::close(lockFd_);
            lockFd_ = -1;
            return;
        }
    }

    std::string path_;
    int lockFd_ = -1;
    bool lockTried_ = false;
    std::string blocker_;
};

class MemoryStoreBackend : public StoreBackend {
public:
    explicit MemoryStoreBackend(std::string initial) : text_(std::move(initial)), has_(!text_.empty()) {}
    StoreRead Read() override {
        StoreRead r;
        if (has_) {
            r.status = StoreRead::Status::Found;
            r.text = text_;
        }
        return r;
    }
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
    json extras = json::object();  // top-level keys of the file we do not know: written back as found
    bool dirty = false;
    double dirtySince = 0;
    double now = 0;
    bool writeFailedLogged = false;
    std::string readOnly;  // why the store must not write; empty when it may
    bool readOnlyLogged = false;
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
    json doc = S().extras;
    doc["version"] = Store::kVersion;
    doc["ints"] = ints;
    doc["floats"] = floats;
    doc["strings"] = strings;
    return doc.dump(1);
}

struct ParsedStore {
    std::map<std::string, Value> values;
    json extras = json::object();
    std::vector<std::string> damaged;  // entries dropped, as "section.key: why"
    bool unusable = false;             // not a store at all: nothing in it can be read
    std::string why;
    long long newerVersion = 0;  // > kVersion when the file comes from a newer build
};

bool ReadInt(const json& v, int& out) {
    if (v.is_number_unsigned()) {
        if (v.get<unsigned long long>() > static_cast<unsigned long long>(INT_MAX)) return false;
    } else if (!v.is_number_integer()) {
        return false;
    } else {
        const long long n = v.get<long long>();
        if (n < INT_MIN || n > INT_MAX) return false;
    }
    out = static_cast<int>(v.get<long long>());
    return true;
}

bool ReadFloat(const json& v, float& out) {
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return false;
    out = static_cast<float>(d);
    return true;
}

ParsedStore Parse(const std::string& text) {
    ParsedStore p;
    std::string error;
    json doc = ParseJsonText(text, &error);
    if (doc.is_discarded()) {
        p.unusable = true;
        p.why = error;
        return p;
    }
    if (!doc.is_object()) {
        p.unusable = true;
        p.why = "not a JSON object";
        return p;
    }
    if (auto it = doc.find("version"); it != doc.end()) {
        int version = 0;
        if (!ReadInt(*it, version) || version < 1) {
            p.damaged.push_back("version: not a version number");
        } else if (version > Store::kVersion) {
            p.newerVersion = version;
            return p;
        }
    }
    struct Section {
        const char* name;
        const char* expected;
        bool (*read)(const json&, Value&);
    };
    static const Section kSections[] = {
        {"ints", "a 32-bit integer",
         [](const json& v, Value& out) {
             int i = 0;
             if (!ReadInt(v, i)) return false;
             out = i;
             return true;
         }},
        {"floats", "a finite 32-bit float",
         [](const json& v, Value& out) {
             float f = 0;
             if (!ReadFloat(v, f)) return false;
             out = f;
             return true;
         }},
        {"strings", "a string",
         [](const json& v, Value& out) {
             if (!v.is_string()) return false;
             out = v.get<std::string>();
             return true;
         }},
    };
    for (const Section& section : kSections) {
        auto it = doc.find(section.name);
        if (it == doc.end()) continue;
        if (!it->is_object()) {
            p.damaged.push_back(std::string(section.name) + ": not an object of keys");
            continue;
        }
        for (auto& [k, v] : it->items()) {
            Value value;
            if (!section.read(v, value)) {
                p.damaged.push_back(std::string(section.name) + "." + k + ": " + v.dump() + " is not " +
                                    section.expected);
            } else if (p.values.count(k)) {
                p.damaged.push_back(std::string(section.name) + "." + k + ": the key is stored twice");
            } else {
                p.values.emplace(k, std::move(value));
            }
        }
    }
    for (auto& [k, v] : doc.items())
        if (k != "version" && k != "ints" && k != "floats" && k != "strings") p.extras[k] = v;
    return p;
}

std::string ListDamaged(const std::vector<std::string>& damaged) {
    std::string out;
    const size_t shown = std::min<size_t>(damaged.size(), 5);
    for (size_t i = 0; i < shown; ++i) out += (i ? "; " : "") + damaged[i];
    if (damaged.size() > shown) out += "; and " + std::to_string(damaged.size() - shown) + " more";
    return out;
}

void GoReadOnly(const std::string& why) {
    S().readOnly = why;
    S().readOnlyLogged = false;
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
    s.backend.reset();  // releases the old backend's lock before a new one may want it
    s.backend = std::move(backend);
    s.values.clear();
    s.extras = json::object();
    s.dirty = false;
    s.writeFailedLogged = false;
    GoReadOnly("");
    if (!s.backend) return;
    const StoreRead read = s.backend->Read();
    if (read.status == StoreRead::Status::Unreadable) {
        GoReadOnly("it could not be read (" + read.detail + ")");
        Log::Warning("Store could not be read (" + read.detail + "); running on defaults and leaving it as it is");
        return;
    }
    // Another process owns the file: read what it holds, never write or copy anything.
    if (std::string blocker = s.backend->WriteBlocker(); !blocker.empty()) {
        GoReadOnly(blocker);
        Log::Warning("Store is in use (" + blocker + "); opened read-only");
    }
    if (read.status == StoreRead::Status::Absent || read.text.empty()) return;
    ParsedStore parsed = Parse(read.text);
    if (parsed.newerVersion > 0) {
        GoReadOnly("it was written by a newer version (" + std::to_string(parsed.newerVersion) + ")");
        Log::Warning("Store was written by a newer version (" + std::to_string(parsed.newerVersion) +
                     "); running on defaults and leaving it untouched");
        return;
    }
    const bool damaged = parsed.unusable || !parsed.damaged.empty();
    if (!parsed.unusable) {
        s.values = std::move(parsed.values);
        s.extras = std::move(parsed.extras);
    }
    if (!damaged) return;
    const std::string what = parsed.unusable ? parsed.why : ListDamaged(parsed.damaged);
    if (!s.readOnly.empty()) {
        Log::Warning("Store is damaged (" + what + "); left as it is");
        return;
    }
    // Never overwrite what we could not read: a whole copy goes aside before the next write.
    const std::string aside = s.backend->KeepAside(read.text);
    if (aside.empty()) {
        GoReadOnly("it is damaged and no copy of it could be kept");
        Log::Warning("Store is damaged (" + what + "); " +
                     (parsed.unusable ? "starting from defaults" : "keeping its good entries") +
                     " and not writing over it, since no copy could be kept");
        return;
    }
    Log::Warning("Store is damaged (" + what + "); " +
                 (parsed.unusable ? "starting from defaults" : "dropped those entries, kept the rest") +
                 " (kept the old data as " + aside + ")");
    // With the original safe aside, the clean store replaces it at the next flush, so the
    // next start neither warns again nor makes another copy.
    MarkDirty();
}

int GetInt(const std::string& key, int def) { return Get<int>(key, def); }
float GetFloat(const std::string& key, float def) { return Get<float>(key, def); }
std::string GetString(const std::string& key, const std::string& def) { return Get<std::string>(key, def); }
void SetInt(const std::string& key, int v) { Set<int>(key, v); }
void SetFloat(const std::string& key, float v) {
    if (!std::isfinite(v)) {
        Log::Warning("Store: " + key + " cannot be " + (std::isnan(v) ? "NaN" : "infinite") + "; kept the old value");
        return;
    }
    Set<float>(key, v);
}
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
    if (!s.readOnly.empty()) {
        if (!s.readOnlyLogged) {
            Log::Warning("Store is read-only (" + s.readOnly + "); changes are kept in memory only");
            s.readOnlyLogged = true;
        }
        s.dirtySince = s.now;
        return;
    }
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

void Tick(double realTime) {
    auto& s = S();
    s.now = realTime;
    if (s.dirty && realTime - s.dirtySince >= kFlushDelay) Save();
}

bool dirty() { return S().dirty; }
const std::string& readOnlyReason() { return S().readOnly; }
std::string ToJson() { return Serialize(); }

}  // namespace Store
}  // namespace gloop
