#pragma once

// The program's name, version and release code name, as the version check,
// the about box and feedback messages give them.
namespace ProductVersion {

constexpr const char *Name = "Zelvan";
constexpr const char *Number = "2.0";
constexpr const char *CodeName = "Halberd";

} // namespace ProductVersion
