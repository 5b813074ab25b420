// The frame of the pages that live inside an organisation (notes, mandates): header, then sign-in,
// chat set-up, the error, nothing while loading, the invitation to create one, or the content.
import type { ReactNode } from 'react';
import { Button, EmptyState, PageHeader } from '../core/kit';
import { useAppStore } from '../core/store';
import { MarketDataSignInPrompt } from '../markets/widgets';
import type { OrganisationRecord } from './collab-api';
import { ChatSetup, EncryptedMark } from './chat-setup';
import type { OrganisationState } from './use-organisation';

export function NoOrganisation({ body }: { body: string }) {
  const go = useAppStore((s) => s.go);
  return (
    <EmptyState
      title="Noch keine Organisation"
      body={body}
      action={
        <Button variant="primary" onClick={() => go('org')}>
          Organisation einrichten
        </Button>
      }
    />
  );
}

export function OrganisationFrame({
  eyebrow,
  title,
  actions,
  state,
  hideHeader,
  children,
}: {
  eyebrow: string;
  title: string;
  actions?: ReactNode;
  state: OrganisationState;
  hideHeader?: boolean;
  children: (org: OrganisationRecord) => ReactNode;
}) {
  const { logged, ready, org, err } = state;
  let body: ReactNode = null;
  if (!logged) body = <MarketDataSignInPrompt />;
  else if (ready === false) body = <ChatSetup onReady={() => state.setReady(true)} />;
  else if (err && org === undefined) body = <div className="collab-error">{err}</div>;
  else if (org === undefined || ready === null) body = null;
  else if (org === null)
    body = <NoOrganisation body="Mandanten und Team-Notizen gehören zu einer Organisation. Erstellen Sie zuerst Ihre Organisation und laden Sie Ihr Team ein." />;
  else body = children(org);
  return (
    <div className="collab-page">
      {!(hideHeader && org) && <PageHeader eyebrow={eyebrow} title={title} actions={org ? actions : <EncryptedMark />} />}
      {body}
    </div>
  );
}
