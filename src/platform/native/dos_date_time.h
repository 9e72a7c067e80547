// The date and time DOS keeps for a file, as the calendar reads it.
#pragma once

#include <cstdint>

// Date bits 15-9 years since 1980, 8-5 month, 4-0 day; time bits 15-11 hours, 10-5 minutes,
// 4-0 seconds halved. DOS keeps local time.
struct DosDateTime {
  uint16_t date;
  uint16_t time;
};

struct CalendarTime {
  int year, month, day, hour, minute, second;
};

// The stamp's calendar fields; false when no calendar holds it (month 0, 30 February, 24:00).
bool CalendarOfDosTime(DosDateTime stamp, CalendarTime* calendar);
