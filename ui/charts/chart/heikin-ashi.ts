// Heikin-Ashi bars: averaged candles that smooth the noise out of a trend.
import type { Candle } from '../market-types';

export function heikinAshi(candles: readonly Candle[]): Candle[] {
  const out: Candle[] = new Array(candles.length);
  let prevOpen = 0;
  let prevClose = 0;
  for (let i = 0; i < candles.length; i++) {
    const k = candles[i];
    const close = (k.o + k.h + k.l + k.c) / 4;
    const open = i === 0 ? (k.o + k.c) / 2 : (prevOpen + prevClose) / 2;
    const bar: Candle = {
      t: k.t,
      o: open,
      h: Math.max(k.h, open, close),
      l: Math.min(k.l, open, close),
      c: close,
      ...(k.v === undefined ? {} : { v: k.v }),
    };
    out[i] = bar;
    prevOpen = open;
    prevClose = close;
  }
  return out;
}
