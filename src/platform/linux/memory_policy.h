// How the Linux program's allocator treats large blocks, set once at
// start-up.
#pragma once

namespace proclist {

// Blocks of at least 128 KiB (the snapshot buffer from about 500 processes
// on) are mapped on their own and given back to the system when freed, at
// every refresh. Left to itself, glibc raises that limit to the size of the
// first such block freed, so the second refresh's snapshot comes from the
// heap and stays resident after the refresh: the resident set and its peak
// would grow by a snapshot's size after the first refresh.
void ReturnLargeBlocksToSystem();

}  // namespace proclist
