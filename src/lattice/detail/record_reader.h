// Reads one record object field by field, checking each field's type and range. A field
// that is absent keeps the value already in place (the record's default); one of the wrong
// type or out of range keeps it too, with a warning naming the file and the field. Names
// the reader was never asked for are reported as unknown, so a misspelt field is not lost
// in silence.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lattice/serializable.h"

namespace gloop::record {

class Reader {
public:
    /// `object` must outlive the reader; `file` names the record in warnings.
    Reader(const nlohmann::json& object, std::string file);

    void Float(const char* key, float& v, float lo, float hi);
    void Int(const char* key, int32_t& v, int32_t lo, int32_t hi);
    /// One of `allowed`.
    void IntOf(const char* key, int32_t& v, const std::vector<int32_t>& allowed);
    void Bool(const char* key, bool& v);
    /// At most kMaxString bytes, no control characters.
    void String(const char* key, std::string& v);
    /// [r, g, b] or [r, g, b, a], every channel within lo..hi.
    void Color(const char* key, SerializableColor& v, float lo, float hi);
    /// [x, y, z] (or [x, y], z = 0), every component within -limit..limit.
    void Vector3(const char* key, SerializableVector3& v, float limit);
    /// [x, y, z, w] of non-zero length; normalised.
    void Quaternion(const char* key, SerializableQuaternion& v);
    /// Base64 text.
    void Bytes(const char* key, std::vector<uint8_t>& v, size_t maxBytes);

    /// The field as a nested reader when it is an object; null when absent or (with a
    /// warning) not an object.
    std::unique_ptr<Reader> Object(const char* key);
    /// The field when it is a list of at most maxItems; null when absent or (with a warning)
    /// anything else.
    const nlohmann::json* Array(const char* key, size_t maxItems);
    /// A reader for entry i of a list this reader handed out.
    std::unique_ptr<Reader> Item(const char* key, size_t i, const nlohmann::json& entry);

    /// Warns about every field no read asked for (nested readers report their own).
    void ReportUnknownFields();
    /// Warnings so far, nested readers included.
    int problems() const { return *problems_; }
    bool present(const char* key) const { return object_->contains(key); }

    static constexpr size_t kMaxString = 256;

private:
    Reader(const nlohmann::json& object, std::string file, std::string path, std::shared_ptr<int> problems);
    const nlohmann::json* Field(const char* key);
    void Problem(const char* key, const std::string& what);
    std::string PathOf(const char* key) const;

    const nlohmann::json* object_;
    std::string file_;
    std::string path_;  // "slimeMat." for nested fields
    std::shared_ptr<int> problems_;
    std::set<std::string> asked_;
};

/// Standard Base64 with padding; false for any other character or a broken length.
bool DecodeBase64(const std::string& text, std::vector<uint8_t>& out);
std::string EncodeBase64(const std::vector<uint8_t>& bytes);

}  // namespace gloop::record
