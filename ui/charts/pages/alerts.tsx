// The alerts page: active and fired or paused alerts with their distance to the mark, and the
// switch for system notifications.
import { useMemo, useState } from 'react';
import { Button, EmptyState, PageHeader, Section, Switch } from '../../core/kit';
import { formatDate, formatPrice } from '../../core/format';
import { useAppStore } from '../../core/store';
import type { PriceAlert } from '../../core/types';
import { DemoDataBadge, MarketDataSignInPrompt, QuoteChange } from '../../markets/widgets';
import { alertDistance, describeAlert, quotePrice } from '../alerts/alerts';
import { openAlertEditor } from '../alerts/editor-store';
import { notificationsGranted, requestNotifications } from '../alerts/notify';
import { quoteFeed, type QuoteFeed } from '../remote-data';
import '../alerts/alerts.css';

export default function AlertsPage() {
  const signedIn = useAppStore((s) => s.device.account !== undefined);
  const alerts = useAppStore((s) => s.alerts);
  const symbols = useMemo(() => [...new Set(alerts.map((a) => a.symbol.toUpperCase()))], [alerts]);
  const quotes = quoteFeed(signedIn ? symbols : [], 30_000, 'alerts');
  const active = alerts.filter((a) => a.active);
  const inactive = alerts.filter((a) => !a.active);

  if (!signedIn) {
    return (
      <div className="alerts-page">
        <PageHeader eyebrow="Portfolio" title="Alarme" />
        <MarketDataSignInPrompt />
      </div>
    );
  }

  return (
    <div className="alerts-page">
      <PageHeader
        eyebrow="Portfolio"
        title="Alarme"
        actions={
          <>
            <DemoDataBadge />
            <Button variant="primary" onClick={() => openAlertEditor()}>
              Neuer Alarm
            </Button>
          </>
        }
      />
      {alerts.length === 0 ? (
        <EmptyState
          title="Noch keine Alarme"
          body="Lassen Sie sich benachrichtigen, wenn ein Kurs eine Marke über- oder unterschreitet oder sich an einem Tag stark bewegt."
          action={
            <Button variant="primary" onClick={() => openAlertEditor()}>
              Alarm erstellen
            </Button>
          }
        />
      ) : (
        <>
          <Section title={`Aktiv · ${active.length}`}>
            {active.length === 0 ? <p className="muted">Keine aktiven Alarme.</p> : <AlertList alerts={active} quotes={quotes} />}
          </Section>
          {inactive.length > 0 && (
            <Section title={`Ausgelöst oder pausiert · ${inactive.length}`}>
              <AlertList alerts={inactive} quotes={quotes} />
            </Section>
          )}
        </>
      )}
      <Section title="So funktionieren Alarme">
        <div className="alert-help">
          <p>Kestrel prüft aktive Alarme jede Minute, solange die App läuft. Ein ausgelöster Alarm erscheint als Meldung und wird pausiert.</p>
          <p>Kursmarken werden in den Charts als feine Linie angezeigt – so sehen Sie, wie weit der Kurs entfernt ist.</p>
          <NotificationSwitch />
        </div>
      </Section>
    </div>
  );
}

function NotificationSwitch() {
  const [granted, setGranted] = useState(notificationsGranted);
  return (
    <div>
      <Switch
        checked={granted}
        label="Systemmeldungen erlauben"
        onChange={async () => {
          setGranted(await requestNotifications());
          useAppStore.getState().toast('Einstellung für Systemmeldungen gespeichert');
        }}
      />
    </div>
  );
}

function AlertList({ alerts, quotes }: { alerts: readonly PriceAlert[]; quotes: QuoteFeed }) {
  return (
    <div className="alert-list">
      {alerts.map((a) => (
        <AlertRow key={a.id} alert={a} quotes={quotes} />
      ))}
    </div>
  );
}

function AlertRow({ alert, quotes }: { alert: PriceAlert; quotes: QuoteFeed }) {
  const quote = quotes.get(alert.symbol);
  const price = quotePrice(quote);
  const status = alert.active
    ? alertDistance(alert, price)
    : alert.triggeredAt
      ? `ausgelöst ${formatDate(alert.triggeredAt, 'd. MMM HH:mm')}`
      : 'pausiert';
  const s = useAppStore.getState;
  return (
    <div className="alert-row" data-alert={alert.id}>
      <button type="button" className="alert-row__name" translate="no" onClick={() => s().openSecurity(alert.symbol)}>
        {alert.name || alert.symbol}
        <span className="alert-row__symbol">{alert.symbol}</span>
      </button>
      <span>{describeAlert(alert)}</span>
      <span className="num">{formatPrice(price)}</span>
      <QuoteChange quote={quote} />
      <span className={alert.active ? 'muted' : 'tone-down'}>{status}</span>
      <span className="alert-row__actions">
        {!alert.active && (
          <Button small variant="ghost" onClick={() => s().saveAlert({ id: alert.id, active: true, triggeredAt: undefined, triggeredPrice: undefined })}>
            Wieder aktivieren
          </Button>
        )}
        <Button small variant="ghost" onClick={() => openAlertEditor(alert)}>
          Bearbeiten
        </Button>
        <Button small variant="ghost" onClick={() => s().deleteAlert(alert.id)}>
          Löschen
        </Button>
      </span>
    </div>
  );
}
