// A number field that keeps the text as typed and stores the number read from it at once:
// blank or unreadable text removes the stored value (the figures then use their defaults).
import { useEffect, useRef, useState } from 'react';
import { Field, TextInput } from '../core/kit';
import { readTyped } from './numbers';
import { fieldText, fieldValue } from './pension';

export function NumberField({
  label,
  hint,
  suffix,
  value,
  onValue,
  percent = false,
  decimals = 2,
  emptyValue,
  testId,
}: {
  label: string;
  hint?: string;
  suffix?: string;
  value: number | undefined;
  onValue: (value: number | undefined) => void;
  percent?: boolean;
  decimals?: number;
  /** What the store holds when the field is blank or unreadable (a default such as 65). */
  emptyValue?: number;
  testId?: string;
}) {
  const [text, setText] = useState(() => fieldText(value, percent, decimals));
  const own = useRef(value);
  // A value changed elsewhere (another field, a restored backup) replaces the text; the value this
  // field has just stored does not, so the text stays as typed.
  useEffect(() => {
    if (value !== own.current) {
      own.current = value;
      setText(fieldText(value, percent, decimals));
    }
  }, [value, percent, decimals]);
  const read = readTyped(text);
  const bad = read !== null && !Number.isFinite(read);
  return (
    <Field label={label} hint={bad ? 'Keine gültige Zahl' : hint}>
      <div className="w-input-suffix">
        <TextInput
          inputMode="decimal"
          value={text}
          data-testid={testId}
          onChange={(e) => {
            setText(e.target.value);
            const next = fieldValue(readTyped(e.target.value), percent);
            // The stored default of a cleared field must not replace the text being typed.
            own.current = next ?? emptyValue;
            onValue(next);
          }}
        />
        {suffix && <span className="muted">{suffix}</span>}
      </div>
    </Field>
  );
}
