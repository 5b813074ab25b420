// Puts a frame on the chart's canvas. The part that does not follow the mouse (the scene) is kept
// in a second canvas, so that a mouse movement repaints only the pointer part over a copy of it.
// That second canvas is made and painted only once the mouse is over the chart: a frame without
// a mouse position paints straight onto the shown canvas, so a chart that is only looked at
// costs one canvas and no copy.
import { paintPointer, paintScene, type PaintOptions } from './draw';
import type { Frame, Prepared } from './model';

export interface KeptScene {
  canvas: HTMLCanvasElement | null;
  /** What the kept scene was painted from; null when it must be painted again. */
  key: readonly unknown[] | null;
}

export function keptScene(): KeptScene {
  return { canvas: null, key: null };
}

/**
 * Paints the frame onto ctx, whose canvas is sized in device pixels. `key` lists everything the
 * scene depends on; an unchanged key reuses the kept scene.
 */
export function paintFrame(
  ctx: CanvasRenderingContext2D,
  kept: KeptScene,
  key: readonly unknown[],
  p: Prepared,
  f: Frame,
  o: PaintOptions,
): void {
  const dpr = o.dpr;
  const old = kept.key;
  const unchanged = old !== null && old.length === key.length && key.every((v, k) => v === old[k]);
  if (!unchanged && !o.pointer) {
    ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
    paintScene(ctx, p, f, o);
    paintPointer(ctx, p, f, o);
    kept.key = null;
    return;
  }
  const { width, height } = ctx.canvas;
  const scene = (kept.canvas ??= document.createElement('canvas'));
  if (!unchanged) {
    if (scene.width !== width || scene.height !== height) {
      scene.width = width;
      scene.height = height;
    }
    const sctx = scene.getContext('2d');
    if (!sctx) return;
    sctx.setTransform(dpr, 0, 0, dpr, 0, 0);
    paintScene(sctx, p, f, o);
    kept.key = key;
  }
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.drawImage(scene, 0, 0);
  ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
  paintPointer(ctx, p, f, o);
}
