// A document normalised and serialised on a worker thread, then put together on the interface
// thread in short slices. Parsing a document of tens of megabytes in one go would freeze the window
// for a good part of a second; slices of a few dozen kilobytes let it draw between them.
import { normalizeDocument, persistedKeys, rememberListJson, type PersistedKey } from './document';
import type { PersistedDocument } from './types';

/** One document key's value as compact JSON text. */
export interface PreparedValue {
  readonly json: string;
  /**
   * For a list: the offsets in `json` of its opening bracket, of the commas where a slice ends and
   * of its closing bracket. Each slice holds whole elements.
   */
  readonly cuts?: readonly number[];
}

export type PreparedDocument = { readonly [K in PersistedKey]: PreparedValue };

/** About how many characters of a list are parsed at a time. */
const SLICE_CHARS = 64 * 1024;
/** How long the interface thread parses before it lets the window draw. */
const SLICE_MS = 8;

function preparedList(list: readonly unknown[]): PreparedValue {
  const parts = new Array<string>(list.length);
  const cuts = [0];
  let at = 1;
  for (let i = 0; i < list.length; i++) {
    if (i > 0) {
      if (at - cuts[cuts.length - 1] > SLICE_CHARS) cuts.push(at);
      at += 1;
    }
    // Inside a list, values JSON cannot hold are written as null.
    parts[i] = JSON.stringify(list[i]) ?? 'null';
    at += parts[i].length;
  }
  cuts.push(at);
  return { json: `[${parts.join(',')}]`, cuts };
}

/**
 * The normalised document of any parsed JSON value, as text to hand across threads. Fails as
 * `normalizeDocument` fails.
 */
export function prepareDocument(raw: unknown): PreparedDocument {
  const doc = normalizeDocument(raw);
  const out: Partial<Record<PersistedKey, PreparedValue>> = {};
  for (const k of persistedKeys) {
    const value: unknown = doc[k];
    out[k] = Array.isArray(value) ? preparedList(value) : { json: JSON.stringify(value) };
  }
  return out as PreparedDocument;
}

/** Lets the window draw and handle input before the next slice (a task, without a timer's delay). */
export function nextTask(): Promise<void> {
  if (typeof MessageChannel === 'undefined') return new Promise((resolve) => setTimeout(resolve, 0));
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

/**
 * The document back from its prepared form, parsed slice by slice with a pause whenever the
 * interface thread has worked for a few milliseconds. Each list keeps its text for the next save.
 */
export async function assembleDocument(
  prepared: PreparedDocument,
  pause: () => Promise<void> = nextTask,
  clock: () => number = () => performance.now(),
): Promise<PersistedDocument> {
  const out: Record<string, unknown> = {};
  let started = clock();
  for (const k of persistedKeys) {
    const { json, cuts } = prepared[k];
    if (!cuts) {
      out[k] = JSON.parse(json) as unknown;
      continue;
    }
    const list: unknown[] = [];
    for (let i = 0; i + 1 < cuts.length; i++) {
      if (clock() - started > SLICE_MS) {
        await pause();
        started = clock();
      }
      const slice = JSON.parse(`[${json.slice(cuts[i] + 1, cuts[i + 1])}]`) as unknown[];
      for (const element of slice) list.push(element);
    }
    rememberListJson(list, json);
    out[k] = list;
  }
  return out as unknown as PersistedDocument;
}
