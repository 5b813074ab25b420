// The level a watchlist suggests for a new price alert: 5 % above the price, rounded to a figure
// a person would type.

/** Price × 1.05 to 4 significant digits; undefined without a price. */
export function suggestedAlertLevel(price: number | null | undefined): number | undefined {
  if (typeof price !== 'number' || !Number.isFinite(price) || price === 0) return undefined;
  return Number((price * 1.05).toPrecision(4));
}
