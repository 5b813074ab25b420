/**
 * The Kestrel service's built-in base URL: our own service on loopback. A build may bake in
 * another loopback port (end-to-end runs side by side); there is no run-time setting.
 */
export const DEFAULT_API_URL: string =
  (import.meta.env.VITE_KESTREL_SERVICE_URL as string | undefined) ?? 'http://127.0.0.1:47821';
