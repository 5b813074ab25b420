import { Plus } from 'lucide-react';
import { create } from 'zustand';
import { isHost } from '../bridge';
import { Button } from '../kit';
import { useAppStore } from '../store';
import { useEditor } from './editor-store';
import { activeNavPage, treeOf } from './navigation';
import { dragFrom } from './window-controls';

/** Unread chat messages for the sidebar badge; the chat subsystem sets it while it polls. */
export const useChatBadge = create<{ count: number }>()(() => ({ count: 0 }));

function StorageStatus() {
  const storage = useAppStore((s) => s.device.storage);
  const sync = useAppStore((s) => s.sync.state);
  let dot = '';
  let text = 'Nur lokal';
  if (storage === 'cloud') {
    dot = sync === 'error' ? 'down' : 'gold';
    text = sync === 'syncing' ? 'Synchronisiert …' : sync === 'error' ? 'Sync-Fehler' : 'Cloud verschlüsselt';
  }
  return (
    <div className="storage-status" data-testid="storage-status">
      <span className={`status-dot ${dot}`} />
      {text}
    </div>
  );
}

export function Sidebar() {
  const edition = useAppStore((s) => s.settings.edition);
  const page = useAppStore((s) => s.page);
  const signedIn = useAppStore((s) => s.device.account !== undefined);
  const go = useAppStore((s) => s.go);
  const setEdition = useAppStore((s) => s.setEdition);
  const edit = useEditor((s) => s.edit);
  const unread = useChatBadge((s) => s.count);
  const active = activeNavPage(page, edition);
  return (
    <aside className="sidebar" data-drag-region="" onMouseDown={isHost ? dragFrom : undefined}>
      <div className="wordmark" translate="no">
        KESTREL
      </div>
      {signedIn ? (
        <div className="edition-tabs">
          <span className="edition-tab active" title="Zum Wechseln der Edition abmelden">
            {edition === 'business' ? 'BUSINESS' : 'PRIVAT'}
          </span>
        </div>
      ) : (
        <div className="edition-tabs" role="tablist">
          {(['privat', 'business'] as const).map((e) => (
            <button
              key={e}
              type="button"
              role="tab"
              aria-selected={edition === e}
              className={`edition-tab${edition === e ? ' active' : ''}`}
              onClick={() => edition !== e && setEdition(e)}
            >
              {e === 'business' ? 'BUSINESS' : 'PRIVAT'}
            </button>
          ))}
        </div>
      )}
      <nav className="nav" aria-label="Navigation">
        {treeOf(edition).map((group, gi) => (
          <div className="nav-group" key={gi}>
            {group.title && <div className="nav-group-title">{group.title}</div>}
            {group.items.map((item) => (
              <button
                key={item.page}
                type="button"
                className={`nav-item${item.page === active ? ' active' : ''}`}
                aria-current={item.page === active ? 'page' : undefined}
                data-page={item.page}
                onClick={() => go(item.page)}
              >
                <span className="nav-dot" />
                {item.label}
                {item.page === 'chat' && unread > 0 && <span className="nav-badge">{unread}</span>}
              </button>
            ))}
          </div>
        ))}
      </nav>
      {edition === 'privat' && (
        <div className="sidebar-new">
          <Button small icon={<Plus size={13} />} title="Neue Buchung (Ctrl+N)" onClick={() => edit('tx')}>
            Neue Buchung
          </Button>
        </div>
      )}
      <div className="sidebar-foot">
        <button
          type="button"
          className={`nav-item${page === 'account' ? ' active' : ''}`}
          data-page="account"
          onClick={() => go('account')}
        >
          <span className="nav-dot" />
          {signedIn ? 'Konto' : 'Anmelden'}
        </button>
        <button
          type="button"
          className={`nav-item${page === 'settings' ? ' active' : ''}`}
          data-page="settings"
          onClick={() => go('settings')}
        >
          <span className="nav-dot" />
          Einstellungen
        </button>
        <StorageStatus />
      </div>
    </aside>
  );
}
