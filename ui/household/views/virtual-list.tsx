// A list that renders only the rows in view. It scrolls with the page: the nearest scrolling
// ancestor is watched, so the page keeps one scroll bar.
import { useCallback, useLayoutEffect, useMemo, useRef, useState, type ReactNode } from 'react';

function scrollParent(el: HTMLElement | null): HTMLElement | null {
  for (let p = el?.parentElement ?? null; p; p = p.parentElement) {
    const o = getComputedStyle(p).overflowY;
    if (o === 'auto' || o === 'scroll') return p;
  }
  return null;
}

/** Index of the last offset not above `y`. */
function rowAt(offsets: Float64Array, y: number): number {
  let lo = 0;
  let hi = offsets.length - 2;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (offsets[mid] <= y) lo = mid;
    else hi = mid - 1;
  }
  return Math.max(0, lo);
}

const OVERSCAN = 600;

export function VirtualList<T>({
  rows,
  height,
  render,
  rowKey,
  className,
}: {
  readonly rows: readonly T[];
  readonly height: (row: T) => number;
  readonly render: (row: T) => ReactNode;
  readonly rowKey: (row: T, index: number) => string;
  readonly className?: string;
}) {
  const box = useRef<HTMLDivElement>(null);
  const [view, setView] = useState({ top: 0, bottom: 1200 });

  const offsets = useMemo(() => {
    const o = new Float64Array(rows.length + 1);
    for (let i = 0; i < rows.length; i++) o[i + 1] = o[i] + height(rows[i]);
    return o;
  }, [rows, height]);

  const measure = useCallback(() => {
    const el = box.current;
    if (!el) return;
    const scroller = scrollParent(el);
    const top = el.getBoundingClientRect().top;
    const viewTop = scroller ? scroller.getBoundingClientRect().top : 0;
    const viewHeight = scroller ? scroller.clientHeight : window.innerHeight;
    const start = Math.max(0, viewTop - top);
    setView((v) => {
      const next = { top: start, bottom: start + viewHeight };
      return v.top === next.top && v.bottom === next.bottom ? v : next;
    });
  }, []);

  useLayoutEffect(() => {
    measure();
    const scroller = scrollParent(box.current) ?? window;
    scroller.addEventListener('scroll', measure, { passive: true });
    window.addEventListener('resize', measure);
    return () => {
      scroller.removeEventListener('scroll', measure);
      window.removeEventListener('resize', measure);
    };
  }, [measure]);

  const total = offsets[rows.length];
  const first = rows.length ? rowAt(offsets, view.top - OVERSCAN) : 0;
  const last = rows.length ? rowAt(offsets, view.bottom + OVERSCAN) : -1;
  const shown: ReactNode[] = [];
  for (let i = first; i <= last && i < rows.length; i++) {
    shown.push(
      <div key={rowKey(rows[i], i)} className="hh-vrow" style={{ top: offsets[i], height: offsets[i + 1] - offsets[i] }}>
        {render(rows[i])}
      </div>,
    );
  }
  return (
    <div ref={box} className={className} style={{ position: 'relative', height: total }}>
      {shown}
    </div>
  );
}
