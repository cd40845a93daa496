// The store reader: any text opens without crashing, and what the store then writes opens
// again as it was, with no warning.
#include <cstdint>
#include <string>

#include "fuzz_common.h"
#include "platform/engine/log.h"
#include "platform/engine/store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace gloop;
    Log::SetEcho(false);
    Log::Clear();
    Store::Open(MakeMemoryStoreBackend(std::string(reinterpret_cast<const char*>(data), size)));
    Store::GetInt("shopcurrency");
    Store::GetFloat("KelpGame_X2_Spawn_Coin_timer");
    Store::GetString("LastScene");
    Store::SetInt("fuzz", 1);
    const std::string written = Store::ToJson();
    Store::Open(nullptr);  // a read-only store says so as it closes; that is not the point here
    Log::Clear();
    Store::Open(MakeMemoryStoreBackend(written));
    if (!Log::Warnings().empty()) fuzz::Broken("the store's own output does not read back cleanly");
    if (Store::ToJson() != written) fuzz::Broken("the store's own output changed on a round trip");
    return 0;
}
