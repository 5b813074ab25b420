// Importing a bank statement: pick a camt or CSV file, check every entry in a preview (category,
// duplicates, the CSV form), then add the ticked ones in one step. The import can be undone as a
// whole from the history.
import { useMemo, useRef, useState } from 'react';
import { Button, confirmAction, Field, Modal, Select } from '../../core/kit';
import { formatDate, formatNumber } from '../../core/format';
import { translate } from '../../core/i18n';
import { pluralForm } from '../../core/plural';
import { newId } from '../../core/ids';
import { useAppStore } from '../../core/store';
import type { Transaction } from '../../core/types';
import { isCamt, parseCamt } from '../statement/camt';
import { detectCsv, detectDelimiter, parseStatementCsv, type CsvFormat, type DateFormat, type DecimalMark, type Delimiter } from '../statement/csv';
import { decodeStatement, detectEncoding, type TextEncoding } from '../statement/decode';
import { proposeBookings, type ProposedBooking } from '../statement/match';
import { readImportFormats, readImportHistory, readImportRules, withRule } from '../statement/records';
import type { Statement } from '../statement/types';
import { tr } from './text';
import { VirtualList } from './virtual-list';

interface PickedFile {
  readonly name: string;
  readonly bytes: Uint8Array;
}

const compactIban = (iban: string | undefined) => (iban ?? '').replace(/\s+/g, '').toUpperCase();

/** The statement in the file and, for CSV, the form it was read with (kept even when reading failed, so it can be corrected). */
function readStatement(
  bytes: Uint8Array,
  remembered: CsvFormat | undefined,
  currency: string,
  chosen: CsvFormat | undefined,
): { statement?: Statement; csv?: CsvFormat; error?: string } {
  const encoding = chosen?.encoding ?? detectEncoding(bytes);
  const text = decodeStatement(bytes, encoding);
  const failed = (e: unknown) => (e instanceof Error ? e.message : String(e));
  if (!chosen && isCamt(text)) {
    try {
      return { statement: parseCamt(text) };
    } catch (e) {
      return { error: failed(e) };
    }
  }
  let csv = chosen ?? (remembered?.encoding === encoding ? remembered : undefined);
  if (!csv) {
    try {
      csv = detectCsv(text, encoding).format;
    } catch (e) {
      return { csv: { delimiter: detectDelimiter(text), encoding, dateFormat: 'dd.mm.yyyy', decimal: '.' }, error: failed(e) };
    }
  }
  try {
    return { csv, statement: parseStatementCsv(text, csv, currency) };
  } catch (e) {
    return { csv, error: failed(e) };
  }
}

const ROW_HEIGHT = 44;

export default function StatementImportDialog({ onClose, accountId }: { onClose: () => void; accountId?: string }) {
  return <ImportDialog onClose={onClose} accountId={accountId} />;
}

