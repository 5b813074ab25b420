// Where the shared research notes of the symbol appear; empty until the notes are built in.
export function SecurityNotes({ symbol }: { readonly symbol: string }) {
  return <div className="security-notes" data-symbol={symbol} />;
}
