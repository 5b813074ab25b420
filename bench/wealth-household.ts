// The core's generated 100,000-booking household with 100 positions (listed shares in three
// currencies, crypto, a few manual investments and options) and a handful of assets and debts.
import type { Asset, PersistedDocument, Position } from '../ui/core/types';
import { generateHousehold } from './core-household';

export function wealthHousehold(): { doc: PersistedDocument; text: string } {
  const { text } = generateHousehold();
  const raw = JSON.parse(text) as Record<string, unknown> & PersistedDocument;
  const currencies = ['CHF', 'USD', 'EUR'];
  const positions: Position[] = Array.from({ length: 100 }, (_, i) => ({
    id: `pos-${i}`,
    symbol: i % 10 === 9 ? `COIN${i}-USD.CC` : `SYM${i}.SW`,
    name: `Titel ${i + 1}`,
    type: i % 10 === 9 ? 'Crypto' : 'Common Stock',
    currency: currencies[i % 3],
    txs: Array.from({ length: 6 }, (_, k) => ({
      id: `pos-${i}-tx-${k}`,
      date: `20${16 + k}-0${1 + (i % 9)}-1${k}`,
      type: k === 4 ? ('sell' as const) : ('buy' as const),
      quantity: 10 + k,
      price: 50 + i + k,
      fee: 9,
    })),
    ...(i % 20 === 7 ? { manualPrice: 1200 + i } : {}),
    ...(i % 25 === 3 ? { option: { underlying: `SYM${i}.SW`, right: 'call' as const, strike: 100, expiry: '2030-12-17', multiplier: 100 } } : {}),
  }));
  const assets: Asset[] = [
    { id: 'a1', name: 'Wohnung', kind: 'immobilie', value: 1150000, date: '2025-01-01' },
    { id: 'a2', name: 'Hypothek', kind: 'hypothek', value: 780000, date: '2025-01-01' },
    { id: 'a3', name: 'Auto', kind: 'fahrzeug', value: 24000, date: '2025-01-01' },
    { id: 'a4', name: 'PK', kind: 'vorsorge', value: 186000, date: '2025-01-01' },
  ];
  const doc = { ...raw, positions, assets };
  return { doc, text: JSON.stringify(doc) };
}
