// System notifications through the web view's Notification interface: permission is asked once
// while it is undecided; without the interface, or without permission, nothing is shown.
export function notificationsSupported(): boolean {
  return typeof Notification !== 'undefined';
}

export function notificationsGranted(): boolean {
  return notificationsSupported() && Notification.permission === 'granted';
}

/** Asks the platform for permission (when it has notifications); true when granted. */
export async function requestNotifications(): Promise<boolean> {
  if (!notificationsSupported()) return false;
  try {
    if (Notification.permission === 'default') await Notification.requestPermission();
  } catch {
    return false;
  }
  return Notification.permission === 'granted';
}

export function showSystemNotification(title: string, body: string): void {
  if (!notificationsSupported()) return;
  void requestNotifications()
    .then((granted) => {
      if (granted) new Notification(title, { body });
    })
    .catch(() => undefined);
}
