/** The Kestrel service's built-in base URL: our own service on loopback. */
export const DEFAULT_API_URL = 'http://127.0.0.1:47821';
