// Pages, start-page contents and editors are found by file name and loaded when first shown, so a
// subsystem adds a page by adding its file, and heavy pages stay out of the start-up bundle.
import { lazy, type ComponentType, type LazyExoticComponent } from 'react';

type Loader<P> = () => Promise<{ default: ComponentType<P> }>;

const pageFiles = import.meta.glob<{ default: ComponentType }>('../../*/pages/*.tsx');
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

function byName<P>(files: Record<string, Loader<P>>): Map<string, LazyExoticComponent<ComponentType<P>>> {
  const out = new Map<string, LazyExoticComponent<ComponentType<P>>>();
  for (const [path, load] of Object.entries(files)) {
    if (path.includes('.test.')) continue;
    out.set(baseName(path), lazy(load));
  }
  return out;
}

const pages = byName(pageFiles);
pages.set('settings', lazy(() => import('../settings/settings-page')));
const starts = byName(startFiles);
const editors = byName(editorFiles);

export const pageComponent = (key: string) => pages.get(key) ?? null;
export const startContent = (edition: 'privat' | 'business') =>
  starts.get(edition === 'business' ? 'start-business' : 'start-private') ?? null;
export const editorComponent = (kind: string) => editors.get(kind) ?? null;

export const overlays = [...byName(overlayFiles).values()];

/** Runs every subsystem's start-up work; one failing subsystem does not keep the others from starting. */
export function runStartups(): void {
  for (const [path, load] of Object.entries(startupFiles)) {
    load()
      .then((m) => m.default())
      .catch((e: unknown) => console.error(path, e));
  }
}
