// The one date field of the interface: dates are typed and shown the Swiss way (dd.mm.yyyy)
// whatever the system's locale, which a native date input would follow instead.
import { useState, type InputHTMLAttributes } from 'react';
import { parseSwissDate, swissDate } from '../dates';
import type { DateText } from '../types';

export interface DateFieldProps extends Omit<InputHTMLAttributes<HTMLInputElement>, 'value' | 'onChange' | 'type'> {
  /** A date text "yyyy-MM-dd", or '' for none. */
  readonly value: string;
  /**
   * Receives the date text for a real day, '' for a blank field, and otherwise the typed text
   * itself, which is no date text, so a form that checks its dates stays unsaveable.
   */
  readonly onChange: (value: DateText) => void;
}

export function DateField({ value, onChange, className, onBlur, ...rest }: DateFieldProps) {
  const [text, setText] = useState(() => swissDate(value));
  const [touched, setTouched] = useState(false);
  // A new value from outside (another default, a reset) replaces what is shown.
  const shown = (parseSwissDate(text) ?? text.trim()) === value ? text : swissDate(value);
  const invalid = touched && shown.trim() !== '' && parseSwissDate(shown) === null;
  return (
    <>
      <input
        {...rest}
        className={`input${className ? ` ${className}` : ''}`}
        type="text"
        inputMode="numeric"
        placeholder="TT.MM.JJJJ"
        autoComplete="off"
        aria-invalid={invalid || undefined}
        value={shown}
        onChange={(e) => {
          setText(e.target.value);
          const t = e.target.value.trim();
          onChange(t === '' ? '' : (parseSwissDate(t) ?? e.target.value));
        }}
        onBlur={(e) => {
          setTouched(true);
          onBlur?.(e);
        }}
      />
      {invalid && <span className="field-error">Datum als TT.MM.JJJJ eingeben</span>}
    </>
  );
}
