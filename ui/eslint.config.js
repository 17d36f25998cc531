import js from '@eslint/js';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';
import tseslint from 'typescript-eslint';
import areas from './eslint-area-rules.js';

/**
 * Areas are the top-level folders of src/. An area uses another only through that area's entry file (`index.ts`),
 * and tests reach an area's test helpers through its `testing/index.ts`. A file N folders below src/ reaches another
 * area with exactly N `../`, so one pattern per depth finds every import that goes past an entry, for any area,
 * including ones added later. The files at the top of src/ (main.tsx, the test set-up) compose the program and are
 * not checked.
 */
const MAX_DEPTH = 8;

// The toolkit's tooltip brings its positioning library into whatever window draws it; the deferred one loads both on
// first use. Only the file that the deferred tooltip loads may import the toolkit's.
const TOOLKIT_TOOLTIP = {
  name: '@mantine/core',
  importNames: ['Tooltip'],
  message: 'Use DeferredTooltip from components: it loads the tooltip code on first use instead of at start.',
};
const TOOLTIP_CODE = 'src/components/tooltip-code.ts';

/**
 * The session store is the one carrier of the access token: the transports read it when a request or stream leaves.
 * Anywhere else a prop, a parameter or a field of that name would be a second carrier, so it is refused. The session
 * itself, the transports (the request helpers, the stream client, the host bridge that hands the token to the host's
 * relay and notification stream) and test fakes that record what a transport sent may name it.
 */
const TOKEN_NAME = '/^(accessToken|token|refreshToken)$/';
const TOKEN_MESSAGE =
  'The access token travels only through the session store: read it in a transport (api/, the stream client), not as a prop, parameter or field.';
const TOKEN_CARRIERS = [
  `JSXAttribute[name.name=${TOKEN_NAME}]`,
  `:function > Identifier.params[name=${TOKEN_NAME}]`,
  `:function > AssignmentPattern.params > Identifier.left[name=${TOKEN_NAME}]`,
  `:function > ObjectPattern.params > Property[key.name=${TOKEN_NAME}]`,
  `:function > AssignmentPattern.params > ObjectPattern.left > Property[key.name=${TOKEN_NAME}]`,
  `TSPropertySignature[key.name=${TOKEN_NAME}]`,
  `PropertyDefinition[key.name=${TOKEN_NAME}]`,
].map((selector) => ({ selector, message: TOKEN_MESSAGE }));
const TOKEN_TRANSPORTS = [
  'src/session/**',
  'src/api/api-request.ts',
  'src/live/relay-stream.ts',
  'src/live/connection-loop.ts',
  'src/host/**',
  'src/testing/**',
  'src/*/testing/**',
];

function boundaryRule(depth) {
  const up = '\\.\\./'.repeat(depth);
  return {
    files: [`src/${'*/'.repeat(depth)}*.{ts,tsx}`],
    ignores: [TOOLTIP_CODE],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          paths: [TOOLKIT_TOOLTIP],
          patterns: [
            {
              // ../<area>/<anything but its test entry>
              regex: `^${up}[^./][^/]*/(?!testing$).+`,
              message: "Import another area through its entry file: '<area>' (or '<area>/testing' in tests).",
            },
          ],
        },
      ],
    },
  };
}

export default tseslint.config(
  { ignores: ['dist/', 'node_modules/'] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ['**/*.{ts,tsx}'],
    languageOptions: { globals: globals.browser },
    plugins: { 'react-hooks': reactHooks },
    rules: {
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'error',
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_' }],
      // A fake that reads the object it is handed to (declared first, assigned once, read later in a callback).
      'prefer-const': ['error', { ignoreReadBeforeAssign: true }],
    },
  },
  ...Array.from({ length: MAX_DEPTH }, (_, i) => boundaryRule(i + 1)),
  {
    files: ['src/**/*.{ts,tsx}'],
    plugins: { areas },
    rules: { 'areas/lazy-screen-entry': 'error' },
  },
  {
    files: ['src/*/index.ts', 'src/*/testing/index.ts'],
    plugins: { areas },
    rules: { 'areas/named-entry-exports': 'error' },
  },
  {
    files: ['src/**/*.{ts,tsx}'],
    ignores: TOKEN_TRANSPORTS,
    rules: { 'no-restricted-syntax': ['error', ...TOKEN_CARRIERS] },
  },
  {
    files: ['*.js', 'scripts/**/*.mjs'],
    languageOptions: { globals: globals.node },
  },
);
