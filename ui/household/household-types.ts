// The household's fixed tables: account types, liquidity, booking types, frequencies, category icons.
import type { Account, AccountType, Frequency, TransactionType } from '../core/types';

export interface AccountTypeInfo {
  readonly type: AccountType;
  readonly label: string;
  /** A name from the category icon list. */
  readonly icon: string;
}

/** In the order used for sorting and in the type choice. */
export const accountTypes: readonly AccountTypeInfo[] = [
  { type: 'checking', label: 'Privatkonto', icon: 'wallet' },
  { type: 'savings', label: 'Sparkonto', icon: 'piggy-bank' },
  { type: 'credit', label: 'Kreditkarte', icon: 'credit-card' },
  { type: 'cash', label: 'Bargeld', icon: 'banknote' },
  { type: 'pension', label: 'Vorsorge (3a / PK)', icon: 'vault' },
  { type: 'other', label: 'Sonstiges', icon: 'landmark' },
];

const OTHER = accountTypes[accountTypes.length - 1];

/** The type's row; a type outside the table reads as "Sonstiges". */
export function accountTypeInfo(type: string | undefined): AccountTypeInfo {
  return accountTypes.find((t) => t.type === type) ?? OTHER;
}

/** Position of a type in the table; unknown types sort with "Sonstiges". */
export function accountTypeRank(type: string | undefined): number {
  const i = accountTypes.findIndex((t) => t.type === type);
  return i < 0 ? accountTypes.length - 1 : i;
}

/** Money the household can spend at once; moving money out of these into others is saving. */
export const liquidAccountTypes: readonly AccountType[] = ['checking', 'cash', 'credit'];

export function isLiquid(account: Pick<Account, 'type'>): boolean {
  return (liquidAccountTypes as readonly string[]).includes(account.type);
}

export const transactionTypes: readonly { type: TransactionType; label: string }[] = [
  { type: 'expense', label: 'Ausgabe' },
  { type: 'income', label: 'Einnahme' },
  { type: 'transfer', label: 'Umbuchung' },
];

export function transactionTypeLabel(type: string): string {
  return transactionTypes.find((t) => t.type === type)?.label ?? '';
}

export interface FrequencyInfo {
  readonly key: Frequency;
  readonly label: string;
  /** Converts an amount per execution into an amount per month. */
  readonly monthlyFactor: number;
}

/** In the order offered by the standing-order form. */
export const frequencies: readonly FrequencyInfo[] = [
  { key: 'monthly', label: 'Monatlich', monthlyFactor: 1 },
  { key: 'quarterly', label: 'Vierteljährlich', monthlyFactor: 1 / 3 },
  { key: 'halfyearly', label: 'Halbjährlich', monthlyFactor: 1 / 6 },
  { key: 'yearly', label: 'Jährlich', monthlyFactor: 1 / 12 },
  { key: 'weekly', label: 'Wöchentlich', monthlyFactor: 52 / 12 },
];

export function frequencyInfo(key: string): FrequencyInfo {
  return frequencies.find((f) => f.key === key) ?? frequencies[0];
}

/** The category icons offered by the category form, in this order. */
export const categoryIcons: readonly string[] = [
  'home', 'shopping-cart', 'utensils', 'coffee', 'train', 'car', 'bus', 'bike', 'fuel', 'heart-pulse',
  'pill', 'shield', 'tv', 'wifi', 'smartphone', 'shopping-bag', 'shirt', 'scissors', 'party-popper',
  'music', 'gamepad', 'dumbbell', 'plane', 'landmark', 'gift', 'heart', 'baby', 'dog', 'book',
  'graduation-cap', 'zap', 'hammer', 'receipt', 'users', 'briefcase', 'sparkles', 'trending-up',
  'rotate-ccw', 'hand-coins', 'plus', 'wallet', 'piggy-bank', 'credit-card', 'banknote', 'vault', 'tag',
  'ellipsis',
];
