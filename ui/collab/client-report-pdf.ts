// The A4 client report. Its layout is fixed in millimetres (y is the baseline of the text being
// drawn, growing downwards) so that every firm's reports look alike and a client can compare them
// quarter by quarter.
import { jsPDF } from 'jspdf';
import { formatNumber } from '../core/format';
import { activeLanguage, languages, translate } from '../core/i18n';
import type { ClientReportInput, ReportRow } from './client-report';

type Rgb = readonly [number, number, number];
const ACCENT: Rgb = [160, 136, 92];
const TEXT: Rgb = [28, 28, 30];
const MUTED: Rgb = [120, 118, 112];
const RULE: Rgb = [222, 220, 214];
const GAIN: Rgb = [92, 128, 96];
const LOSS: Rgb = [170, 90, 76];

const LEFT = 18;
const RIGHT = 192;
const WIDTH = RIGHT - LEFT;
/** A row that would start below this line goes to the next page. */
const ROW_LIMIT = 270;

const LEGAL_NOTICE =
  'Dieser Bericht dient ausschliesslich der Information. Bewertungen beruhen auf Kursdaten Dritter zum Erstellungszeitpunkt und auf aktuellen Wechselkursen; manuell bewertete Anlagen gemäss letzter erfasster Bewertung. Vergangene Wertentwicklungen sind kein verlässlicher Indikator für künftige Ergebnisse. Keine Anlage-, Steuer- oder Rechtsberatung.';

/**
 * The standard PDF fonts know Latin-1 only: typographic dashes and quotes become their ASCII
 * forms, everything else beyond Latin-1 is dropped rather than printed as garbage.
 */
export function cleanPdfText(text: string): string {
  return text
    .replace(/[\u2212\u2013\u2014]/g, '-')
    .replace(/[\u2018\u2019]/g, "'")
    .replace(/[\u201c\u201d\u201e]/g, '"')
    .replace(/[^\u0000-\u00ff]/gu, '');
}

/** Swiss grouping with the ASCII apostrophe, which the PDF fonts have: 1'000'000. */
export function pdfAmount(value: number, decimals: number): string {
  return formatNumber(value, decimals).replace(/\u2019/g, "'").replace(/\u2212/g, '-');
}

/** "+1.5 %", "-0.3 %", "0.0 %"; "-" when there is no figure. */
export function pdfPercent(fraction: number | null | undefined, decimals: number): string {
  if (typeof fraction !== 'number' || !Number.isFinite(fraction)) return '-';
  const digits = pdfAmount(Math.abs(fraction * 100), decimals);
  const zero = !/[1-9]/.test(digits);
  return `${zero ? '' : fraction > 0 ? '+' : '-'}${digits} %`;
}

export interface ReportLanguage {
  readonly tr: (german: string) => string;
  /** Locale tag for dates, e.g. "de-CH". */
  readonly locale: string;
}

const activeReportLanguage = (): ReportLanguage => ({
  tr: translate,
  locale: languages.find((l) => l.code === activeLanguage)?.locale ?? 'de-CH',
});

const fill = (template: string, ...values: readonly string[]) =>
  template.replace(/\{(\d+)\}/g, (whole, n: string) => values[Number(n)] ?? whole);

/** Sums per key, largest first, at most seven entries; cash counts under "Liquidität". */
export function breakdown(
  rows: readonly ReportRow[],
  keyOf: (row: ReportRow) => string,
  cash: number,
  cashLabel: string,
): { key: string; sum: number }[] {
  const sums = new Map<string, number>();
  for (const row of rows) {
    const key = keyOf(row);
    sums.set(key, (sums.get(key) ?? 0) + row.value);
  }
  if (cash !== 0) sums.set(cashLabel, (sums.get(cashLabel) ?? 0) + cash);
  return [...sums]
    .map(([key, sum]) => ({ key, sum }))
    .sort((a, b) => b.sum - a.sum)
    .slice(0, 7);
}

