import '@mantine/notifications/styles.layer.css';
import { Notifications } from '@mantine/notifications';

/** The toast area: top right, at most five at once, each gone after four seconds unless it says otherwise. */
export default function NotificationsArea() {
  return <Notifications position="top-right" autoClose={4000} limit={5} containerWidth={440} />;
}
