// The Linux stand-in for ntdll's NtQuerySystemInformation: the process table
// (information class 5) from /proc, in the 64-bit record layout, through the
// same two-call protocol.
//
// The size query (null buffer, length 0) scans /proc once, keeps that
// scan's records and reports their length with STATUS_INFO_LENGTH_MISMATCH.
// The fill call delivers the kept records (scanning only if none are kept):
// into a buffer too short it writes nothing and reports the needed length
// again; otherwise it writes the records, with name addresses inside the
// caller's buffer, and releases them, so the next size query scans afresh.
#pragma once

#include <cstdint>

#include "native_query.h"
#include "platform/linux/proc_scan.h"

namespace proclist {

// The protocol over `scan`. Never throws: running out of memory gives
// kStatusNoMemory; a scan that fails, its status (see
// ProcScan::Scan), with a needed length of 0; a null
// buffer with a non-zero length, kStatusAccessViolation (nothing is
// written). `returnLength`, when given, receives the needed length on a
// length mismatch and the written length on success.
NtStatus QueryProcessInformation(ProcScan& scan, std::uint32_t informationClass, void* buffer,
                                 std::uint32_t bufferLength, std::uint32_t* returnLength) noexcept;

// The exported stand-in (an NtQuerySystemInformationFunction) over the one
// process-wide scan that reads "/proc". Calls from several threads are
// serialized.
NtStatus PROCLIST_NTAPI ProcNtQuerySystemInformation(std::uint32_t informationClass, void* buffer,
                                                     std::uint32_t bufferLength,
                                                     std::uint32_t* returnLength) noexcept;

}  // namespace proclist
