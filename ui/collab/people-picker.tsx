// An e-mail field that finds a Kestrel user with the chat set up, for the chat's dialogs.
import { useState } from 'react';
import { Button, Field, TextInput } from '../core/kit';
import type { Person } from './collab-api';
import { collabApi } from './collab-service';
import { errorText } from './error-text';
import { NO_PUBLIC_KEY } from './keyring';
import { useAction } from './use-action';

export const EXAMPLE_EMAIL = 'name@beispiel.ch';

/** The person behind the address, refused when they cannot receive keys yet. */
export async function findChatPerson(email: string): Promise<Person> {
  const person = await collabApi.lookup(email.trim());
  if (!person.publicKey) throw new Error(NO_PUBLIC_KEY);
  return person;
}

export function PersonField({
  label,
  hint,
  onAdd,
  onError,
}: {
  label: string;
  hint?: string;
  /** Runs with the trimmed address; a failure goes to `onError`. */
  onAdd: (email: string) => Promise<void>;
  onError: (message: string) => void;
}) {
  const [email, setEmail] = useState('');
  const { busy, run } = useAction();
  async function add() {
    if (!email.includes('@')) return;
    onError('');
    const added = await run(async () => {
      try {
        await onAdd(email.trim());
      } catch (e) {
        onError(errorText(e));
        throw e;
      }
    });
    if (added) setEmail('');
  }
  return (
    <Field label={label} hint={hint}>
      <div className="collab-inline">
        <TextInput
          type="email"
          placeholder={EXAMPLE_EMAIL}
          value={email}
          onChange={(e) => setEmail(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter') {
              e.preventDefault();
              void add();
            }
          }}
        />
        <Button disabled={!email.includes('@') || busy} onClick={() => void add()}>
          {busy ? '…' : 'Hinzufügen'}
        </Button>
      </div>
    </Field>
  );
}
