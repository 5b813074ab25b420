// The private depot: listed securities with value and gain in percent, a quick way to record a
// buy, and the rebalancing of the holdings towards target weights.
import { useMemo, useState } from 'react';
import { Pencil, Plus, Trash2 } from 'lucide-react';
import { quoteFeed } from '../charts/remote-data';
import { formatAmount, formatPrice, formatQuantity } from '../core/format';
import { plural } from '../core/plural';
import { Button, confirmAction, EmptyState, IconButton, PageHeader, Section } from '../core/kit';
import { useAppStore } from '../core/store';
import type { Position } from '../core/types';
import { instrumentTypeLabel } from '../markets/market-format';
import { MetaLine } from '../markets/widgets/meta-line';
import { SecuritySearch } from '../markets/widgets/SecuritySearch';
import { costBasis } from '../portfolio/cost-basis';
import { ManualPositionForm } from '../portfolio/dialogs/manual-position-form';
import { PositionTxForm } from '../portfolio/dialogs/position-tx-form';
import { quotePrice } from '../portfolio/fx';
import { isOptionPosition } from '../portfolio/position-kinds';
import { depotHoldings, depotLeftOut, rebalanceRows } from './depot';
import { netWorthQuoteSymbols } from './net-worth';
import { percent, whole, DASH } from './numbers';
import { readTargets } from './rebalancing';
import { RebalancingView } from './rebalancing-view';
import { ratesNote, useKnownRates } from './widgets';
import './wealth.css';

type Instrument = Pick<Position, 'symbol' | 'name' | 'type' | 'currency'>;

function Gain({ value, testId }: { value: number | undefined; testId?: string }) {
  const tone = value === undefined || Math.abs(value) < 0.0005 ? '' : value > 0 ? 'w-up' : 'w-down';
  return (
    <span className={tone} data-testid={testId}>
      {percent(value, 1, true)}
    </span>
  );
}

function SignInPrompt() {
  const go = useAppStore((s) => s.go);
  return (
    <EmptyState
      title="Anmelden für Marktdaten"
      body="Kurse, Charts, Research und News kommen über Ihr Kestrel-Konto. Melden Sie sich an oder erstellen Sie ein Konto."
      action={
        <Button variant="primary" onClick={() => go('account')}>
          Zum Konto
        </Button>
      }
    />
  );
}

