import { useSyncExternalStore } from 'react';
import { getMarketDemoFlag, subscribeMarketDemoFlag } from '../../charts/market-data';
import { Button, EmptyState } from '../../core/kit';
import { useAppStore } from '../../core/store';
import './widgets.css';

const PRODUCT = 'Kestrel';

/** Shown instead of market data while nobody is signed in. */
export function MarketDataSignInPrompt() {
  const go = useAppStore((s) => s.go);
  return (
    <EmptyState
      title="Anmelden für Marktdaten"
      body={`Kurse, Charts, Research und News kommen über Ihr ${PRODUCT}-Konto. Melden Sie sich an oder erstellen Sie ein Konto.`}
      action={
        <Button variant="primary" onClick={() => go('account')}>
          Zum Konto
        </Button>
      }
    />
  );
}

/** A small pill while the service says its figures are demonstration data. */
export function DemoDataBadge() {
  const demo = useSyncExternalStore(subscribeMarketDemoFlag, getMarketDemoFlag, getMarketDemoFlag);
  if (!demo) return null;
  return <span className="demo-badge">DEMODATEN</span>;
}
