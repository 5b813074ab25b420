// The drawing tools the chart panel offers, by group, and the layer that draws them.
import type { DrawingLayer } from './chart/drawing-layer';

export interface PanelTool {
  readonly id: string;
  readonly label: string;
  readonly clicks: number;
}

export interface ToolGroup {
  readonly name: string;
  readonly tools: readonly PanelTool[];
}

/** No drawing tools until their catalogue is built in. */
export const panelToolGroups: readonly ToolGroup[] = [];
export const panelDrawingLayer: DrawingLayer | undefined = undefined;

export function toolById(id: string): PanelTool | undefined {
  for (const g of panelToolGroups) for (const t of g.tools) if (t.id === id) return t;
  return undefined;
}
