// A document normalised and serialised on a worker thread, then put together on the interface
// thread in short slices. Parsing a document of tens of megabytes in one go would freeze the window
// for a good part of a second, and so would copying its text from one thread to the other; the bytes
// move without a copy, and slices of a few dozen kilobytes let the window draw between them.
import {
  endsRun,
  normalizeDocument,
  persistedKeys,
  rememberListRuns,
  RUN_MAX,
  type ListRun,
  type PersistedKey,
} from './document';
import type { PersistedDocument } from './types';

/**
 * One document key's value as UTF-8 bytes of compact JSON: a list as slices, each the texts of some
 * whole elements joined by commas, without the brackets; anything else as its whole text.
 */
export type PreparedValue = { readonly utf8: Uint8Array<ArrayBuffer> } | { readonly slices: readonly Uint8Array<ArrayBuffer>[] };

export type PreparedDocument = { readonly [K in PersistedKey]: PreparedValue };

/** How long the interface thread parses before it lets the window draw. */
const SLICE_MS = 8;

/**
 * A list as slices cut where the autosave cuts its runs (a few hundred records each), so the next
 * save after an edit rebuilds only the run around it.
 */
function preparedList(list: readonly unknown[], encoder: TextEncoder): PreparedValue {
  const slices: Uint8Array<ArrayBuffer>[] = [];
  let parts: string[] = [];
  for (const element of list) {
    // Inside a list, values JSON cannot hold are written as null.
    const text = JSON.stringify(element) ?? 'null';
    parts.push(text);
    if (endsRun(text) || parts.length >= RUN_MAX) {
      slices.push(encoder.encode(parts.join(',')));
      parts = [];
    }
  }
  if (parts.length > 0) slices.push(encoder.encode(parts.join(',')));
  return { slices };
}

/**
 * The normalised document of any parsed JSON value, as bytes to hand across threads without a copy.
 * Fails as `normalizeDocument` fails.
 */
export function prepareDocument(raw: unknown): PreparedDocument {
  const doc = normalizeDocument(raw);
  const encoder = new TextEncoder();
  const out: Partial<Record<PersistedKey, PreparedValue>> = {};
  for (const k of persistedKeys) {
    const value: unknown = doc[k];
    out[k] = Array.isArray(value) ? preparedList(value, encoder) : { utf8: encoder.encode(JSON.stringify(value)) };
  }
  return out as PreparedDocument;
}

/** The buffers of a prepared document, to be moved to the receiving thread rather than copied. */
export function preparedBuffers(prepared: PreparedDocument): ArrayBuffer[] {
  return persistedKeys.flatMap((k) => {
    const value = prepared[k];
    return 'utf8' in value ? [value.utf8.buffer] : value.slices.map((slice) => slice.buffer);
  });
}

/** One channel for every pause: a channel per pause leaves hundreds of ports for the collector. */
let pauses: MessageChannel | null = null;
const paused: (() => void)[] = [];

/** Lets the window draw and handle input before the next slice (a task, without a timer's delay). */
export function nextTask(): Promise<void> {
  if (typeof MessageChannel === 'undefined') return new Promise((resolve) => setTimeout(resolve, 0));
  if (!pauses) {
    pauses = new MessageChannel();
    pauses.port1.onmessage = () => paused.shift()?.();
    // Under Node (the tests) an open port would keep the process alive.
    (pauses.port1 as { unref?: () => void }).unref?.();
  }
  const channel = pauses;
  return new Promise((resolve) => {
    paused.push(resolve);
    channel.port2.postMessage(null);
  });
}

/**
 * The document back from its prepared form, decoded and parsed slice by slice with a pause whenever
 * the interface thread has worked for a few milliseconds. Each list keeps its slices' texts for the
 * next save, so no text of many megabytes is built here.
 */
export async function assembleDocument(
  prepared: PreparedDocument,
  pause: () => Promise<void> = nextTask,
  clock: () => number = () => performance.now(),
): Promise<PersistedDocument> {
  const decoder = new TextDecoder();
  const out: Record<string, unknown> = {};
  let started = clock();
  for (const k of persistedKeys) {
    const value = prepared[k];
    if ('utf8' in value) {
      out[k] = JSON.parse(decoder.decode(value.utf8)) as unknown;
      continue;
    }
    const list: unknown[] = [];
    const runs: ListRun[] = [];
    for (const bytes of value.slices) {
      if (clock() - started > SLICE_MS) {
        await pause();
        started = clock();
      }
      const text = decoder.decode(bytes);
      const items = JSON.parse(`[${text}]`) as unknown[];
      for (const element of items) list.push(element);
      runs.push({ items, text });
    }
    rememberListRuns(list, runs);
    out[k] = list;
  }
  return out as unknown as PersistedDocument;
}
