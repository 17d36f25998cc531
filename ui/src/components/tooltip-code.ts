// The toolkit's tooltip, kept apart so that its code (and the positioning library under it) loads on first use.
export { Tooltip } from '@mantine/core';
