// The research notes of the organisation, for all securities (notes page) or one (security tab),
// with the editor. Only the author, the owner and the administrators see edit and delete.
import { memo, useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { Lock, Pencil, Trash2 } from 'lucide-react';
import { Button, EmptyState, Field, IconButton, Modal, Select, Tabs, TextInput, confirmAction } from '../core/kit';
import { formatDate, formatPrice } from '../core/format';
import { useAppStore } from '../core/store';
import { SecuritySearch } from '../markets/widgets';
import { memberName } from './chat-text';
import type { OrganisationRecord } from './collab-api';
import { notesOps } from './collab-service';
import { errorText } from './error-text';
import { useAction } from './use-action';
import { filterNotes, mayEditNote, noteFromForm, STANCES, type NotesOps, type ResearchNote, type Stance } from './notes';

const STANCE_CLASS: Readonly<Record<Stance, string>> = { Kaufen: 'up', Halten: 'neutral', Verkaufen: 'down', Beobachten: 'gold' };

/** "Sie", a member's name, or "Ehemaliges Mitglied". */
function authorName(org: OrganisationRecord, me: string, authorId: string): { name: string; interfaceText: boolean } {
  if (authorId === me) return { name: 'Sie', interfaceText: true };
  const m = org.members.find((x) => x.id === authorId);
  return m ? { name: memberName(m), interfaceText: false } : { name: 'Ehemaliges Mitglied', interfaceText: true };
}

interface EditorState {
  readonly note?: ResearchNote;
}

function NoteEditor({
  org,
  fixedSymbol,
  editing,
  onClose,
  onSaved,
}: {
  org: OrganisationRecord;
  fixedSymbol?: string;
  editing: EditorState;
  onClose: () => void;
  onSaved: () => void;
}) {
  const n = editing.note;
  const [symbol, setSymbol] = useState(n?.symbol ?? fixedSymbol ?? '');
  const [title, setTitle] = useState(n?.title ?? '');
  const [stance, setStance] = useState<Stance>(n?.stance ?? 'Beobachten');
  const [target, setTarget] = useState(n?.target ? String(n.target) : '');
  const [horizon, setHorizon] = useState(n?.horizon ?? '');
  const [thesis, setThesis] = useState(n?.thesis ?? '');
  const { busy, error, run } = useAction();
  const ready = symbol !== '' && title.trim() !== '' && thesis.trim() !== '';

  async function save() {
    if (!ready) return;
    if (await run(() => notesOps.saveNote(org, { ...noteFromForm({ symbol, title, stance, target, horizon, thesis }), id: n?.id }))) {
      onSaved();
      onClose();
    }
  }

  return (
    <Modal
      open
      onClose={onClose}
      width={620}
      title={n ? 'Notiz bearbeiten' : 'Neue Notiz'}
      footer={
        <>
          <span className="collab-lock">
            <Lock size={13} />
            <span>Für Ihre Organisation verschlüsselt</span>
          </span>
          <span className="spacer" />
          <Button variant="ghost" onClick={onClose}>
            Abbrechen
          </Button>
          <Button variant="primary" disabled={!ready || busy} onClick={() => void save()}>
            {busy ? '…' : 'Speichern'}
          </Button>
        </>
      }
    >
      <div className="collab-dialog" data-testid="note-editor">
        <Field label="Titel (Wertpapier)">
          {symbol ? (
            <div className="collab-inline">
              <span className="note-symbol" translate="no">
                {symbol}
              </span>
              {!n && !fixedSymbol && (
                <a role="button" tabIndex={0} className="collab-link" onClick={() => setSymbol('')}>
                  Ändern
                </a>
              )}
            </div>
          ) : (
            <SecuritySearch onPick={(r) => setSymbol(r.symbol)} />
          )}
        </Field>
        <Field label="Überschrift">
          <TextInput placeholder="z.B. Qualität zum fairen Preis" value={title} onChange={(e) => setTitle(e.target.value)} />
        </Field>
        {/* Not a label: a label would name only the first of the choices after itself. */}
        <div className="field">
          <span className="eyebrow">Einschätzung</span>
          <Tabs value={stance} options={STANCES.map((s) => ({ value: s, label: s }))} onChange={setStance} />
        </div>
        <div className="note-pair">
          <Field label="Kursziel">
            <TextInput inputMode="decimal" placeholder="optional" value={target} onChange={(e) => setTarget(e.target.value)} />
          </Field>
          <Field label="Horizont">
            <TextInput placeholder="z.B. 12 Monate" value={horizon} onChange={(e) => setHorizon(e.target.value)} />
          </Field>
        </div>
        <Field label="Anlagethese">
          <textarea
            className="input"
            rows={9}
            placeholder="Warum? Katalysatoren, Bewertung, Risiken, was die These widerlegen würde"
            value={thesis}
            onChange={(e) => setThesis(e.target.value)}
          />
        </Field>
        {error && <div className="collab-error">{error}</div>}
      </div>
    </Modal>
  );
}

/** Notes rendered at first and added per step as the reader scrolls down. */
export const NOTES_STEP = 60;

/** One note; the same note object renders once, however often the list around it changes. */
const NoteArticle = memo(function NoteArticle({
  n,
  org,
  me,
  withSymbol,
  onEdit,
  onDelete,
}: {
  n: ResearchNote;
  org: OrganisationRecord;
  me: string;
  withSymbol: boolean;
  onEdit: (n: ResearchNote) => void;
  onDelete: (n: ResearchNote) => void;
}) {
  const openSecurity = useAppStore((s) => s.openSecurity);
  const author = authorName(org, me, n.authorId);
  return (
    <article className="note" data-note={n.id}>
      <div className="note-head">
        {withSymbol && (
          <a className="note-symbol" translate="no" onClick={() => openSecurity(n.symbol)}>
            {n.symbol}
          </a>
        )}
        <span className={`note-stance ${STANCE_CLASS[n.stance]}`}>{n.stance}</span>
        {n.target !== null && <span className="note-meta tabular">Kursziel {formatPrice(n.target)}</span>}
        {n.horizon && (
          <span className="note-meta" translate="no">
            {n.horizon}
          </span>
        )}
        <span className="spacer" />
        <span className="note-meta">
          <span translate={author.interfaceText ? undefined : 'no'}>{author.name}</span>
          {' · '}
          {formatDate(n.updatedAt, 'd. MMM yyyy')}
        </span>
        {mayEditNote(n, me, org.role) && (
          <span className="note-actions">
            <IconButton label="Bearbeiten" onClick={() => onEdit(n)}>
              <Pencil size={14} />
            </IconButton>
            <IconButton label="Löschen" onClick={() => onDelete(n)}>
              <Trash2 size={14} />
            </IconButton>
          </span>
        )}
      </div>
      <h3 className="note-title" translate="no">
        {n.title}
      </h3>
      <div className="note-thesis" translate="no">
        {n.thesis}
      </div>
    </article>
  );
});

/** Adds a step of notes whenever the end of the rendered ones comes into view. */
function MoreNotes({ onMore }: { onMore: () => void }) {
  const mark = useRef<HTMLDivElement>(null);
  const more = useRef(onMore);
  more.current = onMore;
  useEffect(() => {
    const el = mark.current;
    if (!el || typeof IntersectionObserver === 'undefined') return;
    const seen = new IntersectionObserver((entries) => entries.some((e) => e.isIntersecting) && more.current(), { rootMargin: '600px' });
    seen.observe(el);
    return () => seen.disconnect();
  }, []);
  return <div ref={mark} className="notes-more" />;
}

export function NotesList({
  org,
  me,
  symbol,
  ops = notesOps,
}: {
  org: OrganisationRecord;
  me: string;
  symbol?: string;
  ops?: Pick<NotesOps, 'listNotes' | 'deleteNote'>;
}) {
  const [notes, setNotes] = useState<readonly ResearchNote[] | null>(null);
  const [error, setError] = useState('');
  const [search, setSearch] = useState('');
  const [stance, setStance] = useState<Stance | ''>('');
  const [editing, setEditing] = useState<EditorState | null>(null);
  const [limit, setLimit] = useState(NOTES_STEP);

  const load = useCallback(async () => {
    try {
      setNotes(await ops.listNotes(org));
    } catch (e) {
      setError(errorText(e));
    }
  }, [org, ops]);
  useEffect(() => {
    void load();
  }, [load]);

  const shown = useMemo(() => filterNotes(notes ?? [], { symbol, stance, search }), [notes, symbol, stance, search]);

  const remove = useCallback(
    async (note: ResearchNote) => {
      if (!(await confirmAction('Notiz löschen?', `«${note.title}» wird für die ganze Organisation gelöscht.`, 'Löschen'))) return;
      setError('');
      try {
        await ops.deleteNote(note.id);
      } catch (e) {
        setError(errorText(e));
      }
      await load();
    },
    [ops, load],
  );
  const edit = useCallback((note: ResearchNote) => setEditing({ note }), []);
  const askRemove = useCallback((note: ResearchNote) => void remove(note), [remove]);

  return (
    <div className="notes" data-testid="notes-list">
      <div className="notes-toolbar">
        {!symbol && (
          <TextInput
            className="notes-search"
            placeholder="Titel oder Stichwort suchen"
            value={search}
            onChange={(e) => {
              setSearch(e.target.value);
              setLimit(NOTES_STEP);
            }}
          />
        )}
        <Select aria-label="Einschätzung" value={stance} onChange={(e) => setStance(e.target.value as Stance | '')}>
          <option value="">Alle Einschätzungen</option>
          {STANCES.map((s) => (
            <option key={s} value={s}>
              {s}
            </option>
          ))}
        </Select>
        <span className="spacer" />
        <Button variant="primary" onClick={() => setEditing({})}>
          Neue Notiz
        </Button>
      </div>
      {error && <div className="collab-error">{error}</div>}
      {notes !== null && shown.length === 0 && (
        <EmptyState
          title={symbol ? 'Noch keine Notiz zu diesem Titel' : 'Noch keine Notizen'}
          body="Halten Sie Ihre Anlagethese fest – Einschätzung, Kursziel, Horizont und Risiken. Alle in Ihrer Organisation sehen sie, sonst niemand."
        />
      )}
      {shown.slice(0, limit).map((n) => (
        <NoteArticle key={n.id} n={n} org={org} me={me} withSymbol={!symbol} onEdit={edit} onDelete={askRemove} />
      ))}
      {shown.length > limit && <MoreNotes key={limit} onMore={() => setLimit((l) => l + NOTES_STEP)} />}
      {editing && <NoteEditor org={org} fixedSymbol={symbol} editing={editing} onClose={() => setEditing(null)} onSaved={() => void load()} />}
    </div>
  );
}
