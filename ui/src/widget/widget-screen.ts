// The widget's screen, loaded by the widget window's route on its first visit.
export { WidgetPage } from './widget-page';
