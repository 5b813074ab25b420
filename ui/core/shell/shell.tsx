import { Suspense, useEffect, useRef } from 'react';
import { m } from 'motion/react';
import { isHost } from '../bridge';
import { ChoiceDialog } from '../kit/choice-dialog';
import { useAppStore } from '../store';
import { EditorHost } from './editor-host';
import { useEditor } from './editor-store';
import { isWidePage, pageTitle } from './navigation';
import { PagePlaceholder } from './placeholder';
import { overlays, pageComponent, runStartups } from './registry';
import { Sidebar } from './sidebar';
import StartPage from './start-page';
import { Welcome } from './welcome';
import { Toasts } from './toasts';
import { WindowControls } from './window-controls';

function Content() {
  const page = useAppStore((s) => s.page);
  const edition = useAppStore((s) => s.settings.edition);
  const scroller = useRef<HTMLDivElement>(null);
  useEffect(() => {
    scroller.current?.scrollTo({ top: 0 });
  }, [page]);
  const Page = page === 'start' ? StartPage : pageComponent(page);
  return (
    <main className={`content${isHost ? ' host' : ''}`} ref={scroller} data-page={page}>
      <m.div
        key={page}
        className={`page ${isWidePage(page, edition) ? 'wide' : 'narrow'}`}
        initial={{ opacity: 0 }}
        animate={{ opacity: 1 }}
        transition={{ duration: 0.25 }}
      >
        <Suspense fallback={null}>{Page ? <Page /> : <PagePlaceholder title={pageTitle(page, edition)} />}</Suspense>
      </m.div>
    </main>
  );
}

function useNewBookingKey() {
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (!(e.ctrlKey || e.metaKey) || e.altKey || e.key.toLowerCase() !== 'n') return;
      e.preventDefault();
      const { loaded, firstRun } = useAppStore.getState();
      const editor = useEditor.getState();
      if (!loaded || firstRun || editor.kind !== null) return;
      editor.edit('tx');
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);
}

export function Shell() {
  const loaded = useAppStore((s) => s.loaded);
  const firstRun = useAppStore((s) => s.firstRun);
  useNewBookingKey();
  useEffect(() => {
    let cancelled = false;
    void useAppStore
      .getState()
      .init()
      .then(() => {
        if (!cancelled) runStartups();
      });
    return () => {
      cancelled = true;
    };
  }, []);
  const showApp = loaded && !firstRun;
  return (
    <>
      {loaded && firstRun && <Welcome />}
      {showApp && (
        <div className="app">
          <Sidebar />
          <Content />
        </div>
      )}
      {isHost && <WindowControls bare={!showApp} />}
      <EditorHost />
      {overlays.map((Overlay, i) => (
        <Suspense key={i} fallback={null}>
          <Overlay />
        </Suspense>
      ))}
      <ChoiceDialog />
      <Toasts />
    </>
  );
}