function ImportDialog({ onClose, accountId: initialAccount }: { onClose: () => void; accountId?: string }) {
  const allAccounts = useAppStore((s) => s.accounts);
  const accounts = useMemo(() => allAccounts.filter((a) => !a.archived), [allAccounts]);
  const categories = useAppStore((s) => s.categories);
  const transactions = useAppStore((s) => s.transactions);
  const settings = useAppStore((s) => s.settings);
  const currency = settings.currency;
  const history = readImportHistory(settings.importHistory);
  const rules = useMemo(() => readImportRules(settings.importRules), [settings.importRules]);
  const formats = readImportFormats(settings.importFormats);

  const [accountId, setAccountId] = useState(initialAccount ?? accounts[0]?.id ?? '');
  const [file, setFile] = useState<PickedFile | null>(null);
  const [statement, setStatement] = useState<Statement | null>(null);
  const [csv, setCsv] = useState<CsvFormat | undefined>(undefined);
  const [error, setError] = useState<string | null>(null);
  const [ticks, setTicks] = useState<ReadonlyMap<number, boolean>>(new Map());
  const [chosenCategory, setChosenCategory] = useState<ReadonlyMap<number, string>>(new Map());
  const [keepRules, setKeepRules] = useState(true);
  const input = useRef<HTMLInputElement>(null);

  const proposed = useMemo<ProposedBooking[]>(
    () => (statement ? proposeBookings(statement.entries, accountId, transactions, categories, rules, currency) : []),
    [statement, accountId, transactions, categories, rules, currency],
  );
  const indices = useMemo(() => proposed.map((_, i) => i), [proposed]);
  const ticked = (i: number) => ticks.get(i) ?? (proposed[i].duplicateOf === undefined && proposed[i].problem === undefined);
  const categoryOf = (i: number) => chosenCategory.get(i) ?? proposed[i].categoryId ?? '';
  const count = proposed.reduce((n, p, i) => n + (ticked(i) && !p.problem ? 1 : 0), 0);
  const duplicates = proposed.filter((p) => p.duplicateOf).length;

  const load = (picked: PickedFile, chosen?: CsvFormat) => {
    const read = readStatement(picked.bytes, formats[accountId], currency, chosen);
    const iban = read.statement?.iban;
    const match = iban ? accounts.find((a) => compactIban(a.iban) === compactIban(iban)) : undefined;
    if (match) setAccountId(match.id);
    setFile(picked);
    setCsv(read.csv);
    setStatement(read.statement ?? null);
    setError(read.error ?? null);
    setTicks(new Map());
    setChosenCategory(new Map());
  };

  const pick = async (picked: File | undefined) => {
    if (!picked) return;
    try {
      load({ name: picked.name, bytes: new Uint8Array(await picked.arrayBuffer()) });
    } finally {
      if (input.current) input.current.value = '';
    }
  };

  const confirm = () => {
    if (!file || !statement || count === 0) return;
    const bookings: Partial<Transaction>[] = [];
    let kept = rules;
    proposed.forEach((p, i) => {
      if (!ticked(i) || p.problem) return;
      const categoryId = categoryOf(i) || undefined;
      bookings.push({
        type: p.type,
        amount: p.amount,
        date: p.entry.date,
        accountId,
        ...(categoryId ? { categoryId } : {}),
        ...(p.entry.counterparty ? { payee: p.entry.counterparty } : {}),
        ...(p.entry.reference ? { note: p.entry.reference } : {}),
        ...(p.entry.bankRef ? { bankRef: p.entry.bankRef } : {}),
      });
      const changed = chosenCategory.get(i);
      if (keepRules && changed && p.entry.counterparty) kept = withRule(kept, { match: p.entry.counterparty, categoryId: changed });
    });
    const added = useAppStore.getState().importStatement({
      id: newId(),
      fileName: file.name,
      accountId,
      bookings,
      settings: {
        ...(kept !== rules ? { importRules: kept } : {}),
        ...(csv ? { importFormats: { ...formats, [accountId]: csv } } : {}),
      },
    });
    useAppStore.getState().toast(tr(pluralForm(added, '{0} Buchung importiert', '{0} Buchungen importiert'), added));
    onClose();
  };

  const undo = async (id: string, fileName: string, n: number) => {
    if (await confirmAction(tr('Import löschen?'), tr('Die {0} Buchungen aus «{1}» werden entfernt.', n, fileName), tr('Löschen'))) {
      useAppStore.getState().deleteImport(id);
    }
  };

  const csvOption = <K extends keyof CsvFormat>(key: K, value: CsvFormat[K]) => {
    if (file && csv) load(file, { ...csv, [key]: value });
  };
  const accountName = (id: string) => accounts.find((a) => a.id === id)?.name ?? tr('Gelöschtes Konto');

  return (
    <Modal
      open
      onClose={onClose}
      title="Kontoauszug importieren"
      width={file ? 980 : 560}
      footer={
        <>
          <Button variant="ghost" onClick={onClose}>
            Abbrechen
          </Button>
          {statement && (
            <Button variant="primary" disabled={count === 0 || !accountId} onClick={confirm}>
              {tr(pluralForm(count, '{0} Buchung importieren', '{0} Buchungen importieren'), count)}
            </Button>
          )}
        </>
      }
    >
      <div className="hh-import" data-testid="statement-import">
        <div className="hh-row">
          <Field label="Konto">
            <Select value={accountId} onChange={(e) => setAccountId(e.target.value)} aria-label="Konto">
              {accounts.map((a) => (
                <option key={a.id} value={a.id}>
                  {a.name}
                </option>
              ))}
            </Select>
          </Field>
          <Field label="Datei" hint="camt.053, camt.054 (XML) oder CSV der Bank">
            <Button variant="outline" onClick={() => input.current?.click()}>
              {file ? file.name : tr('Datei wählen')}
            </Button>
            <input ref={input} type="file" hidden accept=".xml,.csv,.txt,.053,.054" aria-label="Datei wählen" onChange={(e) => void pick(e.target.files?.[0])} />
          </Field>
        </div>
        {error && (
          <p className="hh-import-error" role="alert">
            {tr('Die Datei wurde nicht importiert: {0}', translate(error))}
          </p>
        )}
        {csv && <CsvOptions format={csv} onChange={csvOption} />}
        {statement && (
          <>
            <p className="hh-import-summary">
              {tr('{0} Einträge · {1} ausgewählt · {2} bereits erfasst', proposed.length, count, duplicates)}
              {statement.pending > 0 ? ` · ${tr('{0} noch nicht verbucht', statement.pending)}` : ''}
            </p>
            <div className="hh-import-list">
              <VirtualList
                rows={indices}
                height={() => ROW_HEIGHT}
                rowKey={(i) => String(i)}
                render={(i) => (
                  <PreviewRow
                    p={proposed[i]}
                    ticked={ticked(i)}
                    categoryId={categoryOf(i)}
                    categories={categories.filter((c) => c.kind === proposed[i].type)}
                    onTick={(v) => setTicks((m) => new Map(m).set(i, v))}
                    onCategory={(id) => setChosenCategory((m) => new Map(m).set(i, id))}
                  />
                )}
              />
            </div>
            <label className="hh-import-keep">
              <input type="checkbox" checked={keepRules} onChange={(e) => setKeepRules(e.target.checked)} /> Geänderte Kategorien als Regel merken
            </label>
          </>
        )}
        {!file && history.length > 0 && (
          <div className="hh-import-history">
            <div className="eyebrow">Bisherige Importe</div>
            {history.map((h) => (
              <div className="hh-import-past" key={h.id}>
                <span>{formatDate(h.at.slice(0, 10))}</span>
                <span translate="no">{h.fileName}</span>
                <span translate="no">{accountName(h.accountId)}</span>
                <span className="num">{tr(pluralForm(h.count, '{0} Buchung', '{0} Buchungen'), h.count)}</span>
                <Button small variant="ghost" onClick={() => void undo(h.id, h.fileName, h.count)}>
                  Import löschen
                </Button>
              </div>
            ))}
          </div>
        )}
      </div>
    </Modal>
  );
}

