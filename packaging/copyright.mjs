// Prints the Debian copyright file of the kestrel package: Kestrel's own part from
// packaging/copyright, then every npm package whose code the embedded interface may carry (the
// production dependencies and theirs), with its licence text once per licence.
//   node packaging/copyright.mjs > copyright
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';

const root = resolve(dirname(new URL(import.meta.url).pathname), '..');
// Type declarations and the accessibility checker of the journeys never reach the interface build.
const notShipped = (name) => name.startsWith('@types/') || name.startsWith('@axe-core/');

function packageDir(name, from) {
  for (let dir = from; ; dir = dirname(dir)) {
    const candidate = join(dir, 'node_modules', name);
    if (existsSync(join(candidate, 'package.json'))) return candidate;
    if (dir === root || dir === dirname(dir)) return null;
  }
}

const found = new Map();
function visit(name, from) {
  if (notShipped(name)) return;
  const dir = packageDir(name, from);
  if (!dir || found.has(dir)) return;
  const manifest = JSON.parse(readFileSync(join(dir, 'package.json'), 'utf8'));
  found.set(dir, manifest);
  for (const dep of Object.keys({ ...manifest.dependencies, ...manifest.optionalDependencies }))
    visit(dep, dir);
}
for (const dep of Object.keys(JSON.parse(readFileSync(join(root, 'package.json'), 'utf8')).dependencies))
  visit(dep, root);

const licenceFile = (dir) =>
  readdirSync(dir).find((f) => /^(licen[cs]e|copying)(\.(md|txt))?$/i.test(f));
const indent = (text) =>
  text
    .trim()
    .split('\n')
    .map((line) => (line.trim() === '' ? ' .' : ' ' + line.trimEnd()))
    .join('\n');

const paragraphs = [];
const licenceTexts = new Map();
const byName = [...found.entries()].sort((a, b) => a[1].name.localeCompare(b[1].name));
for (const [dir, manifest] of byName) {
  const licence = String(manifest.license ?? 'unknown').replace(/^\((.*)\)$/, '$1');
  const file = licenceFile(dir);
  const text = file ? readFileSync(join(dir, file), 'utf8') : '';
  const holders = text.split('\n').filter((l) => /^\s*(\(c\)\s*)?copyright\b.*(\d{4}|\(c\)|©)/i.test(l));
  const author = typeof manifest.author === 'string' ? manifest.author : manifest.author?.name;
  const copyright = holders.length
    ? holders.map((l) => l.trim().replace(/^copyright\s*(\(c\)|©)?\s*/i, '')).join('\n ')
    : author ?? `the ${manifest.name} authors`;
  paragraphs.push(
    `Files: ${relative(root, dir)}/*\nCopyright: ${copyright}\nLicense: ${licence}\n` +
      `Comment: ${manifest.name} ${manifest.version}, embedded in the interface of /usr/bin/kestrel`,
  );
  if (!licenceTexts.has(licence) && text) {
    const body = text
      .split('\n')
      .filter((l) => !holders.includes(l))
      .join('\n');
    licenceTexts.set(licence, body);
  }
}

// Licences that Debian ships in /usr/share/common-licenses are referred to, not copied.
const common = (name) => existsSync(`/usr/share/common-licenses/${name}`);
const licenceParagraph = (name, body) => {
  const parts = name.split(/\s+(?:OR|AND)\s+/);
  if (!parts.every(common)) return `License: ${name}\n${indent(body)}`;
  const where = parts.map((p) => `/usr/share/common-licenses/${p}`).join(' and ');
  return `License: ${name}\n On Debian systems the full text of ${parts.join(' and ')} is in\n ${where}.`;
};

const own = readFileSync(join(root, 'packaging/copyright'), 'utf8').trimEnd();
const texts = [...licenceTexts.entries()].map(([name, body]) => licenceParagraph(name, body));
process.stdout.write([own, ...paragraphs, ...texts].join('\n\n') + '\n');
