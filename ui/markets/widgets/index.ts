export { SecuritySearch } from './SecuritySearch';
export type { SecuritySearchProps } from './SecuritySearch';
export { QuoteChange, SignedPercent } from './changes';
export { MarketDataSignInPrompt, DemoDataBadge } from './badges';
export { NewsList } from './NewsList';
export { FigureTile, LabelValueRow, ProportionBar, ColumnHeaderRow, MutedNote, NavigationCard, proportionOf } from './layout';
export { MetaLine } from './meta-line';
export type { MetaPart } from './meta-line';
