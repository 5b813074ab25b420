// The portfolio page: in the private edition the depot, in the business edition the whole book.
import { useAppStore } from '../../core/store';
import { PrivateDepot } from '../../wealth/depot-view';
import { BusinessPortfolio } from '../business-portfolio';

export default function PortfolioPage() {
  const business = useAppStore((s) => s.settings.edition === 'business');
  return business ? <BusinessPortfolio /> : <PrivateDepot />;
}
