// The organisation state shared by the organisation, notes and mandates pages: signed in or not,
// chat keys on this device or not, and the organisation (unknown until loaded, null for none).
import { useCallback, useEffect, useState } from 'react';
import { useAppStore } from '../core/store';
import type { OrganisationRecord } from './collab-api';
import { keyring, orgOps } from './collab-service';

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

const messageOf = (e: unknown) => (e instanceof Error ? e.message : String(e));

export function useOrganisation(): OrganisationState {
  const account = useAppStore((s) => s.device.account);
  const logged = account !== undefined;
  const [ready, setReady] = useState<boolean | null>(null);
  const [org, setOrg] = useState<OrganisationRecord | null | undefined>(undefined);
  const [me, setMe] = useState('');
  const [err, setErr] = useState('');

  useEffect(() => {
    setReady(null);
    setOrg(undefined);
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

  const reload = useCallback(async () => {
    try {
      setOrg(await orgOps.loadOrg());
    } catch (e) {
      setErr(messageOf(e));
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
      (e: unknown) => live && setErr(messageOf(e)),
    );
    return () => {
      live = false;
    };
  }, [ready]);

  return { logged, ready, org, me, err, reload, setReady, setErr };
}
