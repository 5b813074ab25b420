import { createRoot } from 'react-dom/client';

function App() {
  return <div id="app">Kestrel</div>;
}

createRoot(document.getElementById('root')!).render(<App />);
