// The client report is read back the way a client's PDF viewer sees it: poppler's pdftotext, page by
// page, so pagination, footers and figures are checked in the file itself.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { crc32, deflateSync } from 'node:zlib';
import { afterAll, describe, expect, it } from 'vitest';
import { reportFileName, type ClientReportInput, type ReportRow } from './client-report';
import { breakdown, buildClientReport, cleanPdfText, pdfAmount, pdfPercent } from './client-report-pdf';
import { LOGO_LIMIT, logoDataUrl } from './report-logo';

const german = { tr: (s: string) => s, locale: 'de-CH' };
const dir = mkdtempSync(join(tmpdir(), 'kestrel-report-'));
afterAll(() => rmSync(dir, { recursive: true, force: true }));

/** The text of each page, as pdftotext lays it out. */
function pagesOf(bytes: Uint8Array): string[] {
  const file = join(dir, `r-${Math.random().toString(36).slice(2)}.pdf`);
  writeFileSync(file, bytes);
  const info = execFileSync('pdfinfo', [file], { encoding: 'utf8' });
  const count = Number(/Pages:\s+(\d+)/.exec(info)?.[1]);
  return Array.from({ length: count }, (_, i) =>
    execFileSync('pdftotext', ['-layout', '-f', String(i + 1), '-l', String(i + 1), file, '-'], { encoding: 'utf8' }),
  );
}

const row = (i: number, over: Partial<ReportRow> = {}): ReportRow => ({
  name: `Titel ${String(i).padStart(2, '0')}`,
  symbol: `T${i}.SW`,
  type: i % 2 ? 'Aktie' : 'ETF',
  currency: i % 3 ? 'CHF' : 'USD',
  qty: 10,
  price: 100 + i,
  value: 10_000 - i * 10,
  weight: 0.01,
  plPct: 0.05,
  ...over,
});

const input = (over: Partial<ClientReportInput> = {}): ClientReportInput => ({
  firm: 'Muster Vermögensverwaltung AG',
  title: 'Vermögensbericht',
  client: 'Familie Muster',
  currency: 'CHF',
  date: new Date('2026-12-14T10:00:00Z'),
  rows: [row(1)],
  cash: 5_000,
  invested: 10_000,
  ...over,
});

const year = (points: number) =>
  Array.from({ length: points }, (_, i) => ({ t: Date.UTC(2026, 0, 1) + i * 86_400_000, v: 1_000_000 + i * 1000 }));

describe('PDF number and text forms', () => {
  it.each([
    [pdfAmount(1_000_000, 0), "1'000'000"],
    [pdfAmount(-1234.5, 2), "-1'234.50"],
    [pdfPercent(0.0512, 1), '+5.1 %'],
    [pdfPercent(-0.25, 1), '-25.0 %'],
    [pdfPercent(0, 1), '0.0 %'],
    [pdfPercent(0.00001, 1), '0.0 %'],
    [pdfPercent(null, 1), '-'],
    [pdfPercent(Number.POSITIVE_INFINITY, 1), '-'],
    [cleanPdfText('«Ausblick» – “gut” ‘so’ −3 — 😀 Zürich'), '«Ausblick» - "gut" \'so\' -3 -  Zürich'],
    [cleanPdfText('„Anleihen“'), '"Anleihen"'],
    [reportFileName('Muster / Meier AG', new Date('2026-12-14T23:30:00Z')), 'Muster _ Meier AG-2026-12-14.pdf'],
    [reportFileName('', new Date('2026-01-02T00:00:00Z')), 'Bericht-2026-01-02.pdf'],
    [reportFileName('Müller: Ölhandel*', new Date('2026-01-02T00:00:00Z')), 'Müller_ Ölhandel_-2026-01-02.pdf'],
  ])('%s is %s', (actual, expected) => {
    expect(actual).toBe(expected);
  });

  it('keeps the seven largest groups and counts cash under its own name', () => {
    const rows = ['A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'].map((type, i) => row(i, { type, value: 100 * (i + 1) }));
    const groups = breakdown(rows, (r) => r.type, 250, 'Liquidität');
    expect(groups).toHaveLength(7);
    expect(groups[0]).toEqual({ key: 'H', sum: 800 });
    expect(groups.map((g) => g.key)).toContain('Liquidität');
    expect(groups.map((g) => g.key)).not.toContain('A');
    expect(breakdown(rows, (r) => r.type, 0, 'Liquidität').map((g) => g.key)).not.toContain('Liquidität');
  });
});

