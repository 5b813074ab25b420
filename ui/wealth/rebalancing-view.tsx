// The rebalancing view: targets per holding, a tolerance band, an inflow or outflow, and the
// proposed trades. Read-only for mandates that only show their targets.
import { useState } from 'react';
import { Button, Field, TextInput } from '../core/kit';
import { formatQuantity } from '../core/format';
import { percent, readOrZero, whole, DASH } from './numbers';
import { currentAsTargets, equalTargets, rebalance, withTarget, type RebalanceRow, type Targets } from './rebalancing';

export interface RebalancingViewProps {
  readonly rows: readonly RebalanceRow[];
  readonly cash: number;
  readonly currency: string;
  readonly targets: Targets;
  readonly onTargets: (targets: Record<string, number>) => void;
  readonly readOnly?: boolean;
}

/** A target field; an empty field means no target for this holding. */
function TargetInput({ value, label, onValue }: { value: number | undefined; label: string; onValue: (v: number | undefined) => void }) {
  return (
    <input
      className="input"
      type="number"
      step={0.5}
      min={0}
      max={100}
      placeholder="–"
      aria-label={label}
      value={value !== undefined && Number.isFinite(value) ? value : ''}
      onChange={(e) => onValue(e.target.value.trim() === '' ? undefined : readOrZero(e.target.value))}
    />
  );
}

export function RebalancingView({ rows, cash, currency, targets, onTargets, readOnly = false }: RebalancingViewProps) {
  const [tolerance, setTolerance] = useState('2');
  const [flow, setFlow] = useState('0');
  if (rows.length === 0) return <div className="w-note">Erfassen Sie zuerst Positionen.</div>;
  const r = rebalance(rows, cash, targets, readOrZero(tolerance), readOrZero(flow));
  const t = readOrZero(tolerance) / 100;
  const presets = (
    <div className="button-row" style={{ paddingBottom: 4 }}>
      <Button small variant="ghost" onClick={() => onTargets(equalTargets(rows))}>
        Gleich gewichten
      </Button>
      <Button small variant="ghost" onClick={() => onTargets(currentAsTargets(rows, cash))}>
        Ist als Ziel
      </Button>
    </div>
  );
  return (
    <div data-testid="rebalancing">
      <div className="w-toolbar">
        <Field label="Toleranz ± %-Punkte">
          <TextInput inputMode="decimal" value={tolerance} onChange={(e) => setTolerance(e.target.value)} data-testid="rb-tolerance" />
        </Field>
        <Field label={`Zu- oder Abfluss (${currency})`}>
          <TextInput inputMode="decimal" value={flow} onChange={(e) => setFlow(e.target.value)} data-testid="rb-flow" />
        </Field>
        {!readOnly && r.anyTarget && presets}
      </div>
      {!readOnly && !r.anyTarget && (
        <div className="w-invite" data-testid="rb-no-targets">
          <div>
            <strong>Noch keine Zielgewichte gesetzt.</strong> Tragen Sie unten pro Position ein Ziel ein oder übernehmen Sie gleiche oder die aktuellen Gewichte mit
            einem Klick. Ohne Ziel schlägt Kestrel nichts vor.
          </div>
          {presets}
        </div>
      )}
      <table className="w-table">
        <thead>
          <tr>
            <th>TITEL</th>
            <th className="num">IST</th>
            <th className="num">ZIEL %</th>
            <th className="num">ABWEICHUNG</th>
            <th>AKTION</th>
            <th className="num">{`BETRAG ${currency}`}</th>
            <th className="num">DANACH</th>
          </tr>
        </thead>
        <tbody>
          {r.lines.map((l) => (
            <tr key={l.row.key} data-testid="rb-row">
              <td>
                <div translate="no">{l.row.name}</div>
                <div className="w-asset-sub" translate="no">
                  {l.row.symbol}
                </div>
              </td>
              <td className="num">{percent(l.weight, 1)}</td>
              <td className="num">
                {readOnly ? (
                  percent(l.hasTarget ? l.target : undefined, 1)
                ) : (
                  <TargetInput
                    value={l.hasTarget ? targets[l.row.key] : undefined}
                    label={`Ziel % ${l.row.name}`}
                    onValue={(v) => onTargets(withTarget(targets, l.row.key, v))}
                  />
                )}
              </td>
              <td className={`num ${l.hasTarget && Math.abs(l.deviation) >= t ? 'w-gold' : 'muted'}`}>{l.hasTarget ? percent(l.deviation, 1, true) : DASH}</td>
              <td data-testid="rb-action">
                {l.units > 0 ? (
                  <span className="w-up">{`Kaufen ${formatQuantity(l.units)}`}</span>
                ) : l.units < 0 ? (
                  <span className="w-down">{`Verkaufen ${formatQuantity(-l.units)}`}</span>
                ) : (
                  DASH
                )}
              </td>
              <td className="num">{l.trade === 0 ? DASH : whole(Math.abs(l.trade))}</td>
              <td className="num">{percent(l.weightAfter, 1)}</td>
            </tr>
          ))}
          <tr>
            <td>Liquidität</td>
            <td className="num">{percent(r.cashWeight, 1)}</td>
            <td className={`num${r.cashTarget < 0 ? ' w-down' : ''}`}>{percent(r.cashTarget / 100, 1)}</td>
            <td />
            <td />
            <td />
            <td className="num">{percent(r.cashWeightAfter, 1)}</td>
          </tr>
        </tbody>
      </table>
      <div className="w-tiles four">
        <div className="w-tile">
          <div className="eyebrow">Käufe</div>
          <div className="w-tile-value">{`${whole(r.buys)} ${currency}`}</div>
        </div>
        <div className="w-tile">
          <div className="eyebrow">Verkäufe</div>
          <div className="w-tile-value">{`${whole(r.sells)} ${currency}`}</div>
        </div>
        <div className="w-tile">
          <div className="eyebrow">Liquidität danach</div>
          <div className="w-tile-value">{`${whole(r.cashAfter)} ${currency}`}</div>
        </div>
        <div className="w-tile">
          <div className="eyebrow">Summe Zielgewichte</div>
          <div className={`w-tile-value${r.targetSum > 100 ? ' w-down' : ''}`}>{`${whole(r.targetSum, 1)} %`}</div>
        </div>
      </div>
      {r.overdrawn && (
        <div className="w-warning" data-testid="rb-warning">
          Die Käufe übersteigen die verfügbare Liquidität. Reduzieren Sie Zielgewichte oder erhöhen Sie den Zufluss.
        </div>
      )}
      <div className="w-note">
        Vorschläge zum Ausgleich auf die Zielgewichte, ganze Stück (Krypto mit Nachkommastellen), ohne Gebühren und Steuern. Positionen innerhalb des Toleranzbands bleiben
        unverändert. Keine Anlageempfehlung – Aufträge führen Sie bei Ihrer Bank aus.
      </div>
    </div>
  );
}
