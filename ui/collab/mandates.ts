// Client mandates: a small portfolio per client, sealed under the mandate's own key in numbered
// versions. The key is wrapped for every person with access; taking access away draws a new key, so
// what is saved afterwards stays closed to that person. The service keeps only ciphertext and rights.
import type { PositionTx, Position } from '../core/types';
import { fxPairSymbol, type QuoteSource } from '../portfolio/fx';
import { reportRows, valuedInvested } from '../portfolio/portfolio-report';
import { isManualPosition, isOptionPosition } from '../portfolio/position-kinds';
import { valuePositions, type PositionRow, type Valuation } from '../portfolio/valuation';
import { readOrZero } from '../wealth/numbers';
import type { CollabApi, KeyGrant, MandateAccess, MandateRecord, MandateRole, Member, OrganisationRecord } from './collab-api';
import type { ClientReportInput } from './client-report';
import { errorText } from './error-text';
import type { Keyring } from './keyring';
import { NO_PUBLIC_KEY } from './keyring';
import { mandateLabel, newSharedKey, openText, sealText, sharedKeyOf, type SharedKey } from './keys';

export const NO_MANDATE_KEY = 'Kein Schlüssel';
export const UNREADABLE = 'Nicht lesbar';

export const PROFILES = ['Konservativ', 'Ausgewogen', 'Wachstum', 'Dynamisch'] as const;
export type Profile = (typeof PROFILES)[number];
export const MANDATE_CURRENCIES = ['CHF', 'EUR', 'USD', 'GBP'] as const;

export type MandateRight = MandateRole | 'none';
export const RIGHT_LABELS: Readonly<Record<MandateRight, string>> = { none: 'Kein Zugriff', viewer: 'Lesen', editor: 'Bearbeiten', manager: 'Verwalten' };

export interface ClientInfo {
  readonly name: string;
  readonly number: string;
  readonly profile: string;
  readonly currency: string;
  readonly advisor: string;
  readonly notes: string;
}

export interface MandateData {
  readonly client: ClientInfo;
  readonly positions: readonly Position[];
  readonly targets: Readonly<Record<string, number>>;
  readonly cash: number;
}

export interface Mandate {
  readonly id: string;
  readonly name: string;
  readonly data: MandateData;
  readonly version: number;
  readonly keyVersion: number;
  readonly role: MandateRole;
  readonly updatedAt: string;
  readonly access: readonly MandateAccess[];
  readonly raw: MandateRecord;
  readonly error?: string;
}

export const newMandateData = (client: Partial<ClientInfo> = {}): MandateData => ({
  client: { name: '', number: '', profile: 'Ausgewogen', currency: 'CHF', advisor: '', notes: '', ...client },
  positions: [],
  targets: {},
  cash: 0,
});

const text = (v: unknown) => (typeof v === 'string' ? v : '');

/** The content from its opened JSON, every field in its expected form; a wrong shape fails. */
export function parseMandateData(plain: string): MandateData {
  const v = JSON.parse(plain) as Record<string, unknown>;
  if (typeof v !== 'object' || v === null || typeof v.client !== 'object' || v.client === null) throw new Error('Mandatsdaten ungültig');
  const c = v.client as Record<string, unknown>;
  const targets: Record<string, number> = {};
  if (typeof v.targets === 'object' && v.targets !== null) {
    for (const [k, w] of Object.entries(v.targets)) if (typeof w === 'number' && Number.isFinite(w)) targets[k] = w;
  }
  const cash = typeof v.cash === 'number' && Number.isFinite(v.cash) ? Math.max(0, v.cash) : 0;
  return {
    client: {
      name: text(c.name),
      number: text(c.number),
      profile: text(c.profile),
      currency: MANDATE_CURRENCIES.includes(c.currency as never) ? (c.currency as string) : 'CHF',
      advisor: text(c.advisor),
      notes: text(c.notes),
    },
    positions: Array.isArray(v.positions) ? (v.positions as Position[]) : [],
    targets,
    cash,
  };
}

