// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { buildTable, createTranslator, translatePage } from './i18n';

const tr = createTranslator(
  buildTable(
    [
      {
        Konten: { en: 'Accounts' },
        Suchen: { en: 'Search' },
        Schliessen: { en: 'Close' },
        Monat: { en: 'Month' },
        Speichern: { en: 'Save' },
        'Übrig im {0}': { en: 'Left in {0}' },
        März: { en: 'March' },
        // A translation that is itself a German key must not be translated a second time.
        Start: { en: 'Home' },
        Home: { en: 'Zuhause' },
      },
    ],
    'en',
  ),
);

let stop: () => void = () => {};
afterEach(() => {
  stop();
  document.body.innerHTML = '';
});

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('page translator', () => {
  it('translates text and attributes, keeps whitespace and leaves marked and skipped parts alone', () => {
    document.body.innerHTML = `
      <h1> Konten </h1>
      <p>Übrig im März</p>
      <input placeholder=" Suchen " value="Konten">
      <button title="Schliessen" aria-label="Schliessen">×</button>
      <textarea>Konten</textarea><code>Konten</code><pre>Konten</pre><script>/*Konten*/</script>
      <select><option>Monat</option></select>
      <div translate="no"><span title="Konten">Konten</span></div>
      <svg><text>Konten</text></svg>`;
    stop = translatePage(document.body, tr);
    const $ = (s: string) => document.querySelector(s)!;
    expect($('h1').textContent).toBe(' Accounts ');
    expect($('p').textContent).toBe('Left in March');
    expect($('input').getAttribute('placeholder')).toBe('Search');
    expect(($('input') as HTMLInputElement).value).toBe('Konten');
    expect($('button').getAttribute('title')).toBe('Close');
    expect($('button').getAttribute('aria-label')).toBe('Close');
    for (const s of ['textarea', 'code', 'pre', 'div[translate] span']) expect($(s).textContent, s).toBe('Konten');
    expect($('div[translate] span').getAttribute('title')).toBe('Konten');
    expect($('option').textContent).toBe('Month');
    expect($('svg text').textContent).toBe('Accounts');
  });

  it('follows added nodes, changed text and changed attributes, translating each text once', async () => {
    document.body.innerHTML = '<main></main>';
    stop = translatePage(document.body, tr);
    const main = document.querySelector('main')!;
    main.insertAdjacentHTML('beforeend', '<nav><a title="Suchen">Start</a></nav><div translate="no"><b>Konten</b></div>');
    await settle();
    expect(main.querySelector('a')!.textContent).toBe('Home');
    expect(main.querySelector('a')!.getAttribute('title')).toBe('Search');
    expect(main.querySelector('b')!.textContent).toBe('Konten');

    const text = main.querySelector('a')!.firstChild as Text;
    text.data = ' Speichern\n';
    await settle();
    expect(text.data).toBe(' Save\n');

    main.querySelector('a')!.setAttribute('title', 'Schliessen');
    await settle();
    expect(main.querySelector('a')!.getAttribute('title')).toBe('Close');

    const field = document.createElement('input');
    field.placeholder = 'Suchen';
    main.append(field);
    await settle();
    expect(field.placeholder).toBe('Search');

    const late = document.createTextNode('Monat');
    main.querySelector('b')!.after(late); // inside the marked part
    main.append(document.createTextNode('Monat'));
    await settle();
    expect(main.querySelector('div')!.textContent).toBe('KontenMonat');
    expect(main.lastChild!.textContent).toBe('Month');
    expect(main.lastChild!.previousSibling).toBe(field);
  });
});
