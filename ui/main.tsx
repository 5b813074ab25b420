import '@fontsource-variable/inter/wght.css';
import { createRoot } from 'react-dom/client';
import { startTranslator } from './core/i18n';
import { Shell } from './core/shell/shell';

// The translator runs before the first render so that no German flashes in another language.
startTranslator();
createRoot(document.getElementById('root')!).render(<Shell />);
