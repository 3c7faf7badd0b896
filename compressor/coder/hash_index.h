// The encoder's index of dictionary entries by (prefix, suffix), for constant-time look-ups.
#pragma once

#include <array>
#include <cstdint>

#include "phrase_dictionary.h"

namespace kwendar {

// bucketHead of record b: first entry of bucket b's chain; chainNext of record x: the entry
// after x in its chain. 0 ends a chain.
struct HashRecord {
  std::uint16_t bucketHead;
  std::uint16_t chainNext;
};
using HashIndex = std::array<HashRecord, kCodeCount>;

// Spreads the suffixes over the buckets; indexed by byte code, or 0 for the end of input.
inline constexpr std::array<std::uint16_t, 257> HashMixTable = {
    1218, 141,  2955, 23,   1439, 2623, 3894, 4063, 924,  2135, 1119, 1029, 1046, 328,  985,  461,
    1291, 678,  3091, 3424, 1206, 2252, 2216, 271,  3343, 487,  393,  3319, 636,  1733, 989,  3063,
    1643, 1270, 3120, 1843, 608,  2259, 2407, 1698, 594,  3038, 3075, 2207, 3259, 256,  3107, 2484,
    2312, 1131, 1277, 3771, 79,   1716, 2324, 684,  2291, 1053, 3943, 2798, 1118, 2241, 1750, 1169,
    2984, 2700, 1801, 3114, 3440, 1565, 3543, 3461, 1183, 1173, 2337, 2987, 289,  2404, 2794, 3705,
    194,  882,  1057, 1197, 2204, 2260, 839,  3363, 3225, 3052, 592,  537,  1387, 1249, 1065, 3332,
    3945, 1079, 1687, 471,  714,  442,  1136, 492,  2352, 3291, 1465, 2811, 3056, 2436, 3753, 2844,
    1028, 4031, 2519, 1859, 1845, 674,  2326, 2435, 3548, 2148, 2752, 4029, 2634, 355,  1260, 2839,
    754,  3007, 1193, 972,  335,  1787, 502,  919,  3784, 1320, 3318, 1094, 593,  3269, 3095, 1840,
    3523, 628,  316,  2765, 343,  3812, 1939, 341,  1989, 753,  257,  2161, 2838, 495,  1442, 149,
    585,  2902, 3226, 2410, 33,   2605, 251,  1052, 1686, 3167, 2253, 733,  2411, 3230, 1368, 2985,
    4,    1403, 1376, 2821, 1499, 2504, 800,  696,  2689, 2105, 3476, 3085, 1014, 2478, 911,  1490,
    3442, 2466, 3147, 3289, 140,  742,  2676, 1446, 2193, 2577, 1095, 2675, 3224, 1954, 1910, 508,
    4002, 2869, 1127, 201,  2305, 2226, 4001, 1883, 3692, 2346, 3466, 3752, 2469, 966,  1353, 3148,
    1491, 1966, 848,  3611, 2795, 1754, 2962, 1587, 2990, 3009, 3215, 417,  385,  2139, 3815, 2570,
    2459, 463,  1778, 3229, 814,  973,  4085, 2719, 277,  3827, 3309, 2222, 3047, 2746, 2024, 2086,
    1513,
};

// The bucket of the pair (prefix, suffix); below 4096 since both parts are.
inline std::uint16_t bucketOf(std::uint16_t prefix, std::uint16_t suffix) {
  return static_cast<std::uint16_t>(prefix ^ HashMixTable[suffix]);
}

}  // namespace kwendar
