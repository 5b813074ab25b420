// The private home: four cards that sum up the household, its balance sheet, the depot and
// pillar 3a, each opening its page.
import { useMemo } from 'react';
import { formatMonth, currentMonth } from '../core/format';
import { useAppStore } from '../core/store';
import { whole } from '../wealth/numbers';
import { privateHome } from '../wealth/private-home';
import { CardFigure, NavCard, ratesNote, useNetWorthQuotes } from '../wealth/widgets';

export default function PrivateHome() {
  const accounts = useAppStore((s) => s.accounts);
  const categories = useAppStore((s) => s.categories);
  const transactions = useAppStore((s) => s.transactions);
  const positions = useAppStore((s) => s.positions);
  const assets = useAppStore((s) => s.assets);
  const pension = useAppStore((s) => s.pension);
  const taxYears = useAppStore((s) => s.taxYears);
  const settings = useAppStore((s) => s.settings);
  const go = useAppStore((s) => s.go);
  const { quotes, known } = useNetWorthQuotes();
  const month = currentMonth();
  const f = useMemo(
    () => privateHome({ accounts, categories, transactions, positions, assets, pension, taxYears, settings }, month, quotes, known),
    [accounts, categories, transactions, positions, assets, pension, taxYears, settings, month, quotes, known],
  );
  const currency = settings.currency;
  const year = month.slice(0, 4);
  const depotNote = ratesNote(f.summary.depotMissingRates, f.summary.depotStaleRates);
  return (
    <div className="w-cards" data-testid="private-home">
      <NavCard eyebrow="Monat" title="Haushalt" sub="Buchungen, Daueraufträge und der Monat als Geldfluss" onOpen={() => go('report')} testId="card-report">
        <CardFigure label={`Übrig im ${formatMonth(month, 'MMMM')}`} value={whole(f.rest)} unit={currency} tone={f.rest < -0.004 ? 'down' : 'gold'} testId="home-rest" />
        <CardFigure label="Alle Konten" value={whole(f.allAccounts)} unit={currency} testId="home-accounts" />
      </NavCard>
      <NavCard eyebrow="Bilanz" title="Vermögen" sub="Konten, Depot, Immobilien, Vorsorge und Schulden auf einen Blick" onOpen={() => go('wealth')} testId="card-wealth">
        <CardFigure label="Reinvermögen" value={whole(f.summary.net)} unit={currency} tone="gold" note={depotNote} testId="home-net" />
        <CardFigure label="Schulden" value={whole(f.summary.debts)} unit={currency} testId="home-debts" />
      </NavCard>
      <NavCard eyebrow="Wertschriften" title="Depot" sub="Positionen erfassen und Gewinn oder Verlust in Prozent sehen" onOpen={() => go('portfolio')} testId="card-portfolio">
        <CardFigure label="Wert" value={whole(f.summary.depot)} unit={currency} note={depotNote} testId="home-depot" />
        <CardFigure label="Positionen" value={whole(f.listed)} testId="home-positions" />
      </NavCard>
      <NavCard eyebrow="Säule 3a" title="Steuern & Vorsorge" sub="Säule 3a, PK-Einkauf, Vorsorgelücke und Steuerordner" onOpen={() => go('taxes')} testId="card-taxes">
        <CardFigure label={`3a ${year} noch möglich`} value={whole(f.pillar3a.open)} unit={currency} tone="gold" testId="home-3a-open" />
        <CardFigure label="Steuerersparnis" value={whole(f.pillar3a.saving)} unit={currency} testId="home-3a-saving" />
      </NavCard>
    </div>
  );
}
