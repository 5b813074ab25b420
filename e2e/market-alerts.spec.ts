// Price alerts in the browser preview against the service: an alert stored before signing in
// fires at once, as toast and system notification, and is paused; alerts are created, edited,
// re-armed and deleted on the alerts page.
import { expect, test } from '@playwright/test';
import { AlertsPage } from './pages/alerts';
import { ShellPage } from './pages/shell';
import { signInThroughService } from './pages/service-session';

test('alerts fire once when signed in and are kept on the alerts page', async ({ page, request, context }) => {
  await context.grantPermissions(['notifications']);
  // Every system notification shown is recorded.
  await page.addInitScript(() => {
    const shown: string[] = [];
    (window as unknown as { shownNotifications: string[] }).shownNotifications = shown;
    const Real = window.Notification;
    class Recording extends Real {
      constructor(title: string, options?: NotificationOptions) {
        super(title, options);
        shown.push(`${title}: ${options?.body ?? ''}`);
      }
    }
    window.Notification = Recording as typeof Notification;
  });
  const shell = new ShellPage(page);
  const errors = shell.watchErrors();
  await shell.open();
  await shell.startFresh();
  await shell.switchEdition('BUSINESS');
  await expect.poll(() => page.evaluate(() => localStorage.getItem('orlan-data') ?? '')).toContain('"edition":"business"');
  // An alert whose mark any price passes, stored before signing in.
  await page.evaluate(() => {
    const data = JSON.parse(localStorage.getItem('orlan-data')!) as { alerts?: unknown[] };
    data.alerts = [
      { id: 'a1', symbol: 'NESN.SW', name: 'Nestlé', condition: 'above', value: 0.5, active: true, createdAt: '2026-01-05T10:00:00.000Z' },
    ];
    localStorage.setItem('orlan-data', JSON.stringify(data));
  });
  await signInThroughService(page, request, 'alarm');

  await expect(shell.toasts.filter({ hasText: /^Alarm · Nestlé: Kurs steigt über 0\.5 \(jetzt [\d.]+\)$/ })).toHaveCount(1);
  await expect.poll(() => page.evaluate(() => (window as unknown as { shownNotifications: string[] }).shownNotifications)).toEqual([
    expect.stringMatching(/^Preisalarm: Nestlé: Kurs steigt über 0\.5 \(jetzt [\d.]+\)$/),
  ]);

  await shell.go('alerts');
  const alerts = new AlertsPage(page, shell.content);
  await expect(alerts.section(/^Aktiv · 0$/)).toContainText('Keine aktiven Alarme.');
  const fired = alerts.section(/^Ausgelöst oder pausiert · 1$/);
  await expect(fired.locator('.alert-row')).toContainText(/ausgelöst \d+\. \S+ \d\d:\d\d/);
  await expect(page.getByRole('switch', { name: 'Systemmeldungen erlauben' })).toHaveAttribute('aria-checked', 'true');

  // A new alert through the editor; the mark is typed with a decimal comma.
  await page.getByRole('button', { name: 'Neuer Alarm' }).click();
  await expect(alerts.dialog).toContainText('Neuer Preisalarm');
  await alerts.fill('Nestlé', 'Kurs fällt unter', '1’000');
  await expect(alerts.save()).toBeDisabled();
  await alerts.dialog.getByPlaceholder('0').fill('1,5');
  await expect(alerts.save()).toBeEnabled();
  await alerts.save().click();
  await expect(shell.toasts.filter({ hasText: 'Alarm gespeichert' })).toHaveCount(1);
  const active = alerts.section(/^Aktiv · 1$/);
  await expect(active.locator('.alert-row')).toContainText('Kurs fällt unter 1.5');
  await expect(active.locator('.alert-row')).toContainText(/−\d+\.\d % entfernt/);

  // Edit it into a day-change alert: no distance for change conditions.
  await active.getByRole('button', { name: 'Bearbeiten' }).click();
  await expect(alerts.dialog).toContainText('Alarm bearbeiten');
  await expect(alerts.search()).toHaveCount(0);
  await alerts.fill(null, 'Tagesgewinn über', '25');
  await expect(alerts.dialog.getByText('Prozent')).toBeVisible();
  await alerts.save().click();
  await expect(active.locator('.alert-row')).toContainText('Tagesgewinn über 25 %');
  await expect(alerts.rows()).toHaveCount(2);

  // Re-arm the fired one, then delete it without a question.
  await fired.getByRole('button', { name: 'Wieder aktivieren' }).click();
  await expect(alerts.section(/^Aktiv · 2$/)).toBeVisible();
  await expect(alerts.section(/^Ausgelöst oder pausiert/)).toHaveCount(0);
  await alerts.row('Kurs steigt über 0.5').getByRole('button', { name: 'Löschen' }).click();
  await expect(alerts.rows()).toHaveCount(1);
  expect(errors).toEqual([]);
});