export function PrivateDepot() {
  const positions = useAppStore((s) => s.positions);
  const settings = useAppStore((s) => s.settings);
  const signedIn = useAppStore((s) => s.device.account !== undefined);
  const deletePosition = useAppStore((s) => s.deletePosition);
  const updateSettings = useAppStore((s) => s.updateSettings);
  const currency = settings.currency;
  const listed = useMemo(() => positions.filter((p) => p.option == null && p.manualPrice == null), [positions]);
  const symbols = useMemo(() => (signedIn ? netWorthQuoteSymbols(listed, currency) : []), [listed, currency, signedIn]);
  const feed = quoteFeed(symbols, 60000, 'depot');
  const known = useKnownRates(feed.map);
  const depot = useMemo(() => depotHoldings(positions, currency, feed.map, known), [positions, currency, feed.map, known]);
  const leftOut = useMemo(() => depotLeftOut(positions), [positions]);
  const [editing, setEditing] = useState<{ open: boolean; position?: Position }>({ open: false });
  const rows = useMemo(() => rebalanceRows(depot), [depot]);
  const targets = useMemo(() => readTargets(settings.portfolioTargets), [settings.portfolioTargets]);
  const [dialog, setDialog] = useState<{ open: boolean; instrument: Instrument; price?: number }>({
    open: false,
    instrument: { symbol: '', name: '', type: '', currency: 'CHF' },
  });
  const anyValue = depot.holdings.some((h) => h.value !== undefined);

  const open = (instrument: Instrument) => setDialog({ open: true, instrument, price: quotePrice(feed.get(instrument.symbol)) });
  const remove = async (p: Position) => {
    if (await confirmAction('Position löschen?', `${p.name} und alle erfassten Käufe und Verkäufe werden entfernt.`, 'Löschen')) deletePosition(p.id);
  };

  return (
    <div className="w-page" data-testid="depot-page">
      {signedIn ? (
        <>
          <PageHeader
            eyebrow="Vermögen · Depot"
            title={
              <>
                <span data-testid="depot-total">{whole(depot.value)}</span>
                <span className="w-title-currency">{currency}</span>
              </>
            }
            actions={<Gain value={depot.gain} testId="depot-gain" />}
          />
          {depot.unvalued > 0 && (
            <div className="w-note" data-testid="depot-unvalued">
              {ratesNote(depot.missingRates, false) ||
                plural(depot.unvalued, '{0} Position ohne Kurs ist nicht im Total', '{0} Positionen ohne Kurs sind nicht im Total')}
            </div>
          )}
        </>
      ) : (
        <>
          <PageHeader eyebrow="Vermögen" title="Depot" />
          <SignInPrompt />
        </>
      )}
      <div className="pf-search" style={{ maxWidth: 520, margin: '0 0 32px' }}>
        <SecuritySearch
          placeholder="Titel suchen, um einen Kauf zu erfassen"
          onPick={(r) => open({ symbol: r.symbol, name: r.name || r.symbol, type: r.type, currency: r.currency || 'CHF' })}
        />
      </div>
      <Section title="Positionen">
        {leftOut.length > 0 && (
          <div className="w-note" data-testid="depot-left-out">
            {plural(
              leftOut.length,
              '{0} weitere Position (Option oder private Anlage) zählt nicht zum Depotwert; Sie finden sie unten unter „Optionen und private Anlagen“.',
              '{0} weitere Positionen (Optionen und private Anlagen) zählen nicht zum Depotwert; Sie finden sie unten unter „Optionen und private Anlagen“.',
            )}
          </div>
        )}
        {depot.holdings.length === 0 ? (
          <EmptyState
            title="Noch keine Positionen"
            body="Suchen Sie oben einen Titel und erfassen Sie Ihren Kauf. Danach sehen Sie Wert und Gewinn oder Verlust in Prozent."
          />
        ) : (
          <table className="w-table">
            <thead>
              <tr>
                <th>TITEL</th>
                <th className="num">ANZAHL</th>
                <th className="num">Ø EINSTAND</th>
                <th className="num">KURS</th>
                <th className="num">{`WERT ${currency}`}</th>
                <th className="num">PLUS / MINUS</th>
                <th />
              </tr>
            </thead>
            <tbody>
              {depot.holdings.map((h) => (
                <tr key={h.position.id} data-testid="depot-row" data-symbol={h.position.symbol}>
                  <td>
                    <div translate="no">{h.position.name}</div>
                    <div className="w-asset-sub">
                      <MetaLine
                        parts={[{ text: h.position.symbol, code: true }, { text: instrumentTypeLabel(h.position.type) }, { text: h.position.currency, code: true }]}
                      />
                    </div>
                  </td>
                  <td className="num" data-figure="qty">
                    {formatQuantity(h.qty)}
                  </td>
                  <td className="num" data-figure="avg">
                    {formatPrice(h.avg)}
                  </td>
                  <td className="num">{formatPrice(h.price)}</td>
                  <td className="num">{whole(h.value)}</td>
                  <td className="num">
                    <Gain value={h.gain} />
                  </td>
                  <td className="w-row-tools">
                    <Button small variant="ghost" icon={<Plus size={13} />} onClick={() => open(h.position)}>
                      Erfassen
                    </Button>
                    <IconButton label="Position löschen" onClick={() => void remove(h.position)}>
                      <Trash2 size={14} />
                    </IconButton>
                  </td>
                </tr>
              ))}
              <tr>
                <td>Total</td>
                <td />
                <td />
                <td />
                <td className="num" data-testid="depot-row-total">
                  {anyValue ? whole(depot.value) : DASH}
                </td>
                <td className="num">
                  <Gain value={anyValue ? depot.gain : undefined} />
                </td>
                <td />
              </tr>
            </tbody>
          </table>
        )}
      </Section>
      {leftOut.length > 0 && (
        <Section title="Optionen und private Anlagen">
          <table className="w-table" data-testid="depot-other">
            <thead>
              <tr>
                <th>TITEL</th>
                <th>ART</th>
                <th className="num">EINSTAND</th>
                <th className="num">BEWERTUNG</th>
                <th />
              </tr>
            </thead>
            <tbody>
              {leftOut.map((p) => (
                <tr key={p.id} data-testid="depot-other-row" data-symbol={p.symbol}>
                  <td>
                    <div translate="no">{p.name}</div>
                    <div className="w-asset-sub" translate="no">
                      {p.symbol}
                    </div>
                  </td>
                  <td>{isOptionPosition(p) ? 'Option' : instrumentTypeLabel(p.type)}</td>
                  <td className="num">{formatAmount(costBasis(p).cost, p.currency)}</td>
                  <td className="num">{isOptionPosition(p) || p.manualPrice == null ? DASH : formatAmount(p.manualPrice, p.currency)}</td>
                  <td className="w-row-tools">
                    <Button small variant="ghost" icon={<Pencil size={13} />} onClick={() => setEditing({ open: true, position: p })}>
                      Bearbeiten
                    </Button>
                    <IconButton label="Position löschen" onClick={() => void remove(p)}>
                      <Trash2 size={14} />
                    </IconButton>
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
          <div className="w-note">Optionen und private Anlagen zählen in der Privat-Edition nicht zum Depotwert und nicht zum Reinvermögen.</div>
        </Section>
      )}
      {depot.holdings.length > 0 && (
        <Section title="Rebalancing">
          <RebalancingView
            rows={rows}
            cash={0}
            currency={currency}
            targets={targets}
            onTargets={(next) => updateSettings({ portfolioTargets: next })}
          />
        </Section>
      )}
      <ManualPositionForm open={editing.open} onClose={() => setEditing((e) => ({ ...e, open: false }))} edit={editing.position} />
      <PositionTxForm open={dialog.open} onClose={() => setDialog((d) => ({ ...d, open: false }))} {...dialog.instrument} price={dialog.price} />
    </div>
  );
}
