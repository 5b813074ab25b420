// The portfolio page: in the private edition the depot; in the business edition the recorded
// positions with their cost-basis figures and the entry dialogs.
import { useState } from 'react';
import { formatAmount, formatPrice, formatQuantity } from '../../core/format';
import { Button, EmptyState, PageHeader, Section } from '../../core/kit';
import { useAppStore } from '../../core/store';
import type { Position } from '../../core/types';
import { SecuritySearch } from '../../markets/widgets/SecuritySearch';
import { costBasis } from '../cost-basis';
import { ManualPositionForm } from '../dialogs/manual-position-form';
import { PositionTxForm } from '../dialogs/position-tx-form';
import { isListedPosition, isManualPosition } from '../position-kinds';
import { PrivateDepot } from '../../wealth/depot-view';
import './portfolio.css';

type Instrument = Pick<Position, 'symbol' | 'name' | 'type' | 'currency'>;
type Dialog = { kind: 'tx'; instrument: Instrument } | { kind: 'manual'; edit?: Position } | null;

export default function PortfolioPage() {
  const business = useAppStore((s) => s.settings.edition === 'business');
  return business ? <PositionsList /> : <PrivateDepot />;
}

function PositionsList() {
  const positions = useAppStore((s) => s.positions);
  const [dialog, setDialog] = useState<Dialog>(null);
  const [lastTx, setLastTx] = useState<Instrument>({ symbol: '', name: '', type: '', currency: 'CHF' });
  const [lastManual, setLastManual] = useState<Position | undefined>(undefined);
  const close = () => setDialog(null);
  const openTx = (instrument: Instrument) => {
    setLastTx(instrument);
    setDialog({ kind: 'tx', instrument });
  };
  const openManual = (edit?: Position) => {
    setLastManual(edit);
    setDialog({ kind: 'manual', edit });
  };

  return (
    <div className="pf-page">
      <PageHeader
        eyebrow="Portfolio"
        title="Positionen"
        actions={
          <Button variant="primary" onClick={() => openManual()}>
            Option oder private Anlage
          </Button>
        }
      />
      <div className="pf-search">
        <SecuritySearch
          placeholder="Titel suchen, um Kauf oder Verkauf zu erfassen"
          onPick={(r) => openTx({ symbol: r.symbol, name: r.name || r.symbol, type: r.type, currency: r.currency || 'CHF' })}
        />
      </div>
      <Section title="Erfasste Positionen">
        {positions.length === 0 ? (
          <EmptyState title="Noch keine Positionen" body="Suchen Sie oben einen Titel und erfassen Sie einen Kauf, oder erfassen Sie eine Option oder private Anlage." />
        ) : (
          <table className="pf-table">
            <thead>
              <tr>
                <th>Titel</th>
                <th>Art</th>
                <th className="num">Anzahl</th>
                <th className="num">Ø Einstand</th>
                <th className="num">Einstand</th>
                <th className="num">Bewertung</th>
                <th />
              </tr>
            </thead>
            <tbody>
              {positions.map((p) => {
                const basis = costBasis(p);
                return (
                  <tr key={p.id} data-symbol={p.symbol}>
                    <td>
                      <div className="pf-name">{p.name}</div>
                      <div className="pf-symbol" translate="no">
                        {p.symbol}
                      </div>
                    </td>
                    <td>{p.type}</td>
                    <td className="num" data-figure="qty">
                      {formatQuantity(basis.qty)}
                    </td>
                    <td className="num" data-figure="avg">
                      {formatPrice(basis.avg)}
                    </td>
                    <td className="num" data-figure="cost">
                      {formatAmount(basis.cost, p.currency)}
                    </td>
                    <td className="num" data-figure="manual">
                      {isManualPosition(p) ? formatAmount(p.manualPrice!, p.currency) : '\u2013'}
                    </td>
                    <td className="pf-actions">
                      {isListedPosition(p) ? (
                        <Button small variant="ghost" onClick={() => openTx(p)}>
                          Kauf / Verkauf
                        </Button>
                      ) : (
                        <Button small variant="ghost" onClick={() => openManual(p)}>
                          Bearbeiten
                        </Button>
                      )}
                    </td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        )}
      </Section>
      <PositionTxForm open={dialog?.kind === 'tx'} onClose={close} {...lastTx} />
      <ManualPositionForm open={dialog?.kind === 'manual'} onClose={close} edit={lastManual} />
    </div>
  );
}
