/*
 * Replays a traced run on a small model of the disk and checks what a power cut at each point
 * could leave behind. Names and inodes are kept apart: a tree maps names to inode numbers, while
 * the writes and syncs of each inode are lists of call indices. The whole run is replayed first,
 * because the allowed outcome of a path depends on the tree at the end. Then, for each cut, the
 * initial tree is rebuilt with every subset of the not yet durable name changes, and each
 * resulting tree is tested path by path.
 */
#include "powercut/crash_states.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

using Inode = int;
// Cannot collide with a real inode, since numbers are handed out upwards from 1 and the root is 0.
constexpr Inode kAbsent = -1;
constexpr Inode kRoot = 0;

// Directory inode: its entries, name to inode.
using Tree = std::map<Inode, std::map<std::string, Inode>>;

// A change of names: `name` in `directory` gets `inode` (kAbsent: the name goes); a rename is
// two such, of one call, reaching the disk together.
struct NameChange {
  Inode directory;
  std::string name;
  Inode inode;
};
struct EntryCall {
  size_t call;
  std::vector<NameChange> changes;
};

// `initial` is the tree before the first call and the base of every crash state; `live` follows
// the calls and ends as the tree after the run.
struct Replay {
  Tree initial;
  Tree live;
  std::set<Inode> directories;
  std::map<std::string, Inode> initialFiles;  // relative path: inode
  std::vector<EntryCall> entryCalls;
  // Call indices by inode, ascending because calls are replayed in order; Whole relies on front()
  // being the first write and back() the last.
  std::map<Inode, std::vector<size_t>> writes, syncs;
  std::map<int, Inode> descriptors;
  std::set<size_t> onTree;  // the calls on a file of the tree (not the terminal's, not a pipe's)
  Inode next = 1;
};

// An empty path gives no parts, so Resolve("") is the root itself.
std::vector<std::string> PartsOf(const std::string& relative) {
  std::vector<std::string> parts;
  for (const fs::path& part : fs::path(relative))
    if (!part.empty() && part != "/") parts.push_back(part.string());
  return parts;
}

// Walks down from the root one name at a time. An inode that is no key of the tree has nothing
// below it, so a path going on past a file is absent.
Inode Resolve(const Tree& tree, const std::string& relative) {
  Inode at = kRoot;
  for (const std::string& part : PartsOf(relative)) {
    auto directory = tree.find(at);
    if (directory == tree.end()) return kAbsent;
    auto entry = directory->second.find(part);
    if (entry == directory->second.end()) return kAbsent;
    at = entry->second;
  }
  return at;
}

// The directory holding `relative` and its last name.
NameChange PlaceOf(const Tree& tree, const std::string& relative) {
  fs::path path(relative);
  // For "D/A" this is the inode of D and the name "A"; for "A" the parent is empty and resolves to
  // the root. The inode stays kAbsent, so the result as it stands means removal until a caller
  // sets it.
  return NameChange{Resolve(tree, path.parent_path().string()), path.filename().string(), kAbsent};
}

// Works on any tree, `live` during the replay and a crash state during the check, and needs the
// changes in call order.
void Apply(Tree& tree, const EntryCall& entry) {
  for (const NameChange& change : entry.changes) {
    if (change.directory == kAbsent) continue;
    // operator[] is needed here: a directory made during the run has no key in a state built from
    // `initial` until its first entry arrives.
    auto& names = tree[change.directory];
    if (change.inode == kAbsent)
      names.erase(change.name);
    else
      names[change.name] = change.inode;
  }
}

// The prefix is cut off by length alone, so `path` must lie under `root`: with root "/tmp/x",
// "/tmp/x/D/A" gives "D/A" and the root itself gives "".
std::string RelativeOf(const std::string& root, const std::string& path) {
  if (path.size() <= root.size()) return "";
  return path.substr(root.size() + 1);
}

// Changes `live` at once, so that the next call's paths are resolved against the names as they
// then stand, and keeps the change for the cuts to include or leave out.
void Record(Replay& replay, size_t index, std::vector<NameChange> changes) {
  EntryCall entry{index, std::move(changes)};
  Apply(replay.live, entry);
  replay.entryCalls.push_back(entry);
}

Inode Fresh(Replay& replay, bool directory) {
  const Inode inode = replay.next++;
  if (directory) {
    replay.directories.insert(inode);
    // Gives even an empty directory a key, which ExpectationsOf needs for its live.at().
    replay.live[inode];
  }
  return inode;
}

