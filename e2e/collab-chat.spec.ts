// Two people chat end to end encrypted through the real service: set-up, a team, a third member
// added and removed again (with a new key version), and a second device of the same account.
import { expect, test } from '@playwright/test';
import { ChatPage, newAccount, SERVICE, serviceOffers } from './pages/chat';

test('a team talks end to end encrypted, a removed member is locked out and a second device reads the history', async ({ browser, request }) => {
  test.setTimeout(240_000);
  test.skip(!(await serviceOffers(request, '/chat/conversations')), 'this service build has no chat endpoints');
  const [anna, beat, cleo] = [newAccount('Anna'), newAccount('Beat'), newAccount('Cleo')];
  const a = await ChatPage.open(browser, request, anna);
  const b = await ChatPage.open(browser, request, beat);
  const c = await ChatPage.open(browser, request, cleo);
  const errors = [a, b, c].map((p) => p.shell.watchErrors());

  // Signed in without keys on the device: the set-up screen, then the empty list.
  for (const p of [a, b, c]) await p.setUp();
  await expect(a.list).toContainText('Noch keine Gespräche.');

  await a.createTeam('Investment-Komitee', [beat]);
  await a.send('Grüezi zusammen, was meint ihr zu $nesn.sw?');
  await expect(a.messages.locator('.chat-text a')).toHaveText('NESN.SW');

  const manage = await a.manage();
  await manage.locator('input[type="email"]').fill(cleo.email);
  await manage.getByRole('button', { name: 'Hinzufügen' }).click();
  await expect(manage.locator(`[data-member="${cleo.email}"]`)).toBeVisible();
  await expect(manage).toContainText('Schlüsselversion 1.');
  await a.page.keyboard.press('Escape');

  // B and C read what was written before C joined.
  for (const p of [b, c]) {
    await p.visit();
    await p.row('Investment-Komitee').click();
    await expect.poll(() => p.texts()).toEqual(['Grüezi zusammen, was meint ihr zu NESN.SW?']);
  }
  await b.send('Halten. <b>Kein</b> Kauf über 100.');
  await c.send('Ich bin dabei.');
  await expect.poll(() => a.texts(), { timeout: 10_000 }).toEqual([
    'Grüezi zusammen, was meint ihr zu NESN.SW?',
    'Halten. <b>Kein</b> Kauf über 100.',
    'Ich bin dabei.',
  ]);
  // Markup typed by someone stays text.
  await expect(a.messages.locator('b')).toHaveCount(0);
  await expect(a.messages.locator('.chat-sender')).toHaveText(['Beat', 'Cleo']);

  // A removes C: a new key version, which C never receives.
  const again = await a.manage();
  await again.locator(`[data-member="${cleo.email}"]`).getByRole('button', { name: 'Entfernen' }).click();
  await a.shell.dialog('Person entfernen?').getByRole('button', { name: 'Entfernen' }).click();
  await expect(again.locator(`[data-member="${cleo.email}"]`)).toHaveCount(0);
  await expect(again).toContainText('Schlüsselversion 2.');
  await a.page.keyboard.press('Escape');
  await a.send('Ohne Cleo weiter.');
  // B's list still holds version 1 until it is listed again; opened anew it writes under version 2.
  await b.visit();
  await b.row('Investment-Komitee').click();
  await b.send('Einverstanden.');

  const cToken = await c.page.evaluate(() => localStorage.getItem('orlan-secret-session-token'));
  const cList = await request.get(`${SERVICE}/chat/conversations`, { headers: { Authorization: `Bearer ${cToken}` } });
  const cConversations = ((await cList.json()) as { data: { keys: { version: number }[] }[] }).data;
  expect(cConversations).toEqual([]);
  await c.visit();
  await expect(c.row('Investment-Komitee')).toHaveCount(0);

  const all = [
    'Grüezi zusammen, was meint ihr zu NESN.SW?',
    'Halten. <b>Kein</b> Kauf über 100.',
    'Ich bin dabei.',
    'Ohne Cleo weiter.',
    'Einverstanden.',
  ];
  await expect.poll(() => a.texts(), { timeout: 10_000 }).toEqual(all);
  await expect.poll(() => b.texts(), { timeout: 10_000 }).toEqual(all);
  // C's messages remain, signed with C's name even though C has gone.
  await expect(b.messages.locator('.chat-sender')).toHaveText(['Anna', 'Ehemaliges Mitglied', 'Anna']);

  // B's second device: the same password recovers the same key pair and the whole history.
  const b2 = await ChatPage.open(browser, request, beat, false);
  await b2.setUp();
  const pub = (p: ChatPage) => p.page.evaluate(() => (JSON.parse(localStorage.getItem('orlan-secret-chat-key') ?? '{}') as { pub?: string }).pub);
  expect(await pub(b2)).toBe(await pub(b));
  await b2.row('Investment-Komitee').click();
  await expect.poll(() => b2.texts(), { timeout: 10_000 }).toEqual(all);

  expect(errors.flat()).toEqual([]);
  for (const p of [a, b, c, b2]) await p.context.close();
});
