import { formatMonth } from '../../core/format';

/** The month's name, capitalised, and its year in a muted tone. */
export function MonthTitle({ month }: { readonly month: string }) {
  const name = formatMonth(month, 'MMMM');
  return (
    <>
      {name.charAt(0).toUpperCase() + name.slice(1)} <span className="muted">{month.slice(0, 4)}</span>
    </>
  );
}