describe('the report as a client reads it', () => {
  it('continues 60 positions over further pages, each with the heading block and its own footer', () => {
    const rows = Array.from({ length: 60 }, (_, i) => row(i + 1));
    const pages = pagesOf(buildClientReport(input({ rows, series: year(250) }), german));
    const n = pages.length;
    pages.forEach((page, i) => {
      expect(page).toContain(`Seite ${i + 1} von ${n}`);
      expect(page).toContain('Muster Vermögensverwaltung AG · Vertraulich · Keine Anlageberatung');
    });
    const titlesOn = (page: string) => page.match(/Titel \d\d/g) ?? [];
    // Largest value first: row 1 has the largest value.
    expect(titlesOn(pages[0])[0]).toBe('Titel 01');
    // A following page starts at the top and holds 27 rows under a repeated heading.
    expect(pages[1]).toMatch(/POSITIONEN[\s\S]*TITEL\s+ANZAHL\s+KURS\s+WERT CHF\s+ANTEIL\s+G\/V/);
    expect(titlesOn(pages[1])).toHaveLength(27);
    expect(pages.flatMap(titlesOn)).toEqual(rows.map((r) => r.name));
  });

  it('prints the key figures of the valuation', () => {
    const rows = [row(1, { value: 120_000, plPct: 0.2 }), row(2, { value: 30_000, plPct: -0.1, price: null })];
    const [page] = pagesOf(buildClientReport(input({ rows, cash: 50_000, invested: 140_000, clientNumber: '1042' }), german));
    expect(page).toMatch(/GESAMTVERMÖGEN\s+WERTSCHRIFTEN\s+LIQUIDITÄT\s+GEWINN \/ VERLUST/);
    // total 200'000, securities 150'000, cash 50'000, profit 10'000 on 140'000 invested.
    expect(page).toMatch(/200'000 CHF\s+150'000 CHF\s+50'000 CHF\s+\+10'000 CHF \(\+7\.1 %\)/);
    expect(page).toMatch(/Kundennummer 1042\s+·\s+Referenzwährung CHF/);
    expect(page).not.toContain('Profil');
    expect(page).toMatch(/Titel 01\s+10\s+101\.00\s+120'000\s+1\.0 %\s+\+20\.0 %/);
    expect(page).toMatch(/Titel 02\s+10\s+-\s+30'000\s+1\.0 %\s+-10\.0 %/);
  });

  it('without invested capital prints no profit percentage, and without a year of values no chart', () => {
    const [page] = pagesOf(buildClientReport(input({ invested: 0, series: year(2) }), german));
    expect(page).toMatch(/\(-\)/);
    expect(page).not.toContain('ENTWICKLUNG');
    const [withChart] = pagesOf(buildClientReport(input({ series: year(3) }), german));
    expect(withChart).toContain('ENTWICKLUNG');
    expect(withChart).toContain('01.01.2026');
  });

  it('cuts names longer than 40 characters to their first 39', () => {
    const forty = 'A'.repeat(36) + 'BCDE';
    const fortyOne = 'Z'.repeat(37) + 'WXYV';
    const [page] = pagesOf(buildClientReport(input({ rows: [row(1, { name: forty }), row(2, { name: fortyOne })] }), german));
    expect(page).toContain(forty);
    expect(page).toContain('Z'.repeat(37) + 'WX');
    expect(page).not.toContain('Z'.repeat(37) + 'WXY');
  });

  it('prints the comment with plain quotes and dashes, and the legal notice', () => {
    const [page] = pagesOf(
      buildClientReport(input({ commentary: 'Wir bleiben „vorsichtig“ – Aktien ≈ neutral 📈.' }), german),
    );
    expect(page).toContain('KOMMENTAR');
    expect(page).toMatch(/Wir bleiben "vorsichtig" - Aktien +neutral \./);
    expect(page).toContain('Dieser Bericht dient ausschliesslich der Information.');
  });

  it('draws a logo in place of the firm name, and the name when the logo cannot be read', () => {
    const logo = logoDataUrl(tinyPng());
    expect(logo.ok).toBe(true);
    const url = logo.ok ? logo.url : '';
    const [withLogo] = pagesOf(buildClientReport(input({ logo: url }), german));
    const header = (page: string) => page.split('VERMÖGENSBERICHT')[0];
    expect(header(withLogo)).not.toContain('Muster Vermögensverwaltung AG');
    const [broken] = pagesOf(buildClientReport(input({ logo: 'data:image/png;base64,AAAA' }), german));
    expect(header(broken)).toContain('Muster Vermögensverwaltung AG');
  });
});

describe('the logo', () => {
  const png = (size: number) => {
    const bytes = new Uint8Array(size);
    bytes.set(tinyPng().subarray(0, 8));
    return bytes;
  };
  it('takes a PNG of exactly 400 KB and refuses one byte more', () => {
    expect(logoDataUrl(png(LOGO_LIMIT)).ok).toBe(true);
    expect(logoDataUrl(png(LOGO_LIMIT + 1))).toEqual({ ok: false, error: 'Das Logo ist grösser als 400 KB.' });
  });
  it('takes JPEG, refuses other images however they are named', () => {
    expect(logoDataUrl(new Uint8Array([0xff, 0xd8, 0xff, 0xe0, 0, 0]))).toMatchObject({ ok: true, url: expect.stringMatching(/^data:image\/jpeg;base64,/) });
    expect(logoDataUrl(new TextEncoder().encode('GIF89a....'))).toEqual({ ok: false, error: 'Das Logo muss ein PNG- oder JPEG-Bild sein.' });
  });
});

/** A 4 × 2 PNG in the accent colour, made here so the test needs no image file. */
function tinyPng(): Uint8Array {
  const chunk = (type: string, data: Uint8Array) => {
    const out = Buffer.alloc(12 + data.length);
    out.writeUInt32BE(data.length, 0);
    out.write(type, 4, 'latin1');
    Buffer.from(data).copy(out, 8);
    out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(4, 0);
  header.writeUInt32BE(2, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const raw = Buffer.alloc(2 * (1 + 4 * 3));
  for (let y = 0; y < 2; y++) for (let x = 0; x < 4; x++) raw.set([160, 136, 92], y * 13 + 1 + x * 3);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(raw)),
    chunk('IEND', new Uint8Array()),
  ]);
}
