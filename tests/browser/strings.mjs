// The bundle's labels as the device shows them in a language, read from its string tables,
// so a test walks the screens by the texts a person sees in English and in Chinese.

import { readFileSync } from 'node:fs';
import path from 'node:path';

import { repository } from './device.mjs';

const tables = new Map();

// The entries of an old-style "key" = "text"; table, as the bundle ships them.
function table(language, name) {
  const file = path.join(repository, 'prefs', 'resources', `${language}.lproj`, `${name}.strings`);
  if (!tables.has(file)) {
    const entries = new Map();
    const pattern = /"((?:[^"\\]|\\.)*)"\s*=\s*"((?:[^"\\]|\\.)*)"\s*;/g;
    const unescape = (text) => JSON.parse(`"${text}"`);
    for (const [, key, text] of readFileSync(file, 'utf8').matchAll(pattern))
      entries.set(unescape(key), unescape(text));
    tables.set(file, entries);
  }
  return tables.get(file);
}

// The label of `key` in the bundle's table (Root unless named), falling back as the device
// does: the language, then English, then the key itself.
export function label(key, language, name = 'Root') {
  return table(language, name).get(key) ?? table('en', name).get(key) ?? key;
}
