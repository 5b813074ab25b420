// The drawing tools a chart offers, in order, with the number of points the user places.
export type DrawingGroup = 'Linien' | 'Fibonacci' | 'Formen' | 'Messen' | 'Positionen' | 'Notizen';

export interface DrawingTool {
  readonly id: string;
  readonly label: string;
  /** Presses that place the drawing's points (the position planners store three from one). */
  readonly clicks: number;
  readonly group: DrawingGroup;
}

const tool = (id: string, label: string, clicks: number, group: DrawingGroup): DrawingTool => ({ id, label, clicks, group });

export const drawingTools: readonly DrawingTool[] = [
  tool('trend', 'Trendlinie', 2, 'Linien'),
  tool('ray', 'Strahl', 2, 'Linien'),
  tool('extended', 'Verlängerte Linie', 2, 'Linien'),
  tool('hline', 'Horizontale Linie', 1, 'Linien'),
  tool('hray', 'Horizontaler Strahl', 1, 'Linien'),
  tool('vline', 'Vertikale Linie', 1, 'Linien'),
  tool('channel', 'Paralleler Kanal', 3, 'Linien'),
  tool('pitchfork', 'Pitchfork', 3, 'Linien'),
  tool('fib', 'Fibonacci-Retracement', 2, 'Fibonacci'),
  tool('fibext', 'Fibonacci-Extension', 3, 'Fibonacci'),
  tool('fibtime', 'Fibonacci-Zeitzonen', 2, 'Fibonacci'),
  tool('rect', 'Rechteck', 2, 'Formen'),
  tool('ellipse', 'Ellipse', 2, 'Formen'),
  tool('range', 'Preisspanne', 2, 'Messen'),
  tool('daterange', 'Zeitspanne', 2, 'Messen'),
  tool('measure', 'Preis- und Zeitspanne', 2, 'Messen'),
  tool('long', 'Long-Position', 1, 'Positionen'),
  tool('short', 'Short-Position', 1, 'Positionen'),
  tool('text', 'Text', 1, 'Notizen'),
  tool('arrowup', 'Pfeil hoch', 1, 'Notizen'),
  tool('arrowdown', 'Pfeil runter', 1, 'Notizen'),
];

/** The tools by group, in catalogue order: what a tool bar lists. */
export const drawingToolGroups: readonly { readonly group: DrawingGroup; readonly tools: readonly DrawingTool[] }[] = (
  ['Linien', 'Fibonacci', 'Formen', 'Messen', 'Positionen', 'Notizen'] as const
).map((group) => ({ group, tools: drawingTools.filter((t) => t.group === group) }));

const byId = new Map(drawingTools.map((t) => [t.id, t]));

export function findDrawingTool(id: string): DrawingTool | undefined {
  return byId.get(id);
}

export const fibRetracementLevels = [0, 0.236, 0.382, 0.5, 0.618, 0.786, 1] as const;
export const fibExtensionLevels = [0, 0.618, 1, 1.272, 1.618, 2, 2.618] as const;
export const fibTimeZones = [0, 1, 2, 3, 5, 8, 13, 21, 34, 55] as const;
