// Colours of script lines: named colours in German and English, or a "#" code as written.
export const colorNames: ReadonlyMap<string, string> = new Map([
  ['gold', '#c9b48f'],
  ['blau', '#8fa3bf'],
  ['blue', '#8fa3bf'],
  ['rot', '#c4877a'],
  ['red', '#c4877a'],
  ['gruen', '#9db89f'],
  ['grün', '#9db89f'],
  ['green', '#9db89f'],
  ['grau', '#8f8d88'],
  ['grey', '#8f8d88'],
  ['gray', '#8f8d88'],
  ['violett', '#b294b8'],
  ['violet', '#b294b8'],
  ['weiss', '#ecebe7'],
  ['white', '#ecebe7'],
  ['tuerkis', '#7fb3b0'],
  ['türkis', '#7fb3b0'],
]);

export const palette = ['#e0cfae', '#8fa3bf', '#b294b8', '#9db89f', '#d6a77a', '#7fb3b0'] as const;

const HEX = /^#[0-9a-fA-F]{3,8}$/;

/** The colour a text names, or the palette colour for the line's position among all lines. */
export function lineColor(text: unknown, position: number): string {
  if (typeof text === 'string') {
    const named = colorNames.get(text.toLowerCase());
    if (named) return named;
    if (HEX.test(text)) return text;
  }
  return palette[position % palette.length];
}
