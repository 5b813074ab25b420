// The collaboration client bound to this device: the service through the stored session, the chat
// key from the secret store and the signed-in account. Its key caches are forgotten at sign-out.
import { secretStore } from '../core/bridge';
import { useAppStore } from '../core/store';
import { onClearChatCaches } from '../cloud/chat-keys';
import { sessionRequest } from '../cloud/service';
import { createCollabApi } from './collab-api';
import { createChatOps } from './conversations';
import { createKeyring } from './keyring';
import { createMandatesOps } from './mandates';
import { createNotesOps } from './notes';
import { createOrganisationOps } from './organisation';

export const collabApi = createCollabApi(sessionRequest);

export const keyring = createKeyring({
  secrets: secretStore,
  request: sessionRequest,
  api: collabApi,
  accountEmail: () => {
    const email = useAppStore.getState().device.account?.email;
    return typeof email === 'string' && email !== '' ? email : null;
  },
});
onClearChatCaches(keyring.clear);

export const chatOps = createChatOps(collabApi, keyring);

export const orgOps = createOrganisationOps(collabApi, keyring);
export const notesOps = createNotesOps(collabApi, orgOps);
export const mandatesOps = createMandatesOps(collabApi, keyring);
