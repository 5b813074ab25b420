import { useEffect, useState, type MouseEvent } from 'react';
import { Copy, Minus, Square, X } from 'lucide-react';
import {
  closeWindow,
  isWindowMaximized,
  minimizeWindow,
  onWindowResized,
  startWindowDrag,
  startWindowResize,
  toggleMaximizeWindow,
} from '../host-window';

type Edge = 'n' | 's' | 'e' | 'w' | 'ne' | 'nw' | 'se' | 'sw';
const EDGES: readonly Edge[] = ['n', 's', 'e', 'w', 'ne', 'nw', 'se', 'sw'];

/** Starts a window drag on a primary press that did not land on a control inside the region. */
export function dragFrom(e: MouseEvent): void {
  if (e.button !== 0) return;
  const target = e.target as HTMLElement;
  if (target.closest('button, a, input, select, textarea, [data-no-drag]')) return;
  if (e.detail === 2) {
    toggleMaximizeWindow();
    return;
  }
  startWindowDrag();
}

/** The strip with minimise, maximise and close, plus thin edge zones that resize the frameless window. */
export function WindowControls({ bare }: { bare: boolean }) {
  const [maximized, setMaximized] = useState(false);
  useEffect(() => {
    isWindowMaximized().then(setMaximized, () => undefined);
    return onWindowResized(setMaximized);
  }, []);
  return (
    <>
      <div className={`window-strip${bare ? ' bare' : ''}`} data-drag-region="" onMouseDown={dragFrom}>
        <div className="window-buttons">
          <button type="button" className="window-button" title="Minimieren" aria-label="Minimieren" onClick={minimizeWindow}>
            <Minus size={15} strokeWidth={1.4} />
          </button>
          <button
            type="button"
            className="window-button"
            title="Maximieren"
            aria-label="Maximieren"
            data-maximized={maximized ? 'true' : 'false'}
            onClick={toggleMaximizeWindow}
          >
            {maximized ? <Copy size={13} strokeWidth={1.4} /> : <Square size={12} strokeWidth={1.4} />}
          </button>
          <button type="button" className="window-button close" title="Schliessen" aria-label="Schliessen" onClick={closeWindow}>
            <X size={16} strokeWidth={1.4} />
          </button>
        </div>
      </div>
      {!maximized &&
        EDGES.map((edge) => (
          <div
            key={edge}
            className={`window-edge ${edge}`}
            data-edge={edge}
            onMouseDown={(e) => {
              if (e.button !== 0) return;
              e.preventDefault();
              startWindowResize(edge);
            }}
          />
        ))}
    </>
  );
}
