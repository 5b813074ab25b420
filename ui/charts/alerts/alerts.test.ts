import { describe, expect, it } from 'vitest';
import type { PriceAlert } from '../../core/types';
import { alertDistance, alertLevels, alertMessage, conditionHolds, describeAlert, parseAlertValue, quoteReading, suggestedMark } from './alerts';

const alert = (fields: Partial<PriceAlert>): PriceAlert => ({
  id: 'a',
  symbol: 'NESN.SW',
  name: 'Nestlé',
  condition: 'above',
  value: 100,
  active: true,
  createdAt: '2026-01-05T10:00:00.000Z',
  ...fields,
});

describe('alert conditions', () => {
  it.each([
    ['above', 100, 100, 0, true],
    ['above', 100, 99.99, 9, false],
    ['below', 100, 100, 0, true],
    ['below', 100, 100.01, -9, false],
    ['changeAbove', 5, 1, 5, true],
    ['changeAbove', 5, 1, 4.99, false],
    ['changeBelow', 3, 1, -3, true],
    ['changeBelow', 3, 1, -3.5, true],
    ['changeBelow', 3, 1, 3, false],
    ['changeBelow', 3, 1, -2.99, false],
    ['unknown', 3, 1, 100, false],
  ] as const)('%s %d at price %d and change %d %%: %s', (condition, value, price, change, fires) => {
    expect(conditionHolds(alert({ condition, value }), price, change)).toBe(fires);
  });

  it('reads the quote: no price when missing or 0, a missing change counts as 0', () => {
    const q = { symbol: 'X', price: 10, change: 0, changePct: 2, prevClose: 9, currency: 'CHF', time: 0 };
    expect(quoteReading(q)).toEqual({ price: 10, changePct: 2 });
    expect(quoteReading({ ...q, price: 0 })).toBeNull();
    expect(quoteReading(undefined)).toBeNull();
    expect(quoteReading({ ...q, changePct: undefined as unknown as number })).toEqual({ price: 10, changePct: 0 });
  });

  it('describes alerts and their firing', () => {
    expect(describeAlert(alert({ value: 120 }))).toBe('Kurs steigt über 120');
    expect(describeAlert(alert({ condition: 'changeAbove', value: 5 }))).toBe('Tagesgewinn über 5 %');
    expect(describeAlert(alert({ condition: 'changeBelow', value: 2.5 }))).toBe('Tagesverlust über 2.5 %');
    expect(alertMessage(alert({ value: 120 }), 121.35)).toBe('Nestlé: Kurs steigt über 120 (jetzt 121.35)');
    expect(alertMessage(alert({ name: '', condition: 'below', value: 90 }), 89)).toBe('NESN.SW: Kurs fällt unter 90 (jetzt 89)');
  });

  it('gives a chart line for every active price alert of the symbol', () => {
    const alerts = [
      alert({ id: '1', value: 120 }),
      alert({ id: '2', condition: 'below', value: 90.5, symbol: 'nesn.sw' }),
      alert({ id: '3', condition: 'changeAbove', value: 5 }),
      alert({ id: '4', value: 130, active: false }),
      alert({ id: '5', symbol: 'ROG.SW', value: 300 }),
    ];
    expect(alertLevels(alerts, 'NESN.SW')).toEqual([
      { price: 120, label: 'Alarm über 120' },
      { price: 90.5, label: 'Alarm unter 90.5' },
    ]);
  });

  it.each([
    ['1,5', 1.5],
    ['120', 120],
    [' 0.75 ', 0.75],
    ['.5', 0.5],
    ['1’000', null],
    ["1'000", null],
    ['0', null],
    ['-3', null],
    ['', null],
    ['abc', null],
    ['1,5,3', null],
    ['1e3', null],
  ] as const)('reads the mark %j as %s', (text, expected) => {
    expect(parseAlertValue(text)).toBe(expected);
  });

  it('shows the distance of a price mark and suggests a mark 5 % above', () => {
    expect(alertDistance(alert({ value: 105 }), 100)).toBe('+5.0 % entfernt');
    expect(alertDistance(alert({ condition: 'below', value: 95.5 }), 100)).toBe('−4.5 % entfernt');
    expect(alertDistance(alert({ condition: 'changeAbove', value: 5 }), 100)).toBe('–');
    expect(alertDistance(alert({ value: 105 }), null)).toBe('–');
    expect(suggestedMark(123.456)).toBe(129.6);
    expect(suggestedMark(0.012345)).toBe(0.01296);
  });
});
