// Shared set-up of the fuzz targets: a private copy of the assets (targets that read files
// write their input into it) and a quiet engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace gloop::fuzz {

/// A folder of this process under /dev/shm (or /tmp) holding a copy of the shipped assets,
/// made at the first call. Nothing a target does leaves it.
const std::string& WorkRoot();
/// Writes the input as `relative` under WorkRoot().
void WriteInput(const std::string& relative, const uint8_t* data, size_t size);
/// A fresh headless world on WorkRoot() with the log silent and every component registered.
void FreshEngine();
/// Fails the run (libFuzzer reports it as a crash) when an invariant of ours does not hold.
[[noreturn]] void Broken(const char* what);

}  // namespace gloop::fuzz
