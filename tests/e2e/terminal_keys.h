// The bytes an xterm sends for the keys the end-to-end tests press.
#pragma once

namespace keys {

constexpr const char* kEnter = "\r";
constexpr const char* kEscape = "\x1b";
constexpr const char* kCtrlC = "\x03";
constexpr const char* kF1 = "\x1bOP";
constexpr const char* kUp = "\x1b[A";
constexpr const char* kPageDown = "\x1b[6~";
constexpr const char* kAltF10 = "\x1b[21;3~";
constexpr const char* kAltN = "\x1bn";

}  // namespace keys
