// A price chart of one instrument's daily history for the overview pages.
import { marketApi, type HistoryPayload } from '../charts/market-data';
import { remoteData } from '../charts/remote-data';
import { PriceChart } from '../charts/chart/PriceChart';
import { useSignedIn } from './overview-view';
import { MutedNote } from './widgets';

export function InstrumentChart({ symbol, range, height }: { readonly symbol: string; readonly range: string; readonly height: number }) {
  const signedIn = useSignedIn();
  const history = remoteData<HistoryPayload>(signedIn ? `chart:${symbol}:${range}` : null, () => marketApi.history(symbol, range));
  if (history.error) return <p className="mk-error">{history.error}</p>;
  const candles = history.data?.candles ?? [];
  if (candles.length === 0) return <MutedNote text={history.loading ? 'Lade Chart …' : 'Keine Kursdaten.'} />;
  return <PriceChart candles={candles} indicators={[]} interval={history.data?.interval ?? '1d'} height={height} viewKey={`${symbol}:${range}`} mainLabel={symbol} />;
}
