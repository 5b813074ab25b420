import '@fontsource-variable/inter/wght.css';
import { LazyMotion } from 'motion/react';
import { createRoot } from 'react-dom/client';
import { loadTranslations, startTranslator } from './core/i18n';
import { Shell } from './core/shell/shell';

// The translator runs before the first render so that no German flashes in another language;
// without its tables the interface still starts, in German.
void loadTranslations()
  .catch((e: unknown) => console.error(e))
  .then(() => {
    startTranslator();
    // The animations' engine arrives in a chunk of its own; until then elements simply appear.
    createRoot(document.getElementById('root')!).render(
      <LazyMotion features={() => import('./core/kit/motion-features').then((f) => f.default)} strict>
        <Shell />
      </LazyMotion>,
    );
  });
