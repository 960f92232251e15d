// doc-examples.mjs - runs the examples of hostsim's output in the guides and checks that
// each shows what a real run prints; with --update it writes the real output into them.
//   node tools/doc-examples.mjs [--update] --hostsim PROGRAM FILE.md...
// Run from the source tree (the root of every example). An example is a fenced block whose
// info string holds a marker after its language:
//   ```text hostsim-example [OPTIONS]     a transcript: the lines "> LINE" are the script,
//                                         every other line what hostsim prints (standard
//                                         output and error, as --echo shows them)
//   ```text hostsim-run SCRIPT [file=NAME] [OPTIONS]
//                                         the block is what the run of SCRIPT prints, or
//                                         the file NAME it writes into its output folder
// Examples run with the test classes and meshes (tests/data/) after the project's own and
// the example's options, each in a fresh output folder; in their output that folder's path
// reads as nothing ("example.hss:3: ...") and a path below the source tree as relative to
// it. Exit status: 0 all match (or were updated), 1 an example
// differs (each difference is shown), 2 bad use.
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

const kFence = /^(\s*)```(\S*)\s+(hostsim-example|hostsim-run)\b(.*)$/;
const kTestOptions = ["--classes", "tests/data/Config/Vessels", "--meshes", "tests/data/Meshes"];

function usage(message) {
  console.error(`doc-examples: ${message}\nusage: node tools/doc-examples.mjs [--update] --hostsim PROGRAM FILE.md...`);
  process.exit(2);
}

/// The words of an info string's rest, as a shell splits plain and double-quoted words.
function splitWords(text) {
  const words = [];
  const re = /"([^"]*)"|(\S+)/g;
  let m;
  while ((m = re.exec(text))) words.push(m[1] !== undefined ? m[1] : m[2]);
  return words;
}

/// An option list of a sanitizer with one more option (a sanitizer build's list of the
/// suppressions it used is no output of hostsim's).
function withOption(list, option) {
  return list ? `${list}:${option}` : option;
}

/// Runs hostsim on a script; returns its standard output and error as one text, in order.
function runHostsim(hostsim, options, script, outDir) {
  const args = ["--root", ".", "--out", outDir, ...options, ...kTestOptions, script];
  const env = { ...process.env };
  env.ASAN_OPTIONS = withOption(env.ASAN_OPTIONS, "print_suppressions=0");
  env.LSAN_OPTIONS = withOption(env.LSAN_OPTIONS, "print_suppressions=0");
  const r = spawnSync("sh", ["-c", 'exec "$0" "$@" 2>&1', hostsim, ...args], {
    env,
    encoding: "utf8",
    stdio: ["ignore", "pipe", "pipe"],
    maxBuffer: 64 * 1024 * 1024,
  });
  if (r.error) throw r.error;
  return r.stdout
    .split(outDir + "/")
    .join("")
    .split(process.cwd() + "/")
    .join("");
}

/// The real content of one example block, given its marker, its words and its lines.
function realContent(hostsim, kind, words, lines) {
  const outDir = fs.mkdtempSync(path.join(os.tmpdir(), "doc-example-"));
  try {
    if (kind === "hostsim-example") {
      const script = lines.filter((l) => l.startsWith("> ")).map((l) => l.slice(2));
      const file = path.join(outDir, "example.hss");
      fs.writeFileSync(file, script.join("\n") + "\n");
      return runHostsim(hostsim, ["--echo", ...words], file, outDir);
    }
    const script = words[0];
    const wrote = words.find((w) => w.startsWith("file="));
    const options = words.slice(1).filter((w) => w !== wrote);
    if (!script) throw new Error("hostsim-run needs the SCRIPT it runs");
    const printed = runHostsim(hostsim, options, script, outDir);
    return wrote ? fs.readFileSync(path.join(outDir, wrote.slice(5)), "utf8") : printed;
  } finally {
    fs.rmSync(outDir, { recursive: true, force: true });
  }
}

/// Checks (or updates) the examples of one file; returns the number that differ.
function checkFile(hostsim, file, update) {
  const lines = fs.readFileSync(file, "utf8").split("\n");
  const out = [];
  let differ = 0, count = 0;
  for (let i = 0; i < lines.length; ++i) {
    const m = kFence.exec(lines[i]);
    out.push(lines[i]);
    if (!m) continue;
    const indent = m[1];
    let end = i + 1;
    while (end < lines.length && lines[end].trim() !== "```") ++end;
    if (end >= lines.length) throw new Error(`${file}:${i + 1}: the example's block is not closed`);
    const body = lines.slice(i + 1, end).map((l) => l.slice(indent.length));
    ++count;
    const real = realContent(hostsim, m[3], splitWords(m[4]), body).replace(/\n$/, "");
    const shown = body.join("\n");
    if (real !== shown) {
      ++differ;
      if (!update) {
        console.error(`${file}:${i + 1}: the example shows\n${shown}\nbut hostsim prints\n${real}\n`);
      }
    }
    const realLines = real === "" ? [] : real.split("\n");
    out.push(...(update ? realLines : body).map((l) => indent + l));
    out.push(lines[end]);
    i = end;
  }
  if (update && differ) fs.writeFileSync(file, out.join("\n"));
  console.log(`${file}: ${count} examples, ${differ} ${update ? "updated" : "differ"}`);
  return update ? 0 : differ;
}

const argv = process.argv.slice(2);
let update = false, hostsim = "";
const files = [];
for (let i = 0; i < argv.length; ++i) {
  if (argv[i] === "--update") update = true;
  else if (argv[i] === "--hostsim") hostsim = argv[++i] ?? usage("--hostsim needs the program");
  else files.push(argv[i]);
}
if (!hostsim) usage("--hostsim PROGRAM is required");
if (!files.length) usage("name the guides to check");
let failed = 0;
for (const f of files) {
  try {
    failed += checkFile(path.resolve(hostsim), f, update);
  } catch (e) {
    console.error(String(e.message ?? e));
    failed += 1;
  }
}
if (failed && !update) console.error(`${failed} examples differ: run tools/update-doc-examples.sh to write what hostsim prints`);
process.exit(failed ? 1 : 0);
