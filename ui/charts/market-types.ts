// Records of the market data service that charts, valuation and the market pages share.

/** One bar of a price history; the unit of every chart, indicator, script and backtest. */
export interface Candle {
  /** Bar start, milliseconds since 1970-01-01 UTC. */
  readonly t: number;
  readonly o: number;
  readonly h: number;
  readonly l: number;
  readonly c: number;
  /** Volume; missing counts as 0 wherever volume is summed. */
  readonly v?: number;
}

/** One element of the quotes payload. A quote whose price is missing or 0 has no price. */
export interface Quote {
  readonly symbol: string;
  readonly price: number;
  readonly change: number;
  /** Percent, e.g. 1.25 for +1.25 %. */
  readonly changePct: number;
  readonly prevClose: number;
  readonly currency: string;
  /** Milliseconds since 1970. */
  readonly time: number;
}
