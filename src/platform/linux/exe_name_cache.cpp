/*
 * Keeps two generations of names: Find searches the finished one, Keep appends to the next, and
 * EndScan swaps them. Each generation is a PID-sorted entry list plus one string of names back to
 * back, which the entries address by offset.
 */
#include "platform/linux/exe_name_cache.h"

#include <algorithm>
#include <utility>

namespace proclist {

std::optional<std::string_view> ExeNameCache::Find(std::uint32_t processId, std::uint64_t startTime,
                                                   std::string_view shortName) const {
  const auto found =
      std::lower_bound(entries_.begin(), entries_.end(), processId,
                       [](const Entry& entry, std::uint32_t id) { return entry.processId < id; });
  // The search may land on another process: with PIDs 10 and 30 kept, asking for 20 finds 30, so
  // the PID is compared again.
  if (found == entries_.end() || found->processId != processId || found->startTime != startTime ||
      std::string_view(found->shortName.data(), found->shortNameLength) != shortName) {
    return std::nullopt;
  }
  return std::string_view(names_).substr(found->nameStart, found->nameLength);
}

void ExeNameCache::BeginScan() {
  nextEntries_.clear();
  nextNames_.clear();
}

void ExeNameCache::Keep(std::uint32_t processId, std::uint64_t startTime,
                        std::string_view shortName, std::string_view exeName) {
  Entry entry{.processId = processId,
              .shortNameLength = 0,
              .startTime = startTime,
              .nameStart = nextNames_.size(),
              .nameLength = exeName.size()};
  if (shortName.size() > entry.shortName.size()) return;
  std::copy(shortName.begin(), shortName.end(), entry.shortName.begin());
  entry.shortNameLength = static_cast<std::uint8_t>(shortName.size());
  // An exeName that Find gave points into names_, a separate string, so growing nextNames_ cannot
  // invalidate it.
  nextNames_.append(exeName);
  nextEntries_.push_back(entry);
}

void ExeNameCache::EndScan() {
  std::swap(entries_, nextEntries_);
  std::swap(names_, nextNames_);
  nextEntries_.clear();
  nextNames_.clear();
}

}  // namespace proclist
