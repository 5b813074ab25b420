// ISO 20022 bank-to-customer statements (camt.053) and debit/credit notifications (camt.054), in
// the 2009 and 2019 versions Swiss banks send. Read with the platform's XML parser; elements are
// found by their local name, so every version's namespace serves.
import type { Statement, StatementEntry } from './types';
import { StatementError } from './types';

// Sibling walks rather than child collections: a statement holds thousands of entries.
function children(el: Element, name: string): Element[] {
  const out: Element[] = [];
  for (let c = el.firstElementChild; c; c = c.nextElementSibling) if (c.localName === name) out.push(c);
  return out;
}

function child(el: Element, name: string): Element | null {
  for (let c = el.firstElementChild; c; c = c.nextElementSibling) if (c.localName === name) return c;
  return null;
}

/** The first element along a path of child names ("RltdPties/Cdtr/Nm"), or null. */
function at(el: Element | null, path: string): Element | null {
  let cur: Element | null = el;
  for (const name of path.split('/')) {
    if (!cur) return null;
    cur = child(cur, name);
  }
  return cur;
}

const text = (el: Element | null, path: string) => at(el, path)?.textContent?.trim() ?? '';

function firstText(el: Element | null, paths: readonly string[]): string {
  for (const p of paths) {
    const t = text(el, p);
    if (t) return t;
  }
  return '';
}

function parseXml(source: string): Document {
  const doc = new DOMParser().parseFromString(source, 'application/xml');
  const error = doc.getElementsByTagName('parsererror')[0];
  if (error) {
    const detail = (error.textContent ?? '').replace(/\s+/g, ' ').trim();
    const line = /line[^\d]*(\d+)/i.exec(detail)?.[1];
    throw new StatementError(line ? `Die Datei ist kein gültiges XML (Zeile ${line}).` : 'Die Datei ist kein gültiges XML.');
  }
  return doc;
}

function amountOf(el: Element, where: string): { value: number; currency: string } {
  const amt = at(el, 'Amt');
  if (!amt) throw new StatementError(`${where}: Element <Amt> fehlt.`);
  const raw = (amt.textContent ?? '').trim();
  if (!/^\d+(\.\d+)?$/.test(raw)) throw new StatementError(`${where}: Betrag «${raw}» in <Amt> ist ungültig.`);
  return { value: Number(raw), currency: amt.getAttribute('Ccy') ?? '' };
}

function signOf(el: Element, where: string, fallback?: number): number {
  const ind = text(el, 'CdtDbtInd');
  if (ind === 'CRDT') return 1;
  if (ind === 'DBIT') return -1;
  if (fallback !== undefined) return fallback;
  throw new StatementError(`${where}: Element <CdtDbtInd> fehlt oder ist ungültig.`);
}

/** The other party: whom a debit paid, who paid a credit (2009 names sit in Nm, 2019 in Pty/Nm). */
function counterpartyOf(tx: Element | null, sign: number): string {
  const side = sign < 0 ? ['Cdtr', 'UltmtCdtr'] : ['Dbtr', 'UltmtDbtr'];
  return firstText(
    tx,
    side.flatMap((s) => [`RltdPties/${s}/Nm`, `RltdPties/${s}/Pty/Nm`]),
  );
}

function referenceOf(tx: Element | null, entry: Element): string {
  if (tx) {
    const unstructured = children(at(tx, 'RmtInf') ?? tx, 'Ustrd')
      .map((u) => u.textContent?.trim() ?? '')
      .filter(Boolean);
    if (at(tx, 'RmtInf') && unstructured.length > 0) return unstructured.join(' ');
    const structured = firstText(tx, ['RmtInf/Strd/CdtrRefInf/Ref', 'AddtlTxInf']);
    if (structured) return structured;
  }
  return text(entry, 'AddtlNtryInf');
}

function dateOf(entry: Element, where: string): string {
  const raw = firstText(entry, ['BookgDt/Dt', 'BookgDt/DtTm', 'ValDt/Dt', 'ValDt/DtTm']);
  const date = raw.slice(0, 10);
  if (!/^\d{4}-\d{2}-\d{2}$/.test(date)) throw new StatementError(`${where}: Buchungsdatum <BookgDt> fehlt oder ist ungültig.`);
  return date;
}

/** Booked entries only; a pending one (PDNG) may still change at the bank. */
function isBooked(entry: Element): boolean {
  const status = firstText(entry, ['Sts/Cd', 'Sts']);
  return status === '' || status === 'BOOK';
}

function entriesOf(entry: Element, index: number): StatementEntry[] {
  const where = `Buchung ${index + 1} <Ntry>`;
  const { value, currency } = amountOf(entry, where);
  const sign = signOf(entry, where);
  const date = dateOf(entry, where);
  const entryRef = text(entry, 'AcctSvcrRef') || text(entry, 'NtryRef');
  const txs = children(at(entry, 'NtryDtls') ?? entry, 'TxDtls');

  // A batch (several payments in one entry) becomes one booking per payment when each names its amount.
  const own = (tx: Element) => at(tx, 'Amt') ?? at(tx, 'AmtDtls/TxAmt');
  if (txs.length > 1 && txs.every((tx) => own(tx))) {
    return txs.map((tx, i) => {
      const txWhere = `${where}, Zahlung ${i + 1} <TxDtls>`;
      const amt = amountOf(at(tx, 'Amt') ? tx : at(tx, 'AmtDtls/TxAmt')!, txWhere);
      const txSign = signOf(tx, txWhere, sign);
      const ref = text(tx, 'Refs/AcctSvcrRef') || (entryRef ? `${entryRef}/${i + 1}` : '');
      return {
        date,
        amount: txSign * amt.value,
        currency: amt.currency || currency,
        counterparty: counterpartyOf(tx, txSign),
        reference: referenceOf(tx, entry),
        ...(ref ? { bankRef: ref } : {}),
      };
    });
  }
  const tx = txs[0] ?? null;
  return [
    {
      date,
      amount: sign * value,
      currency,
      counterparty: counterpartyOf(tx, sign),
      reference: referenceOf(tx, entry),
      ...(entryRef ? { bankRef: entryRef } : {}),
    },
  ];
}

export function isCamt(source: string): boolean {
  return /<(\w+:)?Document[\s>]/.test(source.slice(0, 4000)) && /camt\.05[34]/.test(source.slice(0, 4000));
}

export function parseCamt(source: string): Statement {
  const doc = parseXml(source);
  const root = doc.documentElement;
  const body = at(root, 'BkToCstmrStmt') ?? at(root, 'BkToCstmrDbtCdtNtfctn');
  if (!body) throw new StatementError('Keine camt.053- oder camt.054-Datei: Element <BkToCstmrStmt> fehlt.');
  const reports = [...children(body, 'Stmt'), ...children(body, 'Ntfctn')];
  if (reports.length === 0) throw new StatementError('Die Datei enthält keinen Kontoauszug <Stmt>.');
  const entries: StatementEntry[] = [];
  let pending = 0;
  let index = 0;
  for (const report of reports) {
    for (const entry of children(report, 'Ntry')) {
      if (isBooked(entry)) entries.push(...entriesOf(entry, index));
      else pending++;
      index++;
    }
  }
  const first = reports[0];
  const iban = text(first, 'Acct/Id/IBAN');
  const currency = text(first, 'Acct/Ccy');
  return { ...(iban ? { iban } : {}), ...(currency ? { currency } : {}), entries, pending };
}
