/** What the main window does with the host's notification stream: toasts, their clicks, and opening the widget. */
export { NotificationBehaviour } from './notification-behaviour';
