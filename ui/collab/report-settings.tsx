// "Kundenberichte": the firm name and logo printed on every client report. The logo is checked
// before anything is stored, so a refused file leaves the settings as they were.
import { useRef, useState } from 'react';
import { Button, Field, Section, TextInput } from '../core/kit';
import { useAppStore } from '../core/store';
import { logoDataUrl } from './report-logo';
import './report.css';

export function ReportSettings() {
  const firm = useAppStore((s) => s.settings.reportFirm ?? '');
  const logo = useAppStore((s) => s.settings.reportLogo);
  const updateSettings = useAppStore((s) => s.updateSettings);
  const [error, setError] = useState<string | null>(null);
  const input = useRef<HTMLInputElement>(null);

  const pick = async (file: File | undefined) => {
    if (!file) return;
    try {
      const result = logoDataUrl(new Uint8Array(await file.arrayBuffer()));
      if (!result.ok) {
        setError(result.error);
        return;
      }
      setError(null);
      updateSettings({ reportLogo: result.url });
    } catch (e) {
      setError(`Das Logo konnte nicht gelesen werden: ${e instanceof Error ? e.message : String(e)}`);
    } finally {
      if (input.current) input.current.value = '';
    }
  };

  return (
    <Section title="Kundenberichte">
      <div className="report-settings">
        <Field label="Firmenname im Bericht">
          <TextInput
            value={firm}
            placeholder="z.B. Muster Vermögensverwaltung AG"
            onChange={(e) => updateSettings({ reportFirm: e.target.value })}
          />
        </Field>
        <p className="report-note">
          Das Logo erscheint oben links auf jedem PDF-Bericht. PNG oder JPG, höchstens 400 KB. Es bleibt in Ihren verschlüsselten Daten.
        </p>
        <div className="report-logo-row">
          <div className="report-logo-box">{logo ? <img src={logo} alt="Logo" /> : <span>Kein Logo</span>}</div>
          <div className="report-logo-actions">
            <Button variant="outline" onClick={() => input.current?.click()}>
              Logo wählen
            </Button>
            {logo && (
              <Button variant="ghost" onClick={() => updateSettings({ reportLogo: undefined })}>
                Entfernen
              </Button>
            )}
            <input
              ref={input}
              type="file"
              accept="image/png,image/jpeg"
              hidden
              aria-label="Logo wählen"
              onChange={(e) => void pick(e.target.files?.[0])}
            />
          </div>
        </div>
        {error && (
          <p className="report-error" role="alert">
            {error}
          </p>
        )}
      </div>
    </Section>
  );
}
