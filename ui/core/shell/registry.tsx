// Pages, start-page contents and editors are found by file name and loaded when first shown, so a
// subsystem adds a page by adding its file, and heavy pages stay out of the start-up bundle.
import { lazy, type ComponentType, type LazyExoticComponent } from 'react';

type Loader<P> = () => Promise<{ default: ComponentType<P> }>;

const pageFiles = import.meta.glob<{ default: ComponentType }>(['../../*/pages/*.tsx', '!../../*/pages/*.test.tsx']);
const startFiles = import.meta.glob<{ default: ComponentType }>(['../../household/start-private.tsx', '../../markets/start-business.tsx']);
const editorFiles = import.meta.glob<{ default: ComponentType<EditorProps> }>('../../household/editors/*.tsx');
// A subsystem's background work (cloud sync, price-alert checker) starts from its `startup.ts` once the
// document is loaded; its always-present dialogs (alert editor, script editor) come from `overlay.tsx`.
const startupFiles = import.meta.glob<{ default: () => void }>('../../*/startup.ts');
const overlayFiles = import.meta.glob<{ default: ComponentType }>('../../*/overlay.tsx');

export interface EditorProps {
  readonly item?: object;
  readonly close: () => void;
}

const baseName = (path: string) => path.slice(path.lastIndexOf('/') + 1).replace(/\.tsx$/, '');

/**
 * A component loaded on first use. Once its file has arrived it is rendered directly, so a page
 * fetched ahead (when the pointer reaches its navigation item) shows without a suspended frame.
 */
interface Deferred<P> {
  readonly preload: () => Promise<void>;
  readonly component: () => ComponentType<P>;
}

function deferred<P>(load: Loader<P>): Deferred<P> {
  let loaded: ComponentType<P> | null = null;
  let pending: Promise<void> | null = null;
  const preload = () =>
    (pending ??= load().then(
      (m) => {
        loaded = m.default;
      },
      (e: unknown) => {
        pending = null; // a failed fetch may be retried on the next visit
        throw e;
      },
    ));
  const Lazy: LazyExoticComponent<ComponentType<P>> = lazy(() => preload().then(() => ({ default: loaded! })));
  // Once rendered through the lazy wrapper, always through it: switching the component type would
  // remount the view and lose its state.
  let wrapped = false;
  const component = (): ComponentType<P> => {
    if (loaded && !wrapped) return loaded;
    wrapped = true;
    return Lazy as unknown as ComponentType<P>;
  };
  return { preload, component };
}

function byName<P>(files: Record<string, Loader<P>>): Map<string, Deferred<P>> {
  const out = new Map<string, Deferred<P>>();
  for (const [path, load] of Object.entries(files)) {
    if (path.includes('.test.')) continue;
    out.set(baseName(path), deferred(load));
  }
  return out;
}

const pages = byName(pageFiles);
pages.set('settings', deferred(() => import('../settings/settings-page')));
const starts = byName(startFiles);
const editors = byName(editorFiles);

/** Fetches a page's file ahead of navigation; errors surface when the page is shown. */
export function preloadPage(key: string): void {
  pages.get(key)?.preload().catch(() => undefined);
}

export const pageComponent = (key: string) => pages.get(key)?.component() ?? null;
export const startContent = (edition: 'privat' | 'business') =>
  starts.get(edition === 'business' ? 'start-business' : 'start-private')?.component() ?? null;
export const editorComponent = (kind: string) => editors.get(kind)?.component() ?? null;
export const preloadEditor = (kind: string) => void editors.get(kind)?.preload().catch(() => undefined);

// Every subsystem's overlay file is named overlay.tsx, so they are listed by path, not by name.
export const overlays = Object.entries(overlayFiles)
  .filter(([path]) => !path.includes('.test.'))
  .map(([, load]) => deferred(load).component());

/** Runs every subsystem's start-up work; one failing subsystem does not keep the others from starting. */
export function runStartups(): void {
  for (const [path, load] of Object.entries(startupFiles)) {
    load()
      .then((m) => m.default())
      .catch((e: unknown) => console.error(path, e));
  }
}