export function buildClientReport(input: ClientReportInput, language: ReportLanguage = activeReportLanguage()): Uint8Array {
  const { tr, locale } = language;
  const doc = new jsPDF({ unit: 'mm', format: 'a4', orientation: 'portrait' });

  interface TextStyle {
    size?: number;
    bold?: boolean;
    color?: Rgb;
    align?: 'right';
  }
  const text = (value: string, x: number, y: number, style: TextStyle = {}) => {
    doc.setFont('helvetica', style.bold ? 'bold' : 'normal');
    doc.setFontSize(style.size ?? 9);
    doc.setTextColor(...(style.color ?? TEXT));
    doc.text(cleanPdfText(value), x, y, style.align ? { align: style.align } : undefined);
  };
  const rule = (y: number) => {
    doc.setDrawColor(...RULE);
    doc.setLineWidth(0.2);
    doc.line(LEFT, y, RIGHT, y);
  };
  const heading = (label: string, x: number, y: number, size = 7.5) =>
    text(tr(label).toUpperCase(), x, y, { size, color: ACCENT, bold: true });
  const currencyAmount = (value: number) => `${pdfAmount(value, 0)} ${input.currency}`;

  // Header: logo (or the firm's name), date, title, client and master data.
  if (!drawLogo(doc, input.logo)) text(input.firm, LEFT, 22, { size: 13, bold: true });
  const date = new Intl.DateTimeFormat(locale, { day: 'numeric', month: 'long', year: 'numeric' }).format(input.date);
  text(date, RIGHT, 22, { color: MUTED, align: 'right' });
  text(tr(input.title).toUpperCase(), LEFT, 40, { size: 8, color: ACCENT, bold: true });
  text(input.client || tr('Mandant'), LEFT, 49, { size: 20 });
  const facts = [
    input.clientNumber ? fill(tr('Kundennummer {0}'), input.clientNumber) : null,
    input.profile ? fill(tr('Profil {0}'), input.profile) : null,
    input.advisor ? fill(tr('Betreuung {0}'), input.advisor) : null,
    fill(tr('Referenzwährung {0}'), input.currency),
  ].filter((f): f is string => f !== null);
  text(facts.join('   ·   '), LEFT, 56, { size: 8.5, color: MUTED });
  rule(64);

  // Key figures.
  const total = input.rows.reduce((s, r) => s + r.value, 0) + input.cash;
  const profit = total - input.cash - input.invested;
  const profitShare = input.invested === 0 ? null : profit / input.invested;
  const figures: [string, string][] = [
    ['Gesamtvermögen', currencyAmount(total)],
    ['Wertschriften', currencyAmount(total - input.cash)],
    ['Liquidität', currencyAmount(input.cash)],
    ['Gewinn / Verlust', `${profit >= 0 ? '+' : '-'}${currencyAmount(Math.abs(profit))} (${pdfPercent(profitShare, 1)})`],
  ];
  figures.forEach(([label, value], i) => {
    const x = LEFT + i * 43.5;
    text(tr(label).toUpperCase(), x, 73, { size: 7, color: MUTED, bold: true });
    text(value, x, 79, { size: i === 3 ? 9.5 : 11 });
  });
  rule(86);
  let y = 86;

  // One year of value, only when there is a line to draw.
  const series = input.series ?? [];
  if (series.length > 2) {
    y += 8;
    heading('Entwicklung', LEFT, y);
    const top = y + 4;
    const values = series.map((p) => p.v);
    const min = Math.min(...values);
    const max = Math.max(...values);
    const span = max - min || 1;
    const px = (i: number) => LEFT + (i * 156) / (series.length - 1);
    const py = (v: number) => top + 38 - ((v - min) * 38) / span;
    doc.setDrawColor(...ACCENT);
    doc.setLineWidth(0.4);
    for (let i = 1; i < series.length; i++) doc.line(px(i - 1), py(series[i - 1].v), px(i), py(series[i].v));
    const small = { size: 6.5, color: MUTED } as const;
    const day = new Intl.DateTimeFormat(locale, { day: '2-digit', month: '2-digit', year: 'numeric' });
    text(pdfAmount(max, 0), RIGHT, top + 1.5, { ...small, align: 'right' });
    text(pdfAmount(min, 0), RIGHT, top + 38, { ...small, align: 'right' });
    text(day.format(new Date(series[0].t)), LEFT, top + 42, small);
    text(day.format(new Date(series[series.length - 1].t)), RIGHT, top + 42, { ...small, align: 'right' });
    y = top + 46;
    rule(y);
  }

  // Breakdown by asset class and currency.
  y += 8;
  const cashLabel = tr('Liquidität');
  const lists = [
    { title: 'Anlageklasse', x: LEFT, entries: breakdown(input.rows, (r) => tr(r.type || 'Andere'), input.cash, cashLabel) },
    { title: 'Währung', x: 110, entries: breakdown(input.rows, (r) => tr(r.currency), input.cash, cashLabel) },
  ];
  for (const list of lists) {
    heading(list.title, list.x, y);
    list.entries.forEach((entry, i) => {
      const c = y + 5 + 6 * i;
      const share = total === 0 ? 0 : entry.sum / total;
      text(entry.key, list.x, c + 3, { size: 8.5 });
      doc.setFillColor(...RULE);
      doc.rect(list.x + 34, c, 28, 2.4, 'F');
      const bar = 28 * Math.min(1, Math.max(0, share));
      if (bar > 0) {
        doc.setFillColor(...ACCENT);
        doc.rect(list.x + 34, c, bar, 2.4, 'F');
      }
      text(`${pdfAmount(share * 100, 1)} %`, list.x + 82, c + 2.6, { size: 8, color: MUTED, align: 'right' });
    });
  }
  y += 8 + 6 * Math.max(...lists.map((l) => l.entries.length));
  rule(y);

  // Positions, continued on further pages with their heading block repeated.
  const positionsHeading = () => {
    heading('Positionen', LEFT, y);
    y += 6;
    const col = { size: 6.5, color: MUTED, bold: true, align: 'right' } as const;
    text(tr('Titel').toUpperCase(), LEFT, y, { size: 6.5, color: MUTED, bold: true });
    text(tr('Anzahl').toUpperCase(), 106, y, col);
    text(tr('Kurs').toUpperCase(), 126, y, col);
    text(fill(tr('Wert {0}'), input.currency).toUpperCase(), 146, y, col);
    text(tr('Anteil').toUpperCase(), 168, y, col);
    text(tr('G/V').toUpperCase(), 190, y, col);
    y += 2;
    rule(y);
    y += 5;
  };
  y += 8;
  positionsHeading();
  const rows = [...input.rows].sort((a, b) => b.value - a.value);
  for (const row of rows) {
    if (y > ROW_LIMIT) {
      doc.addPage();
      y = 20;
      positionsHeading();
    }
    const name = row.name.length > 40 ? `${row.name.slice(0, 39)}…` : row.name;
    text(name, LEFT, y, { size: 8.5 });
    text(`${row.symbol} · ${row.currency}`, LEFT, y + 3.6, { size: 6.5, color: MUTED });
    const right = { size: 8.5, align: 'right' } as const;
    text(pdfAmount(row.qty, Number.isInteger(row.qty) ? 0 : 4), 106, y, right);
    text(row.price === null || !Number.isFinite(row.price) ? '-' : pdfAmount(row.price, 2), 126, y, right);
    text(pdfAmount(row.value, 0), 146, y, right);
    text(`${pdfAmount(row.weight * 100, 1)} %`, 168, y, right);
    const gain = row.plPct === null || !Number.isFinite(row.plPct) || row.plPct >= 0;
    text(pdfPercent(row.plPct, 1), 190, y, { ...right, color: gain ? GAIN : LOSS });
    y += 9;
  }
  if (rows.length > 0) rule(y - 3);

  // The adviser's comment, then the legal notice, each moved whole to a new page when it does not fit.
  const wrapped = (value: string, size: number): string[] => {
    doc.setFont('helvetica', 'normal');
    doc.setFontSize(size);
    return doc.splitTextToSize(cleanPdfText(value), WIDTH) as string[];
  };
  const block = (lines: string[], size: number, color: Rgb) => {
    doc.setFont('helvetica', 'normal');
    doc.setFontSize(size);
    doc.setTextColor(...color);
    doc.text(lines, LEFT, y);
  };
  const commentary = input.commentary?.trim() ?? '';
  if (commentary !== '') {
    const lines = wrapped(commentary, 9);
    if (y + 14 + 4.4 * lines.length > 272) {
      doc.addPage();
      y = 20;
    }
    y += 6;
    heading('Kommentar', LEFT, y);
    y += 6;
    block(lines, 9, TEXT);
    y += 4.4 * lines.length;
  }
  const notice = wrapped(tr(LEGAL_NOTICE), 7);
  if (y + 8 + 3.2 * notice.length > 276) {
    doc.addPage();
    y = 20;
  }
  y += 8;
  block(notice, 7, MUTED);

  // Footers, once the page count is known.
  const pages = doc.getNumberOfPages();
  for (let i = 1; i <= pages; i++) {
    doc.setPage(i);
    rule(282);
    text(fill(tr('{0} · Vertraulich · Keine Anlageberatung'), input.firm), LEFT, 287, { size: 7, color: MUTED });
    text(fill(tr('Seite {0} von {1}'), String(i), String(pages)), RIGHT, 287, { size: 7, color: MUTED, align: 'right' });
  }
  return new Uint8Array(doc.output('arraybuffer'));
}

/** Draws the logo at the top left; false when there is none or it cannot be read. */
function drawLogo(doc: jsPDF, logo: string | undefined): boolean {
  if (!logo) return false;
  try {
    const props = doc.getImageProperties(logo);
    if (!(props.width > 0 && props.height > 0)) return false;
    const width = Math.min(60, (14 * props.width) / props.height);
    doc.addImage(logo, props.fileType, LEFT, 14, width, 14);
    return true;
  } catch {
    return false;
  }
}
