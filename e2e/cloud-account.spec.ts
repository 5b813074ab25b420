// The sign-in form's rules, the code step and the resend countdown, against the real service.
import { expect, test } from '@playwright/test';
import { AccountPage, codeFor } from './pages/account';
import { ShellPage } from './pages/shell';

test('the sign-in form checks its input, filters the code and counts down before a new code', async ({ page }) => {
  test.setTimeout(90_000);
  await page.clock.install();
  const shell = new ShellPage(page);
  const account = new AccountPage(page, shell);
  const errors = shell.watchErrors();
  await shell.open();
  await shell.startFresh();
  await account.open();
  await expect(page.getByRole('heading', { name: 'Anmelden', level: 1 })).toBeVisible();

  const email = `lea.${Date.now()}@example.ch`;
  const submit = account.form.getByRole('button', { name: 'Konto erstellen' });
  const message = account.form.locator('.cloud-message');
  await account.fillCredentials('register', email, '123456789');
  await expect(message).toHaveText('Mindestens 10 Zeichen.');
  await expect(submit).toBeDisabled();
  await account.form.locator('input[type="password"]').first().fill('1234567890');
  await expect(message).toHaveText('Die Passwörter stimmen nicht überein.');
  await account.field('Passwort wiederholen').fill('1234567890');
  await expect(message).toHaveCount(0);
  await expect(submit).toBeEnabled();
  await account.form.getByRole('checkbox').uncheck();
  await expect(submit).toBeDisabled();
  await account.form.getByRole('checkbox').check();

  // Signing in needs only one character; the register rules no longer apply.
  await account.form.getByRole('tab', { name: 'Anmelden' }).click();
  await account.form.locator('input[type="password"]').fill('x');
  await expect(account.form.getByRole('button', { name: 'Weiter' })).toBeEnabled();

  const sent = await account.requestCode('register', email, '1234567890');
  await expect(page.getByText(`Wir haben Ihnen einen 6-stelligen Code an ${email} geschickt. Er ist 10 Minuten gültig.`)).toBeVisible();
  const code = account.field('Code aus der E-Mail');
  const confirm = page.getByRole('button', { name: 'Bestätigen' });
  await code.pressSequentially('12ab3');
  await expect(code).toHaveValue('123');
  await expect(confirm).toBeDisabled();
  await code.fill('12345678');
  await expect(code).toHaveValue('123456');

  const resend = page.getByRole('button', { name: /^(Neuer Code in \d+ s|Code erneut senden)$/ });
  await expect(resend).toHaveText('Neuer Code in 60 s');
  await expect(resend).toBeDisabled();
  await page.clock.runFor(1000);
  await expect(resend).toHaveText(/^Neuer Code in 5\d s$/);
  await page.clock.runFor(60_000);
  await expect(resend).toHaveText('Code erneut senden');
  await expect(resend).toBeEnabled();
  // The service itself keeps its minute: the refusal shows in the form.
  await resend.click();
  await expect(page.locator('.cloud-message')).toHaveText(/^Bitte warten Sie noch \d+ Sekunden, bevor Sie einen neuen Code anfordern\.$/);

  const right = await codeFor(email, sent);
  const wrong = right === '000000' ? '111111' : '000000';
  await code.fill(wrong);
  await confirm.click();
  await expect(page.locator('.cloud-message')).toHaveText(/^Der Code ist falsch\./);
  await page.getByRole('button', { name: 'Zurück' }).click();
  await expect(account.field('E-Mail')).toHaveValue(email);
  await expect(account.form.locator('.cloud-message')).toHaveCount(0);
  expect(errors).toEqual([]);
});
