import { researchApi, type ScreenerRow } from '../../charts/market-data';
import { remoteData } from '../../charts/remote-data';
import { Section } from '../../core/kit';
import { useAppStore } from '../../core/store';
import type { SecurityViewProps } from '../security/overview-tab';
import { ColumnHeaderRow, MutedNote } from '../widgets';
import { largeText, numText, pctText, percentPointsText, toneOf } from './figure-text';
import { finite, listOf } from './research-types';
import { homeExchange, NETWORK_HEIGHT, NETWORK_WIDTH, networkLayout, selectPeers, shortName, type PeerTie } from './peers';

const WIDTHS = ['2.4fr', '1fr', '0.7fr', '0.9fr', '0.9fr', '0.9fr'];
const LINE: Readonly<Record<PeerTie, { stroke: string; dash?: string }>> = {
  industry: { stroke: 'rgba(201,180,143,0.7)' },
  sector: { stroke: 'rgba(143,141,136,0.35)' },
  market: { stroke: 'rgba(143,141,136,0.45)', dash: '2 4' },
};

export function ConnectionsTab({ symbol, profile, fundamentals }: SecurityViewProps) {
  const openSecurity = useAppStore((s) => s.openSecurity);
  const sector = profile?.sector ?? '';
  const exchange = homeExchange(symbol);
  const sectorRows = remoteData<readonly ScreenerRow[]>(sector ? `peers-sector:${sector}` : null, () =>
    researchApi.screener({ sector, sort: 'marketCap.desc', limit: 30 }),
  );
  const marketRows = remoteData<readonly ScreenerRow[]>(exchange ? `peers-market:${exchange}` : null, () =>
    researchApi.screener({ exchange, type: 'Common Stock', sort: 'marketCap.desc', limit: 30 }),
  );
  const peers = selectPeers(symbol, profile?.industry, listOf(sector ? sectorRows.data : []), listOf(exchange ? marketRows.data : []));
  const holders = listOf(fundamentals?.holders?.institutions).slice(0, 6);
  const layout = networkLayout(peers, holders);
  const loading = (sector !== '' && sectorRows.loading) || (exchange !== '' && marketRows.loading);
  const centre = symbol.split('.')[0];

  return (
    <div className="research">
      <div translate="no">
      <svg className="network" viewBox={`0 0 ${NETWORK_WIDTH} ${NETWORK_HEIGHT}`} role="img" aria-label="Netzwerk">
        {layout.holders.map((h, j) => (
          <line key={`hl${j}`} x1={NETWORK_WIDTH / 2} y1={NETWORK_HEIGHT / 2} x2={h.x} y2={h.y} stroke="rgba(143,141,136,0.35)" strokeDasharray="4 3" />
        ))}
        {layout.peers.map((n, i) => (
          <line key={`pl${i}`} x1={NETWORK_WIDTH / 2} y1={NETWORK_HEIGHT / 2} x2={n.x} y2={n.y} stroke={LINE[n.peer.tie].stroke} strokeDasharray={LINE[n.peer.tie].dash} />
        ))}
        <circle cx={NETWORK_WIDTH / 2} cy={NETWORK_HEIGHT / 2} r={22} fill="#18181a" stroke="#c9b48f" />
        <text x={NETWORK_WIDTH / 2} y={NETWORK_HEIGHT / 2 + 4} textAnchor="middle" className="net-centre">
          {centre}
        </text>
        {layout.holders.map((h, j) => (
          <g key={`h${j}`}>
            <rect x={h.x - 4} y={h.y - 4} width={8} height={8} fill="#8fa3bf" />
            <text x={h.x} y={h.y - 9} textAnchor="middle" className="net-holder">
              {shortName(h.holder.name)}
            </text>
          </g>
        ))}
        {layout.peers.map((n, i) => {
          const change = finite(n.peer.row.change1d);
          return (
            <g key={`p${i}`} className="net-peer" onClick={() => openSecurity(n.peer.row.symbol)} role="button" aria-label={n.peer.row.symbol}>
              <circle cx={n.x} cy={n.y} r={n.r} fill={n.peer.tie === 'industry' ? '#c9b48f' : n.peer.tie === 'sector' ? '#8f8d88' : '#6f6d68'} fillOpacity={0.8} />
              <text x={n.x} y={n.y + n.r + 12} textAnchor="middle" className="net-name">
                {shortName(n.peer.row.name || n.peer.row.symbol)}
              </text>
              <text x={n.x} y={n.y + n.r + 24} textAnchor="middle" className={`net-change ${toneOf(change)}`}>
                {percentPointsText(change, 2)}
              </text>
            </g>
          );
        })}
      </svg>
      </div>
      <div className="legend">
        <span>
          <i className="swatch gold" /> Gleiche Branche
        </span>
        <span>
          <i className="swatch neutral" /> Gleicher Sektor
        </span>
        <span>
          <i className="swatch dim" /> Gleicher Heimmarkt
        </span>
        <span>
          <i className="swatch blue" /> Grosse Aktionäre
        </span>
        <span>Kreisgrösse = Börsenwert · Klick öffnet den Titel</span>
      </div>
      <Section title="Vergleich mit Konkurrenz und Heimmarkt">
        {peers.length === 0 && !loading ? (
          <MutedNote text="Keine vergleichbaren Titel gefunden." />
        ) : (
          <>
            <ColumnHeaderRow labels={['TITEL', 'BÖRSENWERT', 'KGV', 'DIVIDENDE', 'HEUTE', '5 TAGE']} widths={WIDTHS} />
            {peers.map(({ row, tie }) => (
              <button key={row.symbol} type="button" className="grid-row clickable" style={{ gridTemplateColumns: WIDTHS.join(' ') }} onClick={() => openSecurity(row.symbol)}>
                <span translate="no">
                  <span className="peer-name">{row.name || row.symbol}</span>
                  <span className="peer-sub">{[row.symbol, tie === 'market' ? 'Heimmarkt' : row.industry].filter((p) => p).join(' · ')}</span>
                </span>
                <span>{largeText(finite(row.marketCap))}</span>
                <span>{numText(finite(row.pe), 1)}</span>
                <span>{pctText(finite(row.dividendYield), 2)}</span>
                <span className={toneOf(finite(row.change1d))}>{percentPointsText(finite(row.change1d), 2)}</span>
                <span className={toneOf(finite(row.change5d))}>{percentPointsText(finite(row.change5d), 2)}</span>
              </button>
            ))}
          </>
        )}
      </Section>
      <MutedNote text="Lieferanten- und Kundenbeziehungen (Lieferketten) erscheinen hier, sobald ein lizenzierter Datenanbieter dafür angebunden ist." />
    </div>
  );
}
