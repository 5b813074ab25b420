import { describe, expect, it } from 'vitest';
import type { Member } from './collab-api';
import { clientOf, fakeChatService } from './fake-collab-service';
import { createOrganisationOps } from './organisation';
import {
  applyTrade,
  createMandatesOps,
  filterMandates,
  isStale,
  mayChangeRight,
  newMandateData,
  parseCash,
  mandateQuoteSymbols,
  rowPerformance,
  valueMandate,
  reconcileWorkingCopy,
  workingCopyOf,
  type Mandate,
  type MandateData,
} from './mandates';

async function person(service: ReturnType<typeof fakeChatService>, id: string) {
  const client = await clientOf(service, id);
  return { ...client, org: createOrganisationOps(client.api, client.keyring), mandates: createMandatesOps(client.api, client.keyring) };
}

async function firm(...ids: string[]) {
  const service = fakeChatService();
  const people: Awaited<ReturnType<typeof person>>[] = [];
  for (const id of ids) people.push(await person(service, id));
  const [owner] = people;
  await owner.org.createOrg('Muster Vermögensverwaltung AG');
  for (const p of people.slice(1)) await owner.org.inviteMember((await owner.api.getOrg())!, p.user, 'member');
  const orgOf = async (p: (typeof people)[number]) => (await p.api.getOrg())!;
  return { service, people, orgOf };
}

const data = (name: string, cash = 0): MandateData => ({ ...newMandateData({ name, number: 'K-1', advisor: 'Anna' }), cash });

