// The fixed instruments, labels and countries the market overview pages list.

export interface Instrument {
  readonly symbol: string;
  readonly name: string;
}

export const worldIndices: readonly (Instrument & { readonly region: string })[] = [
  { symbol: 'SSMI.INDX', name: 'SMI', region: 'Schweiz' },
  { symbol: 'GDAXI.INDX', name: 'DAX', region: 'Deutschland' },
  { symbol: 'STOXX50E.INDX', name: 'Euro Stoxx 50', region: 'Eurozone' },
  { symbol: 'FTSE.INDX', name: 'FTSE 100', region: 'Grossbritannien' },
  { symbol: 'GSPC.INDX', name: 'S&P 500', region: 'USA' },
  { symbol: 'NDX.INDX', name: 'Nasdaq 100', region: 'USA' },
  { symbol: 'DJI.INDX', name: 'Dow Jones', region: 'USA' },
  { symbol: 'N225.INDX', name: 'Nikkei 225', region: 'Japan' },
];

export interface OverviewCard {
  readonly title: string;
  readonly page: string;
  readonly items: readonly Instrument[];
}

export const overviewCards: readonly OverviewCard[] = [
  {
    title: 'Rohstoffe',
    page: 'commodities',
    items: [
      { symbol: 'XAUUSD.FOREX', name: 'Gold' },
      { symbol: 'XAGUSD.FOREX', name: 'Silber' },
      { symbol: 'BZ.COMM', name: 'Brent' },
      { symbol: 'HG.COMM', name: 'Kupfer' },
    ],
  },
  {
    title: 'Devisen',
    page: 'fx',
    items: [
      { symbol: 'EURCHF.FOREX', name: 'EUR/CHF' },
      { symbol: 'USDCHF.FOREX', name: 'USD/CHF' },
      { symbol: 'EURUSD.FOREX', name: 'EUR/USD' },
      { symbol: 'GBPCHF.FOREX', name: 'GBP/CHF' },
    ],
  },
  {
    title: 'Krypto',
    page: 'crypto',
    items: [
      { symbol: 'BTC-USD.CC', name: 'Bitcoin' },
      { symbol: 'ETH-USD.CC', name: 'Ethereum' },
      { symbol: 'SOL-USD.CC', name: 'Solana' },
      { symbol: 'XRP-USD.CC', name: 'XRP' },
    ],
  },
];

/** The service's English sector names to the German labels shown. */
export const sectorLabels: Readonly<Record<string, string>> = {
  Technology: 'Technologie',
  Healthcare: 'Gesundheit',
  'Financial Services': 'Finanzen',
  'Consumer Defensive': 'Basiskonsum',
  'Consumer Cyclical': 'Zykl. Konsum',
  Industrials: 'Industrie',
  'Basic Materials': 'Rohstoffe & Chemie',
  Energy: 'Energie',
  'Communication Services': 'Kommunikation',
  Utilities: 'Versorger',
  'Real Estate': 'Immobilien',
};

/** A sector without a label keeps its name; none gives a dash. */
export function sectorLabel(sector: string | null | undefined): string {
  if (!sector) return '\u2013';
  return sectorLabels[sector] ?? sector;
}

export const cryptoAssets: readonly Instrument[] = [
  { symbol: 'BTC-USD.CC', name: 'Bitcoin' },
  { symbol: 'ETH-USD.CC', name: 'Ethereum' },
  { symbol: 'SOL-USD.CC', name: 'Solana' },
  { symbol: 'XRP-USD.CC', name: 'XRP' },
  { symbol: 'ADA-USD.CC', name: 'Cardano' },
  { symbol: 'DOGE-USD.CC', name: 'Dogecoin' },
];

export interface Commodity extends Instrument {
  readonly unit: string;
}

