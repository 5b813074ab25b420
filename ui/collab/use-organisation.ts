// The organisation state shared by the organisation, notes and mandates pages: signed in or not,
// chat keys on this device or not, and the organisation (unknown until loaded, null for none).
import { useCallback, useEffect, useState } from 'react';
import { useAppStore } from '../core/store';
import type { OrganisationRecord } from './collab-api';
import { useChatReady } from './chat-setup';
import { keyring, orgOps } from './collab-service';
import { errorText } from './error-text';

export interface OrganisationState {
  readonly logged: boolean;
  /** null while unknown. */
  readonly ready: boolean | null;
  /** undefined while not loaded, null when the user belongs to none. */
  readonly org: OrganisationRecord | null | undefined;
  readonly me: string;
  readonly err: string;
  readonly reload: () => Promise<void>;
  readonly setReady: (ready: boolean) => void;
  readonly setErr: (err: string) => void;
}


export function useOrganisation(): OrganisationState {
  const account = useAppStore((s) => s.device.account);
  const logged = account !== undefined;
  const [ready, setReady] = useChatReady(account);
  const [org, setOrg] = useState<OrganisationRecord | null | undefined>(undefined);
  const [me, setMe] = useState('');
  const [err, setErr] = useState('');

  useEffect(() => setOrg(undefined), [account]);

  const reload = useCallback(async () => {
    try {
      setOrg(await orgOps.loadOrg());
    } catch (e) {
      setErr(errorText(e));
    }
  }, []);

  useEffect(() => {
    if (!ready) return;
    let live = true;
    keyring.ownUserId().then(
      (id) => live && setMe(id),
      () => undefined,
    );
    orgOps.loadOrg().then(
      (o) => live && setOrg(o),
      (e: unknown) => live && setErr(errorText(e)),
    );
    return () => {
      live = false;
    };
  }, [ready]);

  return { logged, ready, org, me, err, reload, setReady, setErr };
}
