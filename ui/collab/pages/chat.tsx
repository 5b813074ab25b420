// The chat page: signed out, set-up on this device, or the conversations.
import { PageHeader } from '../../core/kit';
import { useAppStore } from '../../core/store';
import { MarketDataSignInPrompt } from '../../markets/widgets';
import { ChatRoom } from '../chat-room';
import { ChatSetup, EncryptedMark, useChatReady } from '../chat-setup';

export default function ChatPage() {
  const account = useAppStore((s) => s.device.account);
  const business = useAppStore((s) => s.settings.edition === 'business');
  const [ready, setReady] = useChatReady(account);

  return (
    <div className="chat-page">
      <PageHeader eyebrow={!account || business ? 'Team' : 'Kontakte'} title="Chat" actions={<EncryptedMark />} />
      {!account ? <MarketDataSignInPrompt /> : ready === false ? <ChatSetup onReady={() => setReady(true)} /> : ready ? <ChatRoom /> : null}
    </div>
  );
}
