// The category form.
import { useState, type FormEvent } from 'react';
import { confirmAction, Field, Tabs, TextInput } from '../../core/kit';
import { useAppStore } from '../../core/store';
import type { Category, CategoryKind } from '../../core/types';
import { categoryIcons } from '../household-types';
import { EditorFoot, FieldGroup } from '../views/editor-parts';
import { HouseholdIcon } from '../views/icons';
import '../views/household.css';

export default function CategoryEditor({ item, close }: { item?: Partial<Category>; close: () => void }) {
  const editing = !!item?.id;
  const [kind, setKind] = useState<CategoryKind>(item?.kind === 'income' ? 'income' : 'expense');
  const [name, setName] = useState(item?.name ?? '');
  const [icon, setIcon] = useState(item?.icon ?? 'tag');
  const canSave = name.trim() !== '';

  const save = (e: FormEvent) => {
    e.preventDefault();
    if (!canSave) return;
    useAppStore.getState().saveCategory({ ...(editing ? { id: item?.id } : {}), name: name.trim(), kind, icon });
    close();
  };

  const remove = async () => {
    if (!item?.id) return;
    if (!(await confirmAction('Kategorie löschen?', 'Buchungen bleiben erhalten, verlieren aber diese Kategorie.'))) return;
    useAppStore.getState().deleteCategory(item.id);
    close();
  };

  return (
    <form className="hh-form" onSubmit={save} data-editor="category">
      <div className="hh-full-tabs">
        <Tabs
          value={kind}
          options={[
            { value: 'expense', label: 'Ausgabe' },
            { value: 'income', label: 'Einnahme' },
          ]}
          onChange={setKind}
        />
      </div>
      <Field label="Name">
        <TextInput autoFocus placeholder="z.B. Lebensmittel" value={name} onChange={(e) => setName(e.target.value)} />
      </Field>
      <FieldGroup label="Symbol">
        <div className="hh-icon-grid">
          {categoryIcons.map((n) => (
            <button
              key={n}
              type="button"
              className={`hh-icon-choice${n === icon ? ' active' : ''}`}
              aria-pressed={n === icon}
              title={n}
              onClick={() => setIcon(n)}
            >
              <HouseholdIcon name={n} size={30} />
            </button>
          ))}
        </div>
      </FieldGroup>
      <EditorFoot canSave={canSave} close={close} onDelete={editing ? () => void remove() : undefined} />
    </form>
  );
}
