// A firm through the real service: the organisation with its key, invitations that hand over every
// key version, a removal that locks the removed member out of later notes, a plain member without
// admin actions, and the key replaced once when the service asks for it.
import { expect, test } from '@playwright/test';
import { ChatPage, newAccount, serviceOffers } from './pages/chat';
import { asUser, NotesPage, OrganisationPage } from './pages/organisation';

test('a firm shares research notes and keeps removed members out of what follows', async ({ browser, request }) => {
  test.setTimeout(300_000);
  test.skip(!(await serviceOffers(request, '/org')) || !(await serviceOffers(request, '/notes')), 'this service build has no organisation endpoints');
  const [olga, adi, mia] = [newAccount('Olga'), newAccount('Adi'), newAccount('Mia')];
  const [o, a, m] = [await ChatPage.open(browser, request, olga), await ChatPage.open(browser, request, adi), await ChatPage.open(browser, request, mia)];
  const errors = [o, a, m].map((p) => p.shell.watchErrors());
  for (const p of [o, a, m]) await p.setUp();

  const oOrg = new OrganisationPage(o);
  await oOrg.open();
  await oOrg.create('Muster Vermögensverwaltung AG');
  await expect(oOrg.keyVersion()).toHaveText(/^Schlüsselversion 1\./);
  await expect(o.page.getByRole('button', { name: 'Organisation verlassen' })).toHaveCount(0);

  const oNotes = new NotesPage(o);
  await oNotes.open();
  await oNotes.write('Nestl', 'Qualität zum fairen Preis', 'Starke Marken.\nBewertung fair.', '98,5');
  await expect(oNotes.list.locator('.note').first()).toContainText('Kursziel 98.50');

  await oOrg.open();
  await oOrg.invite(mia, 'Mitglied');
  await oOrg.invite(adi, 'Administrator');

  // Invited after the note was written, both read it.
  for (const p of [a, m]) {
    const notes = new NotesPage(p);
    await notes.open();
    await expect.poll(() => notes.titles()).toEqual(['Qualität zum fairen Preis']);
  }
  // A plain member sees no edit, delete or admin actions, and the service refuses them too.
  const mNotes = new NotesPage(m);
  await expect(mNotes.list.getByRole('button', { name: 'Bearbeiten' })).toHaveCount(0);
  const mOrg = new OrganisationPage(m);
  await mOrg.open();
  await expect(m.page.getByRole('button', { name: 'Einladen' })).toHaveCount(0);
  await expect(mOrg.members.getByRole('button', { name: 'Entfernen' })).toHaveCount(0);
  await expect(mOrg.members.locator('select')).toHaveCount(0);
  const adiId = ((await asUser(a, 'GET', '/chat/profile')).body.id as string) ?? '';
  expect((await asUser(m, 'POST', `/org/members/${adiId}/remove`, { version: 2, keys: [] })).status).toBe(403);
  // An administrator may remove, but sets no roles.
  const aOrg = new OrganisationPage(a);
  await aOrg.open();
  await expect(aOrg.members.locator('select')).toHaveCount(0);
  await expect(aOrg.row(olga).getByRole('button', { name: 'Entfernen' })).toHaveCount(0);

  await aOrg.remove(mia);
  await expect(aOrg.keyVersion()).toHaveText(/^Schlüsselversion 2\./);
  await oNotes.open();
  await oNotes.write('Roche', 'Pipeline unterschätzt', 'Nach Mias Austritt geschrieben.');
  const orgOfMia = await asUser(m, 'GET', '/org');
  expect(orgOfMia.body.org ?? null).toBeNull();
  await mNotes.open();
  await expect(m.page.getByText('Noch keine Organisation')).toBeVisible();
  const aNotes = new NotesPage(a);
  await aNotes.open();
  await expect.poll(() => aNotes.titles().then((t) => t.sort())).toEqual(['Pipeline unterschätzt', 'Qualität zum fairen Preis']);

  // Adi leaves; the service asks for a new key, which the owner makes once on opening the page.
  await aOrg.open();
  await a.page.getByRole('button', { name: 'Organisation verlassen' }).click();
  await a.shell.dialog('Organisation verlassen?').getByRole('button', { name: 'Verlassen' }).click();
  await expect(a.page.getByTestId('org-create')).toBeVisible();
  await oOrg.open();
  await expect(oOrg.keyVersion()).toHaveText(/^Schlüsselversion 3\./);
  await oOrg.open();
  await expect(oOrg.keyVersion()).toHaveText(/^Schlüsselversion 3\./);
  await oNotes.open();
  await expect.poll(() => oNotes.titles().then((t) => t.sort())).toEqual(['Pipeline unterschätzt', 'Qualität zum fairen Preis']);

  expect(errors.flat()).toEqual([]);
  for (const p of [o, a, m]) await p.context.close();
});
