// Records a buy or a sell of a listed instrument. Only records: no order goes anywhere.
import { useState } from 'react';
import { today } from '../../core/format';
import { Button, DateField, Field, Modal, Tabs, TextInput } from '../../core/kit';
import { useAppStore } from '../../core/store';
import type { Position, PositionTx } from '../../core/types';
import { priceFieldText, txEntryFromForm, type TxSide } from '../entry-forms';
import { useOpening } from './use-opening';
import './dialogs.css';

export type Instrument = Pick<Position, 'symbol' | 'name' | 'type' | 'currency'>;
export type TxEntry = Omit<PositionTx, 'id'>;

export interface PositionTxFormProps {
  readonly open: boolean;
  readonly onClose: () => void;
  readonly symbol: string;
  readonly name: string;
  readonly type: string;
  readonly currency: string;
  /** Current price, prefilled into the price field. */
  readonly price?: number;
  /** Receives the entry instead of the store (client mandates keep their own positions). */
  readonly onSave?: (instrument: Instrument, entry: TxEntry) => void;
}

export function PositionTxForm(props: PositionTxFormProps) {
  return <TxDialog key={useOpening(props.open)} {...props} />;
}

function TxDialog({ open, onClose, symbol, name, type, currency, price, onSave }: PositionTxFormProps) {
  const addPositionTx = useAppStore((s) => s.addPositionTx);
  const toast = useAppStore((s) => s.toast);
  const [side, setSide] = useState<TxSide>('buy');
  const [date, setDate] = useState(today);
  const [quantity, setQuantity] = useState('');
  const [priceText, setPriceText] = useState(() => priceFieldText(price));
  const [fee, setFee] = useState('0');
  const entry = txEntryFromForm({ side, date, quantity, price: priceText, fee });

  const save = () => {
    if (!entry) return;
    const instrument: Instrument = { symbol, name, type, currency };
    if (onSave) onSave(instrument, entry);
    else addPositionTx(instrument, entry);
    toast(entry.type === 'buy' ? 'Kauf erfasst' : 'Verkauf erfasst');
    onClose();
  };

  const footer = (
    <div className="pf-footer">
      <Button variant="ghost" onClick={onClose}>
        Abbrechen
      </Button>
      <Button variant="primary" disabled={!entry} onClick={save}>
        Speichern
      </Button>
    </div>
  );

  return (
    <Modal open={open} onClose={onClose} title={`${symbol} erfassen`} width={480} footer={footer}>
      <form
        className="pf-form"
        onSubmit={(e) => {
          e.preventDefault();
          save();
        }}
      >
        <Tabs<TxSide>
          value={side}
          onChange={setSide}
          options={[
            { value: 'buy', label: 'Kauf' },
            { value: 'sell', label: 'Verkauf' },
          ]}
        />
        <div className="pf-grid">
          <Field label="Datum">
            <DateField value={date} onChange={setDate} />
          </Field>
          <Field label="Anzahl">
            <TextInput inputMode="decimal" placeholder="0" autoFocus value={quantity} onChange={(e) => setQuantity(e.target.value)} />
          </Field>
          <Field label={`Preis (${currency})`}>
            <TextInput inputMode="decimal" value={priceText} onChange={(e) => setPriceText(e.target.value)} />
          </Field>
          <Field label={`Gebühren (${currency})`}>
            <TextInput inputMode="decimal" value={fee} onChange={(e) => setFee(e.target.value)} />
          </Field>
        </div>
        <p className="pf-hint">Erfasst die Transaktion in Ihrem Portfolio. Kestrel führt keine Aufträge an einer Börse aus.</p>
        <button type="submit" hidden />
      </form>
    </Modal>
  );
}
