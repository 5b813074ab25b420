// A mandate's valuation with live quotes, refreshed every minute under its own cache key.
import { useMemo } from 'react';
import { quoteFeed } from '../charts/remote-data';
import { mandateQuoteSymbols, valueMandate, type MandateData, type MandateValuation } from './mandates';

export function useMandateValuation(data: MandateData, cacheKey: string): MandateValuation {
  const currency = data.client.currency;
  const symbols = useMemo(() => mandateQuoteSymbols(data.positions, currency), [data.positions, currency]);
  const feed = quoteFeed(symbols, 60000, cacheKey);
  return useMemo(() => valueMandate(data.positions, currency, feed.map, data.cash), [data.positions, currency, feed.map, data.cash]);
}
