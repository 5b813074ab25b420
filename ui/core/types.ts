// Records of the persisted document and the per-device state.
// Dates are calendar texts ("yyyy-MM-dd"), months "yyyy-MM", instants ISO 8601 UTC with milliseconds.

/** A calendar date "yyyy-MM-dd"; compares correctly as text, never an instant. */
export type DateText = string;
/** A calendar month "yyyy-MM". */
export type MonthText = string;
/** An ISO 8601 instant in UTC with milliseconds and "Z". */
export type InstantText = string;

export type AccountType = 'checking' | 'savings' | 'credit' | 'cash' | 'pension' | 'other';
export type CategoryKind = 'income' | 'expense';
export type TransactionType = 'income' | 'expense' | 'transfer';
export type Frequency = 'weekly' | 'monthly' | 'quarterly' | 'halfyearly' | 'yearly';
export type Edition = 'privat' | 'business';
export type LanguageCode = 'de' | 'en' | 'fr' | 'it';

export interface Account {
  readonly id: string;
  readonly name: string;
  readonly type: AccountType;
  readonly institution?: string;
  /** The account's IBAN, so that a bank statement finds its account. */
  readonly iban?: string;
  readonly initialBalance: number;
  readonly archived?: boolean;
  readonly createdAt: InstantText;
}

export interface Category {
  readonly id: string;
  readonly name: string;
  /** `income` or `expense`; an unknown kind from an old document is kept as stored. */
  readonly kind: CategoryKind | string;
  readonly icon: string;
}

export interface Transaction {
  readonly id: string;
  /** `income`, `expense` or `transfer`; unknown types from old documents are kept and ignored by views. */
  readonly type: TransactionType | string;
  /** Always positive; the direction comes from `type`. */
  readonly amount: number;
  readonly date: DateText;
  readonly accountId: string;
  readonly toAccountId?: string;
  readonly categoryId?: string;
  readonly payee?: string;
  readonly note?: string;
  readonly recurringId?: string;
  /** The statement import that added it; deleting the import removes it again. */
  readonly importId?: string;
  /** The bank's own reference of the statement entry it came from. */
  readonly bankRef?: string;
  readonly createdAt: InstantText;
}

export interface RecurringEntry {
  readonly id: string;
  readonly name: string;
  readonly type: TransactionType | string;
  readonly amount: number;
  readonly accountId: string;
  readonly toAccountId?: string;
  readonly categoryId?: string;
  readonly frequency: Frequency;
  readonly startDate: DateText;
  readonly endDate?: DateText;
  readonly nextDate: DateText;
  readonly active: boolean;
}

export interface MonthNote {
  readonly month: MonthText;
  readonly notes: string;
}

export interface Watchlist {
  readonly id: string;
  readonly name: string;
  readonly symbols: readonly string[];
}

export interface OptionTerms {
  readonly underlying: string;
  readonly right: 'call' | 'put';
  readonly strike: number;
  readonly expiry: DateText;
  readonly multiplier: number;
}

export interface PositionTx {
  readonly id: string;
  readonly date: DateText;
  readonly type: 'buy' | 'sell';
  readonly quantity: number;
  /** In the position's currency. */
  readonly price: number;
  /** In the position's currency. */
  readonly fee: number;
}

export interface Position {
  readonly id: string;
  readonly symbol: string;
  readonly name: string;
  /** The security type as the market data service names it ("Common Stock", "ETF", "Crypto", "Option", "Private Equity" …). */
  readonly type: string;
  readonly currency: string;
  /** Kept sorted by date ascending. */
  readonly txs: readonly PositionTx[];
  readonly option?: OptionTerms;
  /** Marks a private or manually valued position when there is no `option` block. */
  readonly manualPrice?: number;
  readonly note?: string;
}

export interface DrawingPoint {
  /** Milliseconds since 1970. */
  readonly t: number;
  readonly p: number;
}

export interface Drawing {
  readonly id: string;
  readonly kind: string;
  readonly points: readonly DrawingPoint[];
  readonly text?: string;
}

export interface Script {
  readonly id: string;
  readonly name: string;
  readonly code: string;
  readonly updatedAt: InstantText;
}

export interface PriceAlert {
  readonly id: string;
  readonly symbol: string;
  readonly name: string;
  readonly condition: string;
  readonly value: number;
  readonly active: boolean;
  readonly createdAt: InstantText;
  readonly triggeredAt?: InstantText;
  readonly triggeredPrice?: number;
}

export interface Asset {
  readonly id: string;
  readonly name: string;
  readonly kind: string;
  /** Non-negative; for debts the open amount. */
  readonly value: number;
  readonly date: DateText;
  readonly note?: string;
}

export interface PensionProfile {
  readonly birthYear?: number;
  readonly retirementAge: number;
  readonly employedWithPk: boolean;
  readonly pkBalance?: number;
  readonly pkBuyInPotential?: number;
  readonly pkPensionMonthly?: number;
  readonly ahvPensionMonthly?: number;
  readonly pillar3aBalance?: number;
  /** Fraction, e.g. 0.27. */
  readonly marginalTaxRate?: number;
  /** Fraction per year. */
  readonly expectedReturn?: number;
  readonly grossIncome?: number;
  readonly targetIncomeMonthly?: number;
}

export interface TaxYear {
  readonly year: number;
  readonly checklist: Readonly<Record<string, boolean>>;
  readonly notes: string;
  readonly pillar3a?: number;
  readonly pkBuyIn?: number;
}

export interface Settings {
  readonly currency: string;
  readonly userName: string;
  readonly edition: Edition;
  readonly language?: LanguageCode;
  readonly chartIndicators?: unknown;
  readonly chartLayout?: unknown;
  readonly chartPanes?: unknown;
  readonly portfolioTargets?: unknown;
  readonly fxBankMargin?: number;
  readonly reportFirm?: string;
  readonly reportLogo?: string;
  /** Further keys found in stored settings are kept unchanged. */
  readonly [key: string]: unknown;
}

export interface PersistedDocument {
  readonly version: 3;
  readonly accounts: readonly Account[];
  readonly categories: readonly Category[];
  readonly transactions: readonly Transaction[];
  readonly recurring: readonly RecurringEntry[];
  readonly notes: readonly MonthNote[];
  readonly watchlists: readonly Watchlist[];
  readonly positions: readonly Position[];
  readonly drawings: Readonly<Record<string, readonly Drawing[]>>;
  readonly scripts: readonly Script[];
  readonly alerts: readonly PriceAlert[];
  readonly assets: readonly Asset[];
  readonly pension: PensionProfile;
  readonly taxYears: readonly TaxYear[];
  readonly settings: Settings;
}

export interface VaultWrap {
  readonly wrappedKey: string;
  readonly wrapIv: string;
  readonly kdfSalt: string;
  readonly kdfIterations: number;
}

export interface DeviceState {
  readonly storage: 'local' | 'cloud';
  /** Always the built-in service base URL; replaced on every load. */
  readonly apiUrl: string;
  readonly cloudVersion: number;
  readonly dirty: boolean;
  /** The signed-in user as the service returned it; absent when signed out. */
  readonly account?: Readonly<Record<string, unknown>>;
  readonly wrap?: VaultWrap;
  readonly lastSyncAt?: InstantText;
  /** The last FX rates fetched, by pair symbol (USDCHF.FOREX), for converting while signed out. */
  readonly fxRates?: Readonly<Record<string, number>>;
}
