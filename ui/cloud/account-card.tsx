import { useState, type FormEvent } from 'react';
import { Button, Field, Section, TextInput } from '../core/kit';
import { formatDate } from '../core/format';
import { useAppStore } from '../core/store';
import { closeAccount, signOut, useSignInCompleting } from './sign-in';
import { setStorageMode, syncNow, type StorageMode } from './sync';
import { syncStatusText } from './sync-status';

const errorText = (e: unknown) => (e instanceof Error ? e.message : String(e));

const STORAGE_CHOICES: readonly { mode: StorageMode; title: string; text: string }[] = [
  { mode: 'local', title: 'Nur auf diesem Gerät', text: 'Keine Kopie im Internet. Sie sichern selbst mit dem Backup-Export.' },
  { mode: 'cloud', title: 'Verschlüsselte Cloud', text: 'Automatische, Ende-zu-Ende-verschlüsselte Kopie. Zugriff auch von weiteren Geräten.' },
];

export function AccountCard() {
  const account = useAppStore((s) => s.device.account);
  const storage = useAppStore((s) => s.device.storage);
  const lastSyncAt = useAppStore((s) => s.device.lastSyncAt);
  const sync = useAppStore((s) => s.sync);
  const edition = useAppStore((s) => s.settings.edition);
  const toast = useAppStore((s) => s.toast);
  const [acting, setActing] = useState(false);
  // The card shows as soon as the code is accepted; its actions wait until the keys are stored.
  const completing = useSignInCompleting();
  const busy = acting || completing;
  const [error, setError] = useState('');
  const [deleting, setDeleting] = useState(false);
  const [password, setPassword] = useState('');

  /** Every action of the card runs one at a time; a failure shows below the card and as a toast. */
  async function guarded(action: () => Promise<void>): Promise<void> {
    if (busy) return;
    setActing(true);
    setError('');
    try {
      await action();
    } catch (e) {
      const text = errorText(e);
      setError(text);
      toast(text, 'error');
    } finally {
      setActing(false);
    }
  }

  async function confirmDelete(e: FormEvent) {
    e.preventDefault();
    if (!password || busy) return;
    await guarded(async () => {
      try {
        await closeAccount(password);
      } finally {
        setPassword('');
      }
    });
  }

  const email = typeof account?.email === 'string' ? account.email : '';
  const createdAt = typeof account?.createdAt === 'string' ? account.createdAt : '';
  const status = completing ? 'Sicherer Schlüssel wird berechnet …' : syncStatusText({ storage, lastSyncAt }, sync, (iso) => formatDate(iso, 'd. MMM, HH:mm'));

  return (
    <div className="cloud-card" data-testid="account-card">
      <div className="cloud-cells">
        <div className="cloud-cell">
          <div className="eyebrow">Angemeldet als</div>
          <div className="cloud-cell-value" data-testid="account-email">
            {email}
          </div>
          {createdAt && <div className="cloud-cell-sub">{`seit ${formatDate(createdAt, 'MMMM yyyy')}`}</div>}
        </div>
        <div className="cloud-cell">
          <div className="eyebrow">Edition · zum Wechseln abmelden</div>
          <div className="cloud-cell-value">{edition === 'business' ? 'Business' : 'Privat'}</div>
        </div>
        <div className="cloud-cell">
          <div className="eyebrow">Synchronisation</div>
          <div className={`cloud-cell-value${sync.state === 'error' ? ' down' : ''}`} data-testid="sync-status">
            {status}
          </div>
        </div>
      </div>

      <Section title="Wo sollen Ihre Daten liegen?">
        <div className="cloud-choices">
          {STORAGE_CHOICES.map((c) => {
            const active = storage === c.mode;
            return (
              <button
                key={c.mode}
                type="button"
                className={`cloud-choice${active ? ' active' : ''}`}
                data-storage={c.mode}
                aria-pressed={active}
                disabled={busy}
                onClick={() => !active && void guarded(() => setStorageMode(c.mode))}
              >
                <span className="cloud-choice-head">
                  <span className="cloud-choice-title">{c.title}</span>
                  <span className={`cloud-choice-tag${active ? ' gold' : ''}`}>{active ? 'Aktiv' : 'Wählen'}</span>
                </span>
                <span className="cloud-choice-text">{c.text}</span>
              </button>
            );
          })}
        </div>
        {storage === 'cloud' && (
          <div className="button-row cloud-sync-row">
            <Button disabled={busy || sync.state === 'syncing'} onClick={() => void guarded(() => syncNow())}>
              Jetzt synchronisieren
            </Button>
          </div>
        )}
      </Section>

      <Section title="Konto">
        <div className="button-row">
          <Button disabled={busy} onClick={() => void guarded(() => signOut())}>
            Abmelden
          </Button>
          <Button variant="danger" disabled={busy} onClick={() => setDeleting((d) => !d)}>
            Konto löschen
          </Button>
        </div>
        {deleting && (
          <form className="cloud-delete" onSubmit={confirmDelete}>
            <Field label="Passwort zur Bestätigung">
              <TextInput type="password" value={password} onChange={(e) => setPassword(e.target.value)} autoComplete="current-password" />
            </Field>
            <div className="button-row">
              <Button type="submit" variant="danger" disabled={!password || busy}>
                Endgültig löschen
              </Button>
            </div>
          </form>
        )}
      </Section>
      {error && (
        <div className="cloud-message" data-testid="account-error">
          {error}
        </div>
      )}
    </div>
  );
}
