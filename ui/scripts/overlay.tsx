// The script editor dialog "Eigene Indikatoren und Strategien": the saved scripts on the left, the
// code with its live check in the middle, the function reference on the right.
import { useEffect, useMemo, useState } from 'react';
import { Plus } from 'lucide-react';
import type { Candle } from '../charts/market-types';
import { Button, confirmAction, Modal, TextInput } from '../core/kit';
import { useAppStore } from '../core/store';
import { DEFAULT_SCRIPT, functionDocs, LANGUAGE_NOTE } from './editor-texts';
import { checkScript } from './editor-status';
import { sampleCandles } from './sample-candles';
import { closeScriptEditor, useScriptEditor } from './script-editor-store';
import './scripts.css';

const NEW_NAME = 'Neuer Indikator';
const FIRST_NAME = 'Mein Indikator';
const NO_CANDLES: readonly Candle[] = [];

export default function ScriptEditorOverlay() {
  const { open, request, opening } = useScriptEditor();
  const scripts = useAppStore((s) => s.scripts);
  const saveScript = useAppStore((s) => s.saveScript);
  const deleteScript = useAppStore((s) => s.deleteScript);
  const toast = useAppStore((s) => s.toast);

  const [selected, setSelected] = useState<string | null>(null);
  const [name, setName] = useState('');
  const [code, setCode] = useState('');

  // Each opening (and a new requested id) starts from the requested script, else the first one.
  useEffect(() => {
    if (!open) return;
    const list = useAppStore.getState().scripts;
    const script = list.find((s) => s.id === request.id) ?? list[0];
    setSelected(script?.id ?? null);
    setName(script?.name ?? FIRST_NAME);
    setCode(script?.code ?? DEFAULT_SCRIPT);
  }, [open, opening, request.id]);

  const sample = useMemo(() => (open && !request.candles ? sampleCandles() : null), [open, opening, request.candles]);
  const candles = request.candles ?? sample ?? NO_CANDLES;
  const status = useMemo(() => checkScript(code, candles), [code, candles]);

  const pick = (id: string) => {
    const script = scripts.find((s) => s.id === id);
    if (!script) return;
    setSelected(script.id);
    setName(script.name);
    setCode(script.code);
  };
  const startNew = () => {
    setSelected(null);
    setName(NEW_NAME);
    setCode(DEFAULT_SCRIPT);
  };
  const save = (): string => {
    const id = saveScript({ id: selected ?? undefined, name: name.trim() || 'Skript', code });
    setSelected(id);
    setName(name.trim() || 'Skript');
    toast('Skript gespeichert');
    return id;
  };
  const saveAndApply = () => {
    const apply = request.onApply;
    const id = save();
    closeScriptEditor();
    apply?.(id);
  };
  const remove = async () => {
    const script = scripts.find((s) => s.id === selected);
    if (!script) return;
    if (!(await confirmAction('Skript löschen?', `„${script.name}“ wird entfernt.`))) return;
    deleteScript(script.id);
    startNew();
  };

  const savedSelection = selected !== null && scripts.some((s) => s.id === selected);
  return (
    <Modal
      open={open}
      onClose={closeScriptEditor}
      title="Eigene Indikatoren und Strategien"
      width={1180}
      footer={
        <>
          {savedSelection && (
            <Button variant="danger" onClick={() => void remove()}>
              Löschen
            </Button>
          )}
          <span className="spacer" />
          <Button onClick={save} disabled={!status.ok}>
            Speichern
          </Button>
          {request.onApply && (
            <Button variant="primary" onClick={saveAndApply} disabled={!status.ok}>
              Speichern und anwenden
            </Button>
          )}
        </>
      }
    >
      <div className="script-editor">
        <nav className="script-editor-list" aria-label="Skripte">
          <div className="eyebrow">Skripte</div>
          {scripts.map((s) => (
            <button
              key={s.id}
              type="button"
              className={s.id === selected ? 'script-item selected' : 'script-item'}
              aria-current={s.id === selected ? 'true' : undefined}
              onClick={() => pick(s.id)}
            >
              {s.name}
            </button>
          ))}
          <button type="button" className="script-item new" onClick={startNew}>
            <Plus size={13} /> Neues Skript
          </button>
        </nav>
        <div className="script-editor-main">
          <TextInput aria-label="Name" placeholder="Name" value={name} onChange={(e) => setName(e.target.value)} />
          <textarea
            className="input script-code"
            aria-label="Code"
            spellCheck={false}
            autoCapitalize="off"
            autoCorrect="off"
            value={code}
            onChange={(e) => setCode(e.target.value)}
          />
          <div className={status.ok ? 'script-status' : 'script-status error'} role="status">
            {status.text}
          </div>
        </div>
        <aside className="script-editor-docs" aria-label="Funktionen">
          <div className="eyebrow">Funktionen</div>
          {functionDocs.map((d) => (
            <div key={d.signature} className="script-doc">
              <code translate="no">{d.signature}</code>
              <span>{d.description}</span>
            </div>
          ))}
          <p className="script-doc-note">{LANGUAGE_NOTE}</p>
        </aside>
      </div>
    </Modal>
  );
}