// The descriptor comes first because it stays with its inode whatever happens to the name. The
// path serves for a descriptor whose open was not replayed, as in the hand traces that sync the
// root on descriptor 4.
Inode InodeOfDescriptor(const Replay& replay, const std::string& root, const DiskCall& call) {
  auto known = replay.descriptors.find(call.fd);
  if (known != replay.descriptors.end()) return known->second;
  if (!Within(call.path, root)) return kAbsent;
  return Resolve(replay.live, RelativeOf(root, call.path));
}

void ReplayOpen(Replay& replay, const std::string& root, size_t i, const DiskCall& call) {
  const std::string relative = RelativeOf(root, call.path);
  Inode inode = Resolve(replay.live, relative);
  if (inode == kAbsent && call.creates) {
    inode = Fresh(replay, false);
    NameChange place = PlaceOf(replay.live, relative);
    place.inode = inode;
    Record(replay, i, {place});
  } else if (inode != kAbsent && call.truncates) {
    // Truncating an existing file destroys its old bytes, so it counts as a write; a file just
    // created has none to lose.
    replay.writes[inode].push_back(i);
  }
  if (inode != kAbsent) replay.descriptors[call.fd] = inode;
}

void ReplayNames(Replay& replay, const std::string& root, size_t i, const DiskCall& call) {
  const std::string from = RelativeOf(root, call.path);
  NameChange source = PlaceOf(replay.live, from);
  // Must be looked up before Record changes `live`, or the moved name would already be gone.
  const Inode moved = Resolve(replay.live, from);
  if (call.kind == DiskCallKind::kMakeDirectory) {
    source.inode = Fresh(replay, true);
    return Record(replay, i, {source});
  }
  // `source` still carries kAbsent from PlaceOf, which makes this a removal.
  if (call.kind == DiskCallKind::kUnlink) return Record(replay, i, {source});
  const std::string to = RelativeOf(root, call.target);
  NameChange target = PlaceOf(replay.live, to);
  target.inode = moved;
  if (call.kind == DiskCallKind::kLink) return Record(replay, i, {target});
  if (call.exchanges) source.inode = Resolve(replay.live, to);
  // One EntryCall for both halves, so no state shows the file under both names or neither. The
  // source goes first: if both names are the same, the entry is erased and then set again rather
  // than lost.
  Record(replay, i, {source, target});
}

void ReplayCall(Replay& replay, const std::string& root, size_t i, const DiskCall& call) {
  if (NamesByPath(call)) replay.onTree.insert(i);
  switch (call.kind) {
    case DiskCallKind::kOpen:
      return ReplayOpen(replay, root, i, call);
    case DiskCallKind::kMakeDirectory:
    case DiskCallKind::kUnlink:
    case DiskCallKind::kRename:
    case DiskCallKind::kLink:
      return ReplayNames(replay, root, i, call);
    case DiskCallKind::kClose:
      // The number may be reused by a later open and must not lead to the old file.
      replay.descriptors.erase(call.fd);
      return;
    case DiskCallKind::kOwnership:
      // A change of mode or owner makes a cut point but leaves the bytes alone, so it is not put
      // among the writes.
      if (InodeOfDescriptor(replay, root, call) != kAbsent) replay.onTree.insert(i);
      return;
    default:
      break;
  }
  const Inode inode = InodeOfDescriptor(replay, root, call);
  if (inode == kAbsent) return;
  replay.onTree.insert(i);
  if (call.kind == DiskCallKind::kSync)
    replay.syncs[inode].push_back(i);
  else
    replay.writes[inode].push_back(i);
}

Replay ReplayOf(const TreeBefore& before, const std::string& root,
                const std::vector<DiskCall>& calls) {
  Replay replay;
  replay.directories.insert(kRoot);
  replay.live[kRoot];
  std::vector<std::string> directories = before.directories;
  // A parent sorts before what it holds ("D" before "D/E"), and PlaceOf needs the parent already
  // in the tree.
  std::sort(directories.begin(), directories.end());
  for (const std::string& directory : directories) {
    NameChange place = PlaceOf(replay.live, directory);
    place.inode = Fresh(replay, true);
    // Applied without Record: what existed before the run is on the disk in every state and never
    // an open change. The call number 0 is not read.
    Apply(replay.live, EntryCall{0, {place}});
  }
  for (const std::string& file : before.files) {
    NameChange place = PlaceOf(replay.live, file);
    place.inode = Fresh(replay, false);
    replay.initialFiles[file] = place.inode;
    Apply(replay.live, EntryCall{0, {place}});
  }
  replay.initial = replay.live;
  for (size_t i = 0; i < calls.size(); ++i) ReplayCall(replay, root, i, calls[i]);
  return replay;
}

