/** The Mantine theme of both windows, and the CSS variables it adds for the light and dark schemes. */
export { cssVariablesResolver, theme } from './theme';
