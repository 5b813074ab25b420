// A line of small facts joined by " · " ("Aktie · SW · CHF"). Each part is its own element, so
// the page translator can translate a label such as "Aktie" while codes (symbols, exchanges,
// currencies) are marked as never translated; a joined text would be neither.
import { Fragment } from 'react';

export interface MetaPart {
  readonly text: string | null | undefined;
  /** A code that stays as it is in every language. */
  readonly code?: boolean;
}

export function MetaLine({ parts }: { parts: readonly MetaPart[] }) {
  const shown = parts.filter((p): p is MetaPart & { text: string } => !!p.text);
  return (
    <>
      {shown.map((p, i) => (
        <Fragment key={i}>
          {i > 0 && ' · '}
          <span translate={p.code ? 'no' : undefined}>{p.text}</span>
        </Fragment>
      ))}
    </>
  );
}
