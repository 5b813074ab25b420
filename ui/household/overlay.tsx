// The household's always-present dialog: the statement import, opened from the bookings page or an
// account. Its parsers are fetched only when it is first opened.
import { lazy, Suspense } from 'react';
import { useStatementImport } from './views/statement-import-state';

const Dialog = lazy(() => import('./views/statement-import'));

export default function HouseholdOverlay() {
  const { open, accountId, hide } = useStatementImport();
  if (!open) return null;
  return (
    <Suspense fallback={null}>
      <Dialog onClose={hide} accountId={accountId} />
    </Suspense>
  );
}
