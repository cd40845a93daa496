// The preset records: a slime preset table and a mesh preset, read as the scenes read them.
#include <cstdint>
#include <string>

#include "deform/slime_settings.h"
#include "fuzz_common.h"
#include "platform/engine/json_text.h"
#include "platform/engine/object.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace gloop;
    fuzz::FreshEngine();
    const std::string text(reinterpret_cast<const char*>(data), size);
    nlohmann::json record = ParseJsonText(text);
    if (record.is_discarded()) return 0;
    ReadMeshSettings(record, "fuzz");
    auto* table = GameObject::Create("SlimeSettings")->AddComponent<SlimeSettings>();
    table->ReadTable(record);
    for (int i = -1; i < static_cast<int>(table->slimeSettings.size()) + 1 && i < 8; ++i) table->SetSettings(i);
    return 0;
}
