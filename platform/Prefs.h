#pragma once
// The preference store: 32-bit integers and strings under text keys, kept across runs.
// Reads come from memory; every write is committed at once.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace ts::Prefs {

bool hasKey(std::string_view key);
int32_t getInt(std::string_view key, int32_t fallback = 0);
void setInt(std::string_view key, int32_t value);
std::string getString(std::string_view key);
void setString(std::string_view key, std::string_view value);
// Runs the writes made inside `writes` as one transaction: all of them land or none.
void transaction(const std::function<void()>& writes);

}  // namespace ts::Prefs
