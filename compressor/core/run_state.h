// The process-wide record of one kwendar run, and the two coder drivers that use it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dos_handles.h"
#include "file_stamp.h"

namespace kwendar {

inline constexpr std::size_t kBlockBufferBytes = 1536;  // 512 code groups
inline constexpr std::size_t kCodeRingStorageBytes = 2050;
inline constexpr std::size_t kByteRingStorageBytes = 2049;
inline constexpr std::size_t kCodeRingSlots = kCodeRingStorageBytes / sizeof(std::uint16_t);
inline constexpr std::size_t kPreReadBytes = 6;

// The highest slot index of each ring the drivers lay over the work buffers.
inline constexpr std::int16_t kEncoderInputLast = 2048;  // byteRingStorage: 2049 slots
inline constexpr std::int16_t kEncoderCodeLast = 1024;   // codeRingStorage: 1025 codes
inline constexpr std::int16_t kDecoderOutputLast = 2047;
inline constexpr std::int16_t kDecoderCodeLast = 1023;

struct RunState {
  DosHandle inputHandle = kStandardInput;
  DosHandle outputHandle = kStandardOutput;
  std::int16_t statistics = 0;  // /s: write the statistics line
  std::int16_t noisy = 0;       // /n: write progress digits
  char progressDigit = '0';
  // The block reader met the end of the input (a read that gave no bytes, or a cut-off
  // group) and gave the end code for it; a decompression that stops at a real end code
  // never reads that far.
  std::int16_t inputEnded = 0;
  // Bytes read ahead to choose the direction, compressed or checked as the input's start.
  std::int16_t preReadCount = 0;
  std::uint8_t preReadBytes[kPreReadBytes] = {};
  // Byte counts for the statistics line, wide enough for any file.
  std::int64_t inputCount = 0;
  std::int64_t outputCount = 0;
  // The work buffers, obtained by the command line before the run and given back after it.
  std::uint8_t* blockBuffer = nullptr;       // kBlockBufferBytes
  std::uint16_t* codeRingStorage = nullptr;  // kCodeRingSlots codes (kCodeRingStorageBytes)
  std::uint8_t* byteRingStorage = nullptr;   // kByteRingStorageBytes
  std::int16_t blockFill = 0;    // writer: bytes in use; reader: offset of the next group
  std::int16_t blockCount = 0;   // reader: bytes the last block read gave
  std::int16_t halfPending = 0;  // one code of a pair is held in heldCode
  std::uint16_t heldCode = 0;
};

// Statuses of a run besides 0; each comes with its message on standard error.
enum RunStatus : std::int16_t {
  StatusReadFirstFailed = 101,       // compress: input read fails before the first byte
  StatusReadFailed = 102,            // compress: input read fails later
  StatusCodeWriteFailed = 110,       // compress: block write fails during the run
  StatusCodeReadFailed = 201,        // decompress: reading codes fails
  StatusFirstByteWriteFailed = 202,  // decompress: output write fails during the run
  StatusByteWriteFailed = 203,       // decompress: output write fails during the run
  StatusInvalidData = 204,           // decompress: a code the compressor cannot produce
  StatusDataEndsEarly = 205,         // decompress: the input ends before the end code
  StatusFinalWriteFailed = 250,      // the end codes or the last output cannot be written
  StatusLastBlockShort = 251,        // compress: the last block is written short
  StatusNoStorage = 1001,            // a table of the run cannot be had
  StatusInputError = 1101,           // decompress: the first read fails
  StatusInputTooShort = 1102,        // decompress: fewer than 6 bytes
  StatusNotCompressed = 1103,        // decompress: the signature is not 6, 255
};

// Compresses inputHandle into outputHandle. 0, or a RunStatus after its message.
std::int16_t compressFile(RunState& run, DosHandles& dos);

// Restores outputHandle from the compressed inputHandle. 0, or a RunStatus after its message.
std::int16_t decompressFile(RunState& run, DosHandles& dos);

}  // namespace kwendar