function PreviewRow({
  p,
  ticked,
  categoryId,
  categories,
  onTick,
  onCategory,
}: {
  p: ProposedBooking;
  ticked: boolean;
  categoryId: string;
  categories: readonly { id: string; name: string }[];
  onTick: (v: boolean) => void;
  onCategory: (id: string) => void;
}) {
  const status = p.problem ? translate(p.problem) : p.duplicateOf ? tr('Bereits erfasst') : '';
  return (
    <div className={`hh-import-row${p.duplicateOf || p.problem ? ' muted' : ''}`} data-testid="import-row">
      <input type="checkbox" checked={ticked} disabled={p.problem !== undefined} aria-label="Importieren" onChange={(e) => onTick(e.target.checked)} />
      <span className="num">{formatDate(p.entry.date, 'dd.MM.yyyy')}</span>
      <span className={`num${p.type === 'expense' ? ' down' : ''}`}>
        {p.type === 'expense' ? '\u2212' : '+'}
        {formatNumber(p.amount, 2)}
      </span>
      <span className="hh-import-text" translate="no" title={p.entry.reference}>
        {p.entry.counterparty || p.entry.reference}
        {p.entry.counterparty && p.entry.reference && <span className="hh-tx-sub"> · {p.entry.reference}</span>}
      </span>
      <select className="input" value={categoryId} aria-label="Kategorie" onChange={(e) => onCategory(e.target.value)} disabled={p.problem !== undefined}>
        <option value="">{tr('Ohne Kategorie')}</option>
        {categories.map((c) => (
          <option key={c.id} value={c.id} translate="no">
            {c.name}
          </option>
        ))}
      </select>
      <span className="hh-import-status">{status}</span>
    </div>
  );
}

const DELIMITERS: readonly [Delimiter, string][] = [
  [';', 'Strichpunkt'],
  [',', 'Komma'],
  ['\t', 'Tabulator'],
];
const DATE_FORMATS: readonly DateFormat[] = ['dd.mm.yyyy', 'dd.mm.yy', 'yyyy-mm-dd', 'dd/mm/yyyy', 'mm/dd/yyyy'];
const DECIMALS: readonly [DecimalMark, string][] = [
  ['.', 'Punkt (1234.50)'],
  [',', 'Komma (1234,50)'],
];
const ENCODINGS: readonly [TextEncoding, string][] = [
  ['utf-8', 'UTF-8'],
  ['windows-1252', 'Windows-1252'],
];

function CsvOptions({ format, onChange }: { format: CsvFormat; onChange: <K extends keyof CsvFormat>(key: K, value: CsvFormat[K]) => void }) {
  return (
    <div className="hh-import-options">
      <Field label="Trennzeichen">
        <Select value={format.delimiter} onChange={(e) => onChange('delimiter', e.target.value as Delimiter)}>
          {DELIMITERS.map(([v, label]) => (
            <option key={label} value={v}>
              {label}
            </option>
          ))}
        </Select>
      </Field>
      <Field label="Zeichensatz">
        <Select value={format.encoding} onChange={(e) => onChange('encoding', e.target.value as TextEncoding)}>
          {ENCODINGS.map(([v, label]) => (
            <option key={v} value={v}>
              {label}
            </option>
          ))}
        </Select>
      </Field>
      <Field label="Datumsformat">
        <Select value={format.dateFormat} onChange={(e) => onChange('dateFormat', e.target.value as DateFormat)}>
          {DATE_FORMATS.map((v) => (
            <option key={v} value={v}>
              {v}
            </option>
          ))}
        </Select>
      </Field>
      <Field label="Dezimalzeichen">
        <Select value={format.decimal} onChange={(e) => onChange('decimal', e.target.value as DecimalMark)}>
          {DECIMALS.map(([v, label]) => (
            <option key={v} value={v}>
              {label}
            </option>
          ))}
        </Select>
      </Field>
    </div>
  );
}
