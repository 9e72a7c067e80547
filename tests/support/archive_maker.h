// Real self-unpacking archives for tests: a small DOS program of ours in front of the ZIP data
// that Debian's zip makes of a directory.
#pragma once

#include <cstdint>
#include <string>

// The DOS program: an MZ image that says it unpacks under DOS and ends.
std::string DosProgramBytes();

// Zips `members` of `directory` (names as they stand, links stored as links, directories with
// all they hold; "." for everything) in that order with `options` for zip, puts the DOS program
// in front and writes the whole to `archive`. `adjust` runs
// zip -A, so the directory's offsets count from the file's start; without it they count from the
// ZIP data's start, as some archivers leave them.
void MakeSelfUnpackingArchive(const std::string& directory, const std::string& archive,
                              bool adjust = true, const std::string& options = "",
                              const std::string& members = ".");

// Each of the archive's records that hold the name `from` (local header and directory) gets the
// name `to`, of the same length: names zip itself would never store.
void RenameMembers(const std::string& archive, const std::string& from, const std::string& to);

// The compression method both records of member `name` give.
void SetMemberMethod(const std::string& archive, const std::string& name, int method);

// Both records of member `name` say that the name is UTF-8, as zip here never does.
void MarkNameUtf8(const std::string& archive, const std::string& name);

// Both records of member `name` say that it unpacks to `size` bytes.
void SetMemberSize(const std::string& archive, const std::string& name, uint32_t size);

// The directory entry of member `to` points at the local header and data of member `from`, with
// its method, checksum and sizes, as an archive whose members share data would.
void ShareMemberData(const std::string& archive, const std::string& from, const std::string& to);

// Both records of member `name` say it was last written at this DOS date and time.
void SetMemberTime(const std::string& archive, const std::string& name, unsigned date,
                   unsigned time);

// The directory entry of member `name` says it was made by the host `madeBy` (high byte: 0 DOS,
// 3 Unix) with these external attributes (DOS's in the low byte, a Unix mode in the high half).
void SetMemberAttributes(const std::string& archive, const std::string& name, unsigned madeBy,
                         unsigned long attributes);

// Every member gets the one-line comment `comment` (zip's own tool writes it).
void CommentEveryMember(const std::string& archive, const std::string& comment);
