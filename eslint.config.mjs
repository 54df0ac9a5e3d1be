// The page's modules and the JavaScript tests, checked by `npx eslint` (scripts/test).
import js from '@eslint/js';

const browser = Object.fromEntries(['window', 'document', 'fetch', 'setTimeout', 'clearTimeout', 'CSS', 'Node',
  'FontFace', 'TextDecoderStream', 'HTMLElement', 'console', 'location', 'history', 'sessionStorage', 'URL',
  'encodeURIComponent', 'getComputedStyle', 'Image', 'URLSearchParams', 'requestAnimationFrame', 'MutationObserver', 'performance', 'FormData', 'atob'].map((name) => [name, 'readonly']));
const node = Object.fromEntries(['process', 'console', 'setTimeout', 'clearTimeout', 'setImmediate', 'setInterval', 'clearInterval', 'performance', 'structuredClone', 'URL', 'Buffer']
  .map((name) => [name, 'readonly']));

export default [
  { ignores: ['build/', 'node_modules/', 'test-output/'] },
  js.configs.recommended,
  {
    files: ['web/**/*.js'],
    languageOptions: { sourceType: 'module', globals: browser },
  },
  {
    files: ['tests/**/*.mjs', 'scripts/**/*.mjs', 'bench/**/*.mjs', 'hosts/**/*.mjs', 'eslint.config.mjs'],
    languageOptions: { sourceType: 'module', globals: node },
  },
  {
    // Browser tests, benchmarks and ctl screenshot hand functions to the page, which run there.
    files: ['tests/browser/**/*.mjs', 'bench/**/*.mjs', 'hosts/**/*.mjs'],
    languageOptions: { globals: { ...node, ...browser } },
  },
  {
    rules: {
      'no-unused-vars': ['error', { caughtErrors: 'none' }],
      eqeqeq: 'error',
      'prefer-const': 'error',
    },
  },
];
