/** The frame of both windows: the providers, the routes and the layouts that compose the other areas. */
export { App } from './app';
export { preloadLiveScreen } from './app-routes';
export { askForStartRoute } from './start-route';
