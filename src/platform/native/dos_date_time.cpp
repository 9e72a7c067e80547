/*
 * Splits a packed DOS stamp into calendar fields and hands them over only when they form a real
 * date and time.
 */
#include "platform/native/dos_date_time.h"

namespace {

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

bool CalendarOfDosTime(DosDateTime stamp, CalendarTime* calendar) {
  CalendarTime fields{1980 + (stamp.date >> 9), stamp.date >> 5 & 0x0F, stamp.date & 0x1F,
                      stamp.time >> 11,         stamp.time >> 5 & 0x3F, (stamp.time & 0x1F) * 2};
  // The month is tested first because DaysInMonth indexes its table with month - 1, and four bits
  // can hold 0 or 13 to 15.
  if (fields.month < 1 || fields.month > 12 || fields.day < 1 ||
      fields.day > DaysInMonth(fields.year, fields.month))
    return false;
  // Five bits of halved seconds reach 62, so 30 and 31 fail here.
  if (fields.hour > 23 || fields.minute > 59 || fields.second > 59) return false;
  *calendar = fields;
  return true;
}
