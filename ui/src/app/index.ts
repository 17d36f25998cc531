/** The frame of both windows: the providers, the routes and the layouts that compose the other areas. */
export { App } from './app';
export { preloadFirstScreen, preloadWidgetWords } from './app-routes';
export { askForStartRoute } from './start-route';
