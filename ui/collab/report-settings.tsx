// "Kundenberichte": the firm name and logo that the PDF client reports carry. Both live in the
// document's settings, so they travel with the encrypted data, never to the service in the clear.
import { useRef, useState } from 'react';
import { Button, Field, Section, TextInput } from '../core/kit';
import { useAppStore } from '../core/store';

/** The largest logo file accepted, in bytes. */
export const MAX_LOGO_BYTES = 409_600;
export const LOGO_TOO_LARGE = 'Das Logo ist grösser als 400 KB.';

/** Why a chosen file cannot be the logo, or null when it can. */
export function logoProblem(file: { size: number; type: string }): string | null {
  if (file.type !== 'image/png' && file.type !== 'image/jpeg') return 'Bitte eine PNG- oder JPG-Datei wählen.';
  return file.size > MAX_LOGO_BYTES ? LOGO_TOO_LARGE : null;
}

const readDataUrl = (file: Blob) =>
  new Promise<string>((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(new Error('Die Datei konnte nicht gelesen werden.'));
    reader.readAsDataURL(file);
  });

export function ReportSettings() {
  const firm = useAppStore((s) => s.settings.reportFirm ?? '');
  const logo = useAppStore((s) => s.settings.reportLogo);
  const update = useAppStore((s) => s.updateSettings);
  const [message, setMessage] = useState('');
  const picker = useRef<HTMLInputElement>(null);

  async function choose(file: File | undefined) {
    if (!file) return;
    const problem = logoProblem(file);
    if (problem) {
      setMessage(problem);
      return;
    }
    try {
      const url = await readDataUrl(file);
      setMessage('');
      update({ reportLogo: url });
    } catch (e) {
      setMessage(e instanceof Error ? e.message : String(e));
    }
  }

  return (
    <Section title="Kundenberichte">
      <div className="org-report">
        <div className="org-report-fields">
          <Field label="Firmenname im Bericht">
            <TextInput placeholder="z.B. Muster Vermögensverwaltung AG" value={firm} onChange={(e) => update({ reportFirm: e.target.value })} />
          </Field>
          <p className="collab-note">Das Logo erscheint oben links auf jedem PDF-Bericht. PNG oder JPG, höchstens 400 KB. Es bleibt in Ihren verschlüsselten Daten.</p>
          <div className="collab-inline">
            <Button onClick={() => picker.current?.click()}>Logo wählen</Button>
            {logo && (
              <Button variant="ghost" onClick={() => update({ reportLogo: undefined })}>
                Entfernen
              </Button>
            )}
            <input
              ref={picker}
              type="file"
              accept="image/png,image/jpeg"
              hidden
              onChange={(e) => {
                void choose(e.target.files?.[0]);
                e.target.value = '';
              }}
            />
          </div>
          {message && <div className="collab-error">{message}</div>}
        </div>
        <div className="org-logo-box">{logo ? <img src={logo} alt="Logo" /> : <span>Kein Logo</span>}</div>
      </div>
    </Section>
  );
}
