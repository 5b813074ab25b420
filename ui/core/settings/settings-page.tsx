import { useEffect, useState } from 'react';
import { hostBridge } from '../bridge';
import { activeLanguage, languages, setLanguage } from '../i18n';
import { Button, Field, PageHeader, Section, Select, TextInput, confirmAction } from '../kit';
import { useAppStore } from '../store';
import type { LanguageCode } from '../types';
import { exportBackup, restoreBackup } from './backup';

const CURRENCIES = ['CHF', 'EUR', 'USD', 'GBP'];

export default function SettingsPage() {
  const userName = useAppStore((s) => s.settings.userName);
  const currency = useAppStore((s) => s.settings.currency);
  const updateSettings = useAppStore((s) => s.updateSettings);
  const [location, setLocation] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    hostBridge.dataLocation().then(
      (l) => live && setLocation(l),
      (e: unknown) => console.error(e),
    );
    return () => {
      live = false;
    };
  }, []);

  const chooseLanguage = (code: LanguageCode) => {
    updateSettings({ language: code });
    setLanguage(code);
  };

  const loadSample = async () => {
    if (await confirmAction('Beispieldaten laden?', 'Alle aktuellen Daten werden durch Beispieldaten ersetzt.', 'Laden')) {
      useAppStore.getState().loadDemo();
    }
  };
  const deleteAll = async () => {
    const ok = await confirmAction(
      'Alles löschen?',
      'Konten, Buchungen, Daueraufträge und Notizen werden gelöscht. Exportieren Sie vorher ein Backup.',
      'Alles löschen',
    );
    if (!ok) return;
    const store = useAppStore.getState();
    store.reset();
    store.toast('Alle Daten gelöscht');
  };

  return (
    <div className="settings">
      <PageHeader title="Einstellungen" />
      <Section title="Allgemein">
        <div className="settings-row">
          <Field label="Sprache">
            <Select
              translate="no"
              value={activeLanguage}
              onChange={(e) => chooseLanguage(e.target.value as LanguageCode)}
              data-testid="language"
            >
              {languages.map((l) => (
                <option key={l.code} value={l.code}>
                  {l.label}
                </option>
              ))}
            </Select>
          </Field>
          <Field label="Ihr Name">
            <TextInput
              value={userName}
              placeholder="optional"
              onChange={(e) => updateSettings({ userName: e.target.value })}
              data-testid="user-name"
            />
          </Field>
          <Field label="Währung">
            <Select value={currency} onChange={(e) => updateSettings({ currency: e.target.value })} data-testid="currency">
              {CURRENCIES.map((c) => (
                <option key={c} value={c} translate="no">
                  {c}
                </option>
              ))}
            </Select>
          </Field>
        </div>
      </Section>
      <Section title="Daten & Sicherung">
        <p className="settings-text">
          Alles bleibt lokal auf Ihrem Computer. Bei jedem Start wird zusätzlich der letzte Stand gesichert.
        </p>
        <p className="data-location" data-testid="data-location">
          {location ?? '\u00a0'}
        </p>
        <div className="button-row">
          <Button onClick={() => void exportBackup()}>Backup exportieren</Button>
          <Button onClick={() => void restoreBackup()}>Backup wiederherstellen</Button>
        </div>
      </Section>
      <Section title="Zurücksetzen">
        <div className="button-row">
          <Button variant="ghost" onClick={() => void loadSample()}>
            Beispieldaten laden
          </Button>
          <Button variant="danger" onClick={() => void deleteAll()}>
            Alle Daten löschen
          </Button>
        </div>
      </Section>
    </div>
  );
}
