// The record of one kwendar run: its handles, options, counts and block position, and the
// statuses it can end with.
#pragma once

#include <cstdint>

#include "dos_handles.h"

namespace kwendar {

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
  // Byte counts for the statistics line, wide enough for any file.
  std::int64_t inputCount = 0;
  std::int64_t outputCount = 0;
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

}  // namespace kwendar
