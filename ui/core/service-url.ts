/** What the desktop host hands the page before any of the page's scripts runs. */
interface HostGlobal {
  kestrelService?: { url?: unknown };
}

const BUILT_IN_URL = 'http://127.0.0.1:47821';

/**
 * The service address in force: inside the desktop host the one the host resolved at start-up
 * (its command line, the configuration files or its built-in address, already checked there);
 * in the browser preview the one fixed when the interface was built.
 */
export function chooseServiceUrl(fromHost: unknown, fromBuild: string | undefined): string {
  if (typeof fromHost === 'string' && fromHost !== '') return fromHost;
  return fromBuild ?? BUILT_IN_URL;
}

/** The service's base URL for this run; the store puts it into the device state at every start. */
export const DEFAULT_API_URL: string = chooseServiceUrl(
  (globalThis as HostGlobal).kestrelService?.url,
  import.meta.env.VITE_KESTREL_SERVICE_URL as string | undefined,
);
