// Colours and fixed measures of the price chart, in CSS pixels.

export const chartTheme = {
  bg: '#0b0b0c',
  grid: '#18181a',
  axis: '#8f8d88',
  text: '#ecebe7',
  up: '#9db89f',
  down: '#c4877a',
  gold: '#c9b48f',
  selection: '#f2e6cc',
} as const;

export const compareColors = ['#8fa3bf', '#b294b8', '#9db89f', '#d6a77a', '#7fb3b0', '#c4877a'] as const;

export const layout = {
  /** Width of the price axis at the right. */
  axisWidth: 74,
  minPlotWidth: 50,
  /** Height of the time axis at the very bottom. */
  timeAxisHeight: 24,
  paneHeight: 104,
  /** The price scale maps to the band from priceTop below the top to priceBottom above the bottom. */
  priceTop: 30,
  priceBottom: 10,
  defaultHeight: 460,
  defaultWidth: 800,
} as const;

export const chartFont = '11px "Inter Variable", Inter, system-ui, sans-serif';
