// Client mandates through the real service in two browsers: a manager creates a mandate for an
// editor, the editor saves, the manager's stale save is refused and keeps the working copy, and
// revoking the editor's access re-keys the mandate so the editor no longer receives it.
import AxeBuilder from '@axe-core/playwright';
import { expect, test, type Page } from '@playwright/test';
import { ChatPage, newAccount, serviceOffers } from './pages/chat';
import { MandatesPage } from './pages/mandates';
import { asUser, OrganisationPage } from './pages/organisation';
import { animationsDone } from './pages/shell';

/** WCAG 2.1 AA findings on the page as it is, contrast included. */
async function accessibility(page: Page): Promise<string[]> {
  await animationsDone(page);
  const result = await new AxeBuilder({ page }).withTags(['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa']).analyze();
  return result.violations.flatMap((v) => v.nodes.slice(0, 3).map((n) => `${v.id} at ${n.target.join(' ')}: ${v.help}`));
}

const STALE = 'Das Mandat wurde inzwischen von einer anderen Person geändert. Bitte laden Sie neu.';

test('a manager shares a mandate with an editor, a stale save keeps its copy, revoking re-keys', async ({ browser, request }) => {
  test.setTimeout(300_000);
  test.skip(!(await serviceOffers(request, '/mandates')), 'this service build has no mandate endpoints');
  const [olga, eva] = [newAccount('Olga'), newAccount('Eva')];
  const [o, e] = [await ChatPage.open(browser, request, olga), await ChatPage.open(browser, request, eva)];
  const errors = [o, e].map((p) => p.shell.watchErrors());
  for (const p of [o, e]) await p.setUp();
  const org = new OrganisationPage(o);
  await org.open();
  await org.create('Muster Vermögensverwaltung AG');
  await org.invite(eva, 'Mitglied');

  const om = new MandatesPage(o);
  await om.open();
  await expect(o.page.getByText('Noch keine Mandanten')).toBeVisible();
  await om.create('Familie Muster', [[eva, 'Bearbeiten']]);
  await om.tab('Zugriff');
  await expect(om.keyNote()).toContainText('Schlüsselversion 1 ·');

  // The editor opens and saves new cash.
  const em = new MandatesPage(e);
  await em.open();
  await expect(em.list).toContainText('Familie Muster');
  await expect(em.list).toContainText('Bearbeiten');
  expect(await accessibility(e.page)).toEqual([]);
  await em.openMandate('Familie Muster');
  await em.cash().fill("5'000");
  await em.save();
  await expect(em.saveBar).toHaveCount(0);
  await expect(e.page.getByTestId('mandate-total')).toHaveText(/5.000/);

  // The manager's copy was taken before that save: the service refuses it and the copy stays.
  await om.tab('Positionen');
  await om.cash().fill('7000');
  await om.save();
  await expect(om.error).toHaveText(STALE);
  await expect(om.cash()).toHaveValue('7000');
  await expect(om.saveBar).toBeVisible();
  await expect(o.page.getByTestId('mandate-stale')).toBeVisible();
  expect(await accessibility(o.page)).toEqual([]);

  // Revoking the editor draws key version 2; the edited copy is still kept, the user chooses.
  await om.setRight(eva, 'Kein Zugriff');
  await expect(om.keyNote()).toContainText('Schlüsselversion 2 ·');
  await expect(o.page.getByTestId('mandate-stale')).toBeVisible();
  await om.tab('Positionen');
  await expect(om.cash()).toHaveValue('7000');
  await o.page.getByTestId('mandate-stale').getByRole('button', { name: 'Neu laden' }).click();
  await expect(om.cash()).toHaveValue('5000');
  await expect(om.saveBar).toHaveCount(0);

  const listed = await asUser(e, 'GET', '/mandates');
  expect(listed.body.data).toEqual([]);
  await em.open();
  await expect(e.page.getByText('Noch keine Mandanten')).toBeVisible();

  expect(errors.flat()).toEqual([]);
  for (const p of [o, e]) await p.context.close();
});
