import { describe, expect, test } from 'vitest';
import {
  newOptionPosition,
  optionRateFromText,
  newPrivatePosition,
  optionName,
  optionSymbol,
  plainDecimal,
  priceFieldText,
  privateSymbol,
  readNumber,
  readOptionForm,
  readPrivateForm,
  txEntryFromForm,
} from './entry-forms';

describe('typed numbers', () => {
  test.each([
    ['1’000', 1000],
    ["1'000", 1000],
    ["1'000.50", 1000.5],
    ['12,5', 12.5],
    [' 3 ', 3],
    ['-1', -1],
    ['12,50 CHF', 12.5],
    ['1,234.50', NaN],
    ['1.2.3', NaN],
    ['abc', NaN],
    ['1 0 0', 100],
  ])('%s reads as %d', (text, want) => {
    expect(readNumber(text)).toBe(want);
  });
  test('blank fields read as the given default', () => {
    expect(readNumber('', 0)).toBe(0);
    expect(readNumber('  ')).toBeNaN();
  });
});

describe('buy and sell form', () => {
  const base = { side: 'buy' as const, date: '2026-03-02', quantity: '10', price: '101,25', fee: '' };
  test('reads a valid entry, an empty fee as 0', () => {
    expect(txEntryFromForm(base)).toEqual({ date: '2026-03-02', type: 'buy', quantity: 10, price: 101.25, fee: 0 });
    expect(txEntryFromForm({ ...base, side: 'sell', quantity: "1'000", fee: '9.90' })).toEqual({ date: '2026-03-02', type: 'sell', quantity: 1000, price: 101.25, fee: 9.9 });
  });
  test.each([
    ['quantity 0', { quantity: '0' }],
    ['negative quantity', { quantity: '-5' }],
    ['empty quantity', { quantity: '' }],
    ['price 0', { price: '0' }],
    ['empty price', { price: '' }],
    ['negative fee', { fee: '-1' }],
    ['quantity with trailing digits after a comma', { quantity: '1,000.5' }],
    ['no date', { date: '' }],
  ])('%s is refused', (_n, patch) => {
    expect(txEntryFromForm({ ...base, ...patch })).toBeNull();
  });
  test('the price is prefilled with 4 decimals and no trailing zeros', () => {
    expect(priceFieldText(123.456789)).toBe('123.4568');
    expect(priceFieldText(200)).toBe('200');
    expect(priceFieldText(0.00001234)).toBe('0');
    expect(priceFieldText(undefined)).toBe('');
    expect(priceFieldText(0)).toBe('');
  });
});

describe('option and private-investment symbols', () => {
  test.each([
    ['NVDA.US', 'call', 200, '2026-06-19', 'NVDA-C200-2026-06-19'],
    ['NVDA.US', 'put', 12.5, '2026-06-19', 'NVDA-P12.5-2026-06-19'],
    ['BRK.B.US', 'call', 400, '2027-01-15', 'BRK-C400-2027-01-15'],
    ['SPY', 'put', 0.0000005, '2027-01-15', 'SPY-P0.0000005-2027-01-15'],
  ] as const)('%s %s %d %s', (u, right, strike, expiry, want) => {
    expect(optionSymbol(u, right, strike, expiry)).toBe(want);
  });
  test('option name', () => {
    expect(optionName('NVDA.US', 'call', 12.5, 'Juni 26')).toBe('NVDA Call 12.5 \u00b7 Juni 26');
    expect(optionName('NVDA.US', 'put', 200, 'Jun 26')).toBe('NVDA Put 200 \u00b7 Jun 26');
  });
  test.each([
    ['Fonds (II) 2024', 'FONDS-II-2024'],
    ['  Zürich Wohnbau  ', 'Z-RICH-WOHNBAU'],
    ['Crédit à l’État', 'CR-DIT-L-TAT'],
    ['Private-Equity-Fonds III Europa', 'PRIVATE-EQUITY-FONDS'],
    ['Kunst & Sammlungen', 'KUNST-SAMMLUNGEN'],
  ])('%s → %s', (name, want) => {
    expect(privateSymbol(name)).toBe(want);
  });
  test('plain decimals never use an exponent', () => {
    expect(plainDecimal(1e21)).toBe('1000000000000000000000');
    expect(plainDecimal(200)).toBe('200');
  });
});

describe('option form', () => {
  const base = { underlying: 'NVDA.US', currency: 'USD', right: 'call' as const, strike: '200', expiry: '2026-06-19', contracts: '-2', premium: '9,40', multiplier: '100' };
  test('a written option becomes one buy of negative contracts, dated today', () => {
    const read = readOptionForm(base)!;
    const p = newOptionPosition(read, 'USD', '2026-01-05', 'Juni 26', 'e1');
    expect(p).toEqual({
      symbol: 'NVDA-C200-2026-06-19',
      name: 'NVDA Call 200 \u00b7 Juni 26',
      type: 'Option',
      currency: 'USD',
      option: { underlying: 'NVDA.US', right: 'call', strike: 200, expiry: '2026-06-19', multiplier: 100 },
      txs: [{ id: 'e1', date: '2026-01-05', type: 'buy', quantity: -2, price: 9.4, fee: 0 }],
    });
  });
  test('a blank premium reads as 0 and is valid', () => {
    expect(readOptionForm({ ...base, premium: '' })?.premium).toBe(0);
  });
  test.each([
    ['no underlying', { underlying: '' }],
    ['strike 0', { strike: '0' }],
    ['blank strike', { strike: '' }],
    ['no expiry', { expiry: '' }],
    ['multiplier 0', { multiplier: '' }],
    ['zero contracts', { contracts: '0' }],
    ['unreadable contracts', { contracts: '1,5.0' }],
    ['negative premium', { premium: '-1' }],
    ['strike that is not wholly a number', { strike: "2'00.0.0" }],
  ])('%s is refused', (_n, patch) => {
    expect(readOptionForm({ ...base, ...patch })).toBeNull();
  });
});

describe('private-investment form', () => {
  const base = { name: ' Fonds (II) 2024 ', kind: 'Private Equity', currency: 'EUR', date: '2024-05-01', invested: "250'000", valuation: '' };
  test('one buy of quantity 1 at the invested amount, valued at the valuation (blank = 0)', () => {
    const p = newPrivatePosition(readPrivateForm(base)!, 'e1');
    expect(p).toEqual({
      symbol: 'FONDS-II-2024',
      name: 'Fonds (II) 2024',
      type: 'Private Equity',
      currency: 'EUR',
      manualPrice: 0,
      txs: [{ id: 'e1', date: '2024-05-01', type: 'buy', quantity: 1, price: 250000, fee: 0 }],
    });
  });
  test.each([
    ['blank name', { name: '   ' }],
    ['nothing invested', { invested: '' }],
    ['"1\'000" with a trailing point and digits', { invested: "1'000.5.0" }],
    ['negative valuation', { valuation: '-1' }],
    ['no date', { date: '' }],
  ])('%s is refused', (_n, patch) => {
    expect(readPrivateForm({ ...base, ...patch })).toBeNull();
  });
});

describe('option valuation rate field', () => {
  test.each([
    ['2', 0.02],
    ['1,5', 0.015],
    [' 3.25 ', 0.0325],
    ['', 0],
    ['abc', 0],
    ['-1', -0.01],
  ])('%j → %d', (text, want) => {
    expect(optionRateFromText(text)).toBeCloseTo(want, 12);
  });
});
