// The service client bound to this device: the base URL from the device state, the session token
// from the secret store.
import { secretStore } from '../core/bridge';
import { useAppStore } from '../core/store';
import { createApiClient, createSessionRequest, type ApiClient, type SessionRequest } from './api';

export { ApiError, isApiError } from './api';
export type { AccountInfo, ApiClient, VaultRecord } from './api';

export const SESSION_TOKEN = 'session-token';
export const DATA_KEY = 'data-key';
export { CHAT_KEY } from './chat-keys';

/** The account client for the current base URL. */
export const apiClient = (): ApiClient => createApiClient(useAppStore.getState().device.apiUrl);

/** Requests of chat, organisation, mandates and notes, with the stored session token. */
export const sessionRequest: SessionRequest = createSessionRequest({
  token: () => secretStore.get(SESSION_TOKEN),
  baseUrl: () => useAppStore.getState().device.apiUrl,
});
