import { useState } from 'react';
import { Tabs } from '../../core/kit';
import type { SecurityViewProps } from '../security/overview-tab';
import { MutedNote } from '../widgets';
import { DASH, largeText, numText } from './figure-text';
import { listOf } from './research-types';
import { headlineLine, highlightedLines, lineKeys, lineLabel, lineValue, type StatementKind } from './statements';

type Period = 'yearly' | 'quarterly';

export function FinancialsTab({ fundamentals, currency }: SecurityViewProps) {
  const [kind, setKind] = useState<StatementKind>('income');
  const [period, setPeriod] = useState<Period>('yearly');
  const statements = fundamentals?.statements;
  if (!statements || (!statements.income && !statements.balance && !statements.cashflow)) {
    return <MutedNote text="Für diesen Titel gibt es keine Abschlüsse (z.B. bei ETFs, Indizes, Krypto und Devisen)." />;
  }
  const periods = listOf(statements[kind]?.[period]);
  const keys = lineKeys(periods);
  const head = headlineLine[kind];
  const amounts = periods.map((p) => lineValue(p, head));
  const scale = Math.max(1, ...amounts.map((a) => Math.abs(a ?? 0)));
  return (
    <div className="research">
      <div className="research-switches">
        <Tabs<StatementKind>
          value={kind}
          onChange={setKind}
          options={[
            { value: 'income', label: 'Erfolgsrechnung' },
            { value: 'balance', label: 'Bilanz' },
            { value: 'cashflow', label: 'Geldfluss' },
          ]}
        />
        <Tabs<Period>
          value={period}
          onChange={setPeriod}
          options={[
            { value: 'yearly', label: 'Jahre' },
            { value: 'quarterly', label: 'Quartale' },
          ]}
        />
      </div>
      <div className="bar-chart">
        {periods.map((p, i) => {
          const a = amounts[i];
          return (
            <div key={p.date} className="bar-slot" title={`${lineLabel(head)} ${largeText(a)}`}>
              <div className={`bar ${a !== undefined && a < 0 ? 'down' : 'gold'}`} style={{ height: `${(Math.abs(a ?? 0) / scale) * 100}%` }} />
            </div>
          );
        })}
      </div>
      <div className="table-scroll">
        <table className="research-table">
          <thead>
            <tr>
              <th>{`${currency} · in Mio.`}</th>
              {periods.map((p) => (
                <th key={p.date}>{p.date.slice(0, period === 'yearly' ? 4 : 7)}</th>
              ))}
            </tr>
          </thead>
          <tbody>
            {keys.map((key) => (
              <tr key={key} className={highlightedLines.has(key) ? 'highlight' : undefined}>
                <td>{lineLabel(key)}</td>
                {periods.map((p) => {
                  const v = lineValue(p, key);
                  return (
                    <td key={p.date} className={v !== undefined && v < 0 ? 'num tone-down' : 'num'}>
                      {v === undefined ? DASH : numText(v / 1_000_000, 0)}
                    </td>
                  );
                })}
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </div>
  );
}
