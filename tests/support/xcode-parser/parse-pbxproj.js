'use strict';
// Parses an Xcode project file (project.pbxproj) with the xcode package and prints the parsed project as
// JSON on standard output. Exits with 1 and a message on standard error when the file does not parse,
// and with 2 when the package is not installed.
let xcode;
try {
  xcode = require('xcode');
} catch (e) {
  process.stderr.write('the xcode package is missing: run scripts/install-deps.sh\n');
  process.exit(2);
}
const file = process.argv[2];
if (!file) {
  process.stderr.write('usage: parse-pbxproj.js <project.pbxproj>\n');
  process.exit(2);
}
try {
  const project = xcode.project(file);
  project.parseSync();
  process.stdout.write(JSON.stringify(project.hash));
} catch (e) {
  process.stderr.write(String((e && e.message) || e) + '\n');
  process.exit(1);
}
