// The list's page-size select and its hint's popover, kept apart so that their code (the toolkit's combobox and
// popover, and the floating-layer library under them) loads after the list is drawn rather than before it.
export { Popover, Select } from '@mantine/core';
