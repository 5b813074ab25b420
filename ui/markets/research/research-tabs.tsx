// The research tabs of a share's security page, each a view over the service's research data.
import type { SecurityViewProps } from '../security/overview-tab';
import type { SecurityTab } from '../security/security-figures';
import { ConnectionsTab } from './connections-tab';
import { DividendsTab } from './dividends-tab';
import { EstimatesTab } from './estimates-tab';
import { FilingsTab } from './filings-tab';
import { FinancialsTab } from './financials-tab';
import { OwnersTab } from './owners-tab';
import { ValuationTab } from './valuation-tab';
import './research.css';

export function ResearchTab(props: SecurityViewProps & { readonly tab: SecurityTab }) {
  switch (props.tab) {
    case 'financials':
      return <FinancialsTab {...props} />;
    case 'valuation':
      return <ValuationTab {...props} />;
    case 'estimates':
      return <EstimatesTab {...props} />;
    case 'dividends':
      return <DividendsTab {...props} />;
    case 'owners':
      return <OwnersTab {...props} />;
    case 'connections':
      return <ConnectionsTab {...props} />;
    case 'filings':
      return <FilingsTab {...props} />;
    default:
      return null;
  }
}
