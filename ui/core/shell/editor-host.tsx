import { Suspense } from 'react';
import { Button, Modal } from '../kit';
import { useEditor, type EditorKind } from './editor-store';
import { editorComponent } from './registry';

const TITLES: Readonly<Record<EditorKind, readonly [string, string]>> = {
  tx: ['Neue Buchung', 'Buchung bearbeiten'],
  account: ['Neues Konto', 'Konto bearbeiten'],
  category: ['Neue Kategorie', 'Kategorie bearbeiten'],
  recurring: ['Neuer Dauerauftrag', 'Dauerauftrag bearbeiten'],
};

/**
 * The one dialog for the household editors. When it closes the modal keeps showing its last
 * content until the closing animation has ended.
 */
export function EditorHost() {
  const { kind, item, openedAt, close } = useEditor();
  const itemId = item && 'id' in item && item.id ? item.id : undefined;
  const Editor = kind ? editorComponent(kind) : null;
  return (
    <Modal
      open={kind !== null}
      onClose={close}
      title={kind ? TITLES[kind][itemId ? 1 : 0] : ''}
      width={kind === 'account' || kind === 'category' ? 460 : 560}
    >
      {kind && (
        // Keyed by kind, record and opening time: every opening starts with a fresh form.
        <div className="editor-form" key={`${kind}:${itemId ?? ''}:${openedAt}`}>
          {Editor ? (
            <Suspense fallback={null}>
              <Editor item={item ?? undefined} close={close} />
            </Suspense>
          ) : (
            <div data-placeholder="">
              <p className="editor-missing">Dieses Formular ist in Arbeit.</p>
              <div className="modal-foot" style={{ padding: 0 }}>
                <Button variant="ghost" onClick={close}>
                  Abbrechen
                </Button>
              </div>
            </div>
          )}
        </div>
      )}
    </Modal>
  );
}
