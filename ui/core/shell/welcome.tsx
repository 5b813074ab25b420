import { m } from 'motion/react';
import { isHost } from '../bridge';
import { Button } from '../kit';
import { useAppStore } from '../store';
import { dragFrom } from './window-controls';

export function Welcome() {
  const startFresh = useAppStore((s) => s.startFresh);
  const loadDemo = useAppStore((s) => s.loadDemo);
  const loadError = useAppStore((s) => s.loadError);
  return (
    <m.div
      className="welcome"
      data-drag-region=""
      onMouseDown={isHost ? dragFrom : undefined}
      initial={{ opacity: 0 }}
      animate={{ opacity: 1 }}
      transition={{ duration: 0.5 }}
    >
      <div className="welcome-inner">
        <div className="wordmark gold" translate="no">
          KESTREL
        </div>
        <h1>
          Vermögen.
          <span>Klar geführt.</span>
        </h1>
        {loadError && (
          <div className="load-error" role="alert" data-testid="load-error">
            <strong>Die gespeicherten Daten konnten nicht gelesen werden.</strong>
            {loadError.message}
          </div>
        )}
        <p>
          Märkte, Research und Portfolio für Vermögensverwalter und Family Offices – oder Haushalt, Vermögen und Vorsorge für
          Sie privat. Lokal gespeichert oder Ende-zu-Ende-verschlüsselt in der Cloud.
        </p>
        <div className="welcome-actions">
          <Button variant="primary" onClick={startFresh}>
            Loslegen
          </Button>
          <Button variant="ghost" onClick={loadDemo}>
            Beispiel ansehen
          </Button>
        </div>
      </div>
    </m.div>
  );
}
