// Research notes: an investment thesis per security, sealed under the organisation key of its
// version with the label "note". The service keeps only ciphertext, the author and the times.
import { parseAmountInput } from '../core/format';
import type { CollabApi, NoteRecord, OrganisationRecord, OrgRole } from './collab-api';
import { NOTE_LABEL, openText, sealText } from './keys';
import type { OrganisationOps } from './organisation';

export const STANCES = ['Kaufen', 'Halten', 'Verkaufen', 'Beobachten'] as const;
export type Stance = (typeof STANCES)[number];

/** The sealed part of a note. */
export interface NoteContent {
  readonly symbol: string;
  readonly title: string;
  readonly stance: Stance;
  /** Only above 0; absent otherwise. */
  readonly target: number | null;
  readonly horizon?: string;
  readonly thesis: string;
}

export interface ResearchNote extends NoteContent {
  readonly id: string;
  readonly authorId: string;
  readonly createdAt: string;
  readonly updatedAt: string;
}

const isStance = (v: unknown): v is Stance => STANCES.includes(v as Stance);

/** The content from its opened JSON; anything that is not a note fails. */
function noteContent(plain: string): NoteContent {
  const v = JSON.parse(plain) as Record<string, unknown>;
  if (typeof v !== 'object' || v === null) throw new Error('Notiz');
  const { symbol, title, stance, target, horizon, thesis } = v;
  if (typeof symbol !== 'string' || typeof title !== 'string' || typeof thesis !== 'string' || !isStance(stance)) throw new Error('Notiz');
  return {
    symbol,
    title,
    stance,
    target: typeof target === 'number' && Number.isFinite(target) && target > 0 ? target : null,
    ...(typeof horizon === 'string' && horizon !== '' ? { horizon } : {}),
    thesis,
  };
}

/** A typed price target: the first comma is the decimal point; only a number above 0 counts. */
export function parseTarget(text: string): number | null {
  const value = parseAmountInput(text);
  return Number.isFinite(value) && value > 0 ? value : null;
}

/** The editor's fields as stored: title and thesis trimmed, an empty horizon left out. */
export function noteFromForm(form: { symbol: string; title: string; stance: Stance; target: string; horizon: string; thesis: string }): NoteContent {
  const horizon = form.horizon.trim();
  return {
    symbol: form.symbol,
    title: form.title.trim(),
    stance: form.stance,
    target: parseTarget(form.target),
    ...(horizon ? { horizon } : {}),
    thesis: form.thesis.trim(),
  };
}

export interface NoteFilter {
  readonly symbol?: string;
  readonly stance?: Stance | '';
  readonly search?: string;
}

/** The notes that pass the filter, newest change first. */
export function filterNotes(notes: readonly ResearchNote[], filter: NoteFilter): ResearchNote[] {
  const search = (filter.search ?? '').toLowerCase();
  return notes
    .filter((n) => !filter.symbol || n.symbol === filter.symbol)
    .filter((n) => !filter.stance || n.stance === filter.stance)
    .filter((n) => search === '' || `${n.symbol} ${n.title} ${n.thesis}`.toLowerCase().includes(search))
    .sort((a, b) => (a.updatedAt < b.updatedAt ? 1 : a.updatedAt > b.updatedAt ? -1 : 0));
}

/** The author, the owner and the administrators may change and delete a note. */
export const mayEditNote = (note: Pick<ResearchNote, 'authorId'>, ownId: string, role: OrgRole) =>
  note.authorId === ownId || role === 'owner' || role === 'admin';

export function createNotesOps(api: CollabApi, org: Pick<OrganisationOps, 'orgKey'>) {
  /** Every note this user can open; one that cannot be opened (a version never received) is left out. */
  async function listNotes(organisation: OrganisationRecord): Promise<ResearchNote[]> {
    const records = await api.listNotes();
    const opened = await Promise.all(
      records.map(async (r: NoteRecord): Promise<ResearchNote | null> => {
        try {
          const { key } = await org.orgKey(organisation, r.keyVersion);
          const content = noteContent(await openText(key, r.ct, r.iv, NOTE_LABEL));
          return { ...content, id: r.id, authorId: r.authorId, createdAt: r.createdAt, updatedAt: r.updatedAt };
        } catch {
          return null;
        }
      }),
    );
    return opened.filter((n): n is ResearchNote => n !== null);
  }

  /** Seals under the organisation's current version; an existing note is replaced, a new one created. */
  async function saveNote(organisation: OrganisationRecord, note: NoteContent & { readonly id?: string }): Promise<void> {
    const { id, ...rest } = note;
    const content: NoteContent = {
      symbol: rest.symbol,
      title: rest.title,
      stance: rest.stance,
      target: rest.target,
      ...(rest.horizon ? { horizon: rest.horizon } : {}),
      thesis: rest.thesis,
    };
    const version = organisation.keyVersion;
    const sealed = await sealText((await org.orgKey(organisation, version)).key, JSON.stringify(content), NOTE_LABEL);
    const body = { keyVersion: version, ct: sealed.ct, iv: sealed.iv };
    if (id) await api.updateNote(id, body);
    else await api.createNote(body);
  }

  return { listNotes, saveNote, deleteNote: (id: string) => api.deleteNote(id) };
}

export type NotesOps = ReturnType<typeof createNotesOps>;
