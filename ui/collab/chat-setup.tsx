// The chat set-up screen, shown by every collaboration page while this device has no chat keys, and
// the lock mark of the collaboration pages' headers.
import { useEffect, useState } from 'react';
import { Lock } from 'lucide-react';
import { Button, TextInput } from '../core/kit';
import { keyring } from './collab-service';
import { useAction } from './use-action';
import './collab.css';

export function EncryptedMark({ label = 'Ende-zu-Ende verschlüsselt' }: { label?: string }) {
  return (
    <span className="collab-lock">
      <Lock size={13} />
      <span>{label}</span>
    </span>
  );
}

/** Whether this device holds chat keys, asked once per signed-in account; null while unknown. */
export function useChatReady(account: object | undefined): [boolean | null, (ready: boolean) => void] {
  const [ready, setReady] = useState<boolean | null>(null);
  useEffect(() => {
    setReady(null);
    if (!account) return;
    let live = true;
    keyring.hasChatKeys().then(
      (has) => live && setReady(has),
      () => live && setReady(false),
    );
    return () => {
      live = false;
    };
  }, [account]);
  return [ready, setReady];
}

export function ChatSetup({ onReady }: { onReady: () => void }) {
  const [password, setPassword] = useState('');
  const { busy, error, run } = useAction();
  async function submit() {
    if (password === '') return;
    if (await run(() => keyring.confirmPasswordForChat(password))) {
      setPassword('');
      onReady();
    }
  }
  return (
    <form
      className="chat-setup"
      data-testid="chat-setup"
      onSubmit={(e) => {
        e.preventDefault();
        void submit();
      }}
    >
      <h3>Chat einrichten</h3>
      <p>Nachrichten werden auf Ihrem Gerät verschlüsselt. Bestätigen Sie Ihr Passwort, um Ihre Chat-Schlüssel auf diesem Gerät einzurichten.</p>
      <div className="chat-setup-row">
        <TextInput type="password" placeholder="Passwort" autoComplete="current-password" value={password} onChange={(e) => setPassword(e.target.value)} />
        <Button type="submit" variant="primary" disabled={password === '' || busy}>
          {busy ? '…' : 'Einrichten'}
        </Button>
      </div>
      {error && <div className="collab-error" role="alert">{error}</div>}
    </form>
  );
}