export async function sealMandate(raw: Uint8Array, keyVersion: number, name: string, data: MandateData) {
  const { key } = await sharedKeyOf(raw);
  const n = await sealText(key, name, mandateLabel(keyVersion, 'name'));
  const d = await sealText(key, JSON.stringify(data), mandateLabel(keyVersion, 'data'));
  return { nameCt: n.ct, nameIv: n.iv, dataCt: d.ct, dataIv: d.iv };
}

/** Blanks and apostrophes removed, a comma read as the decimal point; anything unreadable is 0, never below 0. */
export const parseCash = (input: string): number => Math.max(0, readOrZero(input));

const valued = (positions: readonly Position[]) => positions.filter((p) => !isOptionPosition(p));

/** Quotes a mandate needs: its listed symbols, then "{currency}{R}.FOREX" for each foreign currency. */
export function mandateQuoteSymbols(positions: readonly Position[], reference: string): string[] {
  const symbols: string[] = [];
  for (const p of valued(positions)) if (!isManualPosition(p) && !symbols.includes(p.symbol)) symbols.push(p.symbol);
  for (const p of valued(positions)) {
    const pair = fxPairSymbol(p.currency, reference);
    if (p.currency !== reference && !symbols.includes(pair)) symbols.push(pair);
  }
  return symbols;
}

export interface MandateValuation extends Valuation {
  /** Valuation total plus cash. */
  readonly total: number;
  /** Over the rows that have a value only; undefined when nothing valued was invested. */
  readonly performance: number | undefined;
}

export function valueMandate(positions: readonly Position[], reference: string, quotes: QuoteSource | undefined, cash: number): MandateValuation {
  const valuation = valuePositions({ positions: valued(positions), currency: reference, quotes });
  const invested = valuedInvested(valuation.rows);
  return { ...valuation, total: valuation.totals.value + cash, performance: invested !== 0 ? valuation.totals.value / invested - 1 : undefined };
}

/** The current rate per currency from the valuation rows; a currency without one is left out. */
export function mandateRates(rows: readonly PositionRow[]): Map<string, number> {
  const rates = new Map<string, number>();
  for (const r of rows) if (r.rate !== undefined && Number.isFinite(r.rate)) rates.set(r.position.currency, r.rate);
  return rates;
}

/** The client report of a mandate: the firm's name and logo, the client's master data and the valued rows. */
export function mandateReportInput(
  mandate: Pick<Mandate, 'name'>,
  data: MandateData,
  valuation: MandateValuation,
  firm: { name: string; logo?: string },
  report: { title: string; commentary: string; series: readonly { t: number; v: number }[]; date: Date },
): ClientReportInput {
  const c = data.client;
  return {
    firm: firm.name,
    ...(firm.logo ? { logo: firm.logo } : {}),
    title: report.title,
    client: c.name.trim() || mandate.name,
    ...(c.number ? { clientNumber: c.number } : {}),
    ...(c.profile ? { profile: c.profile } : {}),
    ...(c.advisor ? { advisor: c.advisor } : {}),
    currency: c.currency,
    date: report.date,
    rows: reportRows(valuation.rows, valuation.totals.value, data.cash),
    cash: data.cash,
    invested: valuedInvested(valuation.rows),
    ...(report.commentary.trim() ? { commentary: report.commentary.trim() } : {}),
    series: report.series,
  };
}

/** A row's performance: price against average cost; missing without a price or with no cost. */
export const rowPerformance = (r: Pick<PositionRow, 'price' | 'avg'>): number | undefined =>
  r.price !== undefined && Number.isFinite(r.price) && r.avg !== 0 ? r.price / r.avg - 1 : undefined;

export interface TradeSecurity {
  readonly symbol: string;
  readonly name: string;
  readonly type: string;
  readonly currency: string;
}

/**
 * A buy or sell recorded into the mandate: appended to the first non-option position of that symbol
 * (or a new one), cash moved by the amount in the reference currency. Without a rate for the
 * security's currency the amount is unknown and cash stays; cash never falls below 0.
 */
