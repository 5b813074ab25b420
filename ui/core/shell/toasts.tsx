import { AnimatePresence, m } from 'motion/react';
import { useAppStore } from '../store';

export function Toasts() {
  const toasts = useAppStore((s) => s.toasts);
  return (
    <div className="toasts" aria-live="polite">
      <AnimatePresence>
        {toasts.map((t) => (
          <m.div
            key={t.id}
            className={`toast${t.tone === 'error' ? ' error' : ''}`}
            role={t.tone === 'error' ? 'alert' : 'status'}
            initial={{ opacity: 0, y: 8 }}
            animate={{ opacity: 1, y: 0, transition: { duration: 0.2 } }}
            exit={{ opacity: 0, transition: { duration: 0.15 } }}
          >
            {t.text}
          </m.div>
        ))}
      </AnimatePresence>
    </div>
  );
}
