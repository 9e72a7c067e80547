// The scan codes a native keyboard decoder gives beside the extended keys' of backend.h: those the
// PC gives with the Esc, Backspace and Enter characters, and those of Alt with the top row's keys.
#pragma once

#include <cstdint>

constexpr uint8_t kEscScan = 0x01;
constexpr uint8_t kBackspaceScan = 0x0E;
constexpr uint8_t kEnterScan = 0x1C;

// Alt with 1 to 9 is 120 to 128, then Alt with 0, - and =.
constexpr uint8_t kAltOneScan = 120;
constexpr uint8_t kAltZeroScan = 129;
constexpr uint8_t kAltMinusScan = 130;
constexpr uint8_t kAltEqualsScan = 131;
