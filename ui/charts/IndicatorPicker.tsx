// The indicator dialog: the catalogue and the user's scripts on the left, the chart's list with
// each instance's parameters on the right.
import { useState } from 'react';
import { Pencil, X } from 'lucide-react';
import { Modal, TextInput } from '../core/kit';
import { useAppStore } from '../core/store';
import type { IndicatorInstance } from './chart/types';
import { findIndicator, newIndicator } from './indicators/catalog';
import { pickerGroups, pickerScripts, withParam } from './indicator-list';
import { openPanelScriptEditor } from './panel-scripts';
import './indicator-picker.css';

export interface IndicatorPickerProps {
  readonly open: boolean;
  readonly close: () => void;
  readonly list: readonly IndicatorInstance[];
  readonly setList: (list: readonly IndicatorInstance[]) => void;
}

export function IndicatorPicker({ open, close, list, setList }: IndicatorPickerProps) {
  const scripts = useAppStore((s) => s.scripts);
  const [search, setSearch] = useState('');
  const add = (ind: IndicatorInstance) => setList([...list, ind]);
  const groups = pickerGroups(search);
  const own = pickerScripts(scripts, search);
  const nameOf = (ind: IndicatorInstance) =>
    ind.type === 'script' ? scripts.find((s) => s.id === ind.scriptId)?.name || 'Skript' : (findIndicator(ind.type)?.label ?? ind.type);

  return (
    <Modal open={open} onClose={close} title="Indikatoren" width={860}>
      <div className="indicator-picker">
        <div className="ip-left">
          <TextInput autoFocus value={search} placeholder="Suchen, z.B. RSI oder Bollinger" onChange={(e) => setSearch(e.target.value)} />
          {groups.map((g) => (
            <div key={g.group} className="ip-group">
              <div className="ip-group-title">{g.group}</div>
              {g.types.map((t) => (
                <button key={t.type} type="button" className="ip-entry" onClick={() => add(newIndicator(t.type))}>
                  <span className="ip-label">{t.label}</span>
                  <span className="ip-desc">{t.description}</span>
                </button>
              ))}
            </div>
          ))}
          <div className="ip-group">
            <div className="ip-group-title">Eigene Skripte</div>
            {own.map((s) => (
              <button key={s.id} type="button" className="ip-entry" onClick={() => add(newIndicator('script', s.id))}>
                <span className="ip-label" translate="no">
                  {s.name}
                </span>
                <span className="ip-desc">Kestrel Script</span>
              </button>
            ))}
            {openPanelScriptEditor && (
              <button type="button" className="ip-write" onClick={() => openPanelScriptEditor?.({ onApply: (id) => add(newIndicator('script', id)) })}>
                <Pencil size={12} /> Eigenen Indikator schreiben
              </button>
            )}
          </div>
        </div>
        <div className="ip-right">
          <div className="ip-group-title">{`Im Chart · ${list.length}`}</div>
          {list.length === 0 && <p className="muted-note">Noch keine Indikatoren.</p>}
          {list.map((ind) => {
            const entry = ind.type === 'script' ? undefined : findIndicator(ind.type);
            return (
              <div key={ind.id} className="ip-instance">
                <div className="ip-instance-head">
                  <span className="ip-label" translate="no">
                    {nameOf(ind)}
                  </span>
                  {ind.type === 'script' && ind.scriptId && openPanelScriptEditor && (
                    <button type="button" className="icon-button" title="Skript bearbeiten" aria-label="Skript bearbeiten" onClick={() => openPanelScriptEditor?.({ id: ind.scriptId })}>
                      <Pencil size={12} />
                    </button>
                  )}
                  <button type="button" className="icon-button" title="Entfernen" aria-label="Entfernen" onClick={() => setList(list.filter((x) => x.id !== ind.id))}>
                    <X size={12} />
                  </button>
                </div>
                {entry && entry.params.length > 0 && (
                  <div className="ip-params">
                    {entry.params.map((p, k) => (
                      <label key={p.label} className="ip-param">
                        <span>{p.label}</span>
                        <input
                          className="input"
                          type="number"
                          step={p.step}
                          defaultValue={ind.params[k] ?? p.default}
                          onChange={(e) => {
                            const next = withParam(list, ind.id, k, e.target.value, entry.params.map((q) => q.default));
                            if (next !== list) setList(next);
                          }}
                        />
                      </label>
                    ))}
                  </div>
                )}
              </div>
            );
          })}
        </div>
      </div>
    </Modal>
  );
}
