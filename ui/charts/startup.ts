// Background work of the market data and charts subsystem: the price-alert checker, for as long
// as the interface is open.
import { useAppStore } from '../core/store';
import { createAlertCheck, runWhileSignedIn } from './alerts/checker';
import { showSystemNotification } from './alerts/notify';
import { marketApi } from './market-data';

export default function startCharts(): void {
  const check = createAlertCheck({
    state: () => useAppStore.getState(),
    quotes: marketApi.quotes,
    notify: showSystemNotification,
    now: () => new Date(),
  });
  runWhileSignedIn(
    {
      signedIn: () => useAppStore.getState().device.account !== undefined,
      subscribe: (listener) => useAppStore.subscribe((s, prev) => s.device !== prev.device && listener()),
    },
    check,
  );
}
