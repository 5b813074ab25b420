import { useEffect, useRef, type ReactNode } from 'react';
import { AnimatePresence, m } from 'motion/react';
import { X } from 'lucide-react';
import { IconButton } from './blocks';

export interface ModalProps {
  readonly open: boolean;
  readonly onClose: () => void;
  readonly title: ReactNode;
  readonly children?: ReactNode;
  readonly footer?: ReactNode;
  /** Panel width in pixels. */
  readonly width?: number;
}

/**
 * A centred dialog. Escape is heard on the whole window while the dialog is open, so one key press
 * closes every dialog open at that moment (a question above an editor closes together with it).
 */
export function Modal({ open, onClose, title, children, footer, width = 500 }: ModalProps) {
  const closeRef = useRef(onClose);
  closeRef.current = onClose;
  useEffect(() => {
    if (!open) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') closeRef.current();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [open]);

  return (
    <AnimatePresence>
      {open && (
        <m.div
          className="modal-backdrop"
          initial={{ opacity: 0 }}
          animate={{ opacity: 1 }}
          exit={{ opacity: 0 }}
          transition={{ duration: 0.2 }}
          onMouseDown={(e) => {
            if (e.target === e.currentTarget) closeRef.current();
          }}
        >
          <m.div
            className="modal"
            role="dialog"
            aria-modal="true"
            style={{ maxWidth: width }}
            initial={{ y: 8 }}
            animate={{ y: 0 }}
            exit={{ y: 8 }}
            transition={{ duration: 0.2 }}
          >
            <div className="modal-head">
              <h2>{title}</h2>
              <IconButton label="Schliessen" onClick={() => closeRef.current()}>
                <X size={16} />
              </IconButton>
            </div>
            <div className="modal-body">{children}</div>
            {footer && <div className="modal-foot">{footer}</div>}
          </m.div>
        </m.div>
      )}
    </AnimatePresence>
  );
}