export const commodityGroups: readonly { readonly title: string; readonly items: readonly Commodity[] }[] = [
  {
    title: 'Edelmetalle',
    items: [
      { symbol: 'XAUUSD.FOREX', name: 'Gold', unit: 'Unze' },
      { symbol: 'XAGUSD.FOREX', name: 'Silber', unit: 'Unze' },
      { symbol: 'XPTUSD.FOREX', name: 'Platin', unit: 'Unze' },
      { symbol: 'XPDUSD.FOREX', name: 'Palladium', unit: 'Unze' },
    ],
  },
  {
    title: 'Energie',
    items: [
      { symbol: 'BZ.COMM', name: 'Brent Rohöl', unit: 'Barrel' },
      { symbol: 'CL.COMM', name: 'WTI Rohöl', unit: 'Barrel' },
      { symbol: 'NG.COMM', name: 'Erdgas', unit: 'MMBtu' },
    ],
  },
  { title: 'Industriemetalle', items: [{ symbol: 'HG.COMM', name: 'Kupfer', unit: 'Pfund' }] },
  {
    title: 'Agrar',
    items: [
      { symbol: 'ZW.COMM', name: 'Weizen', unit: 'Bushel' },
      { symbol: 'ZC.COMM', name: 'Mais', unit: 'Bushel' },
      { symbol: 'KC.COMM', name: 'Kaffee', unit: 'Pfund' },
      { symbol: 'CC.COMM', name: 'Kakao', unit: 'Tonne' },
    ],
  },
];

export const goldForms: readonly (Instrument & { readonly description: string })[] = [
  { symbol: 'XAUUSD.FOREX', name: 'Gold Spot (XAU/USD)', description: 'Kassamarkt, Referenzpreis' },
  { symbol: 'GC.COMM', name: 'Gold-Future COMEX', description: 'Terminkontrakt, «Papiergold»' },
  { symbol: 'ZGLD.SW', name: 'ZKB Gold ETF', description: 'physisch hinterlegt, in Zürich gelagert' },
  { symbol: 'GLD.US', name: 'SPDR Gold Shares', description: 'grösster Gold-ETF der Welt' },
  { symbol: 'BTC-USD.CC', name: 'Bitcoin', description: '«digitales Gold»' },
];

export const fxCurrencies = ['CHF', 'EUR', 'USD', 'GBP', 'JPY'] as const;

export const mainPairs: readonly Instrument[] = [
  { symbol: 'EURCHF.FOREX', name: 'EUR/CHF' },
  { symbol: 'USDCHF.FOREX', name: 'USD/CHF' },
  { symbol: 'GBPCHF.FOREX', name: 'GBP/CHF' },
  { symbol: 'EURUSD.FOREX', name: 'EUR/USD' },
  { symbol: 'GBPUSD.FOREX', name: 'GBP/USD' },
  { symbol: 'USDJPY.FOREX', name: 'USD/JPY' },
];

export const rateCountries: readonly { readonly iso3: string; readonly name: string }[] = [
  { iso3: 'CHE', name: 'Schweiz' },
  { iso3: 'USA', name: 'USA' },
  { iso3: 'DEU', name: 'Deutschland' },
  { iso3: 'FRA', name: 'Frankreich' },
  { iso3: 'ITA', name: 'Italien' },
  { iso3: 'GBR', name: 'Grossbritannien' },
  { iso3: 'JPN', name: 'Japan' },
  { iso3: 'CHN', name: 'China' },
  { iso3: 'IND', name: 'Indien' },
  { iso3: 'BRA', name: 'Brasilien' },
];

export const rateIndicators: readonly { readonly key: string; readonly label: string }[] = [
  { key: 'inflation', label: 'Inflation' },
  { key: 'lendingRate', label: 'Kreditzins' },
  { key: 'realRate', label: 'Realzins' },
  { key: 'budget', label: 'Haushalt % BIP' },
  { key: 'debt', label: 'Schulden % BIP' },
];

export const stripInstruments: readonly Instrument[] = [
  { symbol: 'SSMI.INDX', name: 'SMI' },
  { symbol: 'GDAXI.INDX', name: 'DAX' },
  { symbol: 'GSPC.INDX', name: 'S&P 500' },
  { symbol: 'NDX.INDX', name: 'Nasdaq 100' },
  { symbol: 'EURCHF.FOREX', name: 'EUR/CHF' },
  { symbol: 'USDCHF.FOREX', name: 'USD/CHF' },
  { symbol: 'XAUUSD.FOREX', name: 'Gold' },
  { symbol: 'BTC-USD.CC', name: 'Bitcoin' },
];

export const marketLeaders: readonly string[] = [
  'NESN.SW', 'NOVN.SW', 'ROG.SW', 'UBSG.SW', 'AAPL.US', 'MSFT.US', 'NVDA.US', 'AMZN.US', 'GOOGL.US', 'SAP.XETRA', 'ASML.AS', 'BTC-USD.CC',
];
