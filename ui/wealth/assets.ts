// The kinds of asset and debt a household records by hand.
export interface AssetKind {
  readonly kind: string;
  readonly label: string;
  readonly debt: boolean;
}

export const ASSET_KINDS: readonly AssetKind[] = [
  { kind: 'immobilie', label: 'Immobilie', debt: false },
  { kind: 'vorsorge', label: 'Vorsorge (PK, Freizügigkeit)', debt: false },
  { kind: 'beteiligung', label: 'Beteiligung', debt: false },
  { kind: 'fahrzeug', label: 'Fahrzeug', debt: false },
  { kind: 'wertsache', label: 'Wertsache, Kunst, Uhren', debt: false },
  { kind: 'sonstiges', label: 'Sonstiges', debt: false },
  { kind: 'hypothek', label: 'Hypothek', debt: true },
  { kind: 'kredit', label: 'Kredit, Darlehen', debt: true },
];

/** True for mortgages and loans; an unknown kind counts as an asset. */
export function isDebtKind(kind: string): boolean {
  return ASSET_KINDS.some((k) => k.kind === kind && k.debt);
}

/** The kind's label; an unknown kind is shown as "Sonstiges". */
export function assetKindLabel(kind: string): string {
  return (ASSET_KINDS.find((k) => k.kind === kind) ?? ASSET_KINDS[5]).label;
}