// Both ends are excluded: a sync at index `cut` has not run yet. For a change at 1 and a sync at
// 2, cut 3 is synced and cut 2 is not.
bool SyncedBetween(const std::vector<size_t>& syncs, size_t after, size_t cut) {
  return std::any_of(syncs.begin(), syncs.end(), [&](size_t s) { return s > after && s < cut; });
}

// A move between directories needs both synced. With the rename at 0, D synced at 1 and the root
// at 2, the change is still open at cut 2 and durable at cut 3.
bool Durable(const Replay& replay, const EntryCall& entry, size_t cut) {
  for (const NameChange& change : entry.changes) {
    auto syncs = replay.syncs.find(change.directory);
    if (syncs == replay.syncs.end() || !SyncedBetween(syncs->second, entry.call, cut)) return false;
  }
  return true;
}

// The file's bytes at the cut are whole: an old file untouched, a new one fully written and
// synced after its last write.
bool Whole(const Replay& replay, Inode inode, bool initial, size_t cut) {
  auto writes = replay.writes.find(inode);
  const std::vector<size_t> none;
  const std::vector<size_t>& list = writes == replay.writes.end() ? none : writes->second;
  if (initial) return list.empty() || list.front() >= cut;
  // A new file that is never written is whole while empty.
  if (list.empty()) return true;
  if (list.back() >= cut) return false;
  auto syncs = replay.syncs.find(inode);
  // With a write at 1, a rename at 2 and only the directory synced at 3, the file has no sync of
  // its own, so cuts 3 and 4 both find it not whole.
  return syncs != replay.syncs.end() && SyncedBetween(syncs->second, list.back(), cut);
}

// The two inodes a path may hold, kAbsent where it had no file. When D is 1, the old A is 2 and T
// is 3, renaming T over A gives A the pair 2 and 3.
struct Expectation {
  std::string path;
  Inode before;
  Inode after;
};

void Reach(const Tree& tree, Inode at, std::set<Inode>& reached) {
  // The set also marks visited inodes, so one with several names is walked once.
  if (!reached.insert(at).second) return;
  auto directory = tree.find(at);
  if (directory == tree.end()) return;
  for (const auto& entry : directory->second) Reach(tree, entry.second, reached);
}

std::string Shown(const Expectation& file, Inode found) {
  if (found == kAbsent) return file.path + " absent";
  if (found == file.before) return file.path + " old, not whole";
  if (found == file.after) return file.path + " new, not whole";
  return file.path + " holds another file";
}

// The faults of one state, "" when it has none.
std::string FaultsOf(const Replay& replay, const Tree& state, const std::vector<Expectation>& files,
                     size_t cut) {
  std::string faults;
  // Needed beside the check by path: for A moved to D/A, each name alone may be absent, but a
  // state without both has lost the bytes.
  std::set<Inode> reached;
  Reach(state, kRoot, reached);
  for (const Expectation& file : files) {
    const Inode found = Resolve(state, file.path);
    const bool initial = found != kAbsent && found == file.before;
    bool fine = (found == file.before || found == file.after) &&
                (found == kAbsent || Whole(replay, found, initial, cut));
    // An old file that no name holds any more must have been replaced by its new one.
    if (fine && file.before != kAbsent && reached.count(file.before) == 0)
      fine = found != kAbsent && found == file.after;
    if (!fine) faults += (faults.empty() ? "" : "; ") + Shown(file, found);
  }
  return faults;
}