export function applyTrade(data: MandateData, security: TradeSecurity, tx: Omit<PositionTx, 'id'>, rate: number | undefined, newId: () => string): MandateData {
  const entry: PositionTx = { ...tx, id: newId() };
  const at = data.positions.findIndex((p) => p.symbol === security.symbol && !p.option);
  const positions =
    at >= 0
      ? data.positions.map((p, i) => (i === at ? { ...p, txs: [...p.txs, entry].sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0)) } : p))
      : [...data.positions, { id: newId(), symbol: security.symbol, name: security.name, type: security.type, currency: security.currency, txs: [entry] }];
  if (rate === undefined || !Number.isFinite(rate)) return { ...data, positions };
  const gross = tx.quantity * tx.price;
  const amount = (tx.type === 'buy' ? gross + tx.fee : gross - tx.fee) * rate;
  const cash = Math.max(0, tx.type === 'buy' ? data.cash - amount : data.cash + amount);
  return { ...data, positions, cash };
}

/** Search by name, client number and advisor together, ignoring case. */
export function filterMandates(mandates: readonly Mandate[], search: string): Mandate[] {
  const s = search.trim().toLowerCase();
  return mandates.filter((m) => s === '' || `${m.name} ${m.data.client.number} ${m.data.client.advisor}`.toLowerCase().includes(s));
}

/** Whether this user's right may be changed by them: never by a non-manager, never the only manager's own. */
export function mayChangeRight(mandate: Pick<Mandate, 'role' | 'access'>, target: Pick<Member, 'id' | 'publicKey'>, ownId: string): boolean {
  if (mandate.role !== 'manager' || !target.publicKey) return false;
  if (target.id !== ownId) return true;
  return mandate.access.filter((a) => a.role === 'manager').length > 1;
}

/**
 * The edited copy of a mandate's content and the version it was taken from. A reload replaces an
 * unedited copy; an edited one is kept with its old base, so a save against a newer version is
 * refused by the service instead of overwriting a colleague's change.
 */
export interface WorkingCopy {
  readonly data: MandateData;
  readonly baseVersion: number;
  readonly keyVersion: number;
  readonly edited: boolean;
}

export const workingCopyOf = (m: Pick<Mandate, 'data' | 'version' | 'keyVersion'>): WorkingCopy => ({
  data: m.data,
  baseVersion: m.version,
  keyVersion: m.keyVersion,
  edited: false,
});

export function reconcileWorkingCopy(copy: WorkingCopy, m: Pick<Mandate, 'data' | 'version' | 'keyVersion'>): WorkingCopy {
  if (copy.edited) return copy;
  return copy.baseVersion === m.version && copy.keyVersion === m.keyVersion && copy.data === m.data ? copy : workingCopyOf(m);
}

/** Whether the mandate moved on since the edited copy was taken. */
export const isStale = (copy: WorkingCopy, m: Pick<Mandate, 'version'>) => copy.edited && copy.baseVersion !== m.version;

function unreadable(record: MandateRecord, error: unknown): Mandate {
  return {
    id: record.id,
    name: UNREADABLE,
    data: newMandateData(),
    version: record.version,
    keyVersion: record.keyVersion,
    role: record.role,
    updatedAt: record.updatedAt,
    access: record.access,
    raw: record,
    error: errorText(error),
  };
}

