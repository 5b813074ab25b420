// While someone is signed in, the sidebar's chat item shows the unread messages.
import { useChatBadge } from '../core/shell/sidebar';
import { useAppStore } from '../core/store';
import { collabApi } from './collab-service';
import { startUnreadBadge } from './unread-badge';

export default function startChatBadge(): void {
  startUnreadBadge({
    summary: collabApi.summary,
    signedIn: () => useAppStore.getState().device.account !== undefined,
    subscribe: (changed) => useAppStore.subscribe((s, prev) => s.device.account !== prev.device.account && changed()),
    setCount: (count) => useChatBadge.setState({ count }),
  });
}
