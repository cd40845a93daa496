/*
 * Reads typed, range-checked values out of a JSON object and leaves the caller's value untouched
 * whenever a check fails. Each read goes through Field, which notes the name as asked for, and
 * failures go through Problem, which counts and logs them. Nested readers made by Object and Item
 * share the root's problem counter and extend its path, but keep their own set of asked names.
 * ReportUnknownFields compares the object with that set, so it belongs after the last read. The
 * Base64 functions at the end serve Bytes and work on their own as well.
 */
#include "lattice/detail/record_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>

#include "platform/engine/log.h"

namespace gloop::record {

using nlohmann::json;

namespace {

std::string Show(const json& v) {
    // Up to 40 bytes are shown whole; 41 or more become the first 37 plus three dots, which is 40
    // again.
    std::string text = v.dump();
    // A warning quotes the value, not a whole damaged blob.
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

std::string Range(float lo, float hi) {
    std::ostringstream s;
    s << lo << ".." << hi;
    return s.str();
}

// Infinities and NaN are refused here because a NaN would slip through the callers' range tests,
// where both comparisons with it are false. out may already be overwritten when this returns
// false.
bool Finite(const json& v, double& out) {
    if (!v.is_number()) return false;
    out = v.get<double>();
    return std::isfinite(out);
}

}  // namespace

// The root reader creates the counter, and nested readers receive the same pointer, so problems()
// gives the total for the whole tree from whichever reader is asked.
Reader::Reader(const json& object, std::string file) : Reader(object, std::move(file), "", std::make_shared<int>(0)) {}

Reader::Reader(const json& object, std::string file, std::string path, std::shared_ptr<int> problems)
    : object_(&object), file_(std::move(file)), path_(std::move(path)), problems_(std::move(problems)) {}

std::string Reader::PathOf(const char* key) const { return path_ + key; }

const json* Reader::Field(const char* key) {
    // Noted before the lookup and before any type check, so a field with a bad value is reported
    // once for that and not again as unknown.
    asked_.insert(key);
    auto it = object_->find(key);
    return it == object_->end() ? nullptr : &*it;
}

void Reader::Problem(const char* key, const std::string& what) {
    ++*problems_;
    Log::Warning("Record \"" + file_ + "\": field \"" + PathOf(key) + "\" " + what + "; its default is kept");
}

void Reader::Float(const char* key, float& v, float lo, float hi) {
    const json* f = Field(key);
    if (!f) return;
    double d;
    if (!Finite(*f, d)) return Problem(key, "is " + Show(*f) + ", not a number");
    // Compared as a double, before narrowing: 1.00000001 against a limit of 1 is refused, although
    // as a float it would round to exactly 1.
    if (d < lo || d > hi) return Problem(key, "is " + Show(*f) + ", outside " + Range(lo, hi));
    v = static_cast<float>(d);
}

void Reader::Int(const char* key, int32_t& v, int32_t lo, int32_t hi) {
    const json* f = Field(key);
    if (!f) return;
    // The JSON type decides, not the value: 3.0 is stored as a floating-point number and is
    // refused.
    if (!f->is_number_integer()) return Problem(key, "is " + Show(*f) + ", not a whole number");
    // Read wide so that a huge number is reported as out of range rather than wrapped.
    int64_t value;
    // Clamped before the cast: 18446744073709551615 would otherwise turn into -1 and could pass
    // the range test.
    if (f->is_number_unsigned()) value = static_cast<int64_t>(std::min<uint64_t>(f->get<uint64_t>(), INT64_MAX));
    else value = f->get<int64_t>();
    if (value < lo || value > hi)
        return Problem(key, "is " + Show(*f) + ", outside " + std::to_string(lo) + ".." + std::to_string(hi));
    v = static_cast<int32_t>(value);
}

void Reader::IntOf(const char* key, int32_t& v, const std::vector<int32_t>& allowed) {
    // Int reads into a copy, so v changes only once the value is found in the list.
    int32_t value = v;
    const int before = *problems_;
    Int(key, value, INT32_MIN, INT32_MAX);
    // A raised count means Int has already warned, and a second warning would be noise. An absent
    // field stops here too, since the default in v need not be one of the allowed values.
    if (*problems_ != before || !present(key)) return;
    for (int32_t a : allowed)
        if (a == value) {
            v = value;
            return;
        }
    std::string list;
    for (int32_t a : allowed) list += (list.empty() ? "" : ", ") + std::to_string(a);
    Problem(key, "is " + std::to_string(value) + ", not one of " + list);
}

void Reader::Bool(const char* key, bool& v) {
    const json* f = Field(key);
    if (!f) return;
    if (!f->is_boolean()) return Problem(key, "is " + Show(*f) + ", not true or false");
    v = f->get<bool>();
}

void Reader::String(const char* key, std::string& v) {
    const json* f = Field(key);
    if (!f) return;
    if (!f->is_string()) return Problem(key, "is " + Show(*f) + ", not a text");
    const std::string& s = f->get_ref<const std::string&>();
    if (s.size() > kMaxString) return Problem(key, "is longer than " + std::to_string(kMaxString) + " bytes");
    // Taken as unsigned so that UTF-8 bytes from 0x80 up do not turn negative and count as control
    // characters.
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return Problem(key, "holds a control character");
    v = s;
}

void Reader::Color(const char* key, SerializableColor& v, float lo, float hi) {
    const json* f = Field(key);
    if (!f) return;
    if (!f->is_array() || (f->size() != 3 && f->size() != 4))
        return Problem(key, "is " + Show(*f) + ", not [r, g, b] or [r, g, b, a]");
    // Alpha starts at 1, so a three-entry list gives an opaque colour. Channels are collected here
    // first, and one bad channel leaves all of v as it was.
    double c[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < f->size(); ++i) {
        if (!Finite((*f)[i], c[i])) return Problem(key, "is " + Show(*f) + ", not a list of numbers");
        if (c[i] < lo || c[i] > hi) return Problem(key, "has a channel outside " + Range(lo, hi));
    }
    v = SerializableColor(float(c[0]), float(c[1]), float(c[2]), float(c[3]));
}

void Reader::Vector3(const char* key, SerializableVector3& v, float limit) {
    const json* f = Field(key);
    if (!f) return;
    if (!f->is_array() || (f->size() != 2 && f->size() != 3)) return Problem(key, "is " + Show(*f) + ", not [x, y, z]");
    double c[3] = {0, 0, 0};
    for (size_t i = 0; i < f->size(); ++i) {
        if (!Finite((*f)[i], c[i])) return Problem(key, "is " + Show(*f) + ", not a list of numbers");
        if (std::fabs(c[i]) > limit) return Problem(key, "has a component outside " + Range(-limit, limit));
    }
    v = SerializableVector3(float(c[0]), float(c[1]), float(c[2]));
}

void Reader::Quaternion(const char* key, SerializableQuaternion& v) {
    const json* f = Field(key);
    if (!f) return;
    if (!f->is_array() || f->size() != 4) return Problem(key, "is " + Show(*f) + ", not [x, y, z, w]");
    double c[4];
    double length = 0;
    for (size_t i = 0; i < 4; ++i) {
        if (!Finite((*f)[i], c[i]) || std::fabs(c[i]) > 1e6) return Problem(key, "is " + Show(*f) + ", not a rotation");
        length += c[i] * c[i];
    }
    length = std::sqrt(length);
    // Guards the division below. A usable value is scaled to length 1: [0, 0, 3, 4] has length 5
    // and becomes (0, 0, 0.6, 0.8).
    if (length < 1e-6) return Problem(key, "has no length, so it is no rotation");
    v = SerializableQuaternion(float(c[0] / length), float(c[1] / length), float(c[2] / length), float(c[3] / length));
}

void Reader::Bytes(const char* key, std::vector<uint8_t>& v, size_t maxBytes) {
    const json* f = Field(key);
    if (!f) return;
    if (!f->is_string()) return Problem(key, "is " + Show(*f) + ", not Base64 text");
    const std::string& s = f->get_ref<const std::string&>();
    // Judged from the text length, four characters to three bytes, so an oversized text is turned
    // away before anything is decoded.
    if (s.size() / 4 * 3 > maxBytes) return Problem(key, "holds more than " + std::to_string(maxBytes) + " bytes");
    // DecodeBase64 clears its output first, so it works on a local vector and v keeps its default
    // when decoding fails.
    std::vector<uint8_t> bytes;
    if (!DecodeBase64(s, bytes)) return Problem(key, "is not Base64 text");
    v = std::move(bytes);
}

std::unique_ptr<Reader> Reader::Object(const char* key) {
    const json* f = Field(key);
    if (!f) return nullptr;
    if (!f->is_object()) {
        Problem(key, "is " + Show(*f) + ", not an object");
        return nullptr;
    }
    // The nested reader points into this object's JSON rather than copying it, so the root JSON
    // must outlive it too. Plain new is used because std::make_unique cannot reach the private
    // constructor.
    return std::unique_ptr<Reader>(new Reader(*f, file_, PathOf(key) + ".", problems_));
}

const json* Reader::Array(const char* key, size_t maxItems) {
    const json* f = Field(key);
    if (!f) return nullptr;
    if (!f->is_array()) {
        Problem(key, "is " + Show(*f) + ", not a list");
        return nullptr;
    }
    // A list that is too long is refused whole, not cut to maxItems.
    if (f->size() > maxItems) {
        Problem(key, "has more than " + std::to_string(maxItems) + " entries");
        return nullptr;
    }
    return f;
}

std::unique_ptr<Reader> Reader::Item(const char* key, size_t i, const json& entry) {
    // The index becomes part of the path, so a field x in entry 2 of "list" is reported as
    // "list[2].x".
    const std::string path = PathOf(key) + "[" + std::to_string(i) + "]";
    if (!entry.is_object()) {
        ++*problems_;
        Log::Warning("Record \"" + file_ + "\": field \"" + path + "\" is " + Show(entry) +
                     ", not an object; its default is kept");
        return nullptr;
    }
    return std::unique_ptr<Reader>(new Reader(entry, file_, path + ".", problems_));
}

// Call this after all other reads: a field not yet asked for at this point is reported and counted
// as a problem.
void Reader::ReportUnknownFields() {
    for (auto it = object_->begin(); it != object_->end(); ++it) {
        if (asked_.count(it.key())) continue;
        ++*problems_;
        Log::Warning("Record \"" + file_ + "\": unknown field \"" + path_ + it.key() + "\" is ignored");
    }
}

namespace {
// The value 0..63 of a Base64 character, or -1. '=' gives -1 as well, which is how padding in the
// wrong place is caught.
int Sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}  // namespace

// Empty text is valid and gives no bytes. On failure out may hold the groups decoded before the
// bad character.
bool DecodeBase64(const std::string& text, std::vector<uint8_t>& out) {
    out.clear();
    if (text.size() % 4 != 0) return false;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int pad = 0;
        // Padding is recognised only at the end of the last group; elsewhere '=' reaches Sextet
        // and fails the decode.
        if (last && text[i + 3] == '=') pad = text[i + 2] == '=' ? 2 : 1;
        int s[4];
        for (int k = 0; k < 4 - pad; ++k)
            if ((s[k] = Sextet(text[i + k])) < 0) return false;
        for (int k = 4 - pad; k < 4; ++k) s[k] = 0;
        // Four 6-bit values make 24 bits, cut into three bytes. "TWE=" gives 19, 22, 4 and a
        // filler 0, so n is 0x4D6100; with pad 1 only 0x4D and 0x61 are kept.
        const uint32_t n = (uint32_t(s[0]) << 18) | (uint32_t(s[1]) << 12) | (uint32_t(s[2]) << 6) | uint32_t(s[3]);
        out.push_back(uint8_t(n >> 16));
        if (pad < 2) out.push_back(uint8_t(n >> 8));
        if (pad < 1) out.push_back(uint8_t(n));
    }
    return true;
}

std::string EncodeBase64(const std::vector<uint8_t>& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t left = bytes.size() - i;
        // Missing bytes of the last group count as zero. A lone 0x4D gives n = 0x4D0000, whose top
        // sextets 19 and 16 are 'T' and 'Q', so the text is "TQ==".
        const uint32_t n = (uint32_t(bytes[i]) << 16) | (left > 1 ? uint32_t(bytes[i + 1]) << 8 : 0) |
                           (left > 2 ? uint32_t(bytes[i + 2]) : 0);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        // One leftover byte fills two characters and two fill three; '=' makes up the rest,
        // keeping the length a multiple of four as DecodeBase64 requires.
        out += left > 1 ? kAlphabet[(n >> 6) & 63] : '=';
        out += left > 2 ? kAlphabet[n & 63] : '=';
    }
    return out;
}

}  // namespace gloop::record