describe('mandate records', () => {
  it('a manager creates a mandate that the granted editor opens and saves; the manager reads the save', async () => {
    const { people: [anna, bea], orgOf } = await firm('anna', 'bea');
    const org = await orgOf(anna);
    await anna.mandates.createMandate(org, 'Familie Muster', data('Familie Muster', 1000), [{ userId: 'anna', role: 'manager' }]);
    const [mine] = await anna.mandates.listMandates(org);
    expect([mine.name, mine.role, mine.data.cash, mine.error]).toEqual(['Familie Muster', 'manager', 1000, undefined]);
    expect(await bea.mandates.listMandates(await orgOf(bea))).toEqual([]);

    await anna.mandates.grantMandateAccess(mine, org, 'bea', 'editor');
    const [seen] = await bea.mandates.listMandates(await orgOf(bea));
    expect([seen.name, seen.role]).toEqual(['Familie Muster', 'editor']);
    await bea.mandates.updateMandate(seen, 'Familie Muster', { ...seen.data, cash: 2500 });
    const [after] = await anna.mandates.listMandates(org);
    expect([after.data.cash, after.version]).toEqual([2500, 2]);
  });

  it('refuses a save against an older version with the service text and leaves the stored content alone', async () => {
    const { people: [anna, bea], orgOf } = await firm('anna', 'bea');
    const org = await orgOf(anna);
    await anna.mandates.createMandate(org, 'Muster AG', data('Muster AG'), [
      { userId: 'anna', role: 'manager' },
      { userId: 'bea', role: 'editor' },
    ]);
    const [annaView] = await anna.mandates.listMandates(org);
    const [beaView] = await bea.mandates.listMandates(await orgOf(bea));
    await bea.mandates.updateMandate(beaView, 'Muster AG', { ...beaView.data, cash: 10 });

    const copy = { ...workingCopyOf(annaView), data: { ...annaView.data, cash: 99 }, edited: true };
    const [reloaded] = await anna.mandates.listMandates(org);
    const kept = reconcileWorkingCopy(copy, reloaded);
    expect(kept).toBe(copy);
    expect(isStale(kept, reloaded)).toBe(true);
    await expect(anna.mandates.updateMandate(reloaded, 'Muster AG', kept.data, kept.baseVersion)).rejects.toThrow('Das Mandat wurde inzwischen von einer anderen Person geändert. Bitte laden Sie neu.');
    expect((await anna.mandates.listMandates(org))[0].data.cash).toBe(10);
  });

  it('revoking draws key version n + 1 that the revoked person never receives', async () => {
    const { service, people: [anna, bea, cem], orgOf } = await firm('anna', 'bea', 'cem');
    const org = await orgOf(anna);
    await anna.mandates.createMandate(org, 'Muster AG', data('Muster AG'), [
      { userId: 'anna', role: 'manager' },
      { userId: 'bea', role: 'viewer' },
      { userId: 'cem', role: 'editor' },
    ]);
    const [m] = await anna.mandates.listMandates(org);
    await anna.mandates.rekeyMandate(m, org, 'bea');
    const [after] = await anna.mandates.listMandates(org);
    expect([after.keyVersion, after.name, after.access.map((a) => a.userId)]).toEqual([2, 'Muster AG', ['anna', 'cem']]);
    expect(await bea.mandates.listMandates(await orgOf(bea))).toEqual([]);
    expect(service.mandates[0].keys.filter((k) => k.version === 2).map((k) => k.userId).sort()).toEqual(['anna', 'cem']);
    expect((await cem.mandates.listMandates(await orgOf(cem)))[0].name).toBe('Muster AG');
  });

  it('drops access entries of people without chat keys and lists a mandate without a key entry as unreadable', async () => {
    const { service, people: [anna, bea], orgOf } = await firm('anna', 'bea');
    const org = await orgOf(anna);
    const noKeys = { ...org, members: org.members.map((m: Member) => (m.id === 'bea' ? { ...m, publicKey: '' } : m)) };
    await anna.mandates.createMandate(noKeys, 'Muster AG', data('Muster AG'), [
      { userId: 'anna', role: 'manager' },
      { userId: 'bea', role: 'editor' },
    ]);
    expect(service.mandates[0].access.map((a) => a.userId)).toEqual(['anna']);
    await expect(anna.mandates.grantMandateAccess((await anna.mandates.listMandates(org))[0], noKeys, 'bea', 'viewer')).rejects.toThrow('Diese Person hat den Chat noch nicht eingerichtet.');

    service.mandates[0].access.push({ userId: 'bea', role: 'viewer' });
    const [seen] = await bea.mandates.listMandates(await orgOf(bea));
    expect([seen.name, seen.error, seen.data.client.currency, seen.data.positions]).toEqual(['Nicht lesbar', 'Kein Schlüssel', 'CHF', []]);
  });

  it('a manager re-keys a mandate flagged for rotation when loading the list', async () => {
    const { service, people: [anna], orgOf } = await firm('anna');
    const org = await orgOf(anna);
    await anna.mandates.createMandate(org, 'Muster AG', data('Muster AG'), [{ userId: 'anna', role: 'manager' }]);
    service.mandates[0].needsRotation = true;
    const [m] = await anna.mandates.listMandates(org);
    expect([m.keyVersion, m.raw.needsRotation, m.name]).toEqual([2, false, 'Muster AG']);
  });
});

describe('trades move cash', () => {
  const chf = { symbol: 'NESN.SW', name: 'Nestlé', type: 'Common Stock', currency: 'CHF' };
  let n = 0;
  const id = () => `x${++n}`;
  const trade = (type: 'buy' | 'sell', quantity = 10) => ({ date: '2026-03-01', type, quantity, price: 100, fee: 5 });

  it.each([
    ['buy in the reference currency', 2000, 'buy', 1, 995],
    ['sell in the reference currency', 0, 'sell', 1, 995],
    ['buy larger than the cash', 500, 'buy', 1, 0],
    ['buy at a rate of 0.9', 2000, 'buy', 0.9, 2000 - 1005 * 0.9],
    ['buy without a rate', 2000, 'buy', undefined, 2000],
  ] as const)('%s', (_, cash, type, rate, expected) => {
    const after = applyTrade({ ...newMandateData(), cash }, chf, trade(type), rate, id);
    expect(after.cash).toBeCloseTo(expected, 9);
    expect(after.positions).toHaveLength(1);
  });

  it('appends to the held position of the symbol instead of opening a second one', () => {
    const once = applyTrade(newMandateData(), chf, trade('buy'), 1, id);
    const twice = applyTrade(once, chf, { ...trade('sell', 4), date: '2026-02-01' }, 1, id);
    expect(twice.positions).toHaveLength(1);
    expect(twice.positions[0].txs.map((t) => t.type)).toEqual(['sell', 'buy']);
  });

  it.each([
    ["12'500,50", 12500.5],
    ['1 000', 1000],
    ['abc', 0],
    ['-50', 0],
  ])('reads cash %j as %d', (input, expected) => expect(parseCash(input)).toBe(expected));
});

