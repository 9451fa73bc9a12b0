// The least any /proc reader must do for the list's columns, on one
// thread: list /proc, and open, read and close each of some files of each
// process once. What the refresh is measured against.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace proclist::bench {

inline constexpr std::array<std::string_view, 1> kStatOnly = {"/stat"};
// The two files the stand-in reads for every process.
inline constexpr std::array<std::string_view, 2> kStatAndStatm = {"/stat", "/statm"};

// One scan of `procRoot`: the number of processes whose every file was read.
std::size_t FloorScan(std::span<const std::string_view> files, const char* procRoot = "/proc");

}  // namespace proclist::bench