export function createMandatesOps(api: CollabApi, keyring: Keyring) {
  async function currentKey(record: MandateRecord): Promise<SharedKey> {
    const entry = record.keys.find((k) => k.version === record.keyVersion);
    if (!entry) throw new Error(NO_MANDATE_KEY);
    return keyring.spaceKey(`mandate:${record.id}`, record.keys, record.keyVersion, NO_MANDATE_KEY);
  }

  async function openMandate(record: MandateRecord): Promise<Mandate> {
    try {
      const { key } = await currentKey(record);
      const name = await openText(key, record.nameCt, record.nameIv, mandateLabel(record.keyVersion, 'name'));
      const data = parseMandateData(await openText(key, record.dataCt, record.dataIv, mandateLabel(record.keyVersion, 'data')));
      return { id: record.id, name, data, version: record.version, keyVersion: record.keyVersion, role: record.role, updatedAt: record.updatedAt, access: record.access, raw: record };
    } catch (e) {
      return unreadable(record, e);
    }
  }

  const fetchAll = async () => Promise.all((await api.listMandates()).map(openMandate));

  /** One grant of `raw` per access entry whose person is a member with a public key; the others are dropped. */
  async function grantsFor(raw: Uint8Array, access: readonly MandateAccess[], org: OrganisationRecord) {
    const keys: KeyGrant[] = [];
    const kept: MandateAccess[] = [];
    for (const a of access) {
      const member = org.members.find((m) => m.id === a.userId);
      if (!member?.publicKey) continue;
      keys.push({ userId: a.userId, ...(await keyring.wrapKeyFor(raw, member.publicKey)) });
      kept.push(a);
    }
    return { keys, kept };
  }

  async function rekeyMandate(mandate: Mandate, org: OrganisationRecord, revoke?: string): Promise<void> {
    const fresh = await newSharedKey();
    const keyVersion = mandate.keyVersion + 1;
    const { keys } = await grantsFor(fresh.raw, mandate.access.filter((a) => a.userId !== revoke), org);
    await api.rekeyMandate(mandate.id, {
      ...(revoke ? { revoke } : {}),
      baseVersion: mandate.version,
      keyVersion,
      keys,
      ...(await sealMandate(fresh.raw, keyVersion, mandate.name, mandate.data)),
    });
  }

  /** Every mandate this user may see; those flagged for a new key are re-keyed first by a manager. */
  async function listMandates(org: OrganisationRecord): Promise<Mandate[]> {
    const mandates = await fetchAll();
    const due = mandates.filter((m) => !m.error && m.raw.needsRotation && m.role === 'manager');
    if (due.length === 0) return mandates;
    for (const m of due) {
      try {
        await rekeyMandate(m, org);
      } catch {
        // Another manager may have replaced the key first; the reload shows the version that holds.
      }
    }
    return fetchAll();
  }

  async function createMandate(org: OrganisationRecord, name: string, data: MandateData, access: readonly MandateAccess[]): Promise<string> {
    const fresh = await newSharedKey();
    const { keys, kept } = await grantsFor(fresh.raw, access, org);
    return api.createMandate({ ...(await sealMandate(fresh.raw, 1, name, data)), keys, access: kept });
  }

  /** Saves under the current key against `baseVersion` (the working copy's base), so a stale save is refused. */
  async function updateMandate(mandate: Mandate, name: string, data: MandateData, baseVersion = mandate.version): Promise<void> {
    const { raw } = await currentKey(mandate.raw);
    await api.updateMandate(mandate.id, { baseVersion, keyVersion: mandate.keyVersion, ...(await sealMandate(raw, mandate.keyVersion, name, data)) });
  }

  async function grantMandateAccess(mandate: Mandate, org: OrganisationRecord, userId: string, role: MandateRole): Promise<void> {
    if (mandate.access.some((a) => a.userId === userId)) {
      await api.grantMandate(mandate.id, { userId, role });
      return;
    }
    const publicKey = org.members.find((m) => m.id === userId)?.publicKey;
    if (!publicKey) throw new Error(NO_PUBLIC_KEY);
    const { raw } = await currentKey(mandate.raw);
    await api.grantMandate(mandate.id, { userId, role, ...(await keyring.wrapKeyFor(raw, publicKey)) });
  }

  return { listMandates, createMandate, updateMandate, grantMandateAccess, rekeyMandate, deleteMandate: (id: string) => api.deleteMandate(id) };
}

export type MandatesOps = ReturnType<typeof createMandatesOps>;
