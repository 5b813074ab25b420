// The drawing layer the price chart is given: the tools' click counts, the position planners'
// one-press creation, hit testing, handles and rendering.
import type { DrawingLayer } from '../chart/drawing-layer';
import { drawingGeometry, hitDrawing } from './geometry';
import { createPlanner } from './planner';
import { renderAxisTag, renderDrawing } from './render';
import { findDrawingTool } from './tools';

export const drawingLayer: DrawingLayer = {
  clicks: (tool) => findDrawingTool(tool)?.clicks ?? 2,
  create: (tool, point, frame) => (tool === 'long' || tool === 'short' ? createPlanner(tool, point, frame) : null),
  hit: hitDrawing,
  handles: (drawing, frame) => drawingGeometry(drawing, frame).handles,
  render: renderDrawing,
  axisTag: renderAxisTag,
};