describe('list and rights', () => {
  const m = (name: string, number: string, advisor: string) => ({ name, data: newMandateData({ name, number, advisor }) }) as Mandate;

  it('searches name, client number and advisor ignoring case', () => {
    const all = [m('Familie Muster', 'K-100', 'Anna'), m('Holding AG', 'K-200', 'Beat')];
    expect(filterMandates(all, 'beat').map((x) => x.name)).toEqual(['Holding AG']);
    expect(filterMandates(all, 'k-1').map((x) => x.name)).toEqual(['Familie Muster']);
    expect(filterMandates(all, '')).toHaveLength(2);
  });

  it('keeps the only manager from changing their own right; with two managers each may', () => {
    const me = { id: 'me', publicKey: 'pk' };
    const one = { role: 'manager' as const, access: [{ userId: 'me', role: 'manager' as const }, { userId: 'b', role: 'editor' as const }] };
    const two = { role: 'manager' as const, access: [{ userId: 'me', role: 'manager' as const }, { userId: 'b', role: 'manager' as const }] };
    expect([mayChangeRight(one, me, 'me'), mayChangeRight(two, me, 'me'), mayChangeRight(one, { id: 'b', publicKey: 'pk' }, 'me')]).toEqual([false, true, true]);
    expect([mayChangeRight(one, { id: 'b', publicKey: '' }, 'me'), mayChangeRight({ ...one, role: 'editor' }, { id: 'b', publicKey: 'pk' }, 'me')]).toEqual([false, false]);
  });

  it('replaces an unedited working copy on reload', () => {
    const first = { data: newMandateData(), version: 1, keyVersion: 1 };
    const next = { data: { ...newMandateData(), cash: 5 }, version: 2, keyVersion: 1 };
    expect(reconcileWorkingCopy(workingCopyOf(first), next)).toEqual({ data: next.data, baseVersion: 2, keyVersion: 1, edited: false });
  });
});

describe('mandate valuation', () => {
  const pos = (symbol: string, currency: string, price: number, qty = 10) => ({
    id: symbol, symbol, name: symbol, type: 'Common Stock', currency,
    txs: [{ id: `${symbol}-1`, date: '2026-01-02', type: 'buy' as const, quantity: qty, price, fee: 0 }],
  });
  const quotes = new Map([
    ['NESN.SW', { symbol: 'NESN.SW', price: 110 }],
    ['USDCHF.FOREX', { symbol: 'USDCHF.FOREX', price: 0.9 }],
  ]) as never;

  it('asks for listed symbols and one pair per foreign currency', () => {
    expect(mandateQuoteSymbols([pos('NESN.SW', 'CHF', 100), pos('AAPL', 'USD', 100), pos('MSFT', 'USD', 100)], 'CHF')).toEqual(['NESN.SW', 'AAPL', 'MSFT', 'USDCHF.FOREX']);
  });

  it('leaves a position without a quote out of the performance instead of counting it as a total loss', () => {
    const v = valueMandate([pos('NESN.SW', 'CHF', 100), pos('AAPL', 'USD', 100)], 'CHF', quotes, 500);
    expect(v.total).toBeCloseTo(1100 + 500, 9);
    expect(v.performance).toBeCloseTo(0.1, 9);
    const missing = v.rows.find((r) => r.position.symbol === 'AAPL')!;
    expect([missing.value, rowPerformance(missing)]).toEqual([undefined, undefined]);
  });

  it('drops a position sold down to zero', () => {
    const sold = { ...pos('NESN.SW', 'CHF', 100), txs: [...pos('NESN.SW', 'CHF', 100).txs, { id: 's', date: '2026-02-01', type: 'sell' as const, quantity: 10, price: 120, fee: 0 }] };
    expect(valueMandate([sold], 'CHF', quotes, 0).rows).toEqual([]);
  });
});
