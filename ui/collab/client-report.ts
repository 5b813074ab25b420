// The client report's input record, its file name and saving. The PDF writer itself lives in
// client-report-pdf.ts and is fetched only when a report is made, so no page pays for it up front.
import { hostBridge, type HostBridge } from '../core/bridge';

export interface ReportRow {
  readonly name: string;
  readonly symbol: string;
  /** Type label; "Andere" when the security has none. */
  readonly type: string;
  readonly currency: string;
  readonly qty: number;
  readonly price: number | null;
  /** Value in the reference currency, 0 when unknown. */
  readonly value: number;
  /** Share of the total including cash, as a fraction. */
  readonly weight: number;
  /** Performance as a fraction, null when unknown. */
  readonly plPct: number | null;
}

export interface ReportPoint {
  /** Time in ms. */
  readonly t: number;
  readonly v: number;
}

export interface ClientReportInput {
  readonly firm: string;
  readonly logo?: string;
  readonly title: string;
  readonly client: string;
  readonly clientNumber?: string;
  readonly profile?: string;
  readonly advisor?: string;
  readonly currency: string;
  readonly date: Date;
  readonly rows: readonly ReportRow[];
  readonly cash: number;
  readonly invested: number;
  readonly commentary?: string;
  readonly series?: readonly ReportPoint[];
}

/** "Muster AG-2026-12-14.pdf": the client (or "Bericht"), the UTC date, and only characters a file system takes. */
export function reportFileName(client: string, date: Date): string {
  const base = `${client.trim() || 'Bericht'}-${date.toISOString().slice(0, 10)}`;
  return `${base.replace(/[^A-Za-z0-9_.\- äöüÄÖÜ]+/g, '_')}.pdf`;
}

/** Builds the report and offers it for saving; false when the dialog was cancelled. Failures reach the caller. */
export async function saveClientReport(
  input: ClientReportInput,
  bridge: Pick<HostBridge, 'saveBinary'> = hostBridge,
): Promise<boolean> {
  const { buildClientReport } = await import('./client-report-pdf');
  const bytes = buildClientReport(input);
  return bridge.saveBinary(reportFileName(input.client, input.date), bytes, 'pdf', 'PDF', 'application/pdf');
}
