// Dialogs of the market data and charts subsystem that any page may open: the alert editor.
import { AlertEditorDialog } from './alerts/AlertEditor';

export default function ChartsOverlay() {
  return <AlertEditorDialog />;
}
