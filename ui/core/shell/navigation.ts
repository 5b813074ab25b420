import type { Edition } from '../types';

export interface NavItem {
  readonly label: string;
  readonly page: string;
}
export interface NavGroup {
  readonly title: string | null;
  readonly items: readonly NavItem[];
}

export const businessTree: readonly NavGroup[] = [
  { title: null, items: [{ label: 'Übersicht', page: 'start' }] },
  {
    title: 'Märkte',
    items: [
      { label: 'Märkte', page: 'markets' },
      { label: 'Watchlists', page: 'watchlists' },
      { label: 'Charts', page: 'charts' },
      { label: 'Screener', page: 'screener' },
      { label: 'Rohstoffe', page: 'commodities' },
      { label: 'Devisen & Zinsen', page: 'fx' },
      { label: 'Krypto', page: 'crypto' },
    ],
  },
  {
    title: 'Research',
    items: [
      { label: 'Vergleich', page: 'compare' },
      { label: 'Weltwirtschaft', page: 'world' },
      { label: 'Kalender', page: 'calendar' },
      { label: 'News', page: 'news' },
      { label: 'Notizen', page: 'notes' },
      { label: 'Backtest', page: 'backtest' },
      { label: 'Rechner', page: 'calculator' },
    ],
  },
  {
    title: 'Portfolio',
    items: [
      { label: 'Portfolio', page: 'portfolio' },
      { label: 'Mandanten', page: 'mandates' },
      { label: 'Alarme', page: 'alerts' },
    ],
  },
  {
    title: 'Team',
    items: [
      { label: 'Chat', page: 'chat' },
      { label: 'Organisation', page: 'org' },
    ],
  },
];

export const privateTree: readonly NavGroup[] = [
  { title: null, items: [{ label: 'Übersicht', page: 'start' }] },
  {
    title: 'Haushalt',
    items: [
      { label: 'Monatsreport', page: 'report' },
      { label: 'Buchungen', page: 'transactions' },
      { label: 'Daueraufträge', page: 'recurring' },
      { label: 'Konten', page: 'accounts' },
      { label: 'Kategorien', page: 'categories' },
    ],
  },
  {
    title: 'Vermögen',
    items: [
      { label: 'Vermögen', page: 'wealth' },
      { label: 'Depot', page: 'portfolio' },
    ],
  },
  {
    title: 'Vorsorge',
    items: [
      { label: 'Steuern & Vorsorge', page: 'taxes' },
      { label: 'Rechner', page: 'calculator' },
    ],
  },
];

export const treeOf = (edition: Edition) => (edition === 'business' ? businessTree : privateTree);

/** Every page key of the interface; navigation never produces another. */
export const pageKeys = [
  'start', 'markets', 'security', 'portfolio', 'watchlists', 'charts', 'screener', 'world', 'commodities', 'fx',
  'crypto', 'calendar', 'news', 'alerts', 'backtest', 'wealth', 'taxes', 'compare', 'calculator', 'chat', 'org',
  'mandates', 'notes', 'account', 'report', 'transactions', 'recurring', 'accounts', 'categories', 'settings',
] as const;

/** German page names for placeholders of pages reached outside the trees. */
const extraTitles: Readonly<Record<string, string>> = {
  security: 'Wertpapier',
  account: 'Konto',
  settings: 'Einstellungen',
};

export function pageTitle(page: string, edition: Edition): string {
  for (const group of treeOf(edition)) {
    for (const item of group.items) if (item.page === page) return item.label;
  }
  for (const group of treeOf(edition === 'business' ? 'privat' : 'business')) {
    for (const item of group.items) if (item.page === page) return item.label;
  }
  return extraTitles[page] ?? page;
}

/** The item that counts as active: on the security page the business tree's "Charts". */
export function activeNavPage(page: string, edition: Edition): string {
  return page === 'security' && edition === 'business' ? 'charts' : page;
}

const widePages = new Set(['wealth', 'taxes', 'portfolio', 'markets', 'security']);
export function isWidePage(page: string, edition: Edition): boolean {
  return edition === 'business' || widePages.has(page);
}
