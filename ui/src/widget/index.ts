// The widget area's public entry: the page the widget window's route shows.
export { WidgetPage } from './widget-page';
