import { Construction } from 'lucide-react';
import { PageHeader } from '../kit';

/** Shown for a page whose view is not part of this build yet: honest, never blank. */
export function PagePlaceholder({ title }: { title: string }) {
  return (
    <div className="placeholder-page" data-placeholder="">
      <PageHeader eyebrow="Kestrel" title={title} />
      <div className="empty-state">
        <Construction size={28} strokeWidth={1.2} className="muted" />
        <h3>Diese Seite ist in Arbeit.</h3>
        <p>Sie folgt mit einer der nächsten Versionen.</p>
      </div>
    </div>
  );
}

export function BlockPlaceholder() {
  return (
    <div className="empty-state" data-placeholder="">
      <p>Dieser Bereich ist in Arbeit.</p>
    </div>
  );
}
