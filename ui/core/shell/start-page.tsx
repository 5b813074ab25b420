import { Suspense } from 'react';
import { PageHeader } from '../kit';
import { useAppStore } from '../store';
import { greeting } from './greeting';
import { BlockPlaceholder } from './placeholder';
import { startContent } from './registry';

export default function StartPage() {
  const edition = useAppStore((s) => s.settings.edition);
  const userName = useAppStore((s) => s.settings.userName);
  const signedIn = useAppStore((s) => s.device.account !== undefined);
  const setEdition = useAppStore((s) => s.setEdition);
  const go = useAppStore((s) => s.go);
  const business = edition === 'business';
  const Content = startContent(edition);
  return (
    <div>
      <PageHeader
        eyebrow={
          <>
            <span translate="no">Kestrel</span> {business ? 'Business' : 'Privat'} · Übersicht
          </>
        }
        title={
          <>
            {greeting(new Date().getHours())}
            {userName && (
              <>
                ,{' '}
                <span className="muted" translate="no">
                  {userName}
                </span>
              </>
            )}
          </>
        }
      />
      {Content ? (
        <Suspense fallback={null}>
          <Content />
        </Suspense>
      ) : (
        <BlockPlaceholder />
      )}
      {!signedIn && (
        <>
          <div className="edition-card" data-testid="edition-card">
            <div>
              <div className="eyebrow gold">{business ? 'Kestrel Privat' : 'Kestrel Business'}</div>
              <p>
                {business
                  ? 'Haushalt, Vermögen, Steuern und Vorsorge für Privatpersonen.'
                  : 'Für Family Offices und Investmentgesellschaften: Märkte, Research, Risiko und Portfolio.'}
              </p>
            </div>
            <button type="button" className="link-button" onClick={() => setEdition(business ? 'privat' : 'business')}>
              Wechseln →
            </button>
          </div>
          <button type="button" className="link-button account-link" onClick={() => go('account')}>
            Konto erstellen für Marktdaten und die verschlüsselte Cloud-Sicherung →
          </button>
        </>
      )}
    </div>
  );
}
