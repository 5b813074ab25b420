// The report form of a mandate: title and comment live only while the page is open; the report is
// built on this device and never sent to the service.
import { useState } from 'react';
import { Button, Field, Section, Select } from '../core/kit';
import { saveClientReport, type ClientReportInput } from './client-report';
import './report.css';

export const REPORT_TITLES = ['Vermögensbericht', 'Quartalsbericht', 'Jahresbericht', 'Depotauszug'] as const;

const CONTENTS = [
  'Logo und Firmenname',
  'Kunde, Profil und Betreuung',
  'Gesamtvermögen, Liquidität, Gewinn und Verlust',
  'Entwicklung über ein Jahr',
  'Aufteilung nach Anlageklasse und Währung',
  'Alle Positionen mit Anteil und Plus/Minus',
  'Ihr Kommentar und rechtlicher Hinweis',
];

export interface ReportFormProps {
  /** The report's input for the chosen title and comment. */
  readonly makeInput: (title: string, commentary: string) => ClientReportInput;
  /** The firm name the report will carry, and whether a logo is stored. */
  readonly firm: string;
  readonly hasLogo: boolean;
  readonly onError: (message: string) => void;
  /** Opens the organisation page, where firm name and logo are kept. */
  readonly onChangeSettings: () => void;
}

export function ClientReportForm({ makeInput, firm, hasLogo, onError, onChangeSettings }: ReportFormProps) {
  const [title, setTitle] = useState<string>(REPORT_TITLES[0]);
  const [commentary, setCommentary] = useState('');
  const [busy, setBusy] = useState(false);

  const create = async () => {
    setBusy(true);
    try {
      await saveClientReport(makeInput(title, commentary));
    } catch (e) {
      onError(e instanceof Error ? e.message : String(e));
    } finally {
      setBusy(false);
    }
  };

  return (
    <>
      <Section title="Kundenbericht als PDF">
        <div className="report-settings">
          <Field label="Titel">
            <Select value={title} onChange={(e) => setTitle(e.target.value)}>
              {REPORT_TITLES.map((t) => (
                <option key={t} value={t}>
                  {t}
                </option>
              ))}
            </Select>
          </Field>
          <Field label="Kommentar für den Kunden" hint="Erscheint im Bericht unter «Kommentar». Optional.">
            <textarea
              className="input"
              rows={8}
              value={commentary}
              placeholder="z.B. Markteinschätzung, vorgenommene Anpassungen und Ausblick"
              onChange={(e) => setCommentary(e.target.value)}
            />
          </Field>
          <div>
            <Button variant="primary" disabled={busy} onClick={() => void create()}>
              PDF erstellen
            </Button>
          </div>
        </div>
      </Section>
      <Section title="Inhalt">
        <ul className="report-contents">
          {CONTENTS.map((c) => (
            <li key={c}>{c}</li>
          ))}
        </ul>
        <p className="report-note">
          {`Firmenname: ${firm}. Logo: ${hasLogo ? 'hinterlegt' : 'keines'}.`}{' '}
          <button type="button" className="link-button" onClick={onChangeSettings}>
            Ändern
          </button>
        </p>
        <p className="report-note">Der Bericht entsteht auf Ihrem Gerät. Er wird nicht an den Server übertragen.</p>
      </Section>
    </>
  );
}
