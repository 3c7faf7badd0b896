// Captures of a sector image made as a flux reader records a diskette, for
// tests, fuzzing seeds and benchmarks: the image's sectors laid out on IBM
// tracks (MFM, or FM), kept as bitcells (HFE) or as flux intervals with
// jitter and a drifting rotation speed (SCP, KryoFlux streams), with
// damage where a test asks for it. Written from the formats' descriptions,
// apart from the readers they test.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace tarvin {

enum class Recording : uint8_t { Mfm, Fm };

struct DiskLayout {
  int cylinders = 80;
  int heads = 2;
  int sectors = 18;  // a track, 512 bytes each, numbered from 1
  Recording recording = Recording::Mfm;
  double cellNanoseconds = 1000;  // an MFM cell; an FM cell is two
  double revolutionMilliseconds = 200;
  int step = 1;  // tracks of the capture a cylinder: 2 for a 40-track disk on an 80-track drive
  int revolutions = 3;
  double jitterNanoseconds = 0;  // each flux early or late by up to this
  double speedDrift = 0;         // the speed swings this fraction each way, once a revolution
};

enum class Damage : uint8_t { DataCrc, MissingId };

struct SectorDamage {
  int cylinder = 0;
  int head = 0;
  int sector = 1;
  Damage damage = Damage::DataCrc;
  int revolution = -1;  // -1: every revolution
};

// The cells of track `track` of the capture (a cylinder's when `track` is a
// multiple of the step, else blank), side `head`, in revolution
// `revolution`; one byte, 0 or 1, a cell, FM's cells doubled.
std::vector<uint8_t> trackCells(std::span<const uint8_t> image, const DiskLayout& layout, int track,
                                int head, int revolution, std::span<const SectorDamage> damages);

// The flux intervals of `cells` in nanoseconds, as a drive spinning with
// the layout's drift and jitter gives them; `seed` makes them repeatable.
std::vector<uint32_t> fluxOfCells(std::span<const uint8_t> cells, const DiskLayout& layout,
                                  uint32_t seed);

std::vector<uint8_t> hfeCapture(std::span<const uint8_t> image, const DiskLayout& layout,
                                std::span<const SectorDamage> damages = {});
std::vector<uint8_t> scpCapture(std::span<const uint8_t> image, const DiskLayout& layout,
                                std::span<const SectorDamage> damages = {});
// Each stream file's name and bytes.
std::vector<std::pair<std::string, std::vector<uint8_t>>> kryofluxCapture(
    std::span<const uint8_t> image, const DiskLayout& layout,
    std::span<const SectorDamage> damages = {});

}  // namespace tarvin
