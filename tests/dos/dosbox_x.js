// node dosbox_x.js <emulators dist folder> <tree> <settings>: runs DOSBox-X (WebAssembly, npm
// package "emulators") headless on the files of <tree>/c and <tree>/d, which its autoexec
// mounts as drives C: and D: from its folders C and D.
// Once the autoexec has echoed END-OF-DOS-RUN it writes every file of both drives back into
// <tree>, so that the tree holds what DOS left there, as after a run of DOSBox on the host
// directories. Exit status 2 when the emulator itself broke down (a WebAssembly trap: the run
// left no result, the tree is as before), 1 when the run failed otherwise or did not end in time.
"use strict";
globalThis.self = globalThis;  // the package expects a browser's global object
const fs = require("fs");
const path = require("path");

const [dist, tree, settings] = process.argv.slice(2).map((a) => path.resolve(a));
const kDrives = ["c", "d"];
const kLongestRunMs = 100000;
const kEndMark = "END-OF-DOS-RUN";  // the autoexec's last line echoes it

function Fail(error) {
  process.stderr.write(String(error && error.stack ? error.stack : error) + "\n");
  process.exit(error instanceof WebAssembly.RuntimeError ? 2 : 1);
}
// The emulator's traps surface here, outside any await of ours.
process.on("uncaughtException", Fail);
process.on("unhandledRejection", Fail);

// Every file below the drive folders as the package takes it, and the folders among them,
// each after its parent.
function HostFiles() {
  const files = [], folders = [];
  const walk = (relative) => {
    for (const entry of fs.readdirSync(path.join(tree, relative), { withFileTypes: true })) {
      const name = path.posix.join(relative, entry.name);
      if (entry.isDirectory()) {
        folders.push(name);
        walk(name);
      } else {
        // A copy with a buffer of its own: a small file's Buffer is a slice of a shared pool,
        // and the package reads the whole underlying buffer.
        files.push({ path: name, contents: new Uint8Array(fs.readFileSync(path.join(tree, name))) });
      }
    }
  };
  for (const drive of kDrives) {
    folders.push(drive);
    walk(drive);
  }
  const inEmulator = (name) => name.replace(/^[cd]/, (drive) => drive.toUpperCase());
  return {
    files: files.map((f) => ({ path: inEmulator(f.path), contents: f.contents })),
    folders: folders.map(inEmulator),
  };
}

// The package's file list holds files only; every folder, empty ones included, comes in a zip
// archive of folder entries, which the package unpacks before DOS starts. (Making them with
// MKDIR on the package's root mounted in DOS now and then stopped the emulator with a
// WebAssembly error.)
function FolderArchive(folders) {
  const u16 = (v) => [v & 0xff, (v >> 8) & 0xff];
  const u32 = (v) => [...u16(v & 0xffff), ...u16(v >>> 16)];
  const entries = [], directory = [];
  for (const folder of folders) {
    const name = [...Buffer.from(folder + "/", "latin1")];
    // Needs version 1.0, no flags, stored, dated 1980-01-01, no CRC, no bytes.
    const fields = [...u16(10), ...u16(0), ...u16(0), ...u16(0), ...u16(0x21), ...u32(0),
                    ...u32(0), ...u32(0), ...u16(name.length), ...u16(0)];
    // Made by version 2.0, no comment, disk 0, no internal attributes, the DOS folder bit.
    directory.push(...u32(0x02014b50), ...u16(20), ...fields, ...u16(0), ...u16(0), ...u16(0),
                   ...u32(0x10), ...u32(entries.length), ...name);
    entries.push(...u32(0x04034b50), ...fields, ...name);
  }
  const end = [...u32(0x06054b50), ...u16(0), ...u16(0), ...u16(folders.length),
               ...u16(folders.length), ...u32(directory.length), ...u32(entries.length), ...u16(0)];
  return new Uint8Array([...entries, ...directory, ...end]);
}

function Find(node, name) {
  return (node.nodes || []).find((n) => n.name === name);
}

// Writes the emulator's folder `inEmulator` back over the host's `relative`: its files, and
// none it removed.
async function WriteBack(ci, node, inEmulator, relative) {
  const host = path.join(tree, relative);
  fs.mkdirSync(host, { recursive: true });
  const kept = new Set();
  for (const child of node.nodes || []) {
    kept.add(child.name);
    const from = path.posix.join(inEmulator, child.name);
    const to = path.posix.join(relative, child.name);
    if (child.nodes) await WriteBack(ci, child, from, to);
    else fs.writeFileSync(path.join(tree, to), await ci.fsReadFile(from));
  }
  for (const entry of fs.readdirSync(host))
    if (!kept.has(entry)) fs.rmSync(path.join(host, entry), { recursive: true });
}

async function Main() {
  require(path.join(dist, "emulators.js"));
  const emulators = globalThis.emulators;
  emulators.pathPrefix = dist + "/";
  const { files, folders } = HostFiles();
  const text = fs.readFileSync(settings, "latin1");
  const ci = await emulators.dosboxXNode([
    FolderArchive(folders),
    { dosboxConf: text, jsdosConf: { version: "8" } },
    ...files,
  ]);
  // The file tree is read only once the autoexec has ended: asking the package for it while DOS
  // runs stops the emulator now and then.
  const ended = new Promise((resolve) => {
    ci.events().onStdout((text) => {
      process.stderr.write(text + "\n");  // into the run's log
      if (text.includes(kEndMark)) resolve();
    });
  });
  const late = new Promise((resolve) => setTimeout(resolve, kLongestRunMs, "late"));
  if ((await Promise.race([ended, late])) === "late") Fail("DOSBox-X did not finish the run in time");
  const root = await ci.fsTree();
  for (const drive of kDrives) {
    const folder = drive.toUpperCase();
    await WriteBack(ci, Find(root, folder) || { nodes: [] }, folder, drive);
  }
  await ci.exit();
  process.exit(0);
}

Main().catch(Fail);