// Starts from the files before the run, then walks the final tree to fill in `after`. A file that
// lived only in between, such as a temporary one renamed away, gets no expectation.
std::vector<Expectation> ExpectationsOf(const Replay& replay) {
  std::map<std::string, Expectation> files;
  for (const auto& initial : replay.initialFiles)
    files[initial.first] = Expectation{initial.first, initial.second, kAbsent};
  std::vector<std::pair<std::string, Inode>> stack{{"", kRoot}};
  while (!stack.empty()) {
    auto [path, directory] = stack.back();
    stack.pop_back();
    for (const auto& entry : replay.live.at(directory)) {
      const std::string child = path.empty() ? entry.first : path + "/" + entry.first;
      if (replay.directories.count(entry.second) != 0) {
        stack.push_back({child, entry.second});
        continue;
      }
      auto known = files.find(child);
      if (known == files.end()) known = files.emplace(child, Expectation{child, kAbsent, 0}).first;
      known->second.after = entry.second;
    }
  }
  std::vector<Expectation> list;
  for (const auto& file : files) list.push_back(file.second);
  return list;
}

// Each open change doubles the states, so 16 means up to 65536 trees for one cut; beyond that the
// check throws instead of leaving states out.
constexpr size_t kMostOpenChanges = 16;

// Example: T created at 0, A unlinked at 3, root synced at 4. At cut 4 both changes are open,
// giving four states; the two with the unlink applied lack A and are faulty.
void CheckCut(const Replay& replay, const std::vector<Expectation>& files,
              const std::vector<DiskCall>& calls, size_t cut, CrashStates& result) {
  std::vector<const EntryCall*> open;
  for (const EntryCall& entry : replay.entryCalls)
    if (entry.call < cut && !Durable(replay, entry, cut)) open.push_back(&entry);
  if (open.size() > kMostOpenChanges)
    throw std::runtime_error("too many unsynced changes at call " + std::to_string(cut));
  CrashFinding finding{cut, cut < calls.size() ? calls[cut].line : "the end", "", 0};
  // Bit k of `chosen` says whether open[k] reached the disk.
  for (unsigned long chosen = 0; chosen < (1ul << open.size()); ++chosen) {
    Tree state = replay.initial;
    size_t next = 0;
    for (const EntryCall& entry : replay.entryCalls) {
      if (entry.call >= cut) break;
      // `open` was filled in the order of entryCalls, so one running index pairs them, compared by
      // address.
      const bool isOpen = next < open.size() && open[next] == &entry;
      // `next` advances for every open change, taken or not; durable ones skip this test and are
      // always applied.
      if (isOpen && (chosen & (1ul << next++)) == 0) continue;
      Apply(state, entry);
    }
    ++result.states;
    const std::string faults = FaultsOf(replay, state, files, cut);
    if (faults.empty()) continue;
    // Only the first faulty state is described; the others are just counted.
    if (finding.faultyStates++ == 0) finding.found = faults;
  }
  if (finding.faultyStates > 0) result.faults.push_back(finding);
}

}  // namespace

TreeBefore TreeBeforeRun(const std::string& root) {
  TreeBefore tree;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    const std::string relative = fs::relative(entry.path(), root).string();
    // is_directory() follows links, so a link to a directory must be ruled out here; the iterator
    // does not descend into it either.
    if (entry.is_directory() && !entry.is_symlink())
      tree.directories.push_back(relative);
    else if (entry.is_regular_file())
      tree.files.push_back(relative);
  }
  return tree;
}

CrashStates CheckCrashStates(const std::string& root, const TreeBefore& before,
                             const std::vector<DiskCall>& calls) {
  const Replay replay = ReplayOf(before, root, calls);
  const std::vector<Expectation> files = ExpectationsOf(replay);
  CrashStates result;
  for (size_t cut = 0; cut <= calls.size(); ++cut) {
    // A cut before a close, a read-only open or a call off the tree leaves the same states as the
    // next cut, so it is skipped. The cut after the last call is always checked.
    if (cut < calls.size() && (!ChangesDisk(calls[cut]) || replay.onTree.count(cut) == 0)) continue;
    ++result.cutPoints;
    CheckCut(replay, files, calls, cut, result);
  }
  return result;
}

std::string Describe(const CrashStates& states) {
  std::string text = std::to_string(states.cutPoints) + " cut points, " +
                     std::to_string(states.states) + " states, " +
                     std::to_string(states.faults.size()) + " cut points with faults\n";
  // A finding reads like "before call 4 (...): A absent [2 states]".
  for (const CrashFinding& fault : states.faults)
    text += "  before call " + std::to_string(fault.call) + " (" + fault.where +
            "): " + fault.found + " [" + std::to_string(fault.faultyStates) + " states]\n";
  return text;
}
