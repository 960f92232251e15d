// embed.mjs - writes the built viewer template into a C++ source, so that hostsim holds
// it and needs no file at run time: the template as one raw string literal behind
// hostsim::tools::ViewerTemplate().
//
//   node embed.mjs TEMPLATE.html OUT.cpp
import { readFileSync, writeFileSync } from 'node:fs';

const [template, out] = process.argv.slice(2);
if (!template || !out) {
  console.error('usage: node embed.mjs TEMPLATE.html OUT.cpp');
  process.exit(2);
}
const text = readFileSync(template, 'utf8');
const delimiter = 'TRUSS_VIEWER';
// A raw string literal ends at )DELIMITER" and keeps every other character as it is.
if (text.includes(`)${delimiter}"`) || text.includes('\0'))
  throw new Error(`the template holds text that cannot stand in a raw string literal`);
writeFileSync(out, `// Made by hostsim/tools/viewer/embed.mjs from the built viewer template; not to be edited.
#include "hostsim/tools/run_view.h"

namespace hostsim {
namespace tools {

namespace {
const char kTemplate[] = R"${delimiter}(${text})${delimiter}";
}  // namespace

std::string_view ViewerTemplate() { return {kTemplate, sizeof kTemplate - 1}; }

}  // namespace tools
}  // namespace hostsim
`);
